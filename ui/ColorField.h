#pragma once

// What the colour field selector shows and picks, without a window: the mapping from a point
// of the control to a colour, the hue and saturation picture, and the shared rows of preset
// and recent colours with their stored form. Qt-free.

#include "image/ColorValue.h"
#include "platform/WinTypes.h"

#include <array>
#include <string>

class CDib;

// Entries 0 to 15 are the presets, 16 to 31 the recent colours, newest first; shared by every
// field selector.
constexpr int kSelectorPresets = 16;
constexpr int kSelectorColors = 32;
extern std::array<COLORREF, kSelectorColors> g_selectorColors;
// Back to the built-in colours (tests use it between cases).
void ResetSelectorColors();

// A recent colour: moved to the front of the recent colours, or added there dropping the
// oldest; a colour equal to a preset is not recorded.
void AddSelectorHistory(COLORREF colour);
// Reads the 32 colours from "History color 00" to "History color 31" of the section (six
// hexadecimal digits each, red first); a missing value keeps its colour, one that does not
// parse is black.
void LoadSelectorColors(const std::string& section);
void SaveSelectorColors(const std::string& section);

// The control's areas: field and lightness strip over the rows of colours.
struct SColorFieldGeometry
{
    int width = 0;
    int height = 0;
    int stripWidth = 24;
    // Height taken by the rows of colours at the bottom (0 when none are shown).
    int rowsHeight = 0;
    // Hue along the vertical axis and saturation across, instead of the other way round.
    bool vertical = false;
};

enum EColorFieldPart { kPartNone = -1, kPartField = 0, kPartStrip = 1, kPartRows = 2 };

// The part under a point of the control.
int ColorFieldPartAt(const SColorFieldGeometry& g, int x, int y);

// The colour a point picks on part (kPartNone: the field or the strip, whichever the point is
// over), starting from base (black when null): the field sets hue and saturation (a black or
// white base takes lightness 0.5, so that it shows the hue), the strip sets lightness. The
// point is clamped into the part, so a drag beyond the control keeps to its edge.
CColorValue ColorFromPoint(const SColorFieldGeometry& g, int x, int y, int part, const CColorValue* base);

// The hue and saturation picture at lightness 0.5: 360 x 256 pixels, or 256 x 360 vertically.
void BuildFieldImage(CDib& image, bool vertical);
