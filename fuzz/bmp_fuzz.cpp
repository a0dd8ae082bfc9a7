// Feeds arbitrary bytes to the BMP reader: it must refuse or read them without
// a crash, a hang or a huge allocation.
#include "image/codecs/Bmp.h"

#include <cstddef>
#include <cstdint>

namespace {
// Large pictures are legal but only slow the search down.
constexpr int64_t kMaxFuzzPixels = int64_t(1) << 22;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    BufferPictureSink sink(kMaxFuzzPixels);
    DecodeBmp(input, sink);
    BufferPictureSink sink32(kMaxFuzzPixels);
    DecodeBmp32(input, sink32);
    return 0;
}
