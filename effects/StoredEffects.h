#pragma once

// Settings kept for two effects whose pixel work nothing runs: the
// edge-preserving blur and the aqua lighting. Their dialogs only store them.

#include "platform/WinTypes.h"

constexpr const char* kSmartBlurSection = "Effect smart blur dialog";
constexpr const char* kAquaSection = "Effect aqua dialog";

struct SSmartBlurValues
{
    int level = 100; // 0..100
    int threshold = 21; // 1..100, stored as "Dither"
};

SSmartBlurValues ReadSmartBlurValues();
void WriteSmartBlurValues(const SSmartBlurValues& values);

struct SAquaValues
{
    int lightIntensity = 50; // 0..100
    int lightSize = 88; // 60..100
    int reflexIntensity = 50; // 0..100
    int shadowIntensity = 30; // 0..100
    COLORREF color = 0xFFFFFF;
    bool sphere = true;
};

constexpr int kAquaLightSizeMin = 60;

SAquaValues ReadAquaValues();
void WriteAquaValues(const SAquaValues& values);
