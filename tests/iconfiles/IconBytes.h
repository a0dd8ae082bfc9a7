#pragma once

// Hand-made icon and cursor files for tests, built without the writers under
// test: 32-bit DIB images filled with one colour word.

#include "platform/ByteOrder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qn::test {

struct TestImage
{
    int width = 16;
    int height = 16;
    uint32_t colour = 0xFF102030;
};

inline std::vector<uint8_t> MakeDibBlock32(const TestImage& img)
{
    std::vector<uint8_t> out;
    const int maskRow = (img.width + 31) / 32 * 4;
    AppendU32(out, 40);
    AppendU32(out, static_cast<uint32_t>(img.width));
    AppendU32(out, static_cast<uint32_t>(img.height * 2));
    AppendU16(out, 1);
    AppendU16(out, 32);
    for (int i = 0; i < 6; ++i)
        AppendU32(out, 0);
    for (int i = 0; i < img.width * img.height; ++i)
        AppendU32(out, img.colour);
    out.resize(out.size() + static_cast<size_t>(maskRow * img.height), 0);
    return out;
}

// type 1 icon, 2 cursor (hotspot in every entry).
inline std::vector<uint8_t> MakeIconFile(
    const std::vector<TestImage>& images, int type = 1, int hotX = 0, int hotY = 0)
{
    std::vector<uint8_t> out;
    std::vector<std::vector<uint8_t>> blocks;
    for (const auto& img : images)
        blocks.push_back(MakeDibBlock32(img));
    AppendU16(out, 0);
    AppendU16(out, static_cast<uint16_t>(type));
    AppendU16(out, static_cast<uint16_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<uint8_t>(images[i].width));
        out.push_back(static_cast<uint8_t>(images[i].height));
        out.push_back(0);
        out.push_back(0);
        AppendU16(out, static_cast<uint16_t>(type == 2 ? hotX : 1));
        AppendU16(out, static_cast<uint16_t>(type == 2 ? hotY : 32));
        AppendU32(out, static_cast<uint32_t>(blocks[i].size()));
        AppendU32(out, offset);
        offset += static_cast<uint32_t>(blocks[i].size());
    }
    for (const auto& b : blocks)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

} // namespace qn::test

