#pragma once

#include "platform/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Ring offsets of one button state: outer, middle and inner ring, each top-left then
// bottom-right. A ring's first value also says whether it exists: 0 = absent (its band goes to
// the fill), kRingKept = present but not painted, anything else = painted.
struct SButtonStateStyle
{
    std::array<int32_t, 6> offsets {};
    friend bool operator==(const SButtonStateStyle&, const SButtonStateStyle&) = default;
};

constexpr int32_t kRingKept = 666;

// The states normal, hot and pressed.
struct SButtonStyle
{
    std::array<SButtonStateStyle, 3> states {};
    friend bool operator==(const SButtonStyle&, const SButtonStyle&) = default;
};

struct SButtonStylePreset
{
    const char* name;
    SButtonStyle style;
};

constexpr int kButtonStylePresetCount = 9;
extern const std::array<SButtonStylePreset, kButtonStylePresetCount> g_buttonStylePresets;

// The stored form of "Buttons style": eighteen little-endian signed 32-bit integers, normal's
// six first, then hot's, then pressed's.
constexpr size_t kButtonStyleBytes = 72;
std::array<uint8_t, kButtonStyleBytes> ButtonStyleToBytes(const SButtonStyle& style);
// The style held by the first 72 bytes of a value (the record's own length; a longer value carries
// more after it); nothing for a shorter one, which holds no whole style (the caller keeps its own).
// An offset beyond what a colour channel can move (+-255) counts as that far, kRingKept aside.
std::optional<SButtonStyle> ButtonStyleFromBytes(const uint8_t* data, size_t size);

// Fill styles of a button face.
constexpr int kFillFlat = 0;
constexpr int kFillLastBanded = 10;

// The program-wide interface settings the painters read.
constexpr COLORREF kColorNotLoaded = 0xFFFFFFFF; // -1: the settings were not loaded yet
extern SButtonStyle g_buttonsStyle;
extern int g_buttonsBackground;
extern COLORREF g_toolbarColor;
extern COLORREF g_controlsColor;
extern COLORREF g_onControlsColor;
extern int g_fadeInterface;

// Reads the interface settings from the program's settings key ("Buttons style", "Fade interface",
// "Buttons background", "Controls color", "On controls color", "Toolbar color"); a value that is
// absent keeps its default, a "Buttons style" of another length than 72 bytes keeps the style in use.
void LoadInterfaceSettings();

// The twelve fill styles the Options dialog offers for "Buttons background": 0 .. this.
constexpr int kButtonsBackgroundMax = 11;
// "Linear interface": how much lighter and darker alternate rows of window backgrounds are.
constexpr int kLineContrastMax = 30;
int ReadLineContrast();

// Back to the values the program starts with (tests use it between cases).
void ResetInterfaceSettings();
