#pragma once

// The drop shadow and the bevel: shadows of the image's shape, offset,
// softened and partly transparent, behind the shape or inside it. They work
// on the whole image they are given (the floating layer or the current image).

#include "image/PaintDib.h"

constexpr const char* kShadowSection = "Effect shadow dialog";
constexpr const char* kBevelSection = "Effect boss dialog";
constexpr int kShadowBlurMax = 100;
constexpr int kShadowOffsetMax = 16;
constexpr int kTransparencyMax = 100;

// The alpha of a transparency in percent: 255 at 0, 0 at 100, truncated.
constexpr uint32_t TransparencyAlpha(int transparency)
{
    return uint32_t((100 - transparency) * 255 / 100);
}

struct SShadowValues
{
    int blur = 11;
    int x = 1;
    int y = 1;
    int transparency = 15;
    COLORREF color = 0;
    bool link = true;
    bool inner = false;
};

SShadowValues ReadShadowValues();
void WriteShadowValues(const SShadowValues& values);
void ShadowImage(CPaintDib& image, const SShadowValues& values);

struct SBevelValues
{
    int blur = 6;
    int x = 1;
    int y = 1;
    int transparency = 35;
    bool inner = false;
    bool link = true;
    COLORREF light = 0xFFFFFF;
    COLORREF dark = 0;
};

SBevelValues ReadBevelValues();
void WriteBevelValues(const SBevelValues& values);
// Two dark shadows offset along x and y, two light ones the opposite way;
// inside the shape every offset turns round.
void BevelImage(CPaintDib& image, const SBevelValues& values);
