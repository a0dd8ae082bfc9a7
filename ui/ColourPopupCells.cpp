/*
 * Keeps the colour popup's shared state and the geometry that needs no window: the history and
 * named-colour tables with their profile storage, the mapping from cell index to colour, keyboard
 * moves and hit tests between cells, and the popup's layout and screen placement. Cells 0 to 23
 * are the history and 24 to 63 the named colours, and CellColour, GetCellRect, HitTestCell and
 * NextCell all share that split; negative indices are the cells that are not colours. LayoutPopup
 * produces the SPopupLayout that GetCellRect and HitTestCell read, so a layout must exist before
 * either is used. AddHistoryColor and Load/SaveHistoryColors work on the same global array, so
 * reading a section replaces whatever was recorded.
 */
#include "ui/ColourPopupCells.h"

#include "platform/AppProfile.h"
#include "platform/ByteOrder.h"
#include "platform/TextEncoding.h"
#include "ui/StringResources.h"

#include <algorithm>
#include <cstdio>

namespace {

// AddHistoryColor drops this value along with kEmptyHistorySlot, so it never enters the history.
constexpr COLORREF kNeverRecorded = 0xFF000000;

// Formats one value name into a 32-byte buffer; snprintf would truncate anything longer, and the
// names used here, at most "HISTORY_COLOR_23", stay well under that.
std::string ValueName(const char* format, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, format, index);
    return name;
}

std::string HistoryValueName(int index)
{
    return ValueName("HISTORY_COLOR_%d", index);
}

std::string CustomValueName(int index)
{
    return ValueName("CUSTOM_COLOR_%d", index);
}

// The colour values of the section, each into its slot; a missing one leaves the slot.
template <size_t N>
void ReadColourValues(const std::string& section, std::string (*name)(int), std::array<COLORREF, N>& colours)
{
    for (size_t i = 0; i < N; ++i)
        colours[i] = ReadProfileColour(section, name(int(i)), colours[i]);
}

// Writes every slot, empty or not, as a four-byte REG_DWORD laid out by StoreU32; the results of
// RegSetValueExA are not checked, so one failed write does not stop the rest.
template <size_t N>
void WriteColourValues(HKEY key, std::string (*name)(int), const std::array<COLORREF, N>& colours)
{
    for (size_t i = 0; i < N; ++i) {
        uint8_t bytes[4];
        StoreU32(bytes, colours[i]);
        RegSetValueExA(key, name(int(i)).c_str(), REG_DWORD, bytes);
    }
}

// At most kMaxColourName bytes, never ending inside a character.
std::string CutName(std::string name)
{
    // Only names over the limit change, resized to the offset Utf8CharStart gives for byte
    // kMaxColourName.
    if (name.size() > kMaxColourName)
        name.resize(Utf8CharStart(name, kMaxColourName));
    return name;
}

// Half-open test: a point on the right or bottom edge is outside, so two adjacent cells never both
// claim it.
bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Turns an origin and a size into left, top, right, bottom: Box(2, 3, 10, 5) is {2, 3, 12, 8}.
RECT Box(int x, int y, int width, int height)
{
    return RECT { x, y, x + width, y + height };
}

// Row-major with kPopupColumns per row, so row 2, column 3 is 19. Row and column must each lie in
// 0 to kPopupColumns - 1, and an index at or past g_colourCellCount is kCellNone, which NextCell
// uses to find the bottom edge and HitTestCell to reject empty grid spots.
int GetIndex(int row, int column)
{
    if (row < 0 || column < 0 || row >= kPopupColumns || column >= kPopupColumns)
        return kCellNone;
    const int index = row * kPopupColumns + column;
    return index < g_colourCellCount ? index : kCellNone;
}

// The highest colour index, 63 with the default count: the target of Up or Left from the custom
// cell and the end of Right's walk.
int LastCell()
{
    return g_colourCellCount - 1;
}

} // namespace

// English names paired by index with kNamedColourValues, both when g_namedColours is built and
// when LoadColourNames falls back.
const std::array<const char*, kNamedColours> g_defaultColourNames = {
    "Black",
    "Brown",
    "Dark Olive Green",
    "Dark Green",
    "Dark Teal",
    "Dark blue",
    "Indigo",
    "Dark grey",
    "Dark red",
    "Orange",
    "Dark yellow",
    "Green",
    "Teal",
    "Blue",
    "Blue-grey",
    "Grey - 40",
    "Red",
    "Light orange",
    "Lime",
    "Sea green",
    "Aqua",
    "Light blue",
    "Violet",
    "Grey - 50",
    "Pink",
    "Gold",
    "Yellow",
    "Bright green",
    "Turquoise",
    "Skyblue",
    "Plum",
    "Light grey",
    "Rose",
    "Tan",
    "Light yellow",
    "Pale green ",
    "Pale turquoise",
    "Pale blue",
    "Lavender",
    "White",
};

