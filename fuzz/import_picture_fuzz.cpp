// Feeds arbitrary bytes to every picture reader as the import window reads a picture: through a
// sink that keeps it at most the window's size, read smaller while decoded where the reader can.
// Each must refuse or read them without a crash, a hang or a huge allocation.
#include "image/codecs/Bmp.h"
#include "image/codecs/Gif.h"
#include "image/codecs/Jpeg.h"
#include "image/codecs/PictureReduce.h"
#include "image/codecs/Png.h"
#include "image/codecs/Tiff.h"
#include "image/codecs/WebP.h"
#include "platform/SizeLimits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    using Decoder = int (*)(std::span<const uint8_t>, PictureSink&, IoResult*);
    for (Decoder decode : { Decoder(&DecodePng), Decoder(&DecodeJpeg), Decoder(&DecodeWebP),
             Decoder(&DecodeTiff), Decoder(&DecodeGif), Decoder(&DecodeBmp) }) {
        BufferPictureSink kept;
        ReducingPictureSink sink(kept, kMaxWholePicturePixels);
        decode(input, sink, nullptr);
    }
    return 0;
}
