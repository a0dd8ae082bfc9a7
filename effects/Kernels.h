#pragma once

// The 3 x 3 convolution effects: custom blur (a mask the user types), emboss
// (a fixed edge mask, then grey with a lightness shift) and sharpen. Each works
// inside the image's clip rectangle through the image library's convolution,
// whose strength 0..255 mixes the mask with the identity.

#include "image/PaintDib.h"

#include <array>
#include <string>
#include <string_view>

constexpr int kKernelSide = 3;
constexpr int kKernelEntries = kKernelSide * kKernelSide;
using Kernel3 = std::array<double, kKernelEntries>;
constexpr int kKernelLevelMax = 255;

constexpr const char* kCustomBlurSection = "Effect custom blur dialog";
constexpr const char* kEmbossSection = "Effect Emboss dialog";
constexpr const char* kSharpenSection = "Effect sharpen dialog";

// Convolves the clip rectangle; strength 0 changes nothing.
void ConvolveArea(CPaintDib& image, const Kernel3& kernel, int strength, bool keepAlpha);

struct SCustomBlurValues
{
    int level = 0;
    bool lock = true;
    // As stored: whole numbers.
    std::array<int, kKernelEntries> mask { 1, 1, 1, 9, 9, 9, 1, 1, 1 };
};

SCustomBlurValues ReadCustomBlurValues();
void WriteCustomBlurValues(const SCustomBlurValues& values);

// A mask entry as the preview uses it: a decimal number, fraction included;
// anything that is not a number counts 0.
double MaskEntryValue(std::string_view text);
// A mask entry as it is stored: its leading whole number in decimal.
int StoredMaskEntry(std::string_view text);

struct SEmbossValues
{
    int depth = 50; // 0..255
    int brightness = 35; // percent, -100..100
};

SEmbossValues ReadEmbossValues();
void WriteEmbossValues(const SEmbossValues& values);

// Its weights sum to 0, so the convolution lifts each channel by 127.
constexpr Kernel3 kEmbossKernel { -1, 0, 0, 0, 1, 0, 0, 0, 0 };

// The emboss mask at depth with alpha kept, then every visible pixel turns
// grey at its lightness shifted by brightness percent.
void EmbossImage(CPaintDib& image, const SEmbossValues& values);

struct SSharpenValues
{
    int level = 0;
    bool lock = true;
};

SSharpenValues ReadSharpenValues();
void WriteSharpenValues(const SSharpenValues& values);

// Sum -1: nine times the pixel less its neighbours at full strength.
constexpr Kernel3 kSharpenKernel { 1, 1, 1, 1, -9, 1, 1, 1, 1 };

void SharpenImage(CPaintDib& image, const SSharpenValues& values);