namespace {

// The named cells' colours, in the order of g_defaultColourNames.
constexpr std::array<COLORREF, kNamedColours> kNamedColourValues = {
    0x000000,
    0x002AA5,
    0x404000,
    0x005500,
    0x5E0000,
    0x8B0000,
    0x82004B,
    0x282828,
    0x00008B,
    0x2068FF,
    0x008B8B,
    0x009300,
    0x8E8E38,
    0xFF0000,
    0xC07B7B,
    0x666666,
    0x0000FF,
    0x5BADFF,
    0x32CD32,
    0x71B33C,
    0xD4FF7F,
    0xC09E7D,
    0x800080,
    0x808080,
    0xCBC0FF,
    0x00D7FF,
    0x00FFFF,
    0x00FF00,
    0xD0E040,
    0xFFFFC0,
    0x480048,
    0xC0C0C0,
    0xE1E4FF,
    0x8CB4D2,
    0xE0FFFF,
    0x98FB98,
    0xEEEEAF,
    0x8B8368,
    0xFAE6E6,
    0xFFFFFF,
};

} // namespace

// Built once at static initialisation; LoadColourNames later replaces only the names, never the
// colours.
std::array<SNamedColour, kNamedColours> g_namedColours = [] {
    std::array<SNamedColour, kNamedColours> named;
    for (size_t i = 0; i < named.size(); ++i)
        named[i] = { kNamedColourValues[i], g_defaultColourNames[i] };
    return named;
}();

std::array<COLORREF, kHistoryCells> g_colourHistory = {};
// 64 cells, eight full rows of kPopupColumns; CColourPopupXP::Initialise caps it at 100, while
// CellColour keeps its fixed split at kHistoryCells.
int g_colourCellCount = kHistoryCells + kNamedColours;
std::string g_colourSection;
std::string g_colourCustomText = "More Colors...";
std::string g_colourHistoryText = "History";

// Restores every shared global to its start-up state, empties the history to kEmptyHistorySlot and
// puts the English names back through LoadColourNames(0).
void ResetColourPopupShared()
{
    g_colourHistory.fill(kEmptyHistorySlot);
    g_colourCellCount = kHistoryCells + kNamedColours;
    g_colourSection.clear();
    g_colourCustomText = "More Colors...";
    g_colourHistoryText = "History";
    LoadColourNames(0);
}

void SetColourSection(const std::string& section)
{
    g_colourSection = section;
    LoadHistoryColors(section);
}

// A null text is stored as an empty string rather than dereferenced.
void SetColourHistoryText(const char* text)
{
    g_colourHistoryText = text ? text : "";
}

void SetColourCustomText(const char* text)
{
    g_colourCustomText = text ? text : "";
}

// Filling first means any value missing from the section, or every slot when the section has none,
// reads as empty instead of keeping an earlier history.
void LoadHistoryColors(const std::string& section)
{
    g_colourHistory.fill(kEmptyHistorySlot);
    ReadColourValues(section, HistoryValueName, g_colourHistory);
}

// Writes nothing when GetSectionKey yields no key; otherwise all 24 slots are written, empty ones
// as kEmptyHistorySlot, and the key is closed.
void SaveHistoryColors(const std::string& section)
{
    HKEY key = GetSectionKey(section);
    if (!key)
        return;
    WriteColourValues(key, HistoryValueName, g_colourHistory);
    RegCloseKey(key);
}

// With an empty section ReadProfileColour is never called, so all sixteen come back as
// kEmptyHistorySlot.
std::array<COLORREF, kCustomColours> LoadCustomColors(const std::string& section)
{
    std::array<COLORREF, kCustomColours> colours;
    colours.fill(kEmptyHistorySlot);
    if (!section.empty())
        ReadColourValues(section, CustomValueName, colours);
    return colours;
}

void SaveCustomColors(const std::string& section, const std::array<COLORREF, kCustomColours>& colours)
{
    // An empty section short-circuits before GetSectionKey; either way, no key means nothing is
    // written.
    HKEY key = section.empty() ? nullptr : GetSectionKey(section);
    if (!key)
        return;
    WriteColourValues(key, CustomValueName, colours);
    RegCloseKey(key);
}

