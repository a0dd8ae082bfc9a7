#pragma once

// What every picture reader and writer shares: the size cap, where decoded pixels
// go, how encoders see the pixels, and whole-file reading with a bound.

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"
#include "platform/SizeLimits.h"

#include <algorithm>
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

// A count with its thousands grouped by commas, as the reasons of refusals write counts.
inline std::string GroupedDigits(uint64_t n)
{
    std::string digits = std::to_string(n);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(size_t(i), ",");
    return digits;
}

// Why a picture above PictureSizeAllowed is refused, the limit named; `what` is "the PNG
// picture" or the like.
inline std::string PictureTooLarge(const std::string& what)
{
    static_assert(kMaxPictureSide == 16384 && kMaxPicturePixels == 268435456);
    return what
        + " is larger than any picture the program reads (at most 16,384 pixels a side and 268,435,456 "
          "pixels)";
}

// Where a decoder puts its pixels: asked once, after the size has been checked,
// for width x height colour words (blue, green, red, alpha bytes; straight alpha;
// rows top-down, no padding between rows), all 0. Null refuses the picture.
class PictureSink
{
public:
    virtual ~PictureSink() = default;
    virtual uint32_t* Allocate(int width, int height) = 0;

    // A decoder that makes its rows top-down, each once, may hand them over one at a time:
    // BeginRows with the picture's size, then for each row Row(y) for a buffer of width
    // colour words to fill and RowDone(y) when it is filled. A sink may then keep a smaller
    // picture made of the rows, never holding the whole one. By default the rows are those of
    // the picture Allocate makes. False refuses the picture.
    virtual bool BeginRows(int width, int height)
    {
        m_rowsWidth = width;
        m_rows = Allocate(width, height);
        return m_rows != nullptr;
    }
    virtual uint32_t* Row(int y) { return m_rows + size_t(y) * size_t(m_rowsWidth); }
    virtual void RowDone(int) { }
    // Row y is the same as row y - 1, which the sink was given: true when the sink took it so
    // (without Row and RowDone); false asks the decoder to fill it as any other row.
    virtual bool RepeatRow(int) { return false; }
    // How many times smaller, in each direction, the sink keeps a picture of this size; a
    // decoder that can decode at a fraction of the size (libjpeg) may use it to do less work.
    virtual int Reduction(int, int) const { return 1; }

private:
    uint32_t* m_rows = nullptr;
    int m_rowsWidth = 0;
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

// The pixels a sink keeps of a picture of this size: all of them, or as many as its reduction
// leaves.
inline int64_t KeptPixels(const PictureSink& sink, int width, int height)
{
    const int64_t factor = std::max(sink.Reduction(width, height), 1);
    return ((width + factor - 1) / factor) * ((height + factor - 1) / factor);
}

// The one check every reader makes before it, or the library it calls, allocates anything of a
// picture's size: a picture of more than kMaxWholePicturePixels is never held at its own size.
// heldWhole: the library holds the picture whole however much smaller the sink keeps it; false
// asks only whether what the sink keeps fits.
inline bool PictureHeldAllowed(const PictureSink& sink, int width, int height, bool heldWhole)
{
    return heldWhole ? int64_t(width) * height <= kMaxWholePicturePixels
                     : KeptPixels(sink, width, height) <= kMaxWholePicturePixels;
}

// Why a picture is refused by PictureHeldAllowed, the limit named; `what` is "the TIFF picture"
// or the like, `held` why it would be held whole ("" when the reader holds every picture whole).
inline std::string PictureHeldTooLarge(
    const std::string& what, int width, int height, const std::string& held)
{
    static_assert(kMaxWholePicturePixels == 89478485);
    return what + " is " + std::to_string(width) + " x " + std::to_string(height) + " pixels" + held
        + ", and a picture is held at its own size only up to 89,478,485 pixels";
}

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

// Reads the picture file at path into sink, the reader picked by the file name's extension
// (an unknown one is tried as PNG, then JPEG): the reader's result (the file's depth), or 0
// with the reason.
int LoadPicture(const std::string& path, PictureSink& sink, IoResult* result = nullptr);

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
