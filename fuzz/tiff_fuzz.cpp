// Feeds arbitrary bytes to the TIFF reader: it must refuse or read them without
// a crash, a hang or a huge allocation.
#include "fuzz/FuzzLimits.h"
#include "image/codecs/Tiff.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    BufferPictureSink sink(kMaxFuzzPixels);
    DecodeTiff(input, sink);
    return 0;
}