// A non-zero firstStringId reads string firstStringId + i, so 500 reads strings 500 to 539; an
// empty result, or id 0, falls back to the English name, and CutName bounds each to kMaxColourName
// bytes.
void LoadColourNames(unsigned firstStringId)
{
    for (int i = 0; i < kNamedColours; ++i) {
        std::string name = firstStringId != 0 ? qn::ui::LoadStringResource(firstStringId + unsigned(i)) : "";
        g_namedColours[size_t(i)].name
            = CutName(name.empty() ? g_defaultColourNames[size_t(i)] : std::move(name));
    }
}

// Moves a colour to the front and keeps the rest in order. With history [A, B, C, ...], adding C
// shifts A and B one slot right over C and puts C first: [C, A, B, ...]. A colour matching a named
// colour and absent from the history changes nothing.
void AddHistoryColor(COLORREF colour)
{
    if (colour == kEmptyHistorySlot || colour == kNeverRecorded)
        return;
    auto found = std::find(g_colourHistory.begin(), g_colourHistory.end(), colour);
    if (found == g_colourHistory.end()) {
        for (const SNamedColour& named : g_namedColours)
            if (named.colour == colour)
                return;
        // Treating the last slot as the match makes copy_backward shift slots 0 to 22 into 1 to
        // 23, so the oldest entry drops off.
        found = g_colourHistory.end() - 1;
    }
    std::copy_backward(g_colourHistory.begin(), found, found + 1);
    g_colourHistory.front() = colour;
}

// 0 to 23 read the history and 24 to 63 the named colours, 24 being Black; any other index,
// including the negative cells, gives kEmptyHistorySlot.
COLORREF CellColour(int index)
{
    if (index >= 0 && index < kHistoryCells)
        return g_colourHistory[index];
    if (index >= kHistoryCells && index < kHistoryCells + kNamedColours)
        return g_namedColours[index - kHistoryCells].colour;
    return kEmptyHistorySlot;
}

// The Down/Right block runs first, so those keys leave the cells outside the grid in a fixed
// order: default, then eyedropper, then cell 0; custom and none go to default when there is one,
// else to the eyedropper.
int NextCell(int hot, ECellKey key, const SCellRules& rules)
{
    const int defaultOrEyedropper = rules.hasDefault ? kCellDefault : kCellEyedropper;
    // Up (and Left) from the default cell.
    const int upFromDefault = rules.hasCustom ? kCellCustom : LastCell();
    const bool colourCell = hot >= 0;
    // Down and Right go the same way from the cells outside the grid: default, eyedropper, the
    // first colour.
    if (key == ECellKey::Down || key == ECellKey::Right) {
        if (hot == kCellDefault)
            return kCellEyedropper;
        if (hot == kCellEyedropper)
            return 0;
        if (!colourCell)
            return defaultOrEyedropper;
    }
    switch (key) {
    case ECellKey::Down:
        // Moves one row down while that row and column still hold a cell; from 59 (row 7) GetIndex
        // rejects row 8, so it leaves the grid for the custom cell, else default or eyedropper.
        if (GetIndex(hot / kPopupColumns + 1, hot % kPopupColumns) >= 0)
            return hot + kPopupColumns;
        return rules.hasCustom ? kCellCustom : defaultOrEyedropper;
    case ECellKey::Up:
    case ECellKey::Left:
        // kCellNone is treated like the default cell.
        if (hot == kCellDefault || hot == kCellNone)
            return upFromDefault;
        if (hot == kCellEyedropper)
            return rules.hasDefault ? kCellDefault : kCellCustom;
        if (hot == kCellCustom)
            return LastCell();
        // Left steps back one index, wrapping from 0 to the eyedropper; Up goes to the eyedropper
        // from the first row, else one row up, so 20 goes to 12.
        if (key == ECellKey::Left)
            return hot > 0 ? hot - 1 : kCellEyedropper;
        return hot < kPopupColumns ? kCellEyedropper : hot - kPopupColumns;
    case ECellKey::Right:
        // Right walks forward to LastCell, then goes on to custom, else default, else cell 0.
        if (hot < LastCell())
            return hot + 1;
        if (rules.hasCustom)
            return kCellCustom;
        return rules.hasDefault ? kCellDefault : 0;
    }
    // Reached only for a key outside the four enumerators.
    return hot;
}

