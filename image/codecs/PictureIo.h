#pragma once

// What every picture reader and writer shares: the size cap, where decoded pixels
// go, how encoders see the pixels, and whole-file reading with a bound.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A picture larger than this is refused before anything is allocated: 1 GiB of
// pixels is already more than the import can use.
constexpr int64_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;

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

// No picture file we read can be larger than its largest uncompressed form plus room for metadata.
constexpr uint64_t kMaxPictureFileBytes = uint64_t(kMaxPicturePixels) * 4 + (uint64_t(64) << 20);

// The whole picture file, or nothing when it cannot be read or is larger than any picture we read.
std::optional<std::string> ReadPictureFile(const std::string& path);

inline std::span<const uint8_t> BytesOf(const std::string& data)
{
    return { reinterpret_cast<const uint8_t*>(data.data()), data.size() };
}

// Replaces the file at path with data, through a temporary file in its folder.
bool WritePictureFile(const std::string& path, std::span<const uint8_t> data);

// Little-endian field access over a checked span.
inline uint16_t ReadLe16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t ReadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void AppendLe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void AppendLe32(std::vector<uint8_t>& out, uint32_t v)
{
    AppendLe16(out, v & 0xFFFF);
    AppendLe16(out, v >> 16);
}
