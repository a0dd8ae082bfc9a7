/*
 * Turns the stored rows of a device-independent bitmap into 32-bit colour words. Palette depths
 * look up a colour table, 24-bit pixels are read as blue, green, red, and bit-field pixels are
 * scaled per channel. DecodeDibRows first writes the rows in picture order, then clears the pixels
 * under the AND mask, then makes a 32-bit picture with no alpha at all opaque when asked.
 * DibRowsEnd gives the span size the caller must check beforehand.
 */
#include "image/codecs/DibRows.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t opaqueColour(const uint8_t* bgr)
{
    return kOpaque | uint32_t { bgr[2] } << 16 | uint32_t { bgr[1] } << 8 | bgr[0];
}

// Palette lookup whose out-of-range indices give opaque black instead of reading past the table.
class ColourTable
{
public:
    ColourTable(ByteSpan data, const DibRows& rows)
        : m_table(data.data() + rows.tableOffset)
        , m_entries(rows.tableEntries)
    {
    }
    uint32_t operator[](uint32_t index) const
    {
        return index < m_entries ? opaqueColour(m_table + size_t { index } * 4) : kOpaque;
    }

private:
    const uint8_t* m_table;
    uint32_t m_entries;
};

// One channel of a bit-field pixel: the bits under its mask, scaled to 0..255.
class FieldChannel
{
public:
    // Shifts the mask down to its lowest set bit; m_maximum is the mask's value there, e.g. mask
    // 0x07E0 gives shift 5 and maximum 63.
    explicit FieldChannel(uint32_t mask)
        : m_mask(mask)
    {
        if (mask == 0)
            return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++m_shift;
        }
        m_maximum = mask;
    }
    bool Empty() const { return m_maximum == 0; }
    uint32_t operator()(uint32_t word) const
    {
        if (m_maximum == 0)
            return 0;
        const uint64_t value = (word & m_mask) >> m_shift;
        // Scales with rounding to 0..255: for maximum 31, a value of 16 gives (16*255+15)/31 =
        // 132.
        return uint32_t((value * 255 + m_maximum / 2) / m_maximum);
    }

private:
    uint32_t m_mask;
    int m_shift = 0;
    uint64_t m_maximum = 0;
};

void decodeFieldRow(const uint8_t* src, const DibRows& rows, uint32_t* dst)
{
    const FieldChannel red(rows.masks[0]), green(rows.masks[1]), blue(rows.masks[2]), alpha(rows.masks[3]);
    for (int x = 0; x < rows.width; ++x) {
        const uint32_t word
            = rows.bitCount == 16 ? LoadU16(src + size_t(x) * 2) : LoadU32(src + size_t(x) * 4);
        // Without an alpha mask every pixel is opaque.
        const uint32_t a = alpha.Empty() ? 255 : alpha(word);
        dst[x] = a << 24 | red(word) << 16 | green(word) << 8 | blue(word);
    }
}

void decodeRow(const uint8_t* src, const DibRows& rows, const ColourTable& table, uint32_t* dst)
{
    if (rows.bitFields) {
        decodeFieldRow(src, rows, dst);
        return;
    }
    const int width = rows.width;
    switch (rows.bitCount) {
    case 1:
        for (int x = 0; x < width; ++x) {
            // Bits run from the top of each byte, so pixel 9 is bit 6 of byte 1.
            const uint32_t bit = src[x >> 3] >> (7 - (x & 7)) & 1;
            if (rows.monochromeIgnoresTable)
                dst[x] = bit ? 0xFFFFFFFFu : kOpaque;
            else
                dst[x] = table[bit];
        }
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            dst[x] = table[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            dst[x] = table[src[x]];
        break;
    case 24:
        for (int x = 0; x < width; ++x)
            dst[x] = opaqueColour(src + size_t(x) * 3);
        break;
    default:
        // 32-bit pixels are taken as LoadU32 reads them, so their fourth byte stays as alpha.
        for (int x = 0; x < width; ++x)
            dst[x] = LoadU32(src + size_t(x) * 4);
        break;
    }
}

bool readsMask(const DibRows& rows)
{
    // 32-bit pixels have no mask to read, so it is neither decoded nor counted in DibRowsEnd.
    return rows.andMask && rows.bitCount != 32;
}

} // namespace

bool ReadDibInfoHeader(ByteSpan data, uint64_t offset, DibInfoHeader& header)
{
    if (!RangeInside(offset, kDibInfoHeaderSize, data.size()))
        return false;
    const uint8_t* h = data.data() + offset;
    header.size = LoadU32(h);
    header.width = static_cast<int32_t>(LoadU32(h + 4));
    header.height = static_cast<int32_t>(LoadU32(h + 8));
    header.bitCount = LoadU16(h + 14);
    header.compression = LoadU32(h + 16);
    header.colorsUsed = LoadU32(h + 32);
    return true;
}

uint64_t DibRowsEnd(const DibRows& rows)
{
    const auto height = static_cast<uint64_t>(rows.height);
    // E.g. width 10 at 4 bits and height 3: rows of 8 bytes, plus a mask of 3 rows of 4 bytes, so
    // the rows end 36 bytes past pixelOffset.
    uint64_t end = rows.pixelOffset + DibRowBytes(static_cast<uint64_t>(rows.width), rows.bitCount) * height;
    if (readsMask(rows))
        end += DibRowBytes(static_cast<uint64_t>(rows.width), 1) * height;
    return end;
}

void DecodeDibRows(ByteSpan data, const DibRows& rows, uint32_t* pixels, size_t stride)
{
    const ColourTable table(data, rows);
    const auto width = static_cast<uint64_t>(rows.width);
    const uint64_t colourRow = DibRowBytes(width, rows.bitCount);
    const uint8_t* colours = data.data() + rows.pixelOffset;
    for (int r = 0; r < rows.height; ++r) {
        // Stored row r lands at picture row y; in a bottom-up file the first stored row becomes
        // the last picture row.
        const int y = rows.topDown ? r : rows.height - 1 - r;
        decodeRow(colours + colourRow * static_cast<uint64_t>(r), rows, table, pixels + size_t(y) * stride);
    }
    if (readsMask(rows)) {
        const uint64_t maskRow = DibRowBytes(width, 1);
        // The mask starts right after the last colour row.
        const uint8_t* mask = colours + colourRow * static_cast<uint64_t>(rows.height);
        for (int r = 0; r < rows.height; ++r) {
            const uint8_t* bits = mask + maskRow * static_cast<uint64_t>(r);
            const int y = rows.topDown ? r : rows.height - 1 - r;
            uint32_t* dst = pixels + size_t(y) * stride;
            for (int x = 0; x < rows.width; ++x)
                if (bits[x >> 3] >> (7 - (x & 7)) & 1)
                    dst[x] = 0;
        }
    }
    // The whole picture is scanned before any pixel changes, and the scan stops at the first
    // nonzero alpha, which leaves every pixel as stored.
    if (rows.bitCount == 32 && rows.opaqueWithoutAlpha) {
        bool anyAlpha = false;
        for (int y = 0; y < rows.height && !anyAlpha; ++y)
            for (int x = 0; x < rows.width && !anyAlpha; ++x)
                anyAlpha = (pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] >> 24) != 0;
        if (!anyAlpha)
            for (int y = 0; y < rows.height; ++y)
                for (int x = 0; x < rows.width; ++x)
                    pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] |= kOpaque;
    }
}
