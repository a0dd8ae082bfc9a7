// Block-sorted streams from outside (archive members and directories): the
// decoder must stay inside the capacity it is given, and whatever it decodes
// must survive a round trip.

#include "support/archive/BlockCoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t capacity = size_t(LoadU16(data)) * 4;
    ByteSpan stream(data + 2, size - 2);
    std::vector<uint8_t> out(capacity);
    size_t written = 0;
    const IoResult r = BlockDecompress(stream, out, written);
    if (written > capacity)
        std::abort();
    if (!r.ok())
        return 0;
    out.resize(written);
    std::vector<uint8_t> packed;
    if (!BlockCompress(out, packed).ok())
        std::abort();
    std::vector<uint8_t> again(written);
    size_t rewritten = 0;
    if (!BlockDecompress(packed, again, rewritten).ok() || rewritten != written || again != out)
        std::abort();
    return 0;
}
