#pragma once

// The painting options: process-wide, set by the main window, the canvas and
// the fill panel between painting operations, read by the painting code. All
// painting runs on the user-interface thread, so they have no lock.

#include "image/PaintDib.h"
#include "platform/WinTypes.h"

#include <cstdint>

constexpr int kDefaultAntiAliasingLevel = 8;
constexpr COLORREF kDefaultTranspColor = 0x00C0C0C0;

// Shapes and text are drawn into a mask g_antiAliasingLevel times larger and reduced.
extern bool g_antiAliasing;
extern int g_antiAliasingLevel;
// The level as painting and the canvas use it: the setting comes from the
// user's settings file, so it is held to 1..16, where mask sizes stay sane.
constexpr int kMinAntiAliasingLevel = 1;
constexpr int kMaxAntiAliasingLevel = 16;
int ClampedAntiAliasingLevel();
// Set: shapes are put over the image; clear: they replace the covered pixels
// by the colour with its own opacity.
extern bool g_transparentMode;
// Lets FillRect, the flood fill and ApplyMask paint g_fillPattern instead of
// the solid colour while the pattern has pixels.
extern bool g_usePatternFill;
// Set: the pattern is stretched over the painted shape's bounding box; clear:
// over the whole image.
extern bool g_fitPatternToShape;
// The gradient or pattern of the fill settings; empty means solid fill. It is
// drawn stretched, so it must be created as a surface image (not memory-only).
extern CPaintDib g_fillPattern;
// 0xFF000000 while alpha is locked: the replacing merge never raises a pixel's alpha.
extern uint32_t g_lockedChannels;
// The colour on which the canvas shows transparent pixels.
extern COLORREF g_transpColor;

// Puts every option back to its start value (and empties the fill pattern).
void ResetPaintingOptions();

// Plain painting for the program's own artwork (its icon, the tool cursors): smoothed,
// solid shapes laid over the picture, whatever the user chose; the options are as they
// were again when the scope ends.
class ArtworkPaintingScope
{
public:
    ArtworkPaintingScope();
    ~ArtworkPaintingScope();
    ArtworkPaintingScope(const ArtworkPaintingScope&) = delete;
    ArtworkPaintingScope& operator=(const ArtworkPaintingScope&) = delete;

private:
    bool m_antiAliasing;
    int m_level;
    bool m_transparent;
    bool m_pattern;
    uint32_t m_locked;
};
