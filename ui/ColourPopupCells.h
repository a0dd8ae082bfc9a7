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
constexpr COLORREF kEmptyHistorySlot = 0x00FFFFFF;

struct SNamedColour
{
    COLORREF colour;
    const char* name;
};
extern const std::array<SNamedColour, kNamedColours> g_namedColours;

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
// "HISTORY_COLOR_0" to "HISTORY_COLOR_23": four-byte values; any other is an empty slot.
void LoadHistoryColors(const std::string& section);
void SaveHistoryColors(const std::string& section);
// A chosen colour to the front of the history; white and 0xFF000000 are never recorded and a
// named colour that is not in the history is not added.
void AddHistoryColor(COLORREF colour);
// The built-in history, texts and section (tests use it between cases).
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

// The cell the arrow key moves the hot cell to.
int NextCell(int hot, ECellKey key, const SCellRules& rules);
// The cell framed at opening: the default cell for the default colour, else the first cell
// holding the colour (white is looked for among the named colours only, as the history's empty
// slots hold it), else the preview strip, else none.
int FindCellFromColour(COLORREF colour, COLORREF defaultColour, const SCellRules& rules);

// The popup's layout in client coordinates, from its cell size, margin and text measures.
struct SPopupLayout
{
    int cell = 24;
    int margin = 2;
    // Height of the top row's text area (0 without texts).
    int textHeight = 0;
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

SPopupLayout LayoutPopup(int cell, int margin, const STextMeasures& text, bool hasDefaultText);
RECT GetCellRect(const SPopupLayout& layout, int index);
// The cell under a client point.
int HitTestCell(const SPopupLayout& layout, POINT client, const SCellRules& rules);
// The popup's top-left corner: below the owner at `at`, above it (by the popup's height and
// the owner's) when it would pass the bottom of the work area, and kept inside the work area.
POINT PlacePopup(const RECT& workArea, POINT at, SIZE size, int ownerHeight);
