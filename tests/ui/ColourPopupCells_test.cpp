/*
 * Checks the popup's cell logic without any widget: keyboard moves between cells, finding the cell
 * for a colour, the recent-colour history and its storage, hit testing of the layout, placement on
 * screen, colour names and picker texts. All of it works on shared globals such as
 * g_colourHistory, g_namedColours and the string table. For that reason the fixture resets the
 * shared popup state before and after each test and clears registered strings afterwards. The
 * palette runs from cell 0 to 63 in rows of eight: the first 24 cells are history and the rest are
 * named colours, with Red at 40.
 */
#include "platform/AppProfile.h"
#include "platform/Registry.h"
#include "testutil/TempSettings.h"
#include "ui/ColourPopupCells.h"
#include "ui/StringResources.h"

#include <gtest/gtest.h>

namespace {

class ColourPopupCellsTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetColourPopupShared(); }
    void TearDown() override
    {
        qn::ui::ClearStringResources();
        ResetColourPopupShared();
    }
};

// The last palette cell, the named White.
constexpr int kLastCell = 63;
constexpr COLORREF kRed = 0x0000FF; // the named "Red", cell 40

} // namespace

TEST_F(ColourPopupCellsTest, ArrowKeysMoveThroughThePaletteAndItsSpecialCells)
{
    struct Case
    {
        int from;
        ECellKey key;
        bool hasDefault;
        int to;
    };
    // The special cells and the palette form a ring: eyedropper, cells 0 to 63, custom, default
    // when present, then back to the eyedropper; Up and Down step by eight within the palette.
    const Case cases[] = {
        { kCellEyedropper, ECellKey::Down, false, 0 },
        { kCellEyedropper, ECellKey::Right, false, 0 },
        { kCellEyedropper, ECellKey::Up, false, kCellCustom },
        { kCellEyedropper, ECellKey::Up, true, kCellDefault },
        { kCellEyedropper, ECellKey::Left, false, kCellCustom },
        { kCellDefault, ECellKey::Down, true, kCellEyedropper },
        { kCellDefault, ECellKey::Up, true, kCellCustom },
        { kCellCustom, ECellKey::Down, false, kCellEyedropper },
        { kCellCustom, ECellKey::Down, true, kCellDefault },
        { kCellCustom, ECellKey::Up, false, kLastCell },
        { kCellCustom, ECellKey::Left, false, kLastCell },
        { kCellNone, ECellKey::Up, false, kCellCustom },
        { kCellNone, ECellKey::Right, false, kCellEyedropper },
        { kCellNone, ECellKey::Right, true, kCellDefault },
        { 3, ECellKey::Up, false, kCellEyedropper },
        { 11, ECellKey::Up, false, 3 },
        { 11, ECellKey::Down, false, 19 },
        { 58, ECellKey::Down, false, kCellCustom },
        { 7, ECellKey::Right, false, 8 },
        { kLastCell, ECellKey::Right, false, kCellCustom },
        { 8, ECellKey::Left, false, 7 },
        { 0, ECellKey::Left, false, kCellEyedropper },
    };
    for (const Case& c : cases) {
        // Default rules have no default cell unless the case asks for one.
        SCellRules rules;
        rules.hasDefault = c.hasDefault;
        EXPECT_EQ(NextCell(c.from, c.key, rules), c.to) << "from " << c.from << " key " << int(c.key);
    }
    // Without a custom cell the ring closes from 63 straight to 0, and the last row steps down to
    // the eyedropper.
    SCellRules compact;
    compact.hasCustom = false;
    EXPECT_EQ(NextCell(kLastCell, ECellKey::Right, compact), 0)
        << "compact, no default: wraps to the first cell";
    EXPECT_EQ(NextCell(58, ECellKey::Down, compact), kCellEyedropper);
}

TEST_F(ColourPopupCellsTest, TheCellFramedAtOpeningHoldsTheColour)
{
    // Red is placed in history slot 9, so it is found there before its named cell 40.
    g_colourHistory[4] = 0x123456;
    g_colourHistory[9] = kRed;
    SCellRules rules;
    EXPECT_EQ(FindCellFromColour(0x123456, 0, rules), 4);
    EXPECT_EQ(FindCellFromColour(kRed, 0, rules), 9) << "the history comes first";
    EXPECT_EQ(FindCellFromColour(0xFFFFFF, 0, rules), kLastCell)
        << "white is the named White, not an empty slot";
    EXPECT_EQ(FindCellFromColour(0x010203, 0, rules), kCellCustom);
    rules.hasDefault = true;
    // A colour equal to the default colour frames the default cell once one exists.
    EXPECT_EQ(FindCellFromColour(0x010203, 0x010203, rules), kCellDefault);
    rules = SCellRules { false, false };
    // With both braced rule flags false, a colour found nowhere frames no cell instead of the
    // custom cell.
    EXPECT_EQ(FindCellFromColour(0x010203, 0, rules), kCellNone);
}

