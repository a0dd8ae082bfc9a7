#pragma once

// An animated cursor of two 32-pixel frames (one opaque, one half-transparent) at rates 10
// and 20, hotspot (3, 4), with a title and an author: the documents' tables start from it.

#include "iconfiles/AniFile.h"
#include "image/Dib.h"

#include <filesystem>

namespace qn::test {

inline bool WriteTwoFrameAni(const std::filesystem::path& path)
{
    CDib frames[2];
    frames[0].Create(32, 32, true);
    frames[0].Fill(0xFF204060);
    frames[1].Create(32, 32, true);
    frames[1].Fill(0x80604020);
    const CDib* views[] = { &frames[0], &frames[1] };
    const uint32_t bits[] = { 32, 32 };
    uint32_t rates[] = { 10, 20 };
    return WriteAniFile(path.string(), views, bits, rates, 2, kCursorType, 3, 4, "title", "author", {});
}

} // namespace qn::test
