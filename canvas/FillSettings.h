#pragma once

// What the fill panel keeps between runs in its profile section: the gradient's type,
// fill area, placement and colour stops. Values from the settings file are used only
// when they are whole and sane; anything else gives the defaults.

#include "canvas/ColorGradientBarST.h"

#include <cstdint>
#include <span>
#include <vector>

constexpr const char* kFillSection = "Fill properties dialog";

// Area fill stretches the gradient over the painted shape, image fill over the image.
constexpr int kAreaFill = 0;
constexpr int kImageFill = 1;

struct SFillSettings
{
    int type = 0;
    int areaFill = kAreaFill;
    int angle = 180;
    int offsetX = 0;
    int offsetY = 0;
    std::vector<SGradientStop> stops = DefaultGradientStops();

    static std::vector<SGradientStop> DefaultGradientStops();
};

// The stops kept as "Colors" (4 bytes a colour word, little-endian) and "Colors pos"
// (8-byte doubles). The default gradient unless there are at least two colours, a position
// for each (positions beyond the colours are ignored) and every position a number; the
// positions are held to 0..1 and the stops put in order.
std::vector<SGradientStop> StopsFromStored(std::span<const uint8_t> colors, std::span<const uint8_t> positions);
void StopsToStored(const std::vector<SGradientStop>& stops, std::vector<uint8_t>* colors, std::vector<uint8_t>* positions);

SFillSettings ReadFillSettings();
void WriteFillSettings(const SFillSettings& settings);
