/*
 * Turns a 32-bit image into the block an icon or cursor file stores for one image: a DIB block
 * (header, colour table, bottom-up colour rows, 1-bit mask) at 1, 4, 8, 24 or 32 bits, or a PNG
 * stream for 256 x 256 images at 8, 24 and 32 bits. DibBlock holds a block's zeroed buffers while
 * an encoder fills its palette, colour rows and mask bits, then appends it in one go. The 4- and
 * 8-bit encoders first try ExactPalette, which keeps every visible colour as it is, and reduce
 * colours only when that fails. WriteIconImage picks the encoder from the depth and the image's
 * size.
 */
#include "iconfiles/IconEncoders.h"

#include "iconfiles/IconFile.h"
#include "image/Dib.h"
#include "image/Quantizer.h"

#include <algorithm>
#include <array>

namespace {

// Bytes added on top of 4 per pixel to the room given to the PNG writer.
constexpr size_t kPngSlack = 10000;

// Mask rows are 1 bit per pixel, padded to a multiple of 4 bytes: width 48 gives (79 / 32) * 4 = 8
// bytes.
uint32_t MaskRow(int width)
{
    return static_cast<uint32_t>((width + 31) / 32 * 4);
}

// Each depth's row is padded to 4 bytes, e.g. 4 bits at width 10 gives (17 / 8) * 4 = 8 bytes, and
// 24 bits at width 5 gives (18 / 4) * 4 = 16; any depth not listed is taken as 32 bits, with no
// padding needed.
uint32_t ColourRow(int width, int depth)
{
    switch (depth) {
    case 1:
        return MaskRow(width);
    case 4:
        return static_cast<uint32_t>((width + 7) / 8 * 4);
    case 8:
        return static_cast<uint32_t>((width + 3) / 4 * 4);
    case 24:
        return static_cast<uint32_t>((3 * width + 3) / 4 * 4);
    default:
        return static_cast<uint32_t>(4 * width);
    }
}

// Builds one DIB block: header, colour table, colour bits and mask buffers
// that the encoder fills, rows bottom-up.
class DibBlock
{
public:
    // Palette, colour and mask buffers start as zeros, so unset colour bits, palette entries and
    // mask bits (opaque) need no writing.
    DibBlock(int width, int height, int depth, int paletteEntries)
        : m_width(width)
        , m_height(height)
        , m_colourRow(ColourRow(width, depth))
        , m_maskRow(MaskRow(width))
        , m_depth(depth)
        , m_palette(4u * paletteEntries, 0)
        , m_colour(size_t { m_colourRow } * static_cast<size_t>(height), 0)
        , m_mask(size_t { m_maskRow } * static_cast<size_t>(height), 0)
    {
    }

