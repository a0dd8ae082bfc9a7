// Block-sorted streams from outside (archive members and directories).

#include "CoderFuzz.h"
#include "support/archive/BlockCoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the limit, so short outputs are tried too.
    CheckCoder(BlockDecompress, BlockCompress, ByteSpan(data + 2, size - 2), size_t(LoadU16(data)) * 4);
    return 0;
}
