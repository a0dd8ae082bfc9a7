#pragma once

// The program's own icon, drawn in code with the painting library, so that the
// window, the installed icon and the icon the first start registers are one
// picture at any size.

#include "image/PaintDib.h"

#include <cstdint>
#include <vector>

// The program icon at size x size pixels (16 and up).
void DrawProgramIcon(CPaintDib& image, int size);
// The same as a PNG file; empty when encoding failed.
std::vector<uint8_t> ProgramIconPng(int size);
