#pragma once

// The small picture that stands for a file in a list of recent files: the smallest image of
// the file's first icon, whatever holds it (an icon or cursor file, an animated cursor's first
// frame, the first icon group of an executable or icon library).

#include <cstdint>
#include <string>

class CDib;

// Files larger than this are not read for their picture: a menu would wait on them.
constexpr uint64_t kFirstIconFileLimit = uint64_t(4) << 20;

// The image into `image` (32 bits, pixels of alpha 0 fully clear); false, with the image
// left as it was, when the file is larger than the limit, cannot be read or holds no icon.
bool ReadFirstIconImage(const std::string& path, CDib& image);
