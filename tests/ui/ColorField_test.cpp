/*
 * Tests the colour selector's field logic and its shared colour table. ColorFromPoint maps a point
 * of the hue-saturation field or the lightness strip to a colour, and ColorFieldPartAt tells which
 * area a point is in. AddSelectorHistory keeps the recent colours in g_selectorColors, and
 * LoadSelectorColors and SaveSelectorColors move that table to and from the profile. Field builds
 * the geometry most cases use, and each test resets the global table before and after.
 */
#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"
#include "ui/ColorField.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class ColorFieldTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetSelectorColors(); }
    void TearDown() override { ResetSelectorColors(); }
};

// 102 x 100 without rows: the field spans x 1..76 and y 1..98, the strip x 77..100.
SColorFieldGeometry Field(bool vertical = false)
{
    SColorFieldGeometry g;
    g.width = 102;
    g.height = 100;
    g.stripWidth = 24;
    g.vertical = vertical;
    return g;
}

} // namespace

TEST_F(ColorFieldTest, APointOfTheFieldOrStripGivesItsHueSaturationOrLightness)
{
    struct Case
    {
        const char* what;
        bool vertical;
        int x, y, part;
        double hue, saturation, lightness;
    };
    const double grey = 0.3;
    // Horizontally, hue is 360 * (x - 1) / 76 and saturation is 1 - (y - 1) / 97, so x 76, y 50
    // gives 360 * 75 / 76 and 1 - 49 / 97. In the strip, lightness runs from 1 at the top to 0 at
    // the bottom. Vertically the axes swap: (77, 97) gives hue 360 * 96 / 97 and saturation 0.
    const Case cases[] = {
        { "top-left corner", false, 1, 1, kPartNone, 0, 1, grey },
        { "outside the top-left corner clamps", false, -20, -20, kPartField, 0, 1, grey },
        { "right end of the field", false, 76, 50, kPartNone, 360.0 * 75 / 76, 1 - 49.0 / 97, grey },
        { "bottom of the field", false, 39, 98, kPartField, 360.0 * 38 / 76, 0, grey },
        { "a drag on the field over the strip keeps to the field", false, 95, 1, kPartField, 360.0 * 75 / 76,
            1, grey },
        { "top of the strip", false, 90, 1, kPartNone, 0, 0, 1 },
        { "bottom of the strip", false, 90, 98, kPartNone, 0, 0, 0 },
        { "below the strip clamps", false, 90, 300, kPartStrip, 0, 0, 0 },
        { "vertical: top-left", true, 1, 1, kPartField, 0, 1, grey },
        { "vertical: bottom-right of the field", true, 77, 97, kPartField, 360.0 * 96 / 97, 0, grey },
    };
    // kPartNone lets the point choose the area, while a given part clamps the point into that
    // area: (95, 1) with kPartField is read as x 76. The base colour supplies the lightness that
    // field picks keep.
    for (const Case& c : cases) {
        CColorValue base;
        base.SetHls(0, grey, 0);
        CColorValue picked = ColorFromPoint(Field(c.vertical), c.x, c.y, c.part, &base);
        EXPECT_NEAR(picked.GetLightness(), c.lightness, 1e-9) << c.what;
        // Strip picks only set lightness, so hue and saturation are checked only for field points.
        if (c.part == kPartField || c.x < 77) {
            EXPECT_NEAR(picked.GetHue(), c.hue, 1e-9) << c.what;
            EXPECT_NEAR(picked.GetSaturation(), c.saturation, 1e-9) << c.what;
        }
    }
}

TEST_F(ColorFieldTest, BlackAndWhiteTakeOnThePickedHueAtHalfLightness)
{
    // Black and white have no hue of their own, so a field pick from either gets lightness 0.5; x
    // 20 gives hue 360 * 19 / 76.
    for (COLORREF start : { 0x000000u, 0xFFFFFFu }) {
        CColorValue base(start);
        CColorValue picked = ColorFromPoint(Field(), 20, 1, kPartField, &base);
        EXPECT_DOUBLE_EQ(picked.GetLightness(), 0.5);
        EXPECT_NEAR(picked.GetHue(), 360.0 * 19 / 76, 1e-9);
    }
    // With no base the pick still gives a colour; COLORREF keeps red in its lowest byte, hence
    // 0x0000FF.
    CColorValue fromNothing = ColorFromPoint(Field(), 1, 1, kPartField, nullptr);
    EXPECT_EQ(fromNothing.GetColorRef() & 0xFFFFFF, 0x0000FFu) << "red at full saturation";
}

