#pragma once

// Folders and files that a folder walk passes over because their whole path is longer than the
// system opens: such a path cannot be opened by name, so the walk counts it and its window says so.

#include <climits>
#include <string>

// Whether the system refuses the path for its length (PATH_MAX counts the final NUL).
inline bool PathTooLong(const std::string& path)
{
    return path.size() >= PATH_MAX;
}

// What the window says of them: the language key (section "Msg") and its English words, with
// their number for "%d".
inline constexpr const char* kLongPathsKey = "long_paths";
inline constexpr const char* kLongPathsText
    = "Folders and files passed over because their paths are longer than the system allows: %d.";
