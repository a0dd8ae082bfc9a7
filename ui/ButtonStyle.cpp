/*
 * Holds the program-wide button style, background fill, interface colours and fade flag that
 * painters read, the nine named style presets, and the byte form of "Buttons style" in the
 * profile. LoadInterfaceSettings writes profile values over the globals, and
 * ResetInterfaceSettings puts back the start values. ButtonStyleToBytes and ButtonStyleFromBytes
 * convert between the three-state record and its 72 stored bytes, in the same order.
 */
#include "ui/ButtonStyle.h"

#include "platform/AppProfile.h"

#include <algorithm>
#include <vector>

namespace {

// The arguments are normal, hot and pressed, in that order, which is the order of states[0],
// states[1] and states[2].
constexpr SButtonStyle Style(
    std::array<int32_t, 6> normal, std::array<int32_t, 6> hot, std::array<int32_t, 6> pressed)
{
    return SButtonStyle { { SButtonStateStyle { normal }, SButtonStateStyle { hot },
        SButtonStateStyle { pressed } } };
}

constexpr int kDefaultButtonsBackground = 5;
constexpr COLORREF kDefaultToolbarColor = 0xD2D2D2;
// Room for what a later version may keep after the style.
constexpr size_t kMaxButtonStyleBytes = 4096;

} // namespace

// Index 0 ("Default") is the style the program starts with and the one ResetInterfaceSettings
// restores. In "None" every first value is 0, so every ring is absent and the whole face is fill.
const std::array<SButtonStylePreset, kButtonStylePresetCount> g_buttonStylePresets { {
    { "Default",
        Style({ -10, -10, -68, -68, 0, 0 }, { -16, -16, -96, -96, 0, 0 }, { -32, 48, -128, -128, 0, 0 }) },
    { "Standard",
        Style({ 64, -128, 32, -32, 0, 0 }, { 64, -128, 32, -32, 0, 0 }, { -64, 64, -92, 0, 0, 0 }) },
    { "3D thin", Style({ 48, -64, 0, 0, 0, 0 }, { 64, -192, 48, -64, 0, 0 }, { -128, -128, 0, 0, 0, 0 }) },
    { "Light thin", Style({ 32, 32, 0, 0, 0, 0 }, { -92, 32, 0, 0, 0, 0 }, { -128, 32, 0, 0, 0, 0 }) },
    { "Dark thin",
        Style({ -52, -12, 1, -92, 0, 0 }, { -128, -32, 1, -128, 0, 0 }, { -64, 48, -128, -128, 0, 0 }) },
    { "Office XP", Style({ 0, 0, 0, 0, 0, 0 }, { -92, -92, 0, 0, 0, 0 }, { -128, -128, 0, 0, 0, 0 }) },
    { "None", Style({ 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 }) },
    { "Style I",
        Style(
            { -64, 48, 96, -192, -32, -32 }, { -64, 48, 96, -192, 48, -64 }, { -64, 48, -128, -128, 0, 0 }) },
    { "Style II",
        Style({ -48, 32, 48, -64, 0, 0 }, { -64, 48, 96, -192, 48, -64 }, { -64, 48, -128, -128, 0, 0 }) },
} };

SButtonStyle g_buttonsStyle = g_buttonStylePresets[0].style;
int g_buttonsBackground = kDefaultButtonsBackground;
COLORREF g_toolbarColor = kDefaultToolbarColor;
// These two stay kColorNotLoaded until LoadInterfaceSettings runs, so a reader can tell that no
// settings were loaded yet.
COLORREF g_controlsColor = kColorNotLoaded;
COLORREF g_onControlsColor = kColorNotLoaded;
int g_fadeInterface = 1;

void ResetInterfaceSettings()
{
    g_buttonsStyle = g_buttonStylePresets[0].style;
    g_buttonsBackground = kDefaultButtonsBackground;
    g_toolbarColor = kDefaultToolbarColor;
    g_controlsColor = kColorNotLoaded;
    g_onControlsColor = kColorNotLoaded;
    g_fadeInterface = 1;
}

// Each of the eighteen values is written low byte first, filling the array exactly (at ends at
// 72). For example, -10 is 0xFFFFFFF6 and is stored as F6 FF FF FF.
std::array<uint8_t, kButtonStyleBytes> ButtonStyleToBytes(const SButtonStyle& style)
{
    std::array<uint8_t, kButtonStyleBytes> bytes {};
    size_t at = 0;
    for (const SButtonStateStyle& state : style.states) {
        for (int32_t v : state.offsets) {
            auto u = static_cast<uint32_t>(v);
            for (int b = 0; b < 4; ++b)
                bytes[at++] = static_cast<uint8_t>(u >> (8 * b));
        }
    }
    return bytes;
}

std::optional<SButtonStyle> ButtonStyleFromBytes(const uint8_t* data, size_t size)
{
    // A null pointer or fewer than 72 bytes gives nothing. Bytes after the first 72 are never
    // read.
    if (!data || size < kButtonStyleBytes)
        return std::nullopt;
    SButtonStyle style;
    size_t at = 0;
    for (SButtonStateStyle& state : style.states) {
        for (int32_t& v : state.offsets) {
            uint32_t u = 0;
            for (int b = 0; b < 4; ++b)
                u |= static_cast<uint32_t>(data[at++]) << (8 * b);
            v = static_cast<int32_t>(u);
            // Out-of-range values are pulled in: 300 becomes 255 and -1000 becomes -255. kRingKept
            // (666) passes unchanged so that its meaning survives.
            if (v != kRingKept)
                v = std::clamp(v, -255, 255);
        }
    }
    return style;
}

void LoadInterfaceSettings()
{
    std::vector<uint8_t> stored;
    // A failed read, or bytes that ButtonStyleFromBytes refuses, leave g_buttonsStyle as it was.
    if (ReadProfileBytes("", "Buttons style", stored, kButtonStyleBytes, kMaxButtonStyleBytes)) {
        if (std::optional<SButtonStyle> style = ButtonStyleFromBytes(stored.data(), stored.size()))
            g_buttonsStyle = *style;
    }
    g_fadeInterface = ReadProfileFlag("", "Fade interface", true) ? 1 : 0;
    // The bounds passed are those of the twelve fill styles, 0 to kButtonsBackgroundMax.
    g_buttonsBackground
        = ReadProfileInt("", "Buttons background", kDefaultButtonsBackground, 0, kButtonsBackgroundMax);
    g_controlsColor = ReadProfileColour("", "Controls color", 0xD2D2D2);
    g_onControlsColor = ReadProfileColour("", "On controls color", 0xEBEBEB);
    g_toolbarColor = ReadProfileColour("", "Toolbar color", kDefaultToolbarColor);
}

// This is read from the profile on each call and is not kept in a global like the other settings.
int ReadLineContrast()
{
    return ReadProfileInt("", "Linear interface", 0, 0, kLineContrastMax);
}
