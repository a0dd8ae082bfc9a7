/*
 * Implements the window-free half of the colour field selector: the shared table of preset and
 * recent colours, with its history update and profile storage, the mapping from a control point to
 * a part and to a colour, and the hue and saturation picture. A selector asks ColorFieldPartAt on
 * a press which part to drag, then calls ColorFromPoint on each move with its current colour as
 * the base, so that lightness survives a field drag and hue and saturation survive a strip drag.
 * g_selectorColors is one global shared by every selector, and LoadSelectorColors and
 * SaveSelectorColors move it to and from a profile section.
 */
#include "ui/ColorField.h"

#include "image/Dib.h"
#include "platform/AppProfile.h"

#include <algorithm>
#include <cstdio>

namespace {

// The starting table for g_selectorColors and for ResetSelectorColors: the first kSelectorPresets
// entries are the presets and the rest seed the recent colours.
constexpr std::array<COLORREF, kSelectorColors> kBuiltInColors = {
    // presets
    0x000000,
    0x7F0000,
    0x007F00,
    0x7F7F00,
    0x00007F,
    0x7F007F,
    0x007F7F,
    0xC0C0C0, //
    0x7F7F7F,
    0xFF0000,
    0x00FF00,
    0xFFFF00,
    0x0000FF,
    0xFF00FF,
    0x00FFFF,
    0xFFFFFF, //
    // recent colours
    0x404040,
    0xC06060,
    0x60C060,
    0xC0C060,
    0x6060C0,
    0xC060C0,
    0x60C0C0,
    0xE0E0E0, //
    0x606060,
    0xFF7F7F,
    0x7FFF7F,
    0xFFFF7F,
    0x7F7FFF,
    0xFF7FFF,
    0x7FFFFF,
    0xFFFFFF,
};

// The outer max means low wins when low exceeds high: Clamp(5, 3, 1) is max(3, min(5, 1)) = 3.
int Clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// A fraction of a run that may be empty on a control too small for it.
double Fraction(int offset, int run)
{
    // A run of zero or less gives 0 rather than a division by zero.
    return run > 0 ? double(offset) / run : 0.0;
}

std::string HistoryName(int index)
{
    // Index 7 gives "History color 07".
    char name[32];
    std::snprintf(name, sizeof name, "History color %02d", index);
    return name;
}

} // namespace

std::array<COLORREF, kSelectorColors> g_selectorColors = kBuiltInColors;

void ResetSelectorColors()
{
    g_selectorColors = kBuiltInColors;
}

void AddSelectorHistory(COLORREF colour)
{
    // The top byte is dropped, so only red, green and blue are compared and stored.
    colour &= 0xFFFFFF;
    for (int i = 0; i < kSelectorPresets; ++i)
        if ((g_selectorColors[i] & 0xFFFFFF) == colour)
            return;
    // If nothing matches, the last slot is the one overwritten, which drops the oldest colour; the
    // search stops short of that slot because a match there gives the same result.
    int found = kSelectorColors - 1;
    for (int i = kSelectorPresets; i < kSelectorColors - 1; ++i)
        if ((g_selectorColors[i] & 0xFFFFFF) == colour) {
            found = i;
            break;
        }
    // Entries from the first recent slot up to found move one slot later, overwriting found. A
    // colour found at 20 moves 16 to 19 into 17 to 20; a new colour moves 16 to 30 into 17 to 31.
    std::copy_backward(g_selectorColors.begin() + kSelectorPresets, g_selectorColors.begin() + found,
        g_selectorColors.begin() + found + 1);
    g_selectorColors[kSelectorPresets] = colour;
}

void LoadSelectorColors(const std::string& section)
{
    for (int i = 0; i < kSelectorColors; ++i) {
        // Six hexadecimal digits: a longer text is none and keeps the colour there.
        CColorValue value(g_selectorColors[i]);
        // The colour's own text is the default, so a key that is missing leaves the entry as it
        // was.
        value.FromHexString(
            ReadProfileText(section, HistoryName(i), value.ToHexString(), CColorValue::kMaxHexText));
        g_selectorColors[i] = value.GetColorRef() & 0xFFFFFF;
    }
}

