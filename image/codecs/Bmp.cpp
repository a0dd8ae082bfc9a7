#include "image/codecs/Bmp.h"

#include "image/codecs/DibPicture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kBmpSignature = 0x4D42; // "BM"
constexpr uint32_t kBiRgb = 0;

struct BmpHeader
{
    uint32_t offBits = 0;
    uint32_t infoSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
};

uint64_t rowBytes(uint64_t width, int bits)
{
    return (width * uint64_t(bits) + 31) / 32 * 4;
}

struct Parsed
{
    int error = 0; // 0 for a file we can decode
    bool headerRead = false; // the info header's fields were read
    BmpHeader h;
    uint64_t tableOffset = 0;
    uint32_t colourCount = 0;
    uint64_t pixelOffset = 0;
    uint64_t rowSize = 0;
};

Parsed parse(std::span<const uint8_t> data)
{
    Parsed p;
    if (data.size() < kBmpFileHeaderSize + 4) {
        p.error = 0 - 100;
        return p;
    }
    const uint8_t* d = data.data();
    if (LoadU16(d) != kBmpSignature) {
        p.error = kBmpNotBmp;
        return p;
    }
    BmpHeader& h = p.h;
    h.offBits = LoadU32(d + 10);
    h.infoSize = LoadU32(d + 14);
    // Headers shorter than 40 bytes (OS/2) carry other fields; we do not read them.
    if (h.infoSize < kBmpInfoHeaderSize || h.infoSize > data.size() - kBmpFileHeaderSize) {
        p.error = -100;
        return p;
    }
    const uint8_t* info = d + kBmpFileHeaderSize;
    h.width = int32_t(LoadU32(info + 4));
    h.height = int32_t(LoadU32(info + 8));
    h.bitCount = LoadU16(info + 14);
    h.compression = LoadU32(info + 16);
    h.colorsUsed = LoadU32(info + 32);
    p.headerRead = true;
    if (h.compression != kBiRgb) {
        p.error = kBmpCompressed;
        return p;
    }
    const int bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        p.error = kBmpNot32Bits;
        return p;
    }
    // Top-down files (negative height) are refused, as are empty and oversized ones.
    if (!PictureSizeAllowed(h.width, h.height)) {
        p.error = kBmpNoImage;
        return p;
    }
    p.tableOffset = kBmpFileHeaderSize + uint64_t(h.infoSize);
    uint64_t tableBytes = 0;
    if (bits <= 8) {
        const uint32_t maxColours = 1u << bits;
        p.colourCount = h.colorsUsed == 0 ? maxColours : h.colorsUsed;
        if (p.colourCount > maxColours) {
            p.error = -100;
            return p;
        }
        tableBytes = uint64_t(p.colourCount) * 4;
    }
    // The pixels start at bfOffBits, which must lie past the headers and the colour
    // table; writers that leave it 0 put the pixels right after them.
    const uint64_t earliest = p.tableOffset + tableBytes;
    p.pixelOffset = h.offBits == 0 ? earliest : h.offBits;
    p.rowSize = rowBytes(uint64_t(h.width), bits);
    if (p.pixelOffset < earliest || p.pixelOffset > data.size()
        || p.rowSize * uint64_t(h.height) > data.size() - p.pixelOffset) {
        p.error = -100;
        return p;
    }
    return p;
}

uint32_t tableColour(const uint8_t* table, uint32_t count, uint32_t index)
{
    if (index >= count)
        return 0xFF000000;
    return 0xFF000000 | (LoadU32(table + size_t(index) * 4) & 0xFFFFFF);
}

