/*
 * Builds icon and cursor streams in memory, writes them to disk, and saves single images as
 * picture files. Each public writer wraps its images into ImageView records and hands them to
 * WriteImages. WriteImages encodes every image into one buffer, places the kept raw entries among
 * them by imagesBefore, and lays out the directory with running offsets. It appends to the
 * caller's vector only once every check has passed. WriteIconFile writes to disk only after the
 * stream succeeds. The SaveCurrentImageAs functions work on a copy, flattened or keyed on the
 * matte below 32 bits, and pass it to CDib's writers.
 */
#include "iconfiles/IconWriter.h"

#include "iconfiles/FileBytes.h"
#include "image/Dib.h"

#include <algorithm>

namespace {

// What the writer needs of an image, whichever way the caller holds it.
struct ImageView
{
    const CDib* image;
    uint32_t bitCount;
    POINT hotspot;
};

// One directory entry and its block, ready to be laid out.
struct Block
{
    uint8_t width, height, colorCount;
    uint16_t planes, bitCount; // icons
    POINT hotspot; // cursors
    ByteSpan bytes;
};

// Depth 1 gives 2 and depth 4 gives 16; every other depth, 8, 24 and 32 included, stores 0 in the
// entry's colour count byte.
uint8_t ColourCountFor(uint32_t depth)
{
    return depth == 1 ? 2 : depth == 4 ? 16 : 0;
}

bool SaveOneImage(const std::string& path, const CDib& image, uint32_t depth, int hotspotX, int hotspotY,
    const SIconEncodeOptions& options)
{
    const CDib* images[] = { &image };
    // Only hotspotX == -1 selects an icon; any other value, including other negatives, makes a
    // cursor.
    const uint16_t type = hotspotX == -1 ? kIconType : kCursorType;
    return WriteIconFile(path, images, &depth, 1, type, hotspotX, hotspotY, options);
}

Block KeptBlock(const SIconRawEntry& kept)
{
    return { kept.width, kept.height, kept.colorCount, kept.planes, kept.bitCount, kept.hotspot,
        ByteSpan(kept.data) };
}

// A side of 0 or less makes the upper bound 0, so the word is 0. On a 32-pixel side, 40 becomes 31
// and -5 becomes 0.
uint16_t HotspotWord(int value, int side)
{
    // A hotspot always lies on a pixel of the image it belongs to.
    return static_cast<uint16_t>(std::clamp(value, 0, std::max(side - 1, 0)));
}

IoResult WriteImages(std::vector<uint8_t>& out, uint16_t type, std::span<const ImageView> images,
    std::span<const SIconRawEntry> keptEntries, const SIconEncodeOptions& options)
{
    // A kept entry of no bytes (a library may hold one) is no image of an icon file.
    const size_t total = images.size()
        + static_cast<size_t>(std::count_if(keptEntries.begin(), keptEntries.end(),
            [](const SIconRawEntry& kept) { return !kept.data.empty(); }));
    // Both checks run before anything is encoded or appended, so a failure leaves `out` untouched.
    if (total == 0)
        return IoResult::Fail(IoFailure::Unsupported, "an icon or cursor file needs at least one image");
    // The directory's count field is 16 bits wide.
    if (total > UINT16_MAX)
        return IoResult::Fail(IoFailure::TooLarge, "too many images for an icon or cursor file");

    // All encoded images lie back to back in `encoded`, and ends[i] is where image i stops, so
    // image i spans ends[i-1] to ends[i].
    std::vector<uint8_t> encoded;
    std::vector<size_t> ends;
    for (const auto& view : images) {
        // A return of 0 is taken as failure; nothing has reached `out` yet.
        if (WriteIconImage(encoded, *view.image, view.bitCount, options) == 0)
            return IoResult::Fail(IoFailure::Unsupported, "an image could not be encoded");
        ends.push_back(encoded.size());
    }

    std::vector<Block> blocks;
    // The kept entries go back before the image they stood before (after the last one when
    // fewer images are left), entries of one place in their own order.
    auto keptAt = [&](size_t place) {
        // The same non-empty filter as in `total` keeps the number of blocks equal to the count
        // written in the header.
        for (const SIconRawEntry& kept : keptEntries)
            if (std::min(kept.imagesBefore, images.size()) == place && !kept.data.empty())
                blocks.push_back(KeptBlock(kept));
    };
    for (size_t i = 0; i < images.size(); ++i) {
        keptAt(i);
        // With ends {100, 250}, image 1 is subspan(100, 150).
        const size_t begin = i == 0 ? 0 : ends[i - 1];
        const CDib& image = *images[i].image;
        const int w = image.GetWidth(), h = image.GetHeight();
        // The entry records the depth WrittenIconDepth gives for the requested bit count, not the
        // request itself.
        const uint32_t depth = WrittenIconDepth(images[i].bitCount);
        const POINT hotspot { HotspotWord(images[i].hotspot.x, w), HotspotWord(images[i].hotspot.y, h) };
        // The uint8_t casts keep only the low byte, so a side of 256 is stored as 0.
        blocks.push_back({ static_cast<uint8_t>(w), static_cast<uint8_t>(h), ColourCountFor(depth), 1,
            static_cast<uint16_t>(depth), hotspot, ByteSpan(encoded).subspan(begin, ends[i] - begin) });
    }
    keptAt(images.size());

    // Computed in 64 bits so a huge count or block sizes cannot wrap before the 32-bit check
    // below.
    const uint64_t directory = kIconHeaderSize + uint64_t { kIconEntrySize } * total;
    uint64_t size = directory;
    for (const auto& b : blocks)
        size += b.bytes.size();
    // Entry sizes and offsets are 32-bit fields, so the whole stream must fit in UINT32_MAX bytes.
    if (size > UINT32_MAX)
        return IoResult::Fail(IoFailure::TooLarge, "the images are too large for an icon or cursor file");

    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(size));
    // Header: a reserved zero word, the type, then the entry count.
    AppendU16(file, 0);
    AppendU16(file, type);
    AppendU16(file, static_cast<uint16_t>(total));
    // The first block starts right after the directory. Each entry's offset adds up the sizes of
    // the blocks before it, in the same order the blocks are appended below, so offsets and data
    // match.
    uint32_t offset = static_cast<uint32_t>(directory);
    for (const auto& b : blocks) {
        file.push_back(b.width);
        file.push_back(b.height);
        file.push_back(b.colorCount);
        file.push_back(0);
        // A cursor entry puts the hotspot words where an icon entry puts planes and bit count;
        // kept entries carry their own hotspot.
        if (type == kCursorType) {
            AppendU16(file, static_cast<uint16_t>(b.hotspot.x));
            AppendU16(file, static_cast<uint16_t>(b.hotspot.y));
        } else {
            AppendU16(file, b.planes);
            AppendU16(file, b.bitCount);
        }
        AppendU32(file, static_cast<uint32_t>(b.bytes.size()));
        AppendU32(file, offset);
        offset += static_cast<uint32_t>(b.bytes.size());
    }
    for (const auto& b : blocks)
        AppendBytes(file, b.bytes.data(), b.bytes.size());
    // The stream is built in `file` and copied out only here, so every earlier failure leaves
    // `out` as it was.
    out.insert(out.end(), file.begin(), file.end());
    return IoResult::Success();
}