TEST_F(ColourPopupCellsTest, AcceptedColoursEnterTheHistoryMostRecentFirst)
{
    // Distinct values 0x100000 + i show exactly where each entry moves.
    for (int i = 0; i < kHistoryCells; ++i)
        g_colourHistory[i] = COLORREF(0x100000 + i);
    const auto before = g_colourHistory;
    // None of these three calls changes the history: Red is only on the named cells, and white and
    // 0xFF000000 are left out.
    AddHistoryColor(kRed);
    AddHistoryColor(0xFFFFFF);
    AddHistoryColor(0xFF000000);
    EXPECT_EQ(g_colourHistory, before) << "a named colour outside the history, white and 0xFF000000";

    // 0x100005 sat at index 5: it moves to 0, entries 0 to 4 shift down by one, and index 6 onward
    // stay put.
    AddHistoryColor(0x100005);
    EXPECT_EQ(g_colourHistory[0], 0x100005u);
    EXPECT_EQ(g_colourHistory[5], 0x100004u);
    EXPECT_EQ(g_colourHistory[6], 0x100006u);

    // A new colour shifts every entry down: index 23 takes the old index 22, 0x100016, and
    // 0x100017 is lost.
    AddHistoryColor(0xABCDEF);
    EXPECT_EQ(g_colourHistory[0], 0xABCDEFu);
    EXPECT_EQ(g_colourHistory[23], 0x100016u) << "entry 23 dropped";

    // Once Red is in the history, adding it again moves it to the front like any other entry.
    g_colourHistory[5] = kRed;
    AddHistoryColor(kRed);
    EXPECT_EQ(g_colourHistory[0], kRed) << "a named colour already in the history moves to the front";
}

TEST_F(ColourPopupCellsTest, TheHistoryIsStoredAsFourByteValuesAndOddOnesReadAsEmpty)
{
    qn::test::TempSettings settings;
    // Slot 3 holds text, slot 4 holds a number, and slot 5 holds nothing.
    WriteProfileString("Color toolbar", "HISTORY_COLOR_3", "not a colour");
    WriteProfileInt("Color toolbar", "HISTORY_COLOR_4", 0x00336699);
    // Setting the section loads its history at once.
    SetColourSection("Color toolbar");
    EXPECT_EQ(g_colourSection, "Color toolbar");
    EXPECT_EQ(g_colourHistory[3], kEmptyHistorySlot);
    EXPECT_EQ(g_colourHistory[4], 0x00336699u);
    EXPECT_EQ(g_colourHistory[5], kEmptyHistorySlot) << "missing";

    g_colourHistory[7] = 0x00ABCDEF;
    // Each slot is written as an integer under HISTORY_COLOR_n; reloading gives back the same
    // array.
    SaveHistoryColors("Color toolbar");
    EXPECT_EQ(GetProfileInt("Color toolbar", "HISTORY_COLOR_7", 0), 0x00ABCDEF);
    const auto saved = g_colourHistory;
    // The array is zeroed so that the load, not leftover values, has to restore it.
    g_colourHistory.fill(0);
    LoadHistoryColors("Color toolbar");
    EXPECT_EQ(g_colourHistory, saved);
}

TEST_F(ColourPopupCellsTest, EveryCellIsHitAtItsCentreAndTheGapHitsNothing)
{
    STextMeasures text { 8, 15, 80, 15, true };
    SCellRules rules;
    // 24 history cells with the default rules.
    const SPopupLayout layout = LayoutPopup(24, 2, text, rules, true);
    for (int i = 0; i < g_colourCellCount; ++i) {
        const RECT r = GetCellRect(layout, i);
        // The hit test reads the point a margin up and left of where the cell is drawn.
        const POINT centre { (r.left + r.right) / 2 + layout.margin, (r.top + r.bottom) / 2 + layout.margin };
        EXPECT_EQ(HitTestCell(layout, centre, rules), i);
    }
    const RECT last = GetCellRect(layout, kHistoryCells - 1);
    // One pixel past the margin below the last history cell is the gap before the named colours.
    EXPECT_EQ(HitTestCell(layout, POINT { last.left + 5, last.bottom + layout.margin + 1 }, rules), kCellNone)
        << "between the history and the named colours";
    const RECT eyedropper = layout.eyedropper;
    EXPECT_EQ(
        HitTestCell(layout, POINT { eyedropper.left + 20, eyedropper.top + 8 }, rules), kCellEyedropper);
    EXPECT_EQ(
        HitTestCell(layout, POINT { layout.custom.left + 20, layout.custom.top + 4 }, rules), kCellCustom);
    // The expanded layout is more than twice the palette's width, with the field to the right of
    // the palette.
    EXPECT_GT(layout.width, 2 * layout.paletteWidth);
    EXPECT_GE(layout.field.left, layout.paletteWidth) << "the field is right of the palette";
}