    uint8_t* ColourRowOf(int y)
    {
        // Row y of the image, counted from the top, is stored at m_height - 1 - y, because the
        // block's rows run bottom-up.
        return m_colour.data() + size_t { m_colourRow } * static_cast<size_t>(m_height - 1 - y);
    }
    void SetTransparent(int x, int y)
    {
        // Mask bits run from the most significant bit: x = 10 sets bit 0x20 of byte 1 of the row.
        m_mask[size_t { m_maskRow } * static_cast<size_t>(m_height - 1 - y) + static_cast<size_t>(x >> 3)]
            |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    void SetPaletteEntry(int index, const RGBQUAD& q)
    {
        // Entries are stored blue, green, red, then a zero byte.
        uint8_t* p = m_palette.data() + 4 * index;
        p[0] = q.rgbBlue;
        p[1] = q.rgbGreen;
        p[2] = q.rgbRed;
        p[3] = 0;
    }

    // Appends the block; maskBytes below the full mask shortens it.
    int Append(std::vector<uint8_t>& out, size_t maskBytes = SIZE_MAX) const
    {
        maskBytes = std::min(maskBytes, m_mask.size());
        // The header's height doubles the image's height because the colour rows and the mask rows
        // are counted together.
        const uint32_t imageSize = static_cast<uint32_t>(m_colour.size() + (m_depth == 32 ? maskBytes : 0));
        const size_t start = out.size();
        AppendU32(out, kBitmapHeaderSize);
        AppendU32(out, static_cast<uint32_t>(m_width));
        AppendU32(out, static_cast<uint32_t>(2 * m_height));
        AppendU16(out, 1);
        AppendU16(out, static_cast<uint16_t>(m_depth));
        AppendU32(out, 0); // no compression
        AppendU32(out, imageSize);
        for (int i = 0; i < 4; ++i)
            AppendU32(out, 0); // resolutions, colours used, colours important
        AppendBytes(out, m_palette.data(), m_palette.size());
        AppendBytes(out, m_colour.data(), m_colour.size());
        AppendBytes(out, m_mask.data(), maskBytes);
        // The length appended, which the writers return as their result.
        return static_cast<int>(out.size() - start);
    }

    // Equals IconDibBlockSize for the same size and depth, since the palette has 2, 16 or 256
    // entries at 1, 4 and 8 bits and none at 24 and 32.
    size_t FullSize() const { return kBitmapHeaderSize + m_palette.size() + m_colour.size() + m_mask.size(); }
    size_t MaskSize() const { return m_mask.size(); }

private:
    int m_width, m_height;
    uint32_t m_colourRow, m_maskRow;
    int m_depth;
    std::vector<uint8_t> m_palette, m_colour, m_mask;
};

// The pixel as the 1-, 4- and 8-bit encoders see it: 0 outside the clip rectangle.
uint32_t ClippedPixel(const CDib& image, int x, int y)
{
    // A pixel outside the clip rectangle reads as 0, alpha 0, so it is transparent whenever
    // alphaLevel is above 0.
    if (!PtInRect(image.m_clipRect, { x, y }))
        return 0;
    return image.GetPixels()[static_cast<size_t>(y) * static_cast<size_t>(image.GetStride())
        + static_cast<size_t>(x)];
}

uint32_t WholePixel(const CDib& image, int x, int y)
{
    return image.GetPixels()[static_cast<size_t>(y) * static_cast<size_t>(image.GetStride())
        + static_cast<size_t>(x)];
}

bool BelowLevel(uint32_t pixel, const SIconEncodeOptions& options)
{
    // With the default level 85, alpha 84 counts as transparent and alpha 85 as visible.
    return static_cast<int>(pixel >> 24) < options.alphaLevel;
}

bool HasImage(const CDib& image)
{
    return image.GetWidth() > 0 && image.GetHeight() > 0;
}

// An opaque composite of the image over the matte colour.
bool CompositeOverMatte(const CDib& image, const SIconEncodeOptions& options, CDib& result)
{
    if (!result.Create(image.GetWidth(), image.GetHeight(), true))
        return false;
    // The result starts fully opaque in the matte colour, so blending the image over it leaves no
    // pixel with partial alpha.
    result.Fill(0xFF000000u | options.matteColor);
    result.AlphaBlendOpacity(&image, 255);
    return true;
}

// Palette of `colours` entries (indices below index 0 reserved when asked).
bool ToIndexed(const CDib& image, int colours, bool compute, bool transparentIndex,
    std::vector<uint8_t>& indices, std::array<RGBQUAD, 257>& palette)
{
    // Indices hold one byte per pixel, row by row from the top, and the unused palette entries
    // stay zero.
    indices.assign(static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight()), 0);
    palette.fill(RGBQUAD {});
    return image.ConvertToIndexed(colours, indices, palette, compute, transparentIndex, false);
}

// The colour table of an image whose visible colours fit in `capacity`
// entries: each colour once, in ascending order, so that every pixel is
// written as it is and the same image always gets the same table. `colours`
// gives each pixel's colour as the block stores it, `image` which pixels are
// visible. The colour bits of a transparent pixel are 0 and screens combine
// that entry with what lies under the icon, so entry 0 must then be black.
// Empty when the colours do not fit.
std::vector<uint32_t> ExactPalette(
    const CDib& image, const CDib& colours, const SIconEncodeOptions& options, size_t capacity)
{
    std::vector<uint32_t> found;
    bool transparent = false;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (BelowLevel(ClippedPixel(image, x, y), options))
                transparent = true;
            else
                found.push_back(WholePixel(colours, x, y) & 0x00FFFFFFu);
        }
    // Sorting and removing duplicates makes the table depend only on the set of colours, not on
    // pixel order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    // Black goes first only when something is transparent and black is not already in the table:
    // visible colours red and blue plus transparency give {0, blue, red}.
    if (transparent && (found.empty() || found.front() != 0))
        found.insert(found.begin(), 0);
    // The check comes after black is added, so 16 visible colours other than black plus a
    // transparent pixel need 17 entries and do not fit 16.
    if (found.size() > capacity)
        found.clear();
    return found;
}