uint8_t AlphaLevel(const SIconEncodeOptions& options)
{
    // Options outside 0..255 are pulled to the nearest end.
    return static_cast<uint8_t>(std::clamp(options.alphaLevel, 0, 255));
}

// Pixels below the alpha level show the matte; the others sit on it.
bool FlattenOnMatte(const CDib& image, const SIconEncodeOptions& options, CDib& flat)
{
    if (!image.CopyTo(&flat))
        return false;
    uint32_t* pixels = flat.GetPixels();
    const size_t count = static_cast<size_t>(flat.GetStride()) * static_cast<size_t>(flat.GetHeight());
    // The top byte of each 32-bit pixel is its alpha. With an alpha level of 128, a pixel of alpha
    // 100 gets alpha 0 and so shows only the matte after compositing.
    for (size_t i = 0; i < count; ++i)
        if ((pixels[i] >> 24) < AlphaLevel(options))
            pixels[i] &= 0x00FFFFFFu;
    // OR-ing in 0xFF000000 makes the matte colour fully opaque whatever alpha bits
    // options.matteColor carries.
    flat.CompositeOverColor(0xFF000000u | options.matteColor, 0, false);
    return true;
}

// Pixels below the alpha level become transparent black; the others sit on the matte.
bool KeyOnMatte(const CDib& image, const SIconEncodeOptions& options, CDib& flat)
{
    if (!image.CopyTo(&flat))
        return false;
    flat.CompositeOverColor(0xFF000000u | options.matteColor, AlphaLevel(options), true);
    return true;
}

} // namespace

IoResult WriteIconStreamData(std::vector<uint8_t>& out, uint16_t type, std::span<const SIconImage> images,
    std::span<const SIconRawEntry> keptEntries, const SIconEncodeOptions& options)
{
    std::vector<ImageView> views;
    // The views point into `images`, which outlives the WriteImages call they are used in.
    for (const auto& i : images)
        views.push_back({ &i.image, i.bitCount, i.hotspot });
    return WriteImages(out, type, views, keptEntries, options);
}

