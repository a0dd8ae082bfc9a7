#pragma once

// The blur effect: the image library's 5 x 5 blur at a strength of 0..255.

#include "image/PaintDib.h"

constexpr const char* kBlurSection = "Effect blur dialog";
constexpr int kBlurLevelMax = 255;

struct SBlurValues
{
    int level = 0;
    // Every pixel keeps its alpha; only the colour is blurred.
    bool lock = true;
};

// The stored values, the level brought into 0..kBlurLevelMax.
SBlurValues ReadBlurValues();
void WriteBlurValues(const SBlurValues& values);

// Inside the image's clip rectangle.
void BlurImage(CPaintDib& image, const SBlurValues& values);