int decodeParsed(const Parsed& p, std::span<const uint8_t> data, PictureSink& sink)
{
    const int width = p.h.width;
    const int height = p.h.height;
    uint32_t* pixels = sink.Allocate(width, height);
    if (!pixels)
        return kBmpNoImage;
    const uint8_t* table = data.data() + p.tableOffset;
    const int bits = p.h.bitCount;
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const uint8_t* src = data.data() + p.pixelOffset + uint64_t(fileRow) * p.rowSize;
        uint32_t* dst = pixels + size_t(height - 1 - fileRow) * size_t(width);
        switch (bits) {
        case 1:
            for (int x = 0; x < width; ++x)
                dst[x] = tableColour(table, p.colourCount, (src[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                dst[x]
                    = tableColour(table, p.colourCount, (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4));
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                dst[x] = tableColour(table, p.colourCount, src[x]);
            break;
        case 24:
            for (int x = 0; x < width; ++x, src += 3)
                dst[x] = 0xFF000000 | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
            break;
        default:
            std::memcpy(dst, src, size_t(width) * 4);
            break;
        }
    }
    if (bits == 32) {
        // Many writers leave the fourth byte 0 in pictures without alpha: such a
        // picture is opaque, not invisible.
        const size_t count = size_t(width) * size_t(height);
        bool anyAlpha = false;
        for (size_t i = 0; i < count && !anyAlpha; ++i)
            anyAlpha = (pixels[i] >> 24) != 0;
        if (!anyAlpha)
            for (size_t i = 0; i < count; ++i)
                pixels[i] |= 0xFF000000;
    }
    return bits;
}

void appendHeaders(
    std::vector<uint8_t>& out, int width, int height, int bits, uint32_t colours, uint32_t imageBytes)
{
    const uint32_t offBits = uint32_t(kBmpFileHeaderSize + kBmpInfoHeaderSize) + colours * 4;
    out.push_back('B');
    out.push_back('M');
    AppendU32(out, offBits + imageBytes);
    AppendU32(out, 0);
    AppendU32(out, offBits);
    AppendU32(out, uint32_t(kBmpInfoHeaderSize));
    AppendU32(out, uint32_t(width));
    AppendU32(out, uint32_t(height));
    AppendU16(out, 1);
    AppendU16(out, uint16_t(bits));
    AppendU32(out, kBiRgb);
    AppendU32(out, imageBytes);
    AppendU32(out, 0);
    AppendU32(out, 0);
    AppendU32(out, bits <= 8 ? colours : 0);
    AppendU32(out, 0);
}

bool fitsFile(int width, int height, int bits)
{
    return width > 0 && height > 0
        && rowBytes(uint64_t(width), bits) * uint64_t(height) + 2048 < 0xFFFFFFFFull;
}

} // namespace

int DecodeBmp(std::span<const uint8_t> data, PictureSink& sink)
{
    const Parsed p = parse(data);
    if (p.error != 0)
        return 0;
    const int result = decodeParsed(p, data, sink);
    return result > 0 ? result : 0;
}

int DecodeBmp32(std::span<const uint8_t> data, PictureSink& sink)
{
    const Parsed p = parse(data);
    if (p.error == kBmpNotBmp || p.error == kBmpCompressed || p.error == kBmpNot32Bits)
        return p.error;
    if (p.headerRead && p.h.bitCount != 32)
        return kBmpNot32Bits;
    if (p.error != 0)
        return p.error == kBmpNoImage ? kBmpNoImage : 0;
    return decodeParsed(p, data, sink);
}

size_t EncodeBmpIndexed(const uint8_t* indices, int width, int height, const std::vector<uint32_t>& palette,
    int bits, std::vector<uint8_t>& out)
{
    if (!indices || (bits != 4 && bits != 8) || !fitsFile(width, height, bits))
        return 0;
    const uint32_t colours = 1u << bits;
    const size_t row = size_t(rowBytes(uint64_t(width), bits));
    const uint32_t imageBytes = uint32_t(row * size_t(height));
    const size_t start = out.size();
    appendHeaders(out, width, height, bits, colours, imageBytes);
    for (uint32_t i = 0; i < colours; ++i)
        AppendU32(out, i < palette.size() ? palette[i] & 0xFFFFFF : 0);
    std::vector<uint8_t> line(row);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* src = indices + size_t(y) * size_t(width);
        std::fill(line.begin(), line.end(), 0);
        if (bits == 8)
            std::memcpy(line.data(), src, size_t(width));
        else
            for (int x = 0; x < width; ++x)
                line[size_t(x) / 2] |= uint8_t((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
        out.insert(out.end(), line.begin(), line.end());
    }
    return out.size() - start;
}

size_t EncodeBmp24(const PictureView& view, std::vector<uint8_t>& out)
{
    if (view.Empty() || !fitsFile(view.width, view.height, 24))
        return 0;
    const size_t row = size_t(rowBytes(uint64_t(view.width), 24));
    const size_t start = out.size();
    appendHeaders(out, view.width, view.height, 24, 0, uint32_t(row * size_t(view.height)));
    std::vector<uint8_t> line(row, 0);
    for (int y = view.height - 1; y >= 0; --y) {
        const uint32_t* src = view.Row(y);
        for (int x = 0; x < view.width; ++x) {
            line[size_t(x) * 3] = uint8_t(src[x]);
            line[size_t(x) * 3 + 1] = uint8_t(src[x] >> 8);
            line[size_t(x) * 3 + 2] = uint8_t(src[x] >> 16);
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out.size() - start;
}

size_t EncodeBmp32(const PictureView& view, std::vector<uint8_t>& out)
{
    if (view.Empty() || !fitsFile(view.width, view.height, 32))
        return 0;
    const size_t row = size_t(view.width) * 4;
    const size_t start = out.size();
    appendHeaders(out, view.width, view.height, 32, 0, uint32_t(row * size_t(view.height)));
    out.reserve(out.size() + row * size_t(view.height));
    for (int y = view.height - 1; y >= 0; --y) {
        const auto* src = reinterpret_cast<const uint8_t*>(view.Row(y));
        out.insert(out.end(), src, src + row);
    }
    return out.size() - start;
}

int CDib::LoadBmp(const std::string& path, bool memoryOnly)
{
    const auto data = ReadPictureFile(path);
    if (!data)
        return 0;
    DibPictureSink sink(*this, memoryOnly);
    return DecodeBmp(BytesOf(*data), sink);
}

int CDib::LoadBmpFromMemory(const uint8_t* data, size_t size, bool memoryOnly)
{
    if (!data)
        return 0;
    DibPictureSink sink(*this, memoryOnly);
    return DecodeBmp32(std::span(data, size), sink);
}

size_t CDib::WriteBmp4(std::vector<uint8_t>& out, bool dither) const
{
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;
    if (!ReduceToPalette(*this, 16, false, false, dither, indices, palette))
        return 0;
    return EncodeBmpIndexed(indices.data(), GetWidth(), GetHeight(), palette, 4, out);
}

size_t CDib::WriteBmp8(std::vector<uint8_t>& out, bool dither) const
{
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;
    if (!ReduceToPalette(*this, 256, true, false, dither, indices, palette))
        return 0;
    return EncodeBmpIndexed(indices.data(), GetWidth(), GetHeight(), palette, 8, out);
}

size_t CDib::WriteBmp24(std::vector<uint8_t>& out) const
{
    return EncodeBmp24(ViewOf(*this), out);
}

size_t CDib::WriteBmp32(std::vector<uint8_t>& out) const
{
    return EncodeBmp32(ViewOf(*this), out);
}

bool CDib::SaveBmp(const std::string& path, int bitsPerPixel, bool dither) const
{
    std::vector<uint8_t> out;
    size_t written = 0;
    if (bitsPerPixel < 4)
        bitsPerPixel = 4;
    if (bitsPerPixel == 4)
        written = WriteBmp4(out, dither);
    else if (bitsPerPixel == 8)
        written = WriteBmp8(out, dither);
    else if (bitsPerPixel == 24)
        written = WriteBmp24(out);
    else
        written = WriteBmp32(out);
    return written != 0 && WritePictureFile(path, out);
}