bool InFixedPalette(uint32_t colour)
{
    return std::any_of(std::begin(kFixedPalette16), std::end(kFixedPalette16), [colour](const RGBQUAD& q) {
        // The table entry is compared as red << 16 | green << 8 | blue, the same layout as the
        // pixel's low 24 bits.
        return colour == (uint32_t { q.rgbRed } << 16 | uint32_t { q.rgbGreen } << 8 | q.rgbBlue);
    });
}

// Indices into an exact palette; pixels whose colour it lacks (transparent
// ones) take 0.
void ToExactIndexed(const CDib& colours, const std::vector<uint32_t>& exact, std::vector<uint8_t>& indices,
    std::array<RGBQUAD, 257>& palette)
{
    const int w = colours.GetWidth(), h = colours.GetHeight();
    indices.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    palette.fill(RGBQUAD {});
    // The 24-bit colour word splits into blue (low byte), green and red in the entry.
    for (size_t i = 0; i < exact.size(); ++i)
        palette[i] = { static_cast<uint8_t>(exact[i]), static_cast<uint8_t>(exact[i] >> 8),
            static_cast<uint8_t>(exact[i] >> 16), 0 };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t colour = WholePixel(colours, x, y) & 0x00FFFFFFu;
            // A binary search works because ExactPalette returns its colours sorted; a colour's
            // index is its place in that list, below 256 since capacity is at most 256.
            const auto at = std::lower_bound(exact.begin(), exact.end(), colour);
            if (at != exact.end() && *at == colour)
                indices[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]
                    = static_cast<uint8_t>(at - exact.begin());
        }
}

} // namespace

// 64-bit arithmetic, so a large size cannot wrap; 32 x 32 at 4 bits gives 40 + 64 + 16 * 32 + 4 *
// 32 = 744 bytes with a 40-byte header.
uint64_t IconDibBlockSize(int width, int height, int depth)
{
    const uint64_t h = static_cast<uint64_t>(height);
    const uint64_t mask = uint64_t { MaskRow(width) } * h;
    // Table bytes are 4 per entry: 2 entries at 1 bit, 16 at 4 bits, 256 at 8 bits, none above.
    const uint64_t table = depth == 1 ? 8 : depth == 4 ? 64 : depth == 8 ? 1024 : 0;
    return kBitmapHeaderSize + table + uint64_t { ColourRow(width, depth) } * h + mask;
}

