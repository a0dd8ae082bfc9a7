#pragma once

// The column left of the main window where the library window and its toolbar stand.

#include <algorithm>

// The column's width in the default font's pixels: the library toolbar's width.
constexpr int kLibraryColumnWidth = 180;

// The library window's width beside the main window, where the screen leaves `room` pixels left
// of it: what its caption and longest information line need, as far as the room goes (a window
// over the main window's tools costs the user more than a line that shows only its start), and
// never less than `column`, the column's width at the window's font.
constexpr int LibraryWidthForRoom(int needed, int room, int column)
{
    return std::max(column, std::min(needed, room));
}
