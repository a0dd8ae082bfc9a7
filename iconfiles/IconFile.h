#pragma once

// Reading icon (.ico) and cursor (.cur) files: the icon directory, and the
// decoder of one image block (PNG, or a bitmap header with colour table,
// colour bits and transparency mask) into a 32-bit CDib.

#include "image/Dib.h"
#include "platform/ByteOrder.h"
#include "platform/IoResult.h"
#include "platform/SizeLimits.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kIconHeaderSize = 6;
constexpr int kIconEntrySize = 16;
constexpr int kBitmapHeaderSize = 40;
constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;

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
// can write it back unchanged, in its place among the images.
struct SIconRawEntry
{
    // How many of the decoded images stood before it in its stream: a save
    // writes it right before the image of that index, so the file's first
    // entry (the one other programs show) stays first. Past the last image
    // (as by default) it follows them.
    size_t imagesBefore = SIZE_MAX;
    uint8_t width = 0; // as stored: 0 stands for 256
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint16_t planes = 1; // an icon entry's planes field; 1 for entries read from cursors
    uint16_t bitCount = 0; // the image's depth (for a cursor taken from the block itself)
    POINT hotspot; // a cursor entry's own click point, as stored; (0, 0) for entries read from icons
    std::vector<uint8_t> data;
};

// One image of an icon or cursor file as the document holds it. Each cursor
// entry has its own hotspot: a cursor that comes in several sizes clicks at
// the same place of the picture in each, at a different pixel.
struct SIconImage
{
    CDib image;
    uint32_t bitCount = 0;
    POINT hotspot; // cursors only
};

// A whole icon (type 1) or cursor (type 2) file: the images the document edits
// and, among them, the entries it keeps as they came.
struct SIconFileData
{
    uint16_t type = kIconType;
    std::vector<SIconImage> images;
    std::vector<SIconRawEntry> kept;
    // Entries the directory announces whose bytes are not in the stream (a
    // file cut short): neither read nor kept.
    size_t missing = 0;
    // Of the kept entries: images of the document's size past the images decoded, and images
    // the caller did not choose.
    size_t pastRoom = 0;
    size_t unchosen = 0;
};

// The 6-byte header and up to maxEntries entries that lie inside the stream.
// False unless reserved is 0, the type is 1 or 2 and the count is not 0.
bool ParseIconDirectory(ByteSpan stream, int maxEntries, uint16_t& type, std::vector<SIconDirEntry>& entries);

// The bytes the blocks of the first maxEntries entries add up to, each block counted as often
// as entries name it: what keeping them as they came holds. 0 without a directory.
uint64_t IconEntryBytes(ByteSpan stream, int maxEntries);

// Decodes one image block. Returns the block's bit count (for a PNG, its bits
// per pixel, 32 for any PNG with an alpha channel), or 0 with the image left
// empty when the block is not a sound image held wholly inside `data`, or is
// wider or higher than maxSide (the most its caller can use): such a block is
// refused from its header, before any pixel is inflated. Bitmaps are decoded
// only uncompressed, as their header's compression field says.
int DecodeIconImage(ByteSpan data, CDib& image, int maxSide = kMaxDecodedIconSide);

// What DecodeIconImage makes of a block, told from its headers alone, with nothing inflated or
// converted: the bit count it returns (0 where it gives no image) and, with it, the image's width
// and height (0 without one). A bitmap's is exact. A PNG whose signature, header and chunks up to
// IEND hold together inside the block is taken as decoding, though its compressed rows may
// still fail to inflate.
int IconBlockShape(ByteSpan data, int& width, int& height, int maxSide = kMaxDecodedIconSide);

// The size a block's own header gives its image (a PNG's IHDR, a bitmap's
// header, whose height counts the mask rows too), without decoding it; false
// when the header is not inside the block.
bool IconBlockSize(ByteSpan block, int64_t& width, int64_t& height);

// The bytes of a block that its image takes: a bitmap's header, colour table,
// colour bits and mask; a PNG up to the end of its IEND chunk. Bytes after
// that (an alignment's padding) are not the image's. The block's own length
// when the image does not end inside it or its layout cannot be told.
size_t IconBlockImageLength(ByteSpan block);

// Why ReadIconEntries gives no image when the images of the document's size are sound bitmaps of
// a depth or compression it does not decode (2 or 16 bits, run lengths), which other programs read.
constexpr const char* kIconFormUnsupported = "no image of the file is in a form the program reads";

// Reads one icon or cursor stream. Of its first maxImages entries, those of
// at most 32 pixels (by the directory and by the image block itself) that
// decode go to data.images, with their depth and, for cursors, the hotspot of
// their own entry; the others (larger, or non-empty blocks that do not
// decode) go to data.kept. A block larger than 32 pixels by its own header is
// never inflated, and a block that several entries name is decoded once. Fails with NotThisFormat when the
// header is not an icon or cursor header, TooLarge when maxImages leaves no room or the entries name their
// blocks so often that keeping them would hold far more than the stream (IconEntryBytes past HeldBytesAllowed
// of the stream's size), Unsupported when every entry is too large to read or a sound bitmap of a form it
// does not decode (kIconFormUnsupported when one of the latter is of the document's size), Damaged when no
// entry decodes or entries are missing and none decodes; data.type, data.kept and
// data.missing are filled even then.
IoResult ReadIconStreamData(ByteSpan stream, int maxImages, SIconFileData& data);

// ReadIconStreamData that decodes no more than maxDecoded images: entries
// after them that would decode stay raw in data.kept, in file order.
IoResult ReadIconEntries(ByteSpan stream, int maxEntries, size_t maxDecoded, SIconFileData& data);

// The images a new document takes from an icon or cursor file.
constexpr size_t kDocumentImages = 256;

// An icon or cursor file read as opening it into a new document reads it: every entry looked at,
// the first kDocumentImages images decoded. Whatever shows a file's images without opening it
// (the search, the recent menus' picture) reads it so, and so cannot disagree with the document.
IoResult ReadDocumentImages(ByteSpan stream, SIconFileData& data);

// ReadDocumentImages that takes of its images only those whose places among them are chosen (the
// search's CIconInfo::m_nImage); every other entry is kept as it came, in its place, so that a
// save over the file writes it back.
IoResult ReadChosenDocumentImages(ByteSpan stream, std::vector<size_t> chosen, SIconFileData& data);

// ReadIconStreamData over the whole file at path; CannotRead when it cannot be read.
IoResult ReadIconFileData(const std::string& path, int maxImages, SIconFileData& data);

// The same as images[0..] (maxImages slots) with their depths in bitCounts.
// hotspot (x, y) is set from the cursor entry of the first image stored; when
// keptEntries is given the entries not decoded are appended to it.
// Returns the number of images stored, 0 with a reason in result.
int ReadIconStream(ByteSpan stream, CDib* const* images, int maxImages, uint32_t* bitCounts, int32_t* hotspot,
    std::vector<SIconRawEntry>* keptEntries = nullptr, IoResult* result = nullptr);

int ReadIconFile(const std::string& path, CDib* const* images, int maxImages, uint32_t* bitCounts,
    int32_t* hotspot, std::vector<SIconRawEntry>* keptEntries = nullptr, IoResult* result = nullptr);

// Whether a block holds a PNG stream rather than a bitmap, as the readers tell them apart.
bool IsPngIconBlock(ByteSpan block);

// The depth recorded for a block: its bitmap header's bit count, or for a PNG
// block the bits per pixel its header announces, except that a PNG with an
// alpha channel is 32 bits, a grey one too (its alpha levels need them). 0
// when neither can be read.
int IconBlockBitCount(ByteSpan data);
