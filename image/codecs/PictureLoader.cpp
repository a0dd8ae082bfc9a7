#include "image/Dib.h"
#include "image/codecs/DibPicture.h"
#include "image/codecs/Gif.h"
#include "image/codecs/Jpeg.h"
#include "image/codecs/Png.h"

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
int CDib::Load(const std::string& path, bool memoryOnly, IoResult* result)
{
    const std::string ext = lowerExtension(path);
    if (ext == ".gif")
        return CGifReader(this, memoryOnly).LoadFile(path, result) ? kGifResult : 0;
    if (ext == ".bmp")
        return LoadBmp(path, memoryOnly, result);
    if (ext == ".tiff" || ext == ".tif")
        return LoadTiff(path, memoryOnly, result);
    if (ext == ".webp")
        return LoadWebP(path, memoryOnly, result);
    const auto data = ReadPictureFile(path, result);
    if (!data)
        return 0;
    DibPictureSink sink(*this, memoryOnly);
    IoResult png;
    if (const int bits = DecodePng(BytesOf(*data), sink, &png))
        return bits;
    IoResult jpeg;
    if (const int bits = DecodeJpeg(BytesOf(*data), sink, &jpeg))
        return bits;
    // Neither reader knew the file: say so; otherwise the reader that did says why it failed.
    if (png.failure == IoFailure::NotThisFormat && jpeg.failure == IoFailure::NotThisFormat)
        return Report(result, IoFailure::NotThisFormat, "not a picture file the program reads");
    if (result)
        *result = png.failure != IoFailure::NotThisFormat ? std::move(png) : std::move(jpeg);
    return 0;
}
