#include "iconfiles/IconFile.h"

#include "iconfiles/FileBytes.h"
#include "image/Dib.h"
#include "image/codecs/DibRows.h"
#include "image/codecs/Png.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

namespace {

bool IsPngBlock(ByteSpan data)
{
    // Only bytes 1 to 3 are examined: the first byte of the signature is not.
    return data.size() >= 4 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

// IHDR follows the 8-byte signature and its 8-byte chunk header.
constexpr size_t kPngBitDepthAt = 24;
constexpr size_t kPngColourTypeAt = 25;
constexpr uint8_t kPngGreyAlpha = 4;
constexpr uint8_t kPngColourAlpha = 6;

// A PNG image with an alpha channel keeps its alpha levels only at 32 bits,
// the grey ones included.
bool PngHasAlphaChannel(ByteSpan data)
{
    return IsPngBlock(data) && data.size() > kPngColourTypeAt
        && (data[kPngColourTypeAt] == kPngGreyAlpha || data[kPngColourTypeAt] == kPngColourAlpha);
}

// Decoded PNG pixels go straight into the image. The decoder asks for them
// after the header and before the first row is inflated, so a picture larger
// than the caller can use costs nothing more.
class DibSink : public PictureSink
{
public:
    DibSink(CDib& image, int maxSide)
        : m_image(image)
        , m_maxSide(maxSide)
    {
    }
    uint32_t* Allocate(int width, int height) override
    {
        if (width > m_maxSide || height > m_maxSide || !m_image.Create(width, height, false))
            return nullptr;
        return m_image.GetPixels();
    }

private:
    CDib& m_image;
    int m_maxSide;
};

int DecodePngBlock(ByteSpan data, CDib& image, int maxSide)
{
    DibSink sink(image, maxSide);
    const int bits = DecodePng(data, sink);
    if (bits == 0 || image.GetWidth() == 0)
        image.Destroy();
    if (image.GetWidth() == 0)
        return 0;
    return PngHasAlphaChannel(data) ? 32 : bits;
}

constexpr uint32_t kUncompressed = 0, kRunLength8 = 1, kRunLength4 = 2, kBitFields = 3;

// Where a bitmap block's rows lie; false when it is no block the decoder reads whole.
bool DibBlockRows(ByteSpan data, int maxSide, DibRows& rows)
{
    DibInfoHeader header;
    // Run lengths and bit fields lay the bytes out otherwise: read as plain rows they are
    // noise, and a save would write that noise in place of the image.
    if (!ReadDibInfoHeader(data, 0, header) || header.compression != kUncompressed
        || !DibBitCountSupported(header.bitCount))
        return false;
    // The header's height covers the colour rows and the mask below them.
    rows.width = header.width;
    rows.height = header.height / 2;
    rows.bitCount = header.bitCount;
    if (rows.width <= 0 || rows.height <= 0 || rows.width > maxSide || rows.height > maxSide)
        return false;
    // The colour table always follows the 40-byte header, whatever its size
    // field says, and is taken as complete for the depth; a 1-bit block does
    // not consult it: set bits are white, clear ones black.
    rows.tableOffset = kBitmapHeaderSize;
    rows.tableEntries = DibFullTableEntries(rows.bitCount);
    rows.pixelOffset = rows.tableOffset + 4u * uint64_t { rows.tableEntries };
    rows.andMask = true;
    rows.monochromeIgnoresTable = true;
    return DibRowsEnd(rows) <= data.size();
}

int DecodeDibBlock(ByteSpan data, CDib& image, int maxSide)
{
    DibRows rows;
    if (!DibBlockRows(data, maxSide, rows) || !image.Create(rows.width, rows.height, false))
        return 0;
    DecodeDibRows(data, rows, image.GetPixels(), static_cast<size_t>(image.GetStride()));
    return rows.bitCount;
}

// A bitmap block whose header holds together but whose depth or compression the decoder does not
// take (a 2 or 16-bit bitmap, one of run lengths): other programs read it, so it is no damage. A
// depth no bitmap has is damage.
bool UnsupportedBitmapForm(ByteSpan data)
{
    DibInfoHeader header;
    if (IsPngBlock(data) || !ReadDibInfoHeader(data, 0, header) || header.size < kBitmapHeaderSize
        || header.width <= 0 || header.height <= 0)
        return false;
    return (header.compression == kUncompressed && (header.bitCount == 2 || header.bitCount == 16))
        || (header.compression == kBitFields && (header.bitCount == 16 || header.bitCount == 32))
        || (header.compression == kRunLength8 && header.bitCount == 8)
        || (header.compression == kRunLength4 && header.bitCount == 4);
}

bool IsDocumentDepth(uint32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

} // namespace

int IconBlockBitCount(ByteSpan data)
{
    if (IsPngBlock(data)) {
        if (data.size() <= kPngColourTypeAt)
            return 0;
        const int depth = std::min<int>(data[kPngBitDepthAt], 8);
        switch (data[kPngColourTypeAt]) {
        case 0:
        case 3:
            return depth;
        case 2:
            return 3 * depth;
        case kPngGreyAlpha:
        case kPngColourAlpha:
            return 32;
        default:
            return 0;
        }
    }
    uint16_t bits = 0;
    return ReadU16At(data, 14, bits) ? bits : 0;
}

namespace {

constexpr size_t kPngSignatureSize = 8;
constexpr size_t kPngChunkOverhead = 12; // length, type, CRC

// The end of a PNG's IEND chunk, its chunks before it all inside the block; 0 when it has none.
size_t PngIendEnd(ByteSpan block)
{
    uint64_t at = kPngSignatureSize;
    while (RangeInside(at, kPngChunkOverhead, block.size())) {
        const uint64_t end = at + kPngChunkOverhead + LoadU32Be(block.data() + at);
        if (end > block.size())
            break;
        if (std::equal(block.begin() + static_cast<std::ptrdiff_t>(at + 4),
                block.begin() + static_cast<std::ptrdiff_t>(at + 8), "IEND"))
            return static_cast<size_t>(end);
        at = end;
    }
    return 0;
}

size_t PngImageLength(ByteSpan block)
{
    const size_t end = PngIendEnd(block);
    return end > 0 ? end : block.size();
}

// The bit depths PNG allows each colour type.
bool PngDepthAllowed(uint8_t colourType, uint8_t depth)
{
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case kPngGreyAlpha:
    case kPngColourAlpha:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

int PngBlockShape(ByteSpan block, int maxSide, int& width, int& height)
{
    static constexpr uint8_t kSignature[kPngSignatureSize] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // The signature, then IHDR: length 13, type, width, height, depth, colour type,
    // compression, filter, interlace.
    constexpr size_t kIhdrEnd = kPngSignatureSize + kPngChunkOverhead + 13;
    if (block.size() < kIhdrEnd || !std::equal(std::begin(kSignature), std::end(kSignature), block.begin())
        || LoadU32Be(block.data() + 8) != 13 || !std::equal(block.begin() + 12, block.begin() + 16, "IHDR"))
        return 0;
    const uint32_t w = LoadU32Be(block.data() + 16), h = LoadU32Be(block.data() + 20);
    if (w == 0 || h == 0 || w > uint32_t(maxSide) || h > uint32_t(maxSide)
        || !PngDepthAllowed(block[kPngColourTypeAt], block[kPngBitDepthAt]) || block[26] != 0
        || block[27] != 0 || block[28] > 1 || PngIendEnd(block) == 0)
        return 0;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return IconBlockBitCount(block);
}

size_t DibImageLength(ByteSpan block)
{
    DibInfoHeader header;
    // Only the plain layout the writers of icons use is measured: a 40-byte
    // header, no compression, rows bottom-up, colour bits then a mask.
    if (!ReadDibInfoHeader(block, 0, header) || header.size != kBitmapHeaderSize || header.compression != 0
        || !DibBitCountSupported(header.bitCount) || header.width <= 0 || header.height <= 0)
        return block.size();
    const auto width = static_cast<uint64_t>(header.width);
    const auto height = static_cast<uint64_t>(header.height / 2);
    // A table shorter than the depth's full one still takes no more than the full one.
    const uint64_t entries = std::max<uint64_t>(DibFullTableEntries(header.bitCount), header.colorsUsed);
    const uint64_t length = kBitmapHeaderSize + 4 * entries + DibRowBytes(width, header.bitCount) * height
        + DibRowBytes(width, 1) * height;
    return length <= block.size() ? static_cast<size_t>(length) : block.size();
}

} // namespace

size_t IconBlockImageLength(ByteSpan block)
{
    return IsPngBlock(block) ? PngImageLength(block) : DibImageLength(block);
}

int DecodeIconImage(ByteSpan data, CDib& image, int maxSide)
{
    maxSide = std::min(maxSide, kMaxDecodedIconSide);
    const int result
        = IsPngBlock(data) ? DecodePngBlock(data, image, maxSide) : DecodeDibBlock(data, image, maxSide);
    if (result == 0)
        image.Destroy();
    return result;
}

int IconBlockShape(ByteSpan data, int& width, int& height, int maxSide)
{
    maxSide = std::min(maxSide, kMaxDecodedIconSide);
    width = height = 0;
    if (IsPngBlock(data)) {
        const int bits = PngBlockShape(data, maxSide, width, height);
        if (bits == 0)
            width = height = 0;
        return bits;
    }
    DibRows rows;
    if (!DibBlockRows(data, maxSide, rows))
        return 0;
    width = rows.width;
    height = rows.height;
    return rows.bitCount;
}

bool IconBlockSize(ByteSpan block, int64_t& width, int64_t& height)
{
    if (IsPngBlock(block)) {
        // IHDR's width and height follow the signature and the chunk's length and type.
        uint32_t w = 0, h = 0;
        if (!ReadU32BeAt(block, 16, w) || !ReadU32BeAt(block, 20, h))
            return false;
        width = w;
        height = h;
        return true;
    }
    DibInfoHeader header;
    if (!ReadDibInfoHeader(block, 0, header))
        return false;
    width = header.width;
    height = header.height / 2;
    return true;
}

bool ParseIconDirectory(ByteSpan stream, int maxEntries, uint16_t& type, std::vector<SIconDirEntry>& entries)
{
    entries.clear();
    if (stream.size() < static_cast<size_t>(kIconHeaderSize))
        return false;
    const uint16_t reserved = LoadU16(stream.data());
    type = LoadU16(stream.data() + 2);
    const uint16_t count = LoadU16(stream.data() + 4);
    if (reserved != 0 || (type != kIconType && type != kCursorType) || count == 0)
        return false;
    // Entries past the end of a truncated directory are not there to be read.
    const uint64_t present = (stream.size() - kIconHeaderSize) / kIconEntrySize;
    const auto n = static_cast<size_t>(
        std::min<uint64_t>({ count, static_cast<uint64_t>(std::max(maxEntries, 0)), present }));
    entries.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = stream.data() + kIconHeaderSize + kIconEntrySize * i;
        entries[i]
            = { e[0], e[1], e[2], e[3], LoadU16(e + 4), LoadU16(e + 6), LoadU32(e + 8), LoadU32(e + 12) };
    }
    return true;
}

namespace {

uint64_t BlockBytes(const std::vector<SIconDirEntry>& entries, size_t streamSize)
{
    uint64_t bytes = 0;
    for (const SIconDirEntry& entry : entries)
        if (RangeInside(entry.imageOffset, entry.bytesInRes, streamSize))
            bytes += entry.bytesInRes;
    return bytes;
}

} // namespace

uint64_t IconEntryBytes(ByteSpan stream, int maxEntries)
{
    uint16_t type = 0;
    std::vector<SIconDirEntry> entries;
    return ParseIconDirectory(stream, maxEntries, type, entries) ? BlockBytes(entries, stream.size()) : 0;
}

namespace {

SIconRawEntry RawEntryOf(uint16_t type, const SIconDirEntry& entry, ByteSpan block)
{
    SIconRawEntry raw;
    raw.width = entry.width;
    raw.height = entry.height;
    raw.colorCount = entry.colorCount;
    if (type == kCursorType) {
        raw.hotspot = { entry.planes, entry.bitCount };
        raw.bitCount = static_cast<uint16_t>(IconBlockBitCount(block));
    } else {
        raw.planes = entry.planes;
        raw.bitCount = IsDocumentDepth(entry.bitCount) ? entry.bitCount
                                                       : static_cast<uint16_t>(IconBlockBitCount(block));
    }
    raw.data.assign(block.begin(), block.end());
    return raw;
}

bool OverReadSide(int64_t width, int64_t height)
{
    return width > kMaxReadIconSide || height > kMaxReadIconSide;
}

// What decoding one block came to, for every entry that names it.
struct BlockOutcome
{
    int decoded = 0; // the decoder's bit count; 0 when the block gave no image
    size_t image = SIZE_MAX; // the first image decoded from it, in data.images
    bool tooLarge = false;
};

// Decodes a block for the document, which takes nothing larger than 32 pixels:
// a block whose own header says it is larger is refused before it is inflated.
BlockOutcome DecodeDocumentBlock(ByteSpan block, CDib& image)
{
    BlockOutcome outcome;
    int64_t width = 0, height = 0;
    if (IconBlockSize(block, width, height) && OverReadSide(width, height)) {
        outcome.tooLarge = true;
        return outcome;
    }
    outcome.decoded = DecodeIconImage(block, image, kMaxReadIconSide);
    if (image.GetWidth() == 0)
        outcome.decoded = 0;
    return outcome;
}

// The entry's depth and hotspot on an image decoded from its block.
void DescribeEntry(uint16_t type, const SIconDirEntry& entry, ByteSpan block, int decoded, SIconImage& image)
{
    uint32_t depth = type == kIconType ? entry.bitCount : static_cast<uint32_t>(IconBlockBitCount(block));
    // Some writers leave the entry's depth 0; the block itself then tells, and
    // a PNG with an alpha channel is 32 bits whatever the entry says.
    if (!IsDocumentDepth(depth) || PngHasAlphaChannel(block))
        depth = static_cast<uint32_t>(decoded);
    image.bitCount = depth;
    image.hotspot = type == kCursorType ? POINT { entry.planes, entry.bitCount } : POINT {};
}

} // namespace

namespace {

// chosen: the places, among the images a reading of at most maxDecoded images gives, of those to
// take (ascending); null takes them all. An image not chosen is kept as it came, in its place.
IoResult ReadEntries(
    ByteSpan stream, int maxEntries, size_t maxDecoded, SIconFileData& data, const std::vector<size_t>* chosen)
{
    data.images.clear();
    data.kept.clear();
    data.missing = 0;
    data.pastRoom = 0;
    data.unchosen = 0;
    std::vector<SIconDirEntry> entries;
    if (!ParseIconDirectory(stream, maxEntries, data.type, entries))
        return IoResult::Fail(IoFailure::NotThisFormat, "not an icon or cursor file");
    if (maxEntries <= 0)
        return IoResult::Fail(IoFailure::TooLarge, "no room for another image");
    // Entries that name one block again and again would be kept as so many copies.
    if (const uint64_t named = BlockBytes(entries, stream.size()); named > HeldBytesAllowed(stream.size()))
        return HeldBytesRefusal("the image blocks its entries name", named, stream.size());
    // Entries cut off with the end of the directory are missing too.
    const size_t announced = std::min<size_t>(LoadU16(stream.data() + 4), static_cast<size_t>(maxEntries));
    data.missing = announced - entries.size();
    bool anyTooLarge = false;
    bool anyOtherForm = false;
    // The images decoded so far, taken or not: the place of the next one.
    size_t decodedImages = 0;
    auto isChosen = [&](size_t place) {
        return !chosen || std::binary_search(chosen->begin(), chosen->end(), place);
    };
    // A block that entries name again and again is decoded once: its other entries copy the image.
    std::map<std::pair<uint32_t, uint32_t>, BlockOutcome> blocks;
    for (const auto& entry : entries) {
        if (!RangeInside(entry.imageOffset, entry.bytesInRes, stream.size())) {
            ++data.missing;
            continue;
        }
        const ByteSpan block = stream.subspan(entry.imageOffset, entry.bytesInRes);
        // An entry that says it is larger than the document takes stays as it came, whatever its block holds.
        bool tooLarge = OverReadSide(entry.Width(), entry.Height());
        const bool room = decodedImages < maxDecoded;
        if (!tooLarge && room) {
            SIconImage image;
            auto [known, first] = blocks.try_emplace({ entry.imageOffset, entry.bytesInRes });
            BlockOutcome& outcome = known->second;
            const bool taken = isChosen(decodedImages);
            if (first)
                outcome = DecodeDocumentBlock(block, image.image);
            else if (outcome.decoded != 0 && taken && outcome.image == SIZE_MAX) {
                // Decoded before only for an image that was not chosen, which was not kept as an image.
                if (DecodeDocumentBlock(block, image.image).decoded == 0)
                    return IoResult::Fail(IoFailure::TooLarge, "not enough memory for the images");
            } else if (outcome.decoded != 0 && taken && !data.images[outcome.image].image.CopyTo(&image.image))
                return IoResult::Fail(IoFailure::TooLarge, "not enough memory for the images");
            if (outcome.decoded != 0) {
                ++decodedImages;
                if (taken) {
                    if (outcome.image == SIZE_MAX)
                        outcome.image = data.images.size();
                    DescribeEntry(data.type, entry, block, outcome.decoded, image);
                    data.images.push_back(std::move(image));
                    continue;
                }
                ++data.unchosen;
                data.kept.push_back(RawEntryOf(data.type, entry, block));
                data.kept.back().imagesBefore = data.images.size();
                continue;
            }
            tooLarge = outcome.tooLarge;
        }
        anyTooLarge = anyTooLarge || tooLarge;
        anyOtherForm = anyOtherForm || (!tooLarge && UnsupportedBitmapForm(block));
        // A block we cannot decode (a 16-bit or compressed bitmap, say) may
        // still be an image to other programs: it goes back into the file as it came.
        if (!block.empty()) {
            data.kept.push_back(RawEntryOf(data.type, entry, block));
            data.kept.back().imagesBefore = data.images.size();
            if (!tooLarge && !room)
                ++data.pastRoom;
        }
    }
    if (!data.images.empty())
        return IoResult::Success();
    if (anyOtherForm && data.missing == 0)
        return IoResult::Fail(IoFailure::Unsupported, kIconFormUnsupported);
    if (anyTooLarge && data.missing == 0)
        return IoResult::Fail(IoFailure::Unsupported, "no image of the file is 32 x 32 pixels or smaller");
    return IoResult::Fail(IoFailure::Damaged, "no image of the file could be read");
}

} // namespace

IoResult ReadIconEntries(ByteSpan stream, int maxEntries, size_t maxDecoded, SIconFileData& data)
{
    return ReadEntries(stream, maxEntries, maxDecoded, data, nullptr);
}

IoResult ReadChosenDocumentImages(ByteSpan stream, std::vector<size_t> chosen, SIconFileData& data)
{
    std::sort(chosen.begin(), chosen.end());
    return ReadEntries(stream, 0xFFFF, kDocumentImages, data, &chosen);
}

IoResult ReadDocumentImages(ByteSpan stream, SIconFileData& data)
{
    return ReadIconEntries(stream, 0xFFFF, kDocumentImages, data);
}

IoResult ReadIconStreamData(ByteSpan stream, int maxImages, SIconFileData& data)
{
    return ReadIconEntries(stream, maxImages, SIZE_MAX, data);
}

IoResult ReadIconFileData(const std::string& path, int maxImages, SIconFileData& data)
{
    return ReadFileBytes(path, [&](ByteSpan bytes) { return ReadIconStreamData(bytes, maxImages, data); });
}

namespace {

int StoreImages(const IoResult& read, SIconFileData& data, CDib* const* images, uint32_t* bitCounts,
    int32_t* hotspot, std::vector<SIconRawEntry>* keptEntries, IoResult* result)
{
    if (keptEntries)
        std::move(data.kept.begin(), data.kept.end(), std::back_inserter(*keptEntries));
    if (result)
        *result = read;
    if (!read)
        return 0;
    if (data.type == kCursorType && hotspot) {
        hotspot[0] = data.images.front().hotspot.x;
        hotspot[1] = data.images.front().hotspot.y;
    }
    for (size_t i = 0; i < data.images.size(); ++i) {
        *images[i] = std::move(data.images[i].image);
        bitCounts[i] = data.images[i].bitCount;
    }
    return static_cast<int>(data.images.size());
}

} // namespace

int ReadIconStream(ByteSpan stream, CDib* const* images, int maxImages, uint32_t* bitCounts, int32_t* hotspot,
    std::vector<SIconRawEntry>* keptEntries, IoResult* result)
{
    SIconFileData data;
    const IoResult read = ReadIconStreamData(stream, maxImages, data);
    return StoreImages(read, data, images, bitCounts, hotspot, keptEntries, result);
}

int ReadIconFile(const std::string& path, CDib* const* images, int maxImages, uint32_t* bitCounts,
    int32_t* hotspot, std::vector<SIconRawEntry>* keptEntries, IoResult* result)
{
    SIconFileData data;
    const IoResult read = ReadIconFileData(path, maxImages, data);
    return StoreImages(read, data, images, bitCounts, hotspot, keptEntries, result);
}

bool IsPngIconBlock(ByteSpan block)
{
    return IsPngBlock(block);
}