TEST_F(ColourPopupCellsTest, ThePopupStaysInsideTheWorkArea)
{
    struct Case
    {
        const char* what;
        RECT work;
        POINT at;
        POINT expected;
    };
    // The popup is 400 by 300; when it opens above, the 20 is subtracted as well, so 900 - 300 -
    // 20 = 580.
    const SIZE size { 400, 300 };
    // x 1100 + 400 passes 1280, so x becomes 1280 - 400 = 880; on the second screen x = 2560 - 400
    // = 2160 and y = 1000 - 320 = 680; in a 500-high area 260 - 320 is negative, so y is held at
    // the top, 0.
    const Case cases[] = {
        { "fits below its owner", { 0, 0, 1280, 1024 }, { 100, 100 }, { 100, 100 } },
        { "opens above its owner", { 0, 0, 1280, 1024 }, { 100, 900 }, { 100, 580 } },
        { "kept from the right edge", { 0, 0, 1280, 1024 }, { 1100, 100 }, { 880, 100 } },
        { "kept from the left edge", { 0, 0, 1280, 1024 }, { -50, 100 }, { 0, 100 } },
        { "a screen right of the first", { 1280, 40, 2560, 1064 }, { 2500, 1000 }, { 2160, 680 } },
        { "above would leave the top", { 0, 0, 1280, 500 }, { 10, 260 }, { 10, 0 } },
    };
    for (const Case& c : cases) {
        const POINT p = PlacePopup(c.work, c.at, size, 20);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
    }
}

TEST_F(ColourPopupCellsTest, ColourNamesComeFromTheStringTableOrStayEnglish)
{
    // Colour i's name is looked up at string id kFirst + i.
    constexpr unsigned kFirst = 700;
    qn::ui::RegisterStringResource(kFirst + 16, "Rot");
    qn::ui::RegisterStringResource(kFirst + 1, "");
    // 254 bytes, then a two-byte character that would pass the longest name kept.
    qn::ui::RegisterStringResource(kFirst + 2, std::string(254, 'a') + "\xC3\xA9tc");
    LoadColourNames(kFirst);
    // A registered string replaces the English name; a missing or empty one keeps it.
    EXPECT_EQ(g_namedColours[16].name, "Rot");
    EXPECT_EQ(g_namedColours[0].name, "Black") << "not in the table";
    EXPECT_EQ(g_namedColours[1].name, "Brown") << "empty in the table";
    EXPECT_EQ(g_namedColours[2].name, std::string(254, 'a')) << "cut before the character it would split";
    EXPECT_EQ(g_namedColours[35].name, "Pale green ");
    // Loading with a base of 0 brings back the English names.
    LoadColourNames(0);
    EXPECT_EQ(g_namedColours[16].name, "Red");
    EXPECT_EQ(g_namedColours[2].name, "Dark Olive Green");
}

TEST_F(ColourPopupCellsTest, APickerNamesItsColourByThePalette)
{
    constexpr COLORREF kAutomatic = 0xABABAB;
    g_colourHistory[3] = 0x123456;
    // A null custom text is stored as empty.
    SetColourCustomText(nullptr);
    EXPECT_EQ(g_colourCustomText, "");
    struct SCase
    {
        COLORREF colour;
        bool showValues;
        const char* letters;
        const char* text;
    };
    // The automatic colour shows its text even with values on; a colour without a name always
    // shows values; a named colour adds values only when asked.
    const SCase cases[] = {
        { kAutomatic, true, "RGB", "Automatic" },
        { 0x0080FF, false, "RGB", "R:255 G:128 B:0" },
        { 0x0080FF, true, "RGB", "R:255 G:128 B:0" },
        { kRed, false, "RGB", "Red" },
        { kRed, true, "RGB", "Red (R:255 G:0 B:0)" },
        { 0x123456, true, "RVB", "History (R:86 V:52 B:18)" },
        { 0xFFFFFF, false, "RGB", "White" },
    };
    // History slot 3 holds 0x123456, shown with the letters RVB: red 0x56 = 86, green 0x34 = 52,
    // blue 0x12 = 18.
    for (const SCase& c : cases)
        EXPECT_EQ(PickerText(c.colour, kAutomatic, "Automatic", c.showValues, c.letters), c.text) << c.text;
}