namespace qn::test {

// A DIB block of any depth from top-down values: palette indices for 1, 4
// and 8 bits, colour words for 24 and 32. mask[i] set marks pixel i transparent.
inline std::vector<uint8_t> MakeDibBlock(int width, int height, int depth,
    const std::vector<uint32_t>& palette, const std::vector<uint32_t>& values, const std::vector<bool>& mask)
{
    std::vector<uint8_t> out;
    AppendU32(out, 40);
    AppendU32(out, static_cast<uint32_t>(width));
    AppendU32(out, static_cast<uint32_t>(height * 2));
    AppendU16(out, 1);
    AppendU16(out, static_cast<uint16_t>(depth));
    for (int i = 0; i < 6; ++i)
        AppendU32(out, 0);
    const size_t entries = depth == 1 ? 2 : depth == 4 ? 16 : depth == 8 ? 256 : 0;
    for (size_t i = 0; i < entries; ++i)
        AppendU32(out, i < palette.size() ? palette[i] & 0xFFFFFF : 0);
    const int colourRow = (width * depth + 31) / 32 * 4;
    const int maskRow = (width + 31) / 32 * 4;
    for (int r = 0; r < height; ++r) {
        const int y = height - 1 - r;
        std::vector<uint8_t> row(static_cast<size_t>(colourRow), 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = values[static_cast<size_t>(y * width + x)];
            switch (depth) {
            case 1:
                row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<uint8_t>(v);
                break;
            case 24:
                row[3 * x] = static_cast<uint8_t>(v);
                row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
                break;
            default:
                StoreU32(&row[4 * x], v);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int r = 0; r < height; ++r) {
        const int y = height - 1 - r;
        std::vector<uint8_t> row(static_cast<size_t>(maskRow), 0);
        for (int x = 0; x < width; ++x)
            if (!mask.empty() && mask[static_cast<size_t>(y * width + x)])
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The NE file (an .icl, say) with its alignment shift made `shift` and every resource moved
// to a unit of its own at the end, as a writer of that shift would place them: the table
// walked by hand, each type block's entries up to the type 0 that ends it.
inline std::vector<uint8_t> RealignedNE(const std::vector<uint8_t>& file, uint16_t shift)
{
    const size_t unit = size_t { 1 } << shift;
    const size_t header = LoadU16(&file[0x3C]);
    size_t at = header + LoadU16(&file[header + 0x24]);
    const uint16_t oldShift = LoadU16(&file[at]);
    std::vector<uint8_t> out(file.begin(), file.begin() + static_cast<long>(std::min(file.size(), unit)));
    out.resize(unit);
    StoreU16(&out[at], shift);
    for (at += 2; LoadU16(&file[at]) != 0;) {
        const size_t count = LoadU16(&file[at + 2]);
        at += 8;
        for (size_t k = 0; k < count; ++k, at += 12) {
            const size_t from = size_t { LoadU16(&file[at]) } << oldShift;
            const size_t length = std::min(size_t { LoadU16(&file[at + 2]) } << oldShift, unit);
            StoreU16(&out[at], static_cast<uint16_t>(out.size() / unit));
            StoreU16(&out[at + 2], 1);
            out.resize(out.size() + unit);
            std::copy_n(file.begin() + static_cast<long>(from), std::min(length, file.size() - from),
                out.end() - static_cast<long>(unit));
        }
    }
    return out;
}

struct RawEntry
{
    int width, height; // 256 is written as 0
    uint16_t planes, bitCount;
    std::vector<uint8_t> block;
};

inline std::vector<uint8_t> MakeIconFileFromBlocks(const std::vector<RawEntry>& entries, int type = 1)
{
    std::vector<uint8_t> out;
    AppendU16(out, 0);
    AppendU16(out, static_cast<uint16_t>(type));
    AppendU16(out, static_cast<uint16_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const auto& e : entries) {
        out.push_back(static_cast<uint8_t>(e.width));
        out.push_back(static_cast<uint8_t>(e.height));
        out.push_back(0);
        out.push_back(0);
        AppendU16(out, e.planes);
        AppendU16(out, e.bitCount);
        AppendU32(out, static_cast<uint32_t>(e.block.size()));
        AppendU32(out, offset);
        offset += static_cast<uint32_t>(e.block.size());
    }
    for (const auto& e : entries)
        out.insert(out.end(), e.block.begin(), e.block.end());
    return out;
}

// A PNG of 8-bit grey-and-alpha pixels (colour type 4), one (grey, alpha) pair
// per pixel, rows from the top; its data stored without compression, so that
// it is made without any codec.
inline std::vector<uint8_t> MakeGreyAlphaPng(
    int width, int height, const std::vector<std::pair<uint8_t, uint8_t>>& pixels)
{
    auto crc = [](const uint8_t* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    std::vector<uint8_t> out { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        AppendU32Be(out, static_cast<uint32_t>(data.size()));
        const size_t start = out.size();
        AppendBytes(out, type, 4);
        out.insert(out.end(), data.begin(), data.end());
        AppendU32Be(out, crc(&out[start], out.size() - start));
    };
    std::vector<uint8_t> header;
    AppendU32Be(header, static_cast<uint32_t>(width));
    AppendU32Be(header, static_cast<uint32_t>(height));
    header.insert(header.end(), { 8, 4, 0, 0, 0 });
    chunk("IHDR", header);

    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            const auto [grey, alpha] = pixels[static_cast<size_t>(y * width + x)];
            rows.push_back(grey);
            rows.push_back(alpha);
        }
    }
    // A zlib stream of stored deflate blocks.
    std::vector<uint8_t> z { 0x78, 0x01 };
    for (size_t at = 0, n = 0; at < rows.size(); at += n) {
        n = std::min<size_t>(rows.size() - at, 0xFFFF);
        z.push_back(at + n == rows.size() ? 1 : 0);
        AppendU16(z, static_cast<uint16_t>(n));
        AppendU16(z, static_cast<uint16_t>(~n));
        z.insert(z.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
            rows.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : rows) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    AppendU32Be(z, b << 16 | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

// An icon file of `count` entries that all name one 32 x 32 block: what keeping its entries
// holds grows with the count by the block's size, the file only by 16 bytes an entry.
inline std::vector<uint8_t> MakeIconFileNamingOneBlock(size_t count, size_t* blockBytes = nullptr)
{
    const std::vector<uint8_t> one = MakeIconFile({ { 32, 32 } });
    const std::vector<uint8_t> block(one.begin() + 22, one.end());
    if (blockBytes)
        *blockBytes = block.size();
    std::vector<uint8_t> file;
    AppendU16(file, 0);
    AppendU16(file, 1);
    AppendU16(file, static_cast<uint16_t>(count));
    const auto offset = static_cast<uint32_t>(6 + 16 * count);
    for (size_t i = 0; i < count; ++i) {
        file.insert(file.end(), one.begin() + 6, one.begin() + 14);
        AppendU32(file, static_cast<uint32_t>(block.size()));
        AppendU32(file, offset);
    }
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

// An icon of one 16 x 16 image of 16 bits a pixel (5 bits a channel, red to yellow), a form other
// programs read and our decoder does not.
inline std::vector<uint8_t> MakeSixteenBitIcon()
{
    std::vector<uint8_t> block;
    for (uint32_t v : { 40u, 16u, 32u })
        AppendU32(block, v);
    AppendU16(block, 1);
    AppendU16(block, 16);
    for (int i = 0; i < 6; ++i)
        AppendU32(block, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            AppendU16(block, static_cast<uint16_t>(31 << 10 | x << 5));
    block.resize(block.size() + 4 * 16, 0); // the mask: every pixel shown
    return MakeIconFileFromBlocks({ { 16, 16, 1, 16, block } });
}

} // namespace qn::test
