#pragma once

// An icon library like a real user's: icons of several sizes and depths,
// colour tables that are not black and white, colours under transparent
// pixels, images larger than the editor takes (one of them fully transparent)
// and a 256-pixel PNG. The image blocks are made here, not by the encoders
// under test; the library file holds them as they are.

#include "IconBytes.h"
#include "iconfiles/IconEncoders.h"
#include "iconfiles/IconLibraryFile.h"
#include "image/Dib.h"

#include <string>
#include <vector>

namespace qn::test {

struct UserImage
{
    int icon;
    int side;
    int depth;
    std::vector<uint8_t> block;
};

// Colour words of a picture: a pattern of many colours, its alpha set by alpha(x, y).
template <class Alpha> std::vector<uint32_t> UserPixels(int side, Alpha alpha)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels.push_back(alpha(x, y) << 24 | uint32_t(40 + x * 5 % 200) << 16
                | uint32_t(30 + y * 7 % 220) << 8 | uint32_t((x * y + 60) % 256));
    return pixels;
}

// Palette indices of a picture (modulo the table's size) and its mask: a clear
// border, whose pixels still carry indices.
inline std::vector<uint32_t> UserIndices(int side, uint32_t entries)
{
    std::vector<uint32_t> indices;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            indices.push_back(uint32_t(x / 3 + y * 2 + 1) % entries);
    return indices;
}

inline std::vector<bool> UserBorderMask(int side)
{
    std::vector<bool> mask;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            mask.push_back(x == 0 || y == 0 || x == side - 1);
    return mask;
}

// Icon 0: 16 px at 1 bit (red and blue), 32 px at 4 bits, 48 px at 32 bits,
// a fully transparent 64 px image and a 256 px PNG. Icon 1: 32 px at 8 bits,
// 24 px at 24 bits and 32 px at 32 bits.
inline std::vector<UserImage> UserLibraryImages()
{
    std::vector<uint32_t> palette16, palette256;
    for (uint32_t i = 0; i < 16; ++i)
        palette16.push_back(0x0B1C2D + i * 0x0A0907);
    for (uint32_t i = 0; i < 256; ++i)
        palette256.push_back((i * 0x010305 + 0x204060) & 0xFFFFFF);
    const auto opaque = [](int, int) { return 255u; };
    // Clear pixels that still carry their colour, and some half-transparent ones.
    const auto shaded = [](int x, int y) { return x < 3 ? 0u : y < 4 ? 128u : 255u; };

    CDib large;
    large.Create(256, 256, true);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int dx = x - 128, dy = y - 128;
            large.GetPixels()[y * large.GetStride() + x] = (dx * dx + dy * dy < 100 * 100 ? 0xFF000000u : 0u)
                | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x80;
        }
    std::vector<uint8_t> png;
    WritePngIconImage(png, large, 32, {});

    return {
        { 0, 16, 1, MakeDibBlock(16, 16, 1, { 0xC02030, 0x3040D0 }, UserIndices(16, 2), UserBorderMask(16)) },
        { 0, 32, 4, MakeDibBlock(32, 32, 4, palette16, UserIndices(32, 16), UserBorderMask(32)) },
        { 0, 48, 32, MakeDibBlock(48, 48, 32, {}, UserPixels(48, shaded), {}) },
        { 0, 64, 32, MakeDibBlock(64, 64, 32, {}, UserPixels(64, [](int, int) { return 0u; }), {}) },
        { 0, 256, 32, png },
        { 1, 32, 8, MakeDibBlock(32, 32, 8, palette256, UserIndices(32, 256), UserBorderMask(32)) },
        { 1, 24, 24, MakeDibBlock(24, 24, 24, {}, UserPixels(24, opaque), UserBorderMask(24)) },
        { 1, 32, 32, MakeDibBlock(32, 32, 32, {}, UserPixels(32, shaded), {}) },
    };
}

// A pixel (colour word) of a PNG file another tool wrote; 0xDEADBEEF when it cannot be read.
inline uint32_t PngFilePixel(const std::string& path, int x, int y)
{
    CDib image;
    if (!image.LoadPng(path, 0, true) || x >= image.GetWidth() || y >= image.GetHeight())
        return 0xDEADBEEF;
    return image.GetPixels()[y * image.GetStride() + x];
}

// The images as an .icl file of two icons at path, each block as it is.
inline bool WriteUserLibrary(const std::string& path, const std::vector<UserImage>& images)
{
    IconRecords records;
    std::vector<const CIconInfo*> view;
    for (const UserImage& image : images) {
        auto& r = records.emplace_back(std::make_unique<CIconInfo>());
        DecodeLibraryImage(*r, image.block, 0xFFFFFF);
        r->m_nIndex = image.icon;
        view.push_back(r.get());
    }
    return SaveIclFile(path, 2, view, {});
}

} // namespace qn::test
