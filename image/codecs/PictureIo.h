#pragma once

// What every picture reader and writer shares: the size cap, where decoded pixels
// go, how encoders see the pixels, and whole-file reading with a bound.

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"
#include "platform/SizeLimits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// True for a picture size every reader and image can take (platform/SizeLimits.h).
inline bool PictureSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
        && width * height <= kMaxPicturePixels;
}

// Where a decoder puts its pixels: asked once, after the size has been checked,
// for width x height colour words (blue, green, red, alpha bytes; straight alpha;
// rows top-down, no padding between rows), all 0. Null refuses the picture.
class PictureSink
{
public:
    virtual ~PictureSink() = default;
    virtual uint32_t* Allocate(int width, int height) = 0;
};

// A sink that keeps the pixels in a vector, optionally refusing pictures above a
// pixel count (tests and fuzz targets use it).
class BufferPictureSink : public PictureSink
{
public:
    explicit BufferPictureSink(int64_t maxPixels = kMaxPicturePixels)
        : m_maxPixels(maxPixels)
    {
    }
    uint32_t* Allocate(int width, int height) override
    {
        if (int64_t(width) * height > m_maxPixels)
            return nullptr;
        this->width = width;
        this->height = height;
        pixels.assign(size_t(width) * size_t(height), 0u);
        return pixels.data();
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

private:
    int64_t m_maxPixels;
};

// The pixels an encoder reads: colour words, rows top-down, stride in pixels.
struct PictureView
{
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    const uint32_t* Row(int y) const { return pixels + size_t(y) * size_t(stride); }
};

// The whole picture file, or nothing (with the reason) when it cannot be read
// or is larger than any picture we read.
std::optional<std::string> ReadPictureFile(const std::string& path, IoResult* result = nullptr);

inline std::span<const uint8_t> BytesOf(const std::string& data)
{
    return { reinterpret_cast<const uint8_t*>(data.data()), data.size() };
}

// Replaces the file at path with data, through a temporary file in its folder.
IoResult WritePictureFile(const std::string& path, std::span<const uint8_t> data);

// The outcome of a writer: result (when asked for) receives the reason of a
// failure, an encoder that could not encode as `encodeFailure`, a file that
// could not be written as the file system's reason. Returns whether all went well.
bool FinishPictureWrite(bool encoded, const char* encodeFailure, const std::string& path,
    std::span<const uint8_t> data, IoResult* result);
