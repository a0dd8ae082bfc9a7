#pragma once

// Reading icon (.ico) and cursor (.cur) files: the icon directory, and the
// decoder of one image block (PNG, or a bitmap header with colour table,
// colour bits and transparency mask) into a 32-bit CDib.

#include "platform/ByteOrder.h"

#include <string>
#include <vector>

class CDib;

constexpr int kIconHeaderSize = 6;
constexpr int kIconEntrySize = 16;
constexpr int kBitmapHeaderSize = 40;
constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;
// Readers of icon, cursor and animated-cursor files take images up to this size.
constexpr int kMaxReadIconSide = 32;
// Largest image block the decoder accepts: the format's directory tops out at
// 256 pixels, and PNG blocks of a few larger sizes exist in the wild.
constexpr int kMaxDecodedIconSide = 1024;

// One 16-byte directory entry. For cursors, planes and bitCount hold the hotspot.
struct SIconDirEntry
{
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint8_t reserved = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t bytesInRes = 0;
    uint32_t imageOffset = 0;

    int Width() const { return width ? width : 256; }
    int Height() const { return height ? height : 256; }
};

// An entry the reader does not decode (larger than the document takes, or a
// block it cannot decode): its directory fields and its bytes, so that a save
// can write it back unchanged.
// bitCount is the image's depth (for a cursor taken from the block itself).
struct SIconRawEntry
{
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint16_t bitCount = 0;
    std::vector<uint8_t> data;
};

// The 6-byte header and up to maxEntries entries that lie inside the stream.
// False unless reserved is 0, the type is 1 or 2 and the count is not 0.
bool ParseIconDirectory(ByteSpan stream, int maxEntries, uint16_t& type, std::vector<SIconDirEntry>& entries);

// Decodes one image block. Returns the block's bit count (for a PNG, its bits
// per pixel), or 0 with the image left empty when the block is not a sound
// image held wholly inside `data`.
int DecodeIconImage(ByteSpan data, CDib& image);

// Reads one icon or cursor stream into images[0..] (maxImages slots) with
// their depths in bitCounts. Entries larger than 32 pixels, by the directory
// or by the image block itself, are not decoded; when keptEntries is given
// they are appended to it, and so are non-empty blocks that do not decode. hotspot (x, y) is set from a cursor's first entry.
// Returns the number of images stored.
int ReadIconStream(ByteSpan stream, CDib* const* images, int maxImages, uint32_t* bitCounts, int32_t* hotspot,
    std::vector<SIconRawEntry>* keptEntries = nullptr);

// ReadIconStream over the whole file at path; 0 with a reason when the file
// cannot be opened, is no icon or cursor file, or holds no readable image.
int ReadIconFile(const std::string& path, CDib* const* images, int maxImages, uint32_t* bitCounts,
    int32_t* hotspot, std::vector<SIconRawEntry>* keptEntries = nullptr, std::string* error = nullptr);

// The depth recorded for a block: its bitmap header's bit count, or for a PNG
// block the bits per pixel its header announces. 0 when neither can be read.
int IconBlockBitCount(ByteSpan data);
