/*
 * Holds the process-wide painting options with their start values. ResetPaintingOptions writes
 * those same values back, and ArtworkPaintingScope saves five of them, forces plain settings, and
 * restores the saved values when it is destroyed.
 */
#include "image/PaintOptions.h"

#include <algorithm>

bool g_antiAliasing = true;
int g_antiAliasingLevel = kDefaultAntiAliasingLevel;
bool g_transparentMode = true;
bool g_usePatternFill = true;
bool g_fitPatternToShape = true;
CPaintDib g_fillPattern;
uint32_t g_lockedChannels = 0;
COLORREF g_transpColor = kDefaultTranspColor;

void ResetPaintingOptions()
{
    g_antiAliasing = true;
    g_antiAliasingLevel = kDefaultAntiAliasingLevel;
    g_transparentMode = true;
    g_usePatternFill = true;
    g_fitPatternToShape = true;
    g_fillPattern.Destroy();
    g_lockedChannels = 0;
    g_transpColor = kDefaultTranspColor;
}

// A level of 40 read from the settings becomes 16, and 0 or a negative level becomes 1.
int ClampedAntiAliasingLevel()
{
    return std::clamp(g_antiAliasingLevel, kMinAntiAliasingLevel, kMaxAntiAliasingLevel);
}

// The fit-to-shape flag, the fill pattern and the transparent colour are neither saved nor
// changed; pattern fill is only switched off, so the pattern itself survives.
ArtworkPaintingScope::ArtworkPaintingScope()
    : m_antiAliasing(g_antiAliasing)
    , m_level(g_antiAliasingLevel)
    , m_transparent(g_transparentMode)
    , m_pattern(g_usePatternFill)
    , m_locked(g_lockedChannels)
{
    g_antiAliasing = true;
    g_antiAliasingLevel = kDefaultAntiAliasingLevel;
    g_transparentMode = true;
    g_usePatternFill = false;
    g_lockedChannels = 0;
}

ArtworkPaintingScope::~ArtworkPaintingScope()
{
    g_antiAliasing = m_antiAliasing;
    g_antiAliasingLevel = m_level;
    g_transparentMode = m_transparent;
    g_usePatternFill = m_pattern;
    g_lockedChannels = m_locked;
}
