#pragma once

// The pixel rows of a device-independent bitmap, as BMP files and the bitmap
// blocks of icons and cursors store them: 1, 4, 8, 24 or 32 bits per pixel,
// rows bottom-up and padded to 4 bytes, optionally followed by a 1-bit
// transparency (AND) mask. The two formats differ only in the rules below.

#include "platform/ByteOrder.h"

#include <cstddef>
#include <cstdint>

// The fields of a 40-byte bitmap information header that the readers use.
struct DibInfoHeader
{
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
};

constexpr size_t kDibInfoHeaderSize = 40;

// False when the 40 bytes at offset are not wholly inside data.
bool ReadDibInfoHeader(ByteSpan data, uint64_t offset, DibInfoHeader& header);

// Where the rows lie in a byte span, and how their values become colour words.
struct DibRows
{
    int width = 0;
    int height = 0; // rows of colour (and of mask), stored bottom-up
    int bitCount = 0; // 1, 4, 8, 24 or 32
    uint64_t tableOffset = 0; // colour table: blue, green, red, reserved per entry
    uint32_t tableEntries = 0; // indices at or past the end give opaque black
    uint64_t pixelOffset = 0; // the first stored row
    // Icon blocks: below 32 bits a mask follows the colour rows, and a set bit
    // makes its pixel transparent black. 32-bit pixels carry their own alpha;
    // their mask is neither read nor required.
    bool andMask = false;
    // Icon blocks: 1-bit pixels are opaque black and white whatever the table holds.
    bool monochromeIgnoresTable = false;
    // BMP files: many writers leave the fourth byte 0 in 32-bit pictures without
    // alpha; when no pixel has alpha, the picture is opaque, not invisible.
    bool opaqueWithoutAlpha = false;
    // 16 and 32-bit pixels whose red, green, blue and alpha lie where these
    // masks say (each scaled to 8 bits); an alpha mask of 0 makes them opaque.
    bool bitFields = false;
    uint32_t masks[4] {}; // red, green, blue, alpha
    // Rows stored top-down (a negative height in the header).
    bool topDown = false;
};

constexpr bool DibBitCountSupported(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

// Bytes of one stored row of width pixels, padded to a multiple of 4.
constexpr uint64_t DibRowBytes(uint64_t width, int bitCount)
{
    return (width * static_cast<uint64_t>(bitCount) + 31) / 32 * 4;
}

// Entries of a complete colour table for the depth (none above 8 bits).
constexpr uint32_t DibFullTableEntries(int bitCount)
{
    return bitCount <= 8 ? 1u << bitCount : 0;
}

// The offset just past the last byte the rows use (mask included): the rows
// lie inside a span of that size or more. Computed in 64 bits, so sizes taken
// from a file cannot wrap.
uint64_t DibRowsEnd(const DibRows& rows);

// Fills width x height colour words (rows top-down, stride in pixels). The
// caller has checked a positive size, a supported depth (16 only with bit
// fields), and that the table and DibRowsEnd lie inside data.
void DecodeDibRows(ByteSpan data, const DibRows& rows, uint32_t* pixels, size_t stride);
