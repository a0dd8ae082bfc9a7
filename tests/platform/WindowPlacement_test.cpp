/*
 * Tests the comma-separated text of a saved window placement in both directions, and FitToArea,
 * which moves a restored window rectangle into a screen area and grows it to a minimum size.
 */
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

TEST(WindowPlacementTest, ParsesWhatTheSettingsHold)
{
    using Form = SPlacement::Form;
    struct Case
    {
        const char* text;
        Form form;
        RECT rect;
        int showCmd;
        int flags;
    };
    // The form follows from how many leading fields are plain integers: six or more give Full,
    // four or five PositionOnly, two or three SizeOnly, and later fields are ignored;
    // "300,200x,5,5" stops at "200x" and so counts two. A space or tab before a number is allowed.
    const Case cases[] = {
        { "-5000,-5000,-4600,-4700,2,0", Form::Full, { -5000, -5000, -4600, -4700 }, 2, 0 },
        { " 10,\t20, 310,220,3,2", Form::Full, { 10, 20, 310, 220 }, 3, 2 },
        { "1,2,3,4,5,6,7", Form::Full, { 1, 2, 3, 4 }, 5, 6 },
        { "10,20,1,0", Form::PositionOnly, { 10, 20, 0, 0 }, 1, 0 },
        { "10,20,3,0,99", Form::PositionOnly, { 10, 20, 0, 0 }, 3, 0 },
        { "300,200", Form::SizeOnly, { 0, 0, 300, 200 }, SW_SHOWNORMAL, 0 },
        { "300,200,7", Form::SizeOnly, { 0, 0, 300, 200 }, SW_SHOWNORMAL, 0 },
        { "300,200x,5,5", Form::SizeOnly, { 0, 0, 300, 200 }, SW_SHOWNORMAL, 0 },
    };
    for (const Case& c : cases) {
        std::optional<SPlacement> p = ParsePlacement(c.text);
        ASSERT_TRUE(p.has_value()) << c.text;
        EXPECT_EQ(p->form, c.form) << c.text;
        EXPECT_EQ(p->rect, c.rect) << c.text;
        EXPECT_EQ(p->showCmd, c.showCmd) << c.text;
        EXPECT_EQ(p->flags, c.flags) << c.text;
    }
    // A single field, a plus sign, an empty first field, blank text and a semicolon separator are
    // each refused.
    for (const char* text : { "300", "+1,2", ",1,2", " ", "1;2" })
        EXPECT_FALSE(ParsePlacement(text).has_value()) << text;
}

TEST(WindowPlacementTest, FormatsOnlyTheFieldsOfItsForm)
{
    SPlacement p;
    p.rect = RECT { -8, 20, 410, 330 };
    p.showCmd = SW_SHOWMAXIMIZED;
    p.flags = 2;
    EXPECT_EQ(FormatPlacement(p), "-8,20,410,330,3,2");
    p.form = SPlacement::Form::PositionOnly;
    EXPECT_EQ(FormatPlacement(p), "-8,20,3,2");
    p.form = SPlacement::Form::SizeOnly;
    // The size form writes right and bottom as they stand, 410 and 330, not the width 418 and
    // height 310, and parsing it gives a rect at 0, 0.
    EXPECT_EQ(FormatPlacement(p), "410,330");
}

TEST(WindowPlacementTest, FitsARestoredWindowIntoTheArea)
{
    struct Case
    {
        const char* what;
        RECT wanted;
        RECT area;
        SIZE minSize;
        RECT expected;
    };
    const RECT screen { 0, 0, 1000, 800 };
    // Traced: a 400 by 300 window at 900, 700 moves back by 300 so it ends at 1000, 800; a minimum
    // width of 1200, wider than the 1000-wide area, wins and pins left to the area's left; on the
    // second screen only left moves, to 1920, since top 100 already lies inside the area's 40 to
    // 1080.
    const Case cases[] = {
        { "inside", { 40, 50, 440, 350 }, screen, { 300, 200 }, { 40, 50, 440, 350 } },
        { "off the top left", { -5000, -5000, -4600, -4700 }, screen, { 1, 1 }, { 0, 0, 400, 300 } },
        { "past the bottom right", { 900, 700, 1300, 1000 }, screen, { 1, 1 }, { 600, 500, 1000, 800 } },
        { "below the minimum", { 20, 30, 60, 60 }, screen, { 300, 200 }, { 20, 30, 320, 230 } },
        { "larger than the area", { -10, -10, 2000, 900 }, screen, { 1, 1 }, { 0, 0, 1000, 800 } },
        { "minimum wider than the area", { 100, 100, 200, 200 }, screen, { 1200, 100 },
            { 0, 100, 1200, 200 } },
        { "a second screen", { 100, 100, 500, 400 }, { 1920, 40, 3840, 1080 }, { 1, 1 },
            { 1920, 100, 2320, 400 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitToArea(c.wanted, c.area, c.minSize), c.expected) << c.what;
}
