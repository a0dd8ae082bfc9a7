#include "image/Dib.h"
#include "image/codecs/DibPicture.h"
#include "image/codecs/Gif.h"
#include "image/codecs/Jpeg.h"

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
int CDib::Load(const std::string& path, bool memoryOnly)
{
    const std::string ext = lowerExtension(path);
    if (ext == ".gif")
        return CGifReader(this, memoryOnly).LoadFile(path) ? kGifResult : 0;
    if (ext == ".bmp")
        return LoadBmp(path, memoryOnly);
    if (ext == ".tiff" || ext == ".tif")
        return LoadTiff(path, memoryOnly);
    if (ext == ".webp")
        return LoadWebP(path, memoryOnly);
    if (const int png = LoadPng(path, 0, memoryOnly))
        return png;
    const auto data = ReadPictureFile(path);
    if (!data)
        return 0;
    DibPictureSink sink(*this, memoryOnly);
    return DecodeJpeg(BytesOf(*data), sink);
}
