// Writing still PNG pictures through libpng, each in the layout of its depth; and what the
// animated PNG writer shares of it (PngParts.h).

#include "image/ColorValue.h"
#include "image/codecs/DibPicture.h"
#include "image/codecs/Png.h"
#include "image/codecs/PngParts.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <png.h>

namespace png_parts {

void appendToVector(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool ok = true;
    // The exception is caught first and png_error is called only after the handler has ended, so
    // the long jump never crosses a live exception. png_error does not return.
    try {
        out->insert(out->end(), data, data + count);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        png_error(png, "write Error (not enough memory");
}

// Output goes to memory, so libpng's flush requests have nothing to do.
void flushNothing(png_structp) { }

void setHeader(png_structp png, png_infop info, const PngImage& image, int dpi)
{
    // The IHDR depth is 8 for RGB and RGBA, and indexBits for a palette. A 4-bit palette therefore
    // packs two pixels a byte, matching PackRow.
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    if (image.kind == PngImage::Kind::Palette) {
        colourType = PNG_COLOR_TYPE_PALETTE;
        depth = image.indexBits;
    } else if (image.kind == PngImage::Kind::Rgb) {
        colourType = PNG_COLOR_TYPE_RGB;
    }
    png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), depth, colourType,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (dpi != 0) {
        // Pixels per metre, rounded to nearest: 300 dpi gives 300 / 0.0254 = 11811.02, plus 0.5,
        // truncated to 11811.
        const auto perMetre = png_uint_32(dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    if (image.kind == PngImage::Kind::Palette) {
        png_color entries[256] {};
        // PLTE always gets 2^indexBits entries. Slots beyond the palette's size stay black, and a
        // longer palette is cut off; 4 bits write 16 entries.
        const size_t count = size_t(1) << image.indexBits;
        for (size_t i = 0; i < image.palette.size() && i < count; ++i)
            entries[i] = { RedOf(image.palette[i]), GreenOf(image.palette[i]), BlueOf(image.palette[i]) };
        png_set_PLTE(png, info, entries, int(count));
        // A single tRNS alpha of 0 covers entry 0 only; every later entry stays opaque.
        png_byte alpha = 0;
        png_set_tRNS(png, info, &alpha, 1, nullptr);
    } else if (image.kind == PngImage::Kind::Rgb) {
        // This key is the colour PackRow writes for pixels of alpha 0, so those pixels read back
        // transparent.
        png_color_16 key {};
        key.red = RedOf(image.key);
        key.green = GreenOf(image.key);
        key.blue = BlueOf(image.key);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
}

bool layoutFor(const CDib& dib, int bitDepth, PngImage& image, std::vector<uint8_t>& indices)
{
    // Depths below 4 are raised to a 4-bit palette.
    if (bitDepth < 4)
        bitDepth = 4;
    if (bitDepth == 4 || bitDepth == 8) {
        std::vector<uint32_t> palette;
        const bool computed = bitDepth == 8;
        if (!ReduceToPalette(dib, bitDepth == 8 ? 256 : 16, computed, true, false, indices, palette))
            return false;
        // image.indices points into indices, so that vector must outlive image; encodeDib keeps
        // both alive until EncodePng returns.
        image = MakePalettePngImage(
            indices.data(), dib.GetWidth(), dib.GetHeight(), std::move(palette), bitDepth);
        return true;
    }
    // 24 gives RGB keyed on a free colour, or RGBA when none is free; any other depth, such as 32,
    // gives RGBA.
    image = bitDepth == 24 ? MakeRgbPngImage(ViewOf(dib)) : MakeRgbaPngImage(ViewOf(dib));
    return true;
}

} // namespace png_parts

namespace {

using png_parts::WriteStructs;

bool encodeWithLibpng(png_structp png, png_infop info, const PngImage* image, int dpi, int level,
    std::vector<uint8_t>* out, uint8_t* row)
{
    // Nothing with a destructor lives in this frame, so a long jump from longJumpOnError returns
    // false here. The vectors belong to the caller.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, &png_parts::appendToVector, &png_parts::flushNothing);
    png_set_compression_level(png, level);
    png_parts::setHeader(png, info, *image, dpi);
    png_write_info(png, info);
    // Rows go out top first, each packed into the caller's buffer, which is sized from RowBytes.
    for (int y = 0; y < image->Height(); ++y) {
        image->PackRow(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

constexpr int kFileCompressionLevel = 7;
constexpr int kMemoryCompressionLevel = 9;

bool encodeDib(const CDib& dib, int bitDepth, int dpi, int level, std::vector<uint8_t>& out)
{
    // Empty pictures are refused before any palette reduction or key search.
    if (dib.GetWidth() <= 0 || dib.GetHeight() <= 0)
        return false;
    PngImage image;
    std::vector<uint8_t> indices;
    return png_parts::layoutFor(dib, bitDepth, image, indices) && EncodePng(image, dpi, level, out);
}

} // namespace

size_t PngImage::RowBytes() const
{
    const size_t w = size_t(Width());
    switch (kind) {
    case Kind::Palette:
        // 4-bit rows round up: width 5 takes (5 + 1) / 2 = 3 bytes.
        return indexBits == 4 ? (w + 1) / 2 : w;
    case Kind::Rgb:
        return w * 3;
    case Kind::Rgba:
        break;
    }
    return w * 4;
}

void PngImage::PackRow(int y, uint8_t* out) const
{
    const int w = Width();
    if (kind == Kind::Palette) {
        const uint8_t* src = indices + size_t(y) * size_t(w);
        if (indexBits == 8) {
            std::memcpy(out, src, size_t(w));
            return;
        }
        // The row is cleared first because nibbles are ORed in; with an odd width the last low
        // nibble stays 0.
        std::memset(out, 0, RowBytes());
        for (int x = 0; x < w; ++x)
            out[x / 2] |= uint8_t((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
        return;
    }
    const uint32_t* src = view.Row(y);
    if (kind == Kind::Rgb) {
        for (int x = 0; x < w; ++x) {
            // Alpha is the top byte. Alpha 0 becomes the key whatever colour it held; any other
            // alpha is dropped and the colour kept.
            const uint32_t c = (src[x] >> 24) == 0 ? key : src[x];
            out[0] = RedOf(c);
            out[1] = GreenOf(c);
            out[2] = BlueOf(c);
            out += 3;
        }
        return;
    }
    for (int x = 0; x < w; ++x) {
        const uint32_t c = src[x];
        out[0] = RedOf(c);
        out[1] = GreenOf(c);
        out[2] = BlueOf(c);
        // The top byte is written unchanged as the PNG alpha sample.
        out[3] = uint8_t(c >> 24);
        out += 4;
    }
}

uint32_t FindFreeColourKey(const PictureView& view)
{
    // An empty view uses no colour, so the first candidate, 1, is free.
    if (view.Empty())
        return 1;
    // One bit for each of the 2^24 RGB values: 262,144 words, 2 MB.
    std::vector<uint64_t> used((size_t(1) << 24) / 64, 0);
    for (int y = 0; y < view.height; ++y) {
        const uint32_t* row = view.Row(y);
        for (int x = 0; x < view.width; ++x) {
            const uint32_t rgb = row[x] & 0xFFFFFF;
            used[rgb >> 6] |= uint64_t(1) << (rgb & 63);
        }
    }
    // Marking 0 as used keeps it out of the result, since 0 means that no key is free.
    used[0] |= 1; // the key starts at 1
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i] != ~uint64_t(0))
            return uint32_t(i * 64 + size_t(std::countr_one(used[i])));
    return 0;
}

PngImage MakeRgbaPngImage(const PictureView& view)
{
    PngImage image;
    image.kind = PngImage::Kind::Rgba;
    image.view = view;
    return image;
}

PngImage MakeRgbPngImage(const PictureView& view)
{
    // The layout starts as RGBA and becomes Rgb only when a key is found.
    PngImage image = MakeRgbaPngImage(view);
    const uint32_t key = FindFreeColourKey(view);
    if (key != 0) {
        image.kind = PngImage::Kind::Rgb;
        image.key = key;
    }
    return image;
}

PngImage MakePalettePngImage(
    const uint8_t* indices, int width, int height, std::vector<uint32_t> palette, int requestedBits)
{
    PngImage image;
    image.kind = PngImage::Kind::Palette;
    image.view.width = width;
    image.view.height = height;
    // The stride counts index bytes, one per pixel.
    image.view.stride = width;
    image.indices = indices;
    image.indexBits = 8;
    if (requestedBits <= 4) {
        // The reduction's palette may name more entries than the picture uses (the fixed
        // colours beside the transparent slot are 17); what counts is the indices written.
        const size_t count = size_t(width) * size_t(height);
        // A 4-bit request falls back to 8 bits as soon as any index reaches 16.
        image.indexBits = std::all_of(indices, indices + count, [](uint8_t i) { return i < 16; }) ? 4 : 8;
    }
    const size_t entries = size_t(1) << image.indexBits;
    // Extra entries are dropped so the palette never names more than 2^indexBits colours.
    if (palette.size() > entries)
        palette.resize(entries);
    image.palette = std::move(palette);
    return image;
}

bool EncodePng(const PngImage& image, int dpi, int compressionLevel, std::vector<uint8_t>& out)
{
    // The width is capped at PNG's 31-bit limit. Which data pointer is checked depends on the
    // kind.
    if (image.Width() <= 0 || image.Height() <= 0 || uint64_t(image.Width()) > 0x7FFFFFFF
        || (image.kind == PngImage::Kind::Palette ? image.indices == nullptr : image.view.pixels == nullptr))
        return false;
    WriteStructs s;
    // info is null when either libpng create call failed.
    if (!s.info)
        return false;
    std::vector<uint8_t> row(image.RowBytes() + 16);
    // On failure out is cut back to its size at entry, so earlier content survives and no partial
    // stream remains.
    const size_t start = out.size();
    if (encodeWithLibpng(s.png, s.info, &image, dpi, compressionLevel, &out, row.data()))
        return true;
    out.resize(start);
    return false;
}

bool CDib::SavePng(const std::string& path, int bitDepth, int dpi, IoResult* result) const
{
    std::vector<uint8_t> out;
    // Files are compressed at level 7 and memory buffers at level 9, both through
    // png_set_compression_level.
    const bool encoded = encodeDib(*this, bitDepth, dpi, kFileCompressionLevel, out);
    return FinishPictureWrite(encoded, "the picture could not be made into a PNG file", path, out, result);
}

size_t CDib::SavePngToMemory(uint8_t* buffer, size_t capacity, int bitDepth, int dpi) const
{
    std::vector<uint8_t> out;
    if (!encodeDib(*this, bitDepth, dpi, kMemoryCompressionLevel, out))
        return 0;
    // A null buffer asks for the size only; the picture is still encoded in full to learn it.
    if (!buffer)
        return out.size();
    // A buffer that is too small gets nothing written, and 0 is returned, the same as a failed
    // encoding.
    if (out.size() > capacity)
        return 0;
    std::memcpy(buffer, out.data(), out.size());
    return out.size();
}