void SaveSelectorColors(const std::string& section)
{
    // All 32 entries are written, the presets included.
    for (int i = 0; i < kSelectorColors; ++i)
        WriteProfileString(section, HistoryName(i), CColorValue(g_selectorColors[i]).ToHexString());
}

int ColorFieldPartAt(const SColorFieldGeometry& g, int x, int y)
{
    if (x < 0 || y < 0 || x >= g.width || y >= g.height)
        return kPartNone;
    // The rows band is tested before the one-pixel frame, so the whole width of the bottom
    // rowsHeight pixels counts as rows.
    if (y >= g.height - g.rowsHeight)
        return kPartRows;
    if (x < 1 || x >= g.width - 1 || y < 1 || y >= g.height - g.rowsHeight - 1)
        return kPartNone;
    // With width 200 and stripWidth 24, columns 175 to 198 are the strip and columns 1 to 174 the
    // field.
    return x >= g.width - 1 - g.stripWidth ? kPartStrip : kPartField;
}

CColorValue ColorFromPoint(const SColorFieldGeometry& g, int x, int y, int part, const CColorValue* base)
{
    CColorValue result = base ? *base : CColorValue(0);
    // The last usable row above the frame, and above one more separator row when rows are shown:
    // height 200 and rowsHeight 64 give 200 - 2 - 1 - 64 = 133.
    const int bottom = g.height - 2 - (g.rowsHeight > 0 ? 1 : 0) - g.rowsHeight;
    if (part == kPartNone)
        part = x > g.width - 1 - g.stripWidth ? kPartStrip : kPartField;
    if (part == kPartField) {
        const int right = g.width - 1 - g.stripWidth;
        // The hue axis stops one pixel short of its end, so its fraction stays below 1 (right 175
        // gives at most 173/174), while the saturation axis reaches a fraction of 1.
        x = Clamp(x, 1, g.vertical ? right : right - 1);
        y = Clamp(y, 1, g.vertical ? bottom - 1 : bottom);
        const double fx = Fraction(x - 1, right - 1);
        const double fy = Fraction(y - 1, bottom - 1);
        double lightness = result.GetLightness();
        if (lightness < 0.000001 || lightness > 0.999999)
            lightness = 0.5;
        // Saturation is 1 at the top or left edge and falls to 0 at the far edge.
        result.SetHls(360 * (g.vertical ? fy : fx), lightness, 1 - (g.vertical ? fx : fy));
    } else if (part == kPartStrip) {
        y = Clamp(y, 1, bottom);
        // The top of the strip is lightness 1 and the bottom is 0; with bottom 133, y = 67 gives 1
        // - 66/132 = 0.5.
        result.SetLightness(1 - Fraction(y - 1, bottom - 1));
    }
    return result;
}

void BuildFieldImage(CDib& image, bool vertical)
{
    // The image has one pixel per hue degree along and 256 saturation steps across; if Create
    // fails, nothing is drawn.
    const int width = vertical ? 256 : 360, height = vertical ? 360 : 256;
    if (!image.Create(width, height, true))
        return;
    const int along = vertical ? height : width, across = vertical ? width : height;
    CColorValue value;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int a = vertical ? y : x, b = vertical ? x : y;
            // Hue a * 360 / along stays below 360, and saturation runs from 1 at b = 0 down to 0
            // at the last row or column.
            value.SetHls(a * 360.0 / along, 0.5, 1 - double(b) / (across - 1));
            // Red and blue are swapped and the top byte is set full before each pixel is blended.
            image.BlendPixel(x, y, 0xFF000000 | SwapRedBlue(value.GetColorRef()));
        }
}