// The loop runs from index 0, so a history match wins over the same named colour; white skips the
// history's empty slots, so it finds the named White at 63.
int FindCellFromColour(COLORREF colour, COLORREF defaultColour, const SCellRules& rules)
{
    if (rules.hasDefault && colour == defaultColour)
        return kCellDefault;
    for (int i = 0; i < g_colourCellCount; ++i) {
        if (colour == kEmptyHistorySlot && i < kHistoryCells)
            continue;
        if (CellColour(i) == colour)
            return i;
    }
    // An unlisted colour frames the custom cell when there is one.
    return rules.hasCustom ? kCellCustom : kCellNone;
}

std::string PickerText(COLORREF colour, COLORREF defaultColour, const std::string& defaultText,
    bool showValues, const std::string& letters)
{
    // Compared with defaultColour directly, whether or not a default cell exists.
    if (colour == defaultColour)
        return defaultText;
    char values[96];
    // Missing letters print as spaces, so "RG" gives a blank third label.
    auto letter = [&](size_t i) { return i < letters.size() ? letters[i] : ' '; };
    // Red is the low byte of the COLORREF: 0x0080FF with letters "RGB" prints "R:255 G:128 B:0".
    std::snprintf(values, sizeof values, "%c:%d %c:%d %c:%d", letter(0), int(colour & 0xFF), letter(1),
        int((colour >> 8) & 0xFF), letter(2), int((colour >> 16) & 0xFF));
    // With neither default nor custom cell, an unlisted colour yields kCellNone rather than
    // kCellCustom, so it falls through to the plain values.
    const int cell = FindCellFromColour(colour, defaultColour, SCellRules { false, false });
    if (cell < 0)
        return values;
    const std::string& name
        = cell < kHistoryCells ? g_colourHistoryText : g_namedColours[size_t(cell - kHistoryCells)].name;
    return showValues ? name + " (" + values + ")" : name;
}

// Stacks rows downward, growing hp: top row, grid, then the custom cell. With c 24, m 2 and texts
// 100 wide and 16 tall, t is 26, wp is max(196, 104) = 196, and hp starts at 199 and gains 31 for
// the top row to reach 230; a compact popup with a custom text puts that cell at 232 to 260 and
// ends 260 tall. Expanded, the width becomes 2wp + wp/8, 416 here.
SPopupLayout LayoutPopup(int c, int m, const STextMeasures& text, const SCellRules& rules, bool expanded)
{
    SPopupLayout l;
    l.cell = c;
    l.margin = m;
    const int textWidth = text.hasText ? text.widestText + 2 * m : 0;
    const int t = text.hasText ? text.tallestText + 4 * m + 2 : 0;
    l.textHeight = t;
    const int wp = std::max(kPopupColumns * c + 2 * m, textWidth);
    int hp = kPopupColumns * c + 3 * m + 1;
    l.eyedropper = RECT { m, m, wp - m, 2 * m + t };
    hp += 1 + (m + t) + m;
    if (rules.hasDefault) {
        l.defaultCell = l.eyedropper;
        // The default cell takes the row's left part and the eyedropper keeps the last 4c + 2
        // pixels; with wp 196 and c 24 the split is at x = 98.
        l.defaultCell.right = wp - 4 * c - 2;
        l.eyedropper.left = l.defaultCell.right;
    }
    if (expanded) {
        l.custom = RECT { m, hp, wp - m, hp + c + m / 2 };
        hp += c + m / 2 + m;
    } else if (rules.hasCustom) {
        // The custom text's cell, as tall as the top row.
        l.custom = RECT { m, hp + 2, wp - m, hp + 2 + m + t };
        hp += m + t + m;
    }
    // Centres the grid when the texts make the popup wider than eight cells; g is 0 when the grid
    // sets the width.
    const int g = (std::max(wp - 2 * m, kPopupColumns * c) - kPopupColumns * c) / 2;
    l.grid = RECT { g, 2 * m + t + 1, g + kPopupColumns * c, 2 * m + t + 1 + kPopupColumns * c + 2 * m };
    l.height = hp;
    if (!expanded) {
        // The huge sentinel width marks the compact form, which has no field half.
        l.paletteWidth = kCompactPaletteWidth;
        l.width = wp;
        return l;
    }
    const int w = 2 * wp + wp / 8;
    l.paletteWidth = wp;
    l.width = w;

    const int cx = text.charWidth, cy = text.charHeight;
    // All the children sit right of x = wp: OK at the bottom right, a quarter of the width wide,
    // with the hex label and edit on its row, the field filling the space above, and the mode
    // button and component pairs in the row above OK.
    l.ok = Box(w - 2 * m - w / 4, hp - m - t, w / 4, t - m);
    l.hexLabel = Box(wp + 3 * m, hp - t - 2 * m + (t - cy) / 2, 4 * (cx + m), cy + m);
    l.hex = Box(wp + 3 * m + 4 * (cx + m), hp - m / 2 - t, w - 5 * m - 4 * (cx + m) - (wp + 3 * m) - w / 4,
        t - 2 * m);
    const int hq = hp - m - t;
    l.field = Box(wp + 2 * m, 2 * m, w - wp - 4 * m, hq - 5 * m - t);
    const int b = (w - 2 * m - wp) / 4 - 3 * m;
    l.modeButton = Box(wp + 2 * m, hq - m - t, b, t - m);
    // Each component edit is at most m + 5 characters wide, narrower when the mode button's width
    // leaves less room.
    const int e = std::min(m + 5 * cx, b - 2 * m - cx - 3 * m);
    int x = wp + 2 * m + b + 5 * m;
    for (int i = 0; i < 3; ++i) {
        l.componentLabels[i] = Box(x, hq - 2 * m - t + (t - cy) / 2, cx + 3 * m, cy + m);
        l.componentEdits[i] = Box(x + cx + 3 * m, hq - m / 2 - t, e, t - 2 * m);
        // Steps past the edit, the next label and their gaps, so the three pairs sit side by side.
        x += e + 5 * m + cx + 3 * m;
    }
    return l;
}

