#pragma once

// The opacity effect: raises or lowers the alpha of every visible pixel.

#include "image/Dib.h"

constexpr const char* kOpacitySection = "Effect opacity dialog";
constexpr int kOpacityLevelMin = -100;
constexpr int kOpacityLevelMax = 100;

// The stored "Level", brought into the slider's range; 0 by default.
int ReadOpacityLevel();
void WriteOpacityLevel(int level);

// The alpha step of a level: level x 255 / 100, truncated toward zero (1 gives 2, -1 gives -2).
constexpr int OpacityDelta(int level)
{
    return level * 255 / 100;
}

// Inside the clip rectangle, every pixel whose alpha is not 0 takes its alpha
// moved by OpacityDelta(level) and kept within 0..255; colours stay.
void ChangeOpacity(CDib& image, int level);
