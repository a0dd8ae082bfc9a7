#pragma once

// Hand-made icon and cursor files for tests, built without the writers under
// test: 32-bit DIB images filled with one colour word.

#include "iconfiles/ByteOrder.h"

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
inline std::vector<uint8_t> MakeIconFile(const std::vector<TestImage>& images, int type = 1, int hotX = 0, int hotY = 0)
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