// With c 24, m 2 and textHeight 26, cell 0's top is 33 and cell 24 (row 3) is at 72 + 33 + 5 =
// 110; the extra 2m + 1 is the gap between the history and the named rows.
RECT GetCellRect(const SPopupLayout& l, int index)
{
    switch (index) {
    case kCellCustom:
        return l.custom;
    case kCellDefault:
        return l.defaultCell;
    case kCellEyedropper:
        return l.eyedropper;
    default:
        break;
    }
    // An index outside the colour cells gives an empty rect.
    if (index < 0 || index >= g_colourCellCount)
        return RECT {};
    const int c = l.cell, m = l.margin;
    const int row = index / kPopupColumns, column = index % kPopupColumns;
    const int top = row * c + 3 * m + 1 + l.textHeight + (index >= kHistoryCells ? 2 * m + 1 : 0);
    return Box(column * c + m, top, c, c);
}

// Works in coordinates shifted up and left by the margin, so the column * c + m of GetCellRect
// maps back to x / c.
int HitTestCell(const SPopupLayout& l, POINT client, const SCellRules& rules)
{
    const int c = l.cell, m = l.margin;
    const int x = client.x - m, y = client.y - m;
    auto shortened = [](RECT r) {
        r.bottom -= 4;
        return r;
    };
    // Eyedropper and default are tested with their bottom 4 pixels removed and the custom cell
    // shifted up 2, all before the grid; the first match wins.
    if (Inside(shortened(l.eyedropper), x, y))
        return kCellEyedropper;
    if (rules.hasCustom
        && Inside(RECT { l.custom.left, l.custom.top - 2, l.custom.right, l.custom.bottom - 2 }, x, y))
        return kCellCustom;
    if (rules.hasDefault && Inside(shortened(l.defaultCell), x, y))
        return kCellDefault;
    if (!Inside(l.grid, x, y))
        return kCellNone;
    // Distance below the first history row's top, 0 at cell 0's top edge as GetCellRect places it.
    const int inGrid = y - 1 - (m + l.textHeight) - m;
    int index;
    // The first 3c pixels are the history rows, the next 2m the gap, and below that rows count
    // again from 0 among the named colours: with c 24 and m 2, inGrid 80 is named row (80 - 4 -
    // 72) / 24 = 0, and column 1 gives cell 25.
    if (inGrid < 3 * c + 2 * m) {
        if (inGrid >= 3 * c)
            return kCellNone; // the gap between the history and the named colours
        index = GetIndex(inGrid / c, x / c);
    } else {
        index = GetIndex((inGrid - 2 * m - 3 * c) / c, x / c);
        if (index >= 0)
            index += kHistoryCells;
    }
    return index >= 0 && index < g_colourCellCount ? index : kCellNone;
}

// At y 1000, with a popup 260 high, an owner 20 high and the work area ending at 1080, y becomes
// 720. The left and top clamps come last, so a popup larger than the work area aligns to its left
// or top edge.
POINT PlacePopup(const RECT& workArea, POINT at, SIZE size, int ownerHeight)
{
    POINT p = at;
    if (p.y + size.cy > workArea.bottom)
        p.y -= size.cy + ownerHeight;
    p.x = std::max(workArea.left, std::min(p.x, workArea.right - size.cx));
    p.y = std::max(workArea.top, std::min(p.y, workArea.bottom - size.cy));
    return p;
}
