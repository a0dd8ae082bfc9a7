/*
 * Tests SMainWindowSettings reading from and writing to the profile: its defaults with nothing
 * stored, values stored as bytes keeping only their low byte, colours converted between profile
 * and brush order, the last tool clamped to a valid range, and the first-launch flag read once.
 * Each test uses its own TempSettings so that nothing stored leaks between tests.
 */
#include "app/MainWindowSettings.h"
#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindowSettingsTest, DefaultsWithNothingStored)
{
    qn::test::TempSettings settings;
    SMainWindowSettings s = SMainWindowSettings::Read();
    EXPECT_EQ(s.lastWorkingFolder, "");
    EXPECT_EQ(s.x, kNoPlacement);
    EXPECT_EQ(s.lastTool, 10);
    EXPECT_EQ(s.paint.firstColor, 0xFF80FF80u);
    EXPECT_EQ(s.paint.background, 0xD2CABFu);
    EXPECT_EQ(s.paint.secondColor, 0x00BFCAD2u); // the background, red and blue exchanged, alpha 0
    EXPECT_EQ(s.paint.penSize, 1);
    EXPECT_TRUE(s.paint.antiAliasing);
    EXPECT_TRUE(s.paint.transparentMode);
    EXPECT_FALSE(s.showGrid);
    EXPECT_EQ(s.paint.lockedChannels, 0u);
    EXPECT_EQ(s.alphaLevel, 85);
    EXPECT_EQ(s.zoom, 0);
}

TEST(MainWindowSettingsTest, StoredValuesComeBackAndBytesKeepTheirLowByte)
{
    qn::test::TempSettings settings;
    // 0x1234 is read back as its low byte 0x34.
    WriteProfileInt("", "Pen size", 0x1234);
    // A stored 0x102030 becomes 0x00302010: red and blue exchanged, alpha 0.
    WriteProfileInt("", "Transp color", 0x102030);
    WriteProfileInt("", "Last color", static_cast<int>(0x80FF0000u));
    WriteProfileInt("", "Transparency", 0x17F); // the brush's alpha is 255 minus its low byte
    SMainWindowSettings s = SMainWindowSettings::Read();
    EXPECT_EQ(s.paint.penSize, 0x34);
    EXPECT_EQ(s.paint.secondColor, 0x00302010u);
    EXPECT_EQ(s.paint.firstColor, 0x80FF0000u);

    s.x = 12;
    s.lastWorkingFolder = "/home/u/";
    s.alphaLevel = 200;
    s.language = "Deutsch";
    s.Write();
    SMainWindowSettings back = SMainWindowSettings::Read();
    EXPECT_EQ(back.x, 12);
    EXPECT_EQ(back.lastWorkingFolder, "/home/u/");
    EXPECT_EQ(back.alphaLevel, 200);
    EXPECT_EQ(back.paint.firstColor, 0x80FF0000u);
    // The write stores 255 minus the first colour's alpha: 255 - 0x80 = 0x7F. This matches the low
    // byte the read took from 0x17F.
    EXPECT_EQ(GetProfileInt("", "Transparency", 0), 0x7F);
    EXPECT_EQ(GetProfileString("", "Language"), "Deutsch");
}

TEST(MainWindowSettingsTest, LastToolIsClampedToTheToolsWithButtons)
{
    const std::pair<int, int> cases[]
        = { { 9, 9 }, { 23, 23 }, { 15, 15 }, { 24, 10 }, { 8, 10 }, { -1, 10 }, { 1000, 10 } };
    for (auto [stored, used] : cases)
        EXPECT_EQ(ClampLastTool(stored), used) << stored;
    qn::test::TempSettings settings;
    WriteProfileInt("", "Last tool", 99);
    EXPECT_EQ(SMainWindowSettings::Read().lastTool, 10);
}

TEST(MainWindowSettingsTest, FirstLaunchIsTakenOnce)
{
    qn::test::TempSettings settings;
    EXPECT_TRUE(TakeFirstLaunch());
    // The first call reads the flag and stores 0, so every later call returns false.
    EXPECT_FALSE(TakeFirstLaunch());
    EXPECT_EQ(GetProfileInt("", "First launch", 7), 0);
}

} // namespace
