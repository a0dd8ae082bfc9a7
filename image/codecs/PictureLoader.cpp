#include "image/Dib.h"
#include "image/codecs/Bmp.h"
#include "image/codecs/DibPicture.h"
#include "image/codecs/Gif.h"
#include "image/codecs/Jpeg.h"
#include "image/codecs/Png.h"
#include "image/codecs/Tiff.h"
#include "image/codecs/WebP.h"

#include <cctype>

namespace {

constexpr int kGifResult = 8;

// The extension of the file name (from its last dot), lower case; empty when none.
std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

// The extension alone picks the reader; anything unknown is tried as PNG, then JPEG.
int LoadPicture(const std::string& path, PictureSink& sink, IoResult* result)
{
    const std::string ext = lowerExtension(path);
    // A TIFF may hold many pages: only the first page's parts are read.
    if (ext == ".tiff" || ext == ".tif")
        return DecodeTiffFile(path, sink, result);
    const auto data = ReadPictureFile(path, result);
    if (!data)
        return 0;
    const ByteSpan bytes = BytesOf(*data);
    if (ext == ".gif")
        return DecodeGif(bytes, sink, result) ? kGifResult : 0;
    if (ext == ".bmp")
        return DecodeBmp(bytes, sink, result);
    if (ext == ".webp")
        return DecodeWebP(bytes, sink, result);
    IoResult png;
    if (const int bits = DecodePng(bytes, sink, &png))
        return bits;
    IoResult jpeg;
    if (const int bits = DecodeJpeg(bytes, sink, &jpeg))
        return bits;
    // Neither reader knew the file: say so; otherwise the reader that did says why it failed.
    if (png.failure == IoFailure::NotThisFormat && jpeg.failure == IoFailure::NotThisFormat)
        return Report(result, IoFailure::NotThisFormat, "not a picture file the program reads");
    if (result)
        *result = png.failure != IoFailure::NotThisFormat ? std::move(png) : std::move(jpeg);
    return 0;
}

int CDib::Load(const std::string& path, bool memoryOnly, IoResult* result)
{
    DibPictureSink sink(*this, memoryOnly);
    const int read = LoadPicture(path, sink, result);
    // A TIFF that cannot be read leaves no image behind.
    if (read == 0 && (lowerExtension(path) == ".tif" || lowerExtension(path) == ".tiff"))
        Destroy();
    return read;
}
