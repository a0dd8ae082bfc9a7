#pragma once

// Hue, lightness and saturation shifts, and colorize: colour changes in the
// HSL model of CColorValue. Only visible pixels inside the clip rectangle
// change, and each keeps its alpha.

#include "image/Dib.h"

constexpr const char* kHlsSection = "Effect HLS dialog";
constexpr const char* kColorizeSection = "Effect colorize dialog";
constexpr int kHueShiftMax = 180;
constexpr int kHlsPercentMax = 100;
// Pure blue, as a COLORREF.
constexpr COLORREF kColorizeDefault = 0xFF0000;

struct SHlsValues
{
    int hue = 0; // degrees, -180..180
    int luminance = 0; // percent, -100..100
    int saturation = 0; // percent, -100..100
};

SHlsValues ReadHlsValues();
void WriteHlsValues(const SHlsValues& values);

// The model is handed the pixel word as it is stored, so it reads blue where
// red stands: on screen the hue turns the other way round (red becomes blue
// at +120). Files made with this turn expect it, so it stays.
// A negative saturation then moves each channel toward the pixel's grey.
void ShiftHls(CDib& image, const SHlsValues& values);

COLORREF ReadColorizeColor();
void WriteColorizeColor(COLORREF color);

// Every visible pixel takes the hue and saturation of color (a COLORREF) and a
// lightness from its own lightness and luma, lifted by the colour's lightness.
void Colorize(CDib& image, COLORREF color);
