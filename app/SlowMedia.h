#pragma once

// Whether a path lies on media that may be slow or absent: network shares, user-space (FUSE)
// and optical file systems, and removable drives mounted under the desktop's usual places.
// Menus and recent lists show such files without reading anything from them (an icon, even
// whether the file is there): a look at a share that went away can hang the program.

#include <string>
#include <string_view>

// Decided from the mount table alone, without touching the path.
bool IsOnSlowMedia(const std::string& path);
// The same against a mount table in the /proc/self/mounts format.
bool IsOnSlowMedia(const std::string& path, std::string_view mounts);
