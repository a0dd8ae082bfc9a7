#pragma once

// What the reading (AniFile.cpp) and the writing (AniWriter.cpp) of animated cursors share: the
// header's size and flag, and the cut of the title and author. For those two files alone.

#include <cstdint>
#include <string>

namespace ani {

constexpr uint32_t kAnihSize = 36;
constexpr uint32_t kAnihFlagIcons = 1; // frames are icon or cursor streams, not raw bitmaps

// A text cut to the room a reader gives it, on a character boundary.
std::string BoundedText(const std::string& text);

} // namespace ani