int WriteIconImage1Bit(std::vector<uint8_t>& out, const CDib& image, const SIconEncodeOptions& options)
{
    if (!HasImage(image))
        return 0;
    const int w = image.GetWidth(), h = image.GetHeight();
    DibBlock block(w, h, 1, 2);
    // Entry 0 stays black from the zeroed palette, so clear bits are black and set bits white.
    block.SetPaletteEntry(1, { 255, 255, 255, 0 });
    for (int y = 0; y < h; ++y) {
        uint8_t* row = block.ColourRowOf(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = ClippedPixel(image, x, y);
            if (BelowLevel(p, options)) {
                block.SetTransparent(x, y);
                continue;
            }
            // A pixel is white when its brightest channel passes 64: 0x404040 stays black,
            // 0x410000 becomes white.
            const uint32_t brightest = std::max({ p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF });
            if (brightest > 64)
                row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    return block.Append(out);
}

int WriteIconImage4Bit(std::vector<uint8_t>& out, const CDib& image, const SIconEncodeOptions& options)
{
    if (!HasImage(image))
        return 0;
    const int w = image.GetWidth(), h = image.GetHeight();
    std::vector<uint8_t> indices;
    std::array<RGBQUAD, 257> palette;
    // Colours the fixed palette holds keep its table; other images of up
    // to 16 colours keep their own; only those with more are reduced.
    const std::vector<uint32_t> exact = ExactPalette(image, image, options, 16);
    // An exact table made only of fixed-palette colours falls back to ToIndexed, as does an image
    // that does not fit 16 colours.
    if (!exact.empty() && !std::all_of(exact.begin(), exact.end(), InFixedPalette))
        ToExactIndexed(image, exact, indices, palette);
    else if (!ToIndexed(image, 16, false, false, indices, palette))
        return 0;
    DibBlock block(w, h, 4, 16);
    for (int i = 0; i < 16; ++i)
        block.SetPaletteEntry(i, palette[static_cast<size_t>(i)]);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = block.ColourRowOf(y);
        for (int x = 0; x < w; ++x) {
            if (BelowLevel(ClippedPixel(image, x, y), options)) {
                block.SetTransparent(x, y);
                continue;
            }
            const uint8_t index
                = indices[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0x0F;
            // Two pixels share a byte, the even one in the high nibble: x = 3 goes into the low
            // nibble of row[1].
            row[x >> 1] |= static_cast<uint8_t>((x & 1) ? index : index << 4);
        }
    }
    return block.Append(out);
}

int WriteIconImage8Bit(std::vector<uint8_t>& out, const CDib& image, const SIconEncodeOptions& options)
{
    if (!HasImage(image))
        return 0;
    const int w = image.GetWidth(), h = image.GetHeight();
    CDib composite;
    std::vector<uint8_t> indices;
    std::array<RGBQUAD, 257> palette;
    if (!CompositeOverMatte(image, options, composite))
        return 0;
    // Only the visible pixels' colours count: the matte under transparent
    // ones would take an entry that an image of 256 colours needs.
    const std::vector<uint32_t> exact = ExactPalette(image, composite, options, 256);
    if (!exact.empty())
        ToExactIndexed(composite, exact, indices, palette);
    else if (!ToIndexed(composite, 256, true, true, indices, palette))
        return 0;
    DibBlock block(w, h, 8, 256);
    for (int i = 0; i < 256; ++i)
        block.SetPaletteEntry(i, palette[static_cast<size_t>(i)]);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = block.ColourRowOf(y);
        for (int x = 0; x < w; ++x) {
            if (BelowLevel(ClippedPixel(image, x, y), options))
                block.SetTransparent(x, y);
            else
                row[x] = indices[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        }
    }
    return block.Append(out);
}

int WriteIconImage24Bit(std::vector<uint8_t>& out, const CDib& image, const SIconEncodeOptions& options)
{
    if (!HasImage(image))
        return 0;
    const int w = image.GetWidth(), h = image.GetHeight();
    DibBlock block(w, h, 24, 0);
    const uint32_t matte = options.matteColor;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = block.ColourRowOf(y);
        for (int x = 0; x < w; ++x) {
            // The whole image is read here, without the clip rectangle the 1-, 4- and 8-bit
            // encoders apply.
            const uint32_t p = WholePixel(image, x, y);
            if (BelowLevel(p, options)) {
                block.SetTransparent(x, y);
                continue;
            }
            const uint32_t a = p >> 24;
            for (int c = 0; c < 3; ++c) {
                const uint32_t colour = p >> (8 * c) & 0xFF;
                const uint32_t under = matte >> (8 * c) & 0xFF;
                // Partial alpha blends over the matte per channel: alpha 128, colour 0 and matte
                // 255 give 255 * 127 / 255 = 127.
                row[3 * x + c]
                    = static_cast<uint8_t>(a == 255 ? colour : (under * (255 - a) + colour * a) / 255);
            }
        }
    }
    return block.Append(out);
}

int WriteIconImage32Bit(std::vector<uint8_t>& out, const CDib& image, uint32_t sizeLimit)
{
    if (!HasImage(image))
        return 0;
    const int w = image.GetWidth(), h = image.GetHeight();
    DibBlock block(w, h, 32, 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = block.ColourRowOf(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = WholePixel(image, x, y);
            // Only alpha 0 sets the mask bit; its colour bits stay zero, while any other pixel is
            // stored with its alpha, ignoring alphaLevel.
            if ((p >> 24) == 0)
                block.SetTransparent(x, y);
            else
                StoreU32(row + 4 * x, p);
        }
    }
    size_t maskBytes = block.MaskSize();
    // A 32 x 32 block is 4264 bytes: a limit of 4200 cuts 64 mask bytes, leaving 64; a limit of
    // 4000 drops the mask, and the block stays longer than the limit.
    if (sizeLimit > 0 && sizeLimit < block.FullSize()) {
        const size_t excess = block.FullSize() - sizeLimit;
        maskBytes = excess >= maskBytes ? 0 : maskBytes - excess;
    }
    return block.Append(out, maskBytes);
}

int WritePngIconImage(
    std::vector<uint8_t>& out, const CDib& image, int bitCount, const SIconEncodeOptions& options)
{
    if (!HasImage(image))
        return 0;
    const CDib* source = &image;
    CDib flat;
    // At 32 bits the image goes to the PNG writer as it is, its alpha kept.
    if (bitCount != 32) {
        // Half-transparent pixels go onto the matte; those below the alpha
        // level become the format's transparent pixels, their colour kept.
        if (!CompositeOverMatte(image, options, flat))
            return 0;
        uint32_t* pixels = flat.GetPixels();
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (BelowLevel(WholePixel(image, x, y), options))
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(flat.GetStride())
                        + static_cast<size_t>(x)]
                        &= 0x00FFFFFFu;
        source = &flat;
    }
    // Room for the stream: the raw pixels and then some, as no PNG of an icon grows past it.
    const size_t capacity
        = 4 * static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight()) + kPngSlack;
    const size_t start = out.size();
    // The room is reserved first and then cut back to what was written, so a result of 0 leaves
    // out as long as it was.
    out.resize(start + capacity);
    const size_t length = source->SavePngToMemory(out.data() + start, capacity, bitCount, 0);
    out.resize(start + length);
    return static_cast<int>(length);
}

uint32_t WrittenIconDepth(uint32_t depth)
{
    // Any other request, 2 or 16 say, becomes 24.
    return depth == 1 || depth == 4 || depth == 8 || depth == 32 ? depth : 24;
}

int WriteIconImage(
    std::vector<uint8_t>& out, const CDib& image, uint32_t depth, const SIconEncodeOptions& options)
{
    // Only exactly 256 x 256 counts; 1- and 4-bit images stay DIB blocks at every size.
    const bool pngSize = image.GetWidth() == kPngIconSide && image.GetHeight() == kPngIconSide;
    switch (WrittenIconDepth(depth)) {
    case 1:
        return WriteIconImage1Bit(out, image, options);
    case 4:
        return WriteIconImage4Bit(out, image, options);
    case 8:
        return pngSize ? WritePngIconImage(out, image, 8, options) : WriteIconImage8Bit(out, image, options);
    case 32:
        return pngSize ? WritePngIconImage(out, image, 32, options) : WriteIconImage32Bit(out, image);
    default:
        return pngSize ? WritePngIconImage(out, image, 24, options)
                       : WriteIconImage24Bit(out, image, options);
    }
}
