#include "iconfiles/IconWriter.h"

#include "image/Dib.h"
#include "platform/AtomicFile.h"

#include <algorithm>

namespace {

struct Block
{
    uint8_t width, height, colorCount;
    uint16_t bitCount;
    int imageWidth, imageHeight;
    ByteSpan bytes;
};

std::string_view AsText(const std::vector<uint8_t>& bytes)
{
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

uint8_t ColourCountFor(uint32_t depth)
{
    return depth == 1 ? 2 : depth == 4 ? 16 : 0;
}

bool SaveOneImage(const std::string& path, const CDib& image, uint32_t depth, int hotspotX, int hotspotY,
    const SIconEncodeOptions& options)
{
    const CDib* images[] = { &image };
    const uint16_t type = hotspotX == -1 ? kIconType : kCursorType;
    return WriteIconFile(path, images, &depth, 1, type, hotspotX, hotspotY, options);
}

uint8_t AlphaLevel(const SIconEncodeOptions& options)
{
    return static_cast<uint8_t>(std::clamp(options.alphaLevel, 0, 255));
}

// Pixels below the alpha level show the matte; the others sit on it.
bool FlattenOnMatte(const CDib& image, const SIconEncodeOptions& options, CDib& flat)
{
    if (!image.CopyTo(&flat))
        return false;
    uint32_t* pixels = flat.GetPixels();
    const size_t count = static_cast<size_t>(flat.GetStride()) * static_cast<size_t>(flat.GetHeight());
    for (size_t i = 0; i < count; ++i)
        if ((pixels[i] >> 24) < AlphaLevel(options))
            pixels[i] &= 0x00FFFFFFu;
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

bool WriteIconStream(std::vector<uint8_t>& out, const CDib* const* images, const uint32_t* bitCounts,
    int count, uint16_t type, int hotspotX, int hotspotY, const SIconEncodeOptions& options,
    std::span<const SIconRawEntry> keptEntries)
{
    count = std::max(count, 0);
    const size_t total = static_cast<size_t>(count) + keptEntries.size();
    if (total == 0 || total > UINT16_MAX)
        return false;

    std::vector<uint8_t> encoded;
    std::vector<size_t> ends;
    for (int i = 0; i < count; ++i) {
        if (WriteIconImage(encoded, *images[i], bitCounts[i], options) == 0)
            return false;
        ends.push_back(encoded.size());
    }

    std::vector<Block> blocks;
    for (int i = 0; i < count; ++i) {
        const size_t begin = i == 0 ? 0 : ends[static_cast<size_t>(i) - 1];
        const int w = images[i]->GetWidth(), h = images[i]->GetHeight();
        const uint32_t depth = WrittenIconDepth(bitCounts[i]);
        blocks.push_back({ static_cast<uint8_t>(w), static_cast<uint8_t>(h), ColourCountFor(depth),
            static_cast<uint16_t>(depth), w, h,
            ByteSpan(encoded).subspan(begin, ends[static_cast<size_t>(i)] - begin) });
    }
    for (const auto& kept : keptEntries)
        blocks.push_back({ kept.width, kept.height, kept.colorCount, kept.bitCount,
            kept.width ? kept.width : 256, kept.height ? kept.height : 256, ByteSpan(kept.data) });

    const uint64_t directory = kIconHeaderSize + uint64_t { kIconEntrySize } * total;
    uint64_t size = directory;
    for (const auto& b : blocks)
        size += b.bytes.size();
    if (size > UINT32_MAX)
        return false;

    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(size));
    AppendU16(file, 0);
    AppendU16(file, type);
    AppendU16(file, static_cast<uint16_t>(total));
    uint32_t offset = static_cast<uint32_t>(directory);
    for (const auto& b : blocks) {
        file.push_back(b.width);
        file.push_back(b.height);
        file.push_back(b.colorCount);
        file.push_back(0);
        if (type == kCursorType) {
            // A hotspot always lies on a pixel of the image it belongs to.
            AppendU16(file, static_cast<uint16_t>(std::clamp(hotspotX, 0, b.imageWidth - 1)));
            AppendU16(file, static_cast<uint16_t>(std::clamp(hotspotY, 0, b.imageHeight - 1)));
        } else {
            AppendU16(file, 1);
            AppendU16(file, b.bitCount);
        }
        AppendU32(file, static_cast<uint32_t>(b.bytes.size()));
        AppendU32(file, offset);
        offset += static_cast<uint32_t>(b.bytes.size());
    }
    for (const auto& b : blocks)
        AppendBytes(file, b.bytes.data(), b.bytes.size());
    out.insert(out.end(), file.begin(), file.end());
    return true;
}

bool WriteIconFile(const std::string& path, const CDib* const* images, const uint32_t* bitCounts, int count,
    uint16_t type, int hotspotX, int hotspotY, const SIconEncodeOptions& options,
    std::span<const SIconRawEntry> keptEntries, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!WriteIconStream(bytes, images, bitCounts, count, type, hotspotX, hotspotY, options, keptEntries)) {
        if (error)
            *error = "an image could not be encoded";
        return false;
    }
    const IoResult written = WriteFileAtomically(path, AsText(bytes));
    if (!written) {
        if (error)
            *error = written.reason;
        return false;
    }
    return true;
}

bool SaveCurrentImageAsIcon1(
    const std::string& path, const CDib& image, int hotspotX, int hotspotY, const SIconEncodeOptions& options)
{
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
    if (bitCount >= 32 ? !image.CopyTo(&copy) : !FlattenOnMatte(image, options, copy))
        return false;
    return copy.SaveBmp(path, bitCount, false);
}

bool SaveCurrentImageAsGif(const std::string& path, const CDib& image, const SIconEncodeOptions& options)
{
    CDib copy;
    return KeyOnMatte(image, options, copy) && copy.SaveGif(path, false);
}

bool SaveCurrentImageAsJpeg(
    const std::string& path, const CDib& image, bool colour, int quality, const SIconEncodeOptions& options)
{
    CDib copy;
    return FlattenOnMatte(image, options, copy) && copy.SaveJpeg(path, colour, quality, 0);
}

bool SaveCurrentImageAsPng(
    const std::string& path, const CDib& image, int bitCount, const SIconEncodeOptions& options)
{
    CDib copy;
    if (bitCount >= 32 ? !image.CopyTo(&copy) : !KeyOnMatte(image, options, copy))
        return false;
    return copy.SavePng(path, bitCount, 0);
}
