// LZ streams from outside (archive members).

#include "CoderFuzz.h"
#include "support/archive/LzCoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the limit, so short outputs are tried too.
    CheckCoder(LzDecompress, LzCompress, ByteSpan(data + 2, size - 2), LoadU16(data));
    return 0;
}
