#pragma once

// How the user paints: brush shapes, sizes, colours, the painting switches, the
// channel locks, the fill kind and the text. One value, owned by the canvas; the
// main window's settings store it, and the tool panels and the colour toolbar
// change it through the canvas, which sets the painting library's globals from it.

#include "canvas/Tools.h"
#include "platform/LogFont.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>

// The text tool's font until the text panel chooses one: the interface font's size.
LOGFONT DefaultTextFont();

struct SPaintSettings
{
    int penSize = 1;
    int penShape = kShapeSquare;
    int eraserShape = kShapeSquare;
    // The rounded corners of the rectangle tools.
    int cornerWidth = 0;
    int cornerHeight = 0;
    // Set: shapes are laid over the image; clear: they replace what they cover.
    bool transparentMode = true;
    bool antiAliasing = true;
    int antiAliasingLevel = 8;
    // 0xFF in each byte of a locked channel, laid out like a colour word.
    uint32_t lockedChannels = 0;
    // The brushes as colour words (0xAARRGGBB, their alphas how opaque they paint).
    uint32_t firstColor = 0xFF000000;
    uint32_t secondColor = 0xFFFFFFFF;
    // The colour the edit area shows behind transparent pixels.
    COLORREF background = 0xC0C0C0;
    // The fill panel's choice: 0 solid, else the gradient in use.
    int fillKind = 0;
    std::string text;
    LOGFONT font = DefaultTextFont();

};

// The painting library's globals (anti-aliasing, its level, transparent mode and the
// alpha lock) set from the settings, the one place they are written while the program runs.
void ApplyPaintGlobals(const SPaintSettings& settings);