TEST_F(ColorFieldTest, AControlTooSmallForItsFieldStillGivesAColour)
{
    // Sizes near or below the strip width and only a few pixels high leave little or no field;
    // every pick must still give finite values and a colour within 24 bits.
    for (int width : { 0, 10, 25, 26, 27 })
        for (int height : { 0, 2, 3, 4 }) {
            SColorFieldGeometry g;
            g.width = width;
            g.height = height;
            for (int part : { kPartField, kPartStrip }) {
                CColorValue picked = ColorFromPoint(g, 5, 5, part, nullptr);
                EXPECT_TRUE(std::isfinite(picked.GetHue()) && std::isfinite(picked.GetLightness()))
                    << width << " x " << height << " part " << part;
                EXPECT_LE(picked.GetColorRef() & 0xFFFFFF, 0xFFFFFFu);
            }
        }
}

TEST_F(ColorFieldTest, PartsFollowTheAreasAboveTheRows)
{
    SColorFieldGeometry g = Field();
    // Thirty pixels of rows sit at the bottom, so y 75 falls in them, x 0 is the frame, and y 100
    // is outside the 100-high control.
    g.rowsHeight = 30;
    EXPECT_EQ(ColorFieldPartAt(g, 10, 10), kPartField);
    EXPECT_EQ(ColorFieldPartAt(g, 80, 10), kPartStrip);
    EXPECT_EQ(ColorFieldPartAt(g, 10, 75), kPartRows);
    EXPECT_EQ(ColorFieldPartAt(g, 0, 10), kPartNone) << "the frame";
    EXPECT_EQ(ColorFieldPartAt(g, 10, 100), kPartNone);
}

TEST_F(ColorFieldTest, RecentColoursMoveToTheFrontAndPresetsAreNotRecorded)
{
    // Indices 16 to 31 hold the recent colours, newest first, and earlier indices hold presets, as
    // the checks below show.
    const COLORREF recent20 = g_selectorColors[20];
    const COLORREF oldest = g_selectorColors[30];
    AddSelectorHistory(g_selectorColors[3]);
    EXPECT_EQ(g_selectorColors[16], 0x404040u) << "a preset changes nothing";
    // Adding a colour already held at 20 moves it to 16 and shifts entries 16 to 19 down one;
    // entries from 21 on stay.
    AddSelectorHistory(recent20);
    EXPECT_EQ(g_selectorColors[16], recent20);
    EXPECT_EQ(g_selectorColors[17], 0x404040u);
    EXPECT_EQ(g_selectorColors[21], 0xC060C0u) << "entries after the moved one stay";
    // A new colour enters at 16 and pushes the rest down, so the old entry 30 lands at 31 and the
    // old 31 is dropped.
    AddSelectorHistory(0x123456);
    EXPECT_EQ(g_selectorColors[16], 0x123456u);
    EXPECT_EQ(g_selectorColors[17], recent20);
    EXPECT_EQ(g_selectorColors[31], oldest) << "the last entry dropped, the one before moved up";
}

TEST_F(ColorFieldTest, StoredColoursLoadAsHexDigitsRedFirst)
{
    qn::test::TempSettings settings;
    // Values are six hex digits with red first: "123456" loads as 0x563412 because COLORREF keeps
    // red in its low byte, and "zz" does not parse and loads as black.
    WriteProfileString("Color toolbar", "History color 05", "zz");
    WriteProfileString("Color toolbar", "History color 17", "123456");
    const COLORREF kept = g_selectorColors[20];
    LoadSelectorColors("Color toolbar");
    EXPECT_EQ(g_selectorColors[5], 0u) << "text that does not parse is black";
    EXPECT_EQ(g_selectorColors[17], 0x563412u);
    EXPECT_EQ(g_selectorColors[20], kept) << "a missing value keeps the built-in colour";

    // Saving writes the same order back, 0xABCDEF as "EFCDAB", and saving, resetting and loading
    // gives back the same table.
    g_selectorColors[30] = 0xABCDEF;
    SaveSelectorColors("Color toolbar");
    EXPECT_EQ(GetProfileString("Color toolbar", "History color 30", ""), "EFCDAB");
    const auto saved = g_selectorColors;
    ResetSelectorColors();
    LoadSelectorColors("Color toolbar");
    EXPECT_EQ(g_selectorColors, saved);
}
