#pragma once

// The small picture that stands for a file in a list of recent files: the smallest image of
// the file's first icon, whatever holds it (an icon or cursor file, an animated cursor's first
// frame, the first icon group of an executable or icon library).

#include <cstdint>
#include <string>

class CDib;

// What one picture may cost does not grow with the file: the file is mapped, not read, and only
// its directories and the images taken are looked at. An icon or cursor file whose entries name
// more than this in all gives no picture (its reading keeps what it does not decode).
constexpr uint64_t kFirstIconEntryBytes = uint64_t(64) << 20;

// The image into `image` (32 bits, pixels of alpha 0 fully clear); false, with the image left as
// it was, when the file cannot be read now or holds no icon. Never waits: a file that a save holds
// gives no picture.
bool ReadFirstIconImage(const std::string& path, CDib& image);
