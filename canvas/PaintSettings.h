#pragma once

// How the user paints: brush shapes, sizes, colours, the painting switches, the
// channel locks, the fill kind and the text. One value, owned by the canvas; the
// main window's settings store it, and the tool panels and the colour toolbar
// change it through the canvas, which sets the painting library's globals from it.

#include "canvas/Tools.h"
#include "platform/LogFont.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class CPaintDib;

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
    // The fill panel's latest gradient image, painted by fills while fillKind is not 0;
    // stretched over the painted shape's bounding box, or over the whole image when not fitted.
    std::shared_ptr<const CPaintDib> fillPattern;
    bool fitPatternToShape = true;
    // The polygon tools' symmetry word: copies in the low 16 bits, the copies' proportion
    // (signed percent) in the high 16 bits; 0 draws the figure once.
    uint32_t polygonSymmetry = 0;
    // Replace colours: hue tolerance in degrees, lightness tolerance, and whether matches
    // become exactly the second colour.
    int hueDelta = 10;
    int lumDelta = 256;
    bool singleDest = false;
    std::string text;
    LOGFONT font = DefaultTextFont();
};

// The symmetry word of a regular figure of `count` copies whose copies are squeezed by
// `proportion` percent (negative: across, positive: along).
constexpr uint32_t PolygonSymmetryWord(int count, int proportion)
{
    return uint32_t(proportion) << 16 | (uint32_t(count) & 0xFFFFu);
}

// The painting library's globals (anti-aliasing, its level, transparent mode, the alpha
// lock and the fill pattern) set from the settings, the one place they are written while the program runs.
void ApplyPaintGlobals(const SPaintSettings& settings);