IoResult WriteIconStreamData(
    std::vector<uint8_t>& out, const SIconFileData& data, const SIconEncodeOptions& options)
{
    return WriteIconStreamData(out, data.type, data.images, data.kept, options);
}

IoResult WriteIconFileData(
    const std::string& path, const SIconFileData& data, const SIconEncodeOptions& options)
{
    // WriteFileBytes receives a lambda that fills the byte buffer with WriteIconStreamData.
    return WriteFileBytes(
        path, [&](std::vector<uint8_t>& bytes) { return WriteIconStreamData(bytes, data, options); });
}

bool WriteIconStream(std::vector<uint8_t>& out, const CDib* const* images, const uint32_t* bitCounts,
    int count, uint16_t type, int hotspotX, int hotspotY, const SIconEncodeOptions& options,
    std::span<const SIconRawEntry> keptEntries, IoResult* result)
{
    std::vector<ImageView> views;
    // images and bitCounts must each hold count entries, and every image shares the one hotspot. A
    // count of 0 or less leaves only the kept entries, or fails as Unsupported when they are all
    // empty too.
    for (int i = 0; i < count; ++i)
        views.push_back({ images[i], bitCounts[i], { hotspotX, hotspotY } });
    const IoResult written = WriteImages(out, type, views, keptEntries, options);
    if (result)
        *result = written;
    return written.ok();
}

bool WriteIconFile(const std::string& path, const CDib* const* images, const uint32_t* bitCounts, int count,
    uint16_t type, int hotspotX, int hotspotY, const SIconEncodeOptions& options,
    std::span<const SIconRawEntry> keptEntries, IoResult* result)
{
    std::vector<uint8_t> bytes;
    IoResult written;
    // When the stream fails, `written` keeps that failure and no file is touched.
    if (WriteIconStream(
            bytes, images, bitCounts, count, type, hotspotX, hotspotY, options, keptEntries, &written))
        written = WriteBytesAtomically(path, bytes);
    if (result)
        *result = written;
    return written.ok();
}

bool SaveCurrentImageAsIcon1(
    const std::string& path, const CDib& image, int hotspotX, int hotspotY, const SIconEncodeOptions& options)
{
    // The one-image savers pass no kept entries.
    return SaveOneImage(path, image, 1, hotspotX, hotspotY, options);
}

bool SaveCurrentImageAsIcon4(
    const std::string& path, const CDib& image, int hotspotX, int hotspotY, const SIconEncodeOptions& options)
{
    return SaveOneImage(path, image, 4, hotspotX, hotspotY, options);
}

bool SaveCurrentImageAsIcon8(
    const std::string& path, const CDib& image, int hotspotX, int hotspotY, const SIconEncodeOptions& options)
{
    return SaveOneImage(path, image, 8, hotspotX, hotspotY, options);
}

bool SaveCurrentImageAsIcon24(
    const std::string& path, const CDib& image, int hotspotX, int hotspotY, const SIconEncodeOptions& options)
{
    return SaveOneImage(path, image, 24, hotspotX, hotspotY, options);
}

bool SaveCurrentImageAsIcon32(
    const std::string& path, const CDib& image, int hotspotX, int hotspotY, const SIconEncodeOptions& options)
{
    return SaveOneImage(path, image, 32, hotspotX, hotspotY, options);
}

bool SaveCurrentImageAsBmp(
    const std::string& path, const CDib& image, int bitCount, const SIconEncodeOptions& options)
{
    CDib copy;
    // At 32 bits and up the copy keeps its alpha; below that it is flattened on the matte.
    if (bitCount >= 32 ? !image.CopyTo(&copy) : !FlattenOnMatte(image, options, copy))
        return false;
    return copy.SaveBmp(path, bitCount, false);
}

bool SaveCurrentImageAsGif(const std::string& path, const CDib& image, const SIconEncodeOptions& options)
{
    CDib copy;
    // A GIF is always keyed, whatever the image's alpha.
    return KeyOnMatte(image, options, copy) && copy.SaveGif(path, false);
}

bool SaveCurrentImageAsJpeg(
    const std::string& path, const CDib& image, bool colour, int quality, const SIconEncodeOptions& options)
{
    CDib copy;
    // A JPEG is always flattened on the matte.
    return FlattenOnMatte(image, options, copy) && copy.SaveJpeg(path, colour, quality, 0);
}

bool SaveCurrentImageAsPng(
    const std::string& path, const CDib& image, int bitCount, const SIconEncodeOptions& options)
{
    CDib copy;
    // PNG follows the BMP rule, but below 32 bits it keys instead of flattening.
    if (bitCount >= 32 ? !image.CopyTo(&copy) : !KeyOnMatte(image, options, copy))
        return false;
    return copy.SavePng(path, bitCount, 0);
}
