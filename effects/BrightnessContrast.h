#pragma once

// The brightness-intensity-contrast effect: lightness moved and scaled in the
// HSL model, then contrast spread around the image's own mean lightness.

#include "image/Dib.h"

constexpr const char* kBrightnessContrastSection = "Effect BSC dialog";
constexpr int kBrightnessContrastMin = -100;
constexpr int kBrightnessContrastMax = 100;

// Each -100..100.
struct SBrightnessContrast
{
    int brightness = 0;
    int intensity = 0;
    int contrast = 0;
};

// The stored values, each brought into -100..100.
SBrightnessContrast ReadBrightnessContrast();
void WriteBrightnessContrast(const SBrightnessContrast& values);

// The contrast factor of a slider value: -100..0 give 0..1, 0..100 give 1..4.
double ContrastFactor(int contrast);

// The mean lightness of the visible pixels inside the clip rectangle on the
// 0..255 scale, each pixel's lightness rounded down to tenths; 0 when no
// pixel is visible.
double MeanLightness(const CDib& image);

// Inside the clip rectangle, each visible pixel's lightness L becomes
// (L + brightness / 100) x (1 + intensity / 100), hue and saturation kept;
// then each colour byte v becomes (v - mean) x factor + mean, cut to 0..255
// and truncated. Alpha and transparent pixels stay.
void AdjustBrightnessContrast(CDib& image, const SBrightnessContrast& values);
