#pragma once

// PNG reading and writing over byte spans (libpng), and the animated-PNG stream
// writer. libpng's long jumps never leave the files that call it (Png.cpp,
// PngWriter.cpp, ApngWriter.cpp).

#include "image/codecs/PictureIo.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Channels times bit depth of the file, with 16 turned into 8, 48 into 24 and 64
// into 32; 0 (with the reason in result) when the data are not a readable PNG.
// Every PNG comes out as 8-bit blue, green, red, alpha; pictures without alpha get 255.
int DecodePng(std::span<const uint8_t> data, PictureSink& sink, IoResult* result = nullptr);

// How a picture is laid out in the file: a palette (4 or 8 bits per index, entry 0
// fully transparent), RGB with a colour key for transparent pixels, or RGBA.
struct PngImage
{
    enum class Kind { Palette, Rgb, Rgba };

    Kind kind = Kind::Rgba;
    int indexBits = 8; // palette: 4 or 8
    PictureView view; // Rgb and Rgba
    const uint8_t* indices = nullptr; // Palette: one per pixel, rows of view.width
    std::vector<uint32_t> palette; // Palette: colour words, at most 2^indexBits
    uint32_t key = 0; // Rgb: the colour written for every pixel of alpha 0

    int Width() const { return view.width; }
    int Height() const { return view.height; }
    size_t RowBytes() const;
    void PackRow(int y, uint8_t* out) const;
};

// The smallest RGB value from 1 up that no pixel uses; 0 when every one is used.
uint32_t FindFreeColourKey(const PictureView& view);

// An RGB layout keyed on a free colour, or RGBA when the picture uses every colour.
PngImage MakeRgbPngImage(const PictureView& view);
PngImage MakeRgbaPngImage(const PictureView& view);
// A palette layout for indices (entry 0 the transparent slot). Four bits are kept only
// when every index fits a nibble; otherwise the picture is written with 8-bit indices.
PngImage MakePalettePngImage(
    const uint8_t* indices, int width, int height, std::vector<uint32_t> palette, int requestedBits);

// Appends a complete PNG stream to out. dpi 0 writes no pHYs chunk.
bool EncodePng(const PngImage& image, int dpi, int compressionLevel, std::vector<uint8_t>& out);

// An animated PNG written frame by frame into a file that replaces the target only
// when the stream is finished. The header (palette or colour key included) comes
// from the first frame, which must cover the whole canvas; later frames must fit in it
// and are written in the first frame's layout.
class ApngWriter
{
public:
    ApngWriter();
    ~ApngWriter();
    ApngWriter(const ApngWriter&) = delete;
    ApngWriter& operator=(const ApngWriter&) = delete;

    bool Begin(const std::string& path, int width, int height, int frameCount, int playCount, int dpi);
    bool AddFrame(const PngImage& frame, int delayMs);
    // finish: write the end of the stream and replace the target; otherwise drop the file.
    bool End(bool finish, IoResult* result = nullptr);

    int Width() const;
    int Height() const;
    int FramesWritten() const;
    // The first frame's layout, which later frames must follow.
    const PngImage* Layout() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Delays in milliseconds as an APNG fraction whose parts fit 16 bits.
void ApngDelayFraction(int delayMs, uint16_t& numerator, uint16_t& denominator);
