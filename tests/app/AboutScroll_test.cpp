/*
 * Tests the about box's scrolling credits and the splash picture's hit areas. CAboutScroll keeps
 * an offset in quarter pixels: Setup places it near the bottom of the text area, Tick moves it up,
 * WrapAfter restarts it, and a drag moves it by hand. LineIntensity fades lines near both edges.
 */
#include "app/AboutScroll.h"

#include <gtest/gtest.h>

#include <string>

using namespace qn::app;

namespace {

constexpr int kHeight = 300; // text area in pixels: 1200 quarter pixels

TEST(AboutScroll, TextRisesAndStartsAgainFromTheBottom)
{
    CAboutScroll scroll;
    scroll.Setup(kHeight);
    // For a 300-pixel area the start is 1200 - 64 = 1136 quarter pixels, and each Tick lowers it
    // by one.
    EXPECT_EQ(scroll.Offset(), 4 * kHeight - 64);
    scroll.Tick();
    EXPECT_EQ(scroll.Offset(), 4 * kHeight - 65);
    const int lines = 3;
    // Ticks until the third line's top, two pitches below the offset, passes row 0; only then may
    // WrapAfter put the start back.
    while ((lines - 1) * kAboutLinePitch + scroll.Offset() >= 0) {
        scroll.WrapAfter(lines);
        scroll.Tick();
    }
    scroll.WrapAfter(lines);
    EXPECT_EQ(scroll.Offset(), 4 * kHeight - 64);
}

TEST(AboutScroll, DragMovesTheTextAndAFlickDecays)
{
    CAboutScroll scroll;
    scroll.Setup(kHeight);
    const int start = scroll.Offset();
    scroll.Press(100);
    scroll.Move(90); // up by 10 pixels
    // 10 pixels up takes 40 quarter pixels off the offset, and the speed takes the same 40.
    EXPECT_EQ(scroll.Offset(), start - 40);
    EXPECT_EQ(scroll.Speed(), 40);
    scroll.Tick(); // no motion while the drag runs
    EXPECT_EQ(scroll.Offset(), start - 40);
    scroll.Release();
    scroll.Tick();
    EXPECT_EQ(scroll.Offset(), start - 40 - 41);
    EXPECT_EQ(scroll.Speed(), 36); // 40 / 1.1
    scroll.Press(50);
    scroll.Move(60);
    EXPECT_EQ(scroll.Speed(), -40);
    scroll.Release();
    scroll.Tick();
    EXPECT_EQ(scroll.Speed(), -33); // -40 / 1.2, toward zero

    // Pushed down, the text stops at its starting position.
    scroll.Press(10);
    scroll.Move(300);
    scroll.Clamp();
    EXPECT_EQ(scroll.Offset(), start);

    // A drag that starts on row 0 moves nothing.
    scroll.Setup(kHeight);
    scroll.Press(0);
    scroll.Move(40);
    EXPECT_EQ(scroll.Offset(), start);
}

TEST(AboutScroll, LinesFadeInAndOut)
{
    CAboutScroll scroll;
    scroll.Setup(kHeight);
    const int bottom = 4 * kHeight;
    struct SCase
    {
        int top;
        int intensity;
    };
    // Lines at or above row 0, or at or below the start offset 1136, get -1. Within 128 quarter
    // pixels of either edge the value rises by about 2 per step, times 255/256: 64 gives 128 * 255
    // / 256 = 127.
    const SCase cases[] = {
        { 0, -1 },
        { 1, 1 }, // 2 * 255 / 256
        { 64, 127 },
        { 128, 255 },
        { bottom - 192, 255 },
        { bottom - 191, 254 * 255 / 256 },
        { bottom - 65, 1 },
        { bottom - 64, -1 },
    };
    for (const SCase& c : cases)
        EXPECT_EQ(scroll.LineIntensity(c.top), c.intensity) << c.top;
}

TEST(AboutScroll, CreditsOpenWithTheProductLine)
{
    ASSERT_FALSE(CreditLines().empty());
    EXPECT_EQ(std::string(CreditLines()[0]), "Quindel Nemi 11.1");
}

TEST(SplashPicture, AreasAreTestedInOrder)
{
    struct SCase
    {
        int x, y, result;
    };
    // A point inside both help areas gives help, and a link area of zero width never matches.
    const SCase cases[] = {
        { 5, 0, kSplashClose },
        { 470, 53, kSplashClose },
        { 5, 54, kSplashNone },
        { 395, 204, kSplashClose },
        { 459, 233, kSplashClose },
        { 460, 233, kSplashNone },
        { 50, 160, kSplashHelp }, // inside both help areas
        { 40, 180, kSplashHelp },
        { 300, 210, kSplashFirstLink },
        { 100, 300, kSplashFirstLink + 1 },
        { 300, 300, kSplashFirstLink + 3 },
        { 239, 300, kSplashNone },
        { 0, 0, kSplashClose }, // link 2's empty area is never hit
    };
    for (const SCase& c : cases)
        EXPECT_EQ(SplashHitTest(c.x, c.y), c.result) << c.x << "," << c.y;
    const SSplashLinkArea empty = SplashLinkArea(2);
    EXPECT_EQ(empty.right - empty.left, 0);
}

} // namespace
