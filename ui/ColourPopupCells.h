#pragma once

// The colour popup without its window: the named colours and the recent colours with their
// stored form, the cells of the palette and their layout, hit testing, keyboard movement and
// the placement on the screen. Qt-free.

#include "platform/WinTypes.h"

#include <array>
#include <string>

constexpr int kHistoryCells = 24;
constexpr int kNamedColours = 40;
constexpr int kPopupColumns = 8;
constexpr int kCustomColours = 16;
constexpr COLORREF kEmptyHistorySlot = 0x00FFFFFF;
// The longest colour name kept, in bytes.
constexpr size_t kMaxColourName = 255;

struct SNamedColour
{
    COLORREF colour;
    std::string name;
};
extern std::array<SNamedColour, kNamedColours> g_namedColours;
// The English names, which LoadColourNames(0) puts back.
extern const std::array<const char*, kNamedColours> g_defaultColourNames;

// Recent colours, newest first; kEmptyHistorySlot marks an empty slot.
extern std::array<COLORREF, kHistoryCells> g_colourHistory;
extern int g_colourCellCount;
// The section of the popup's stored values; the program sets "Color toolbar" at start.
extern std::string g_colourSection;
extern std::string g_colourCustomText;
extern std::string g_colourHistoryText;

// g_colourSection = section, then the history is read from it.
void SetColourSection(const std::string& section);
void SetColourHistoryText(const char* text);
void SetColourCustomText(const char* text);
// The names of the named colours from the program's string table: name i is the text
// firstStringId + i, or its English name when the table holds none; 0 puts every English name back.
void LoadColourNames(unsigned firstStringId);
// "HISTORY_COLOR_0" to "HISTORY_COLOR_23": four-byte values; any other is an empty slot.
void LoadHistoryColors(const std::string& section);
void SaveHistoryColors(const std::string& section);
// The colour dialog's sixteen custom colours, "CUSTOM_COLOR_0" to "CUSTOM_COLOR_15": four-byte
// values, any other or a missing one white. An empty section holds none and keeps none.
std::array<COLORREF, kCustomColours> LoadCustomColors(const std::string& section);
void SaveCustomColors(const std::string& section, const std::array<COLORREF, kCustomColours>& colours);
// A chosen colour to the front of the history; white and 0xFF000000 are never recorded and a
// named colour that is not in the history is not added.
void AddHistoryColor(COLORREF colour);
// The built-in history, names, texts and section (tests use it between cases).
void ResetColourPopupShared();

// Cells that are not colours.
enum : int {
    kCellNone = -1,
    kCellCustom = -2, // the preview strip at the bottom
    kCellDefault = -3,
    kCellEyedropper = -4,
};

// The colour a palette cell holds: the history for 0 to 23, the named colours after.
COLORREF CellColour(int index);

enum class ECellKey { Up, Down, Left, Right };

// Which cells exist besides the colours.
struct SCellRules
{
    bool hasDefault = false; // a default text is given
    bool hasCustom = true; // a custom text is given or the popup is expanded
};

// What a drop-down colour picker writes beside its swatch: the default text for the default
// colour; else the name of the first palette cell holding the colour (the history's caption for
// a recent colour), followed with showValues by its values in brackets; else the values alone,
// as "R:255 G:128 B:0" with the three letters given.
std::string PickerText(COLORREF colour, COLORREF defaultColour, const std::string& defaultText,
    bool showValues, const std::string& letters);

// The cell the arrow key moves the hot cell to.
int NextCell(int hot, ECellKey key, const SCellRules& rules);
// The cell framed at opening: the default cell for the default colour, else the first cell
// holding the colour (white is looked for among the named colours only, as the history's empty
// slots hold it), else the preview strip, else none.
int FindCellFromColour(COLORREF colour, COLORREF defaultColour, const SCellRules& rules);

constexpr int kCompactPaletteWidth = 1000000;

// The popup's layout in client coordinates, from its cell size, margin and text measures.
struct SPopupLayout
{
    int cell = 24;
    int margin = 2;
    // Height of the top row's text area (0 without texts).
    int textHeight = 0;
    // Where the field half begins: kCompactPaletteWidth in the compact form.
    int paletteWidth = 0;
    int width = 0;
    int height = 0;
    RECT eyedropper {};
    RECT defaultCell {};
    RECT custom {};
    RECT grid {};
    // Children of the expanded popup.
    RECT ok {}, hexLabel {}, hex {}, field {}, modeButton {};
    std::array<RECT, 3> componentLabels {};
    std::array<RECT, 3> componentEdits {};
};

struct STextMeasures
{
    int charWidth = 0; // extent of "X"
    int charHeight = 0;
    int widestText = 0; // of the custom and default texts; 0 when both are empty
    int tallestText = 0;
    bool hasText = false;
};

// Expanded: the field and its numeric fields beside the palette, and the preview strip below it.
// Compact: the palette alone, with the custom text's cell below it when the rules have one.
SPopupLayout LayoutPopup(
    int cell, int margin, const STextMeasures& text, const SCellRules& rules, bool expanded);
RECT GetCellRect(const SPopupLayout& layout, int index);
// The cell under a client point.
int HitTestCell(const SPopupLayout& layout, POINT client, const SCellRules& rules);
// The popup's top-left corner: below the owner at `at`, above it (by the popup's height and
// the owner's) when it would pass the bottom of the work area, and kept inside the work area.
POINT PlacePopup(const RECT& workArea, POINT at, SIZE size, int ownerHeight);
