#include "app/FileTypes.h"
#include "app/Globals.h"
#include "app/Startup.h"
#include "platform/AppProfile.h"
#include "support/RegistryHelpers.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitProgramGlobals();
        m_desktop = { m_home / "data", m_home / "config" };
    }

    int Section(const char* section, const char* name, int fallback = -12345)
    {
        return GetProfileInt(section, name, fallback);
    }

    qn::test::TempSettings m_settings;
    qn::test::TempDir m_home;
    SDesktopFolders m_desktop;
    const std::string m_exe = "/opt/quindel nemi/bin/quindel-nemi";
};

TEST_F(StartupTest, FirstRunPlacementFollowsTheWorkArea)
{
    struct Case
    {
        SWorkArea area;
        int x, y, width, height, sizeX, sizeY, colourWidth;
        const char* position;
    };
    const Case cases[] = {
        { { 0, 0, 1920, 1040, true }, 649, 136, 549, 521, 704, 313, 170, "185,85,1735,955,1,0" },
        // A narrow screen puts the main window 180 in, so that the tool windows left of it stand
        // whole on the screen.
        { { 0, 0, 800, 570, true }, 180, 2, 483, 452, 234, 179, 137, "40,40,760,530,1,0" },
        // Exactly 889 x 629 is still the small layout.
        { { 0, 0, 889, 629, true }, 180, 22, 483, 452, 234, 199, 137, "40,40,849,589,1,0" },
        { { 0, 0, 891, 629, true }, 180, 22, 483, 452, 235, 199, 137, "40,40,851,589,1,0" },
        // A taskbar on the left shifts only the resizable windows' strings.
        { { 100, 40, 2020, 1080, true }, 649, 136, 549, 521, 704, 313, 170, "285,125,1835,995,1,0" },
        // A tiny screen never gives negative offsets.
        { { 0, 0, 300, 200, true }, 180, 0, 483, 452, 234, 177, 137, "40,40,260,160,1,0" },
        // No work area at all.
        { { 0, 0, 0, 0, false }, 180, 0, 483, 452, 234, 177, 137, "40,40,-40,-40,1,0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        qn::test::TempSettings fresh;
        CQuindelApp::WriteFirstRunSettings(c.area, m_exe);
        EXPECT_EQ(Section("", "X"), c.x);
        EXPECT_EQ(Section("", "Y"), c.y);
        EXPECT_EQ(Section("", "Width"), c.width);
        EXPECT_EQ(Section("", "Height"), c.height);
        EXPECT_EQ(Section("Icon size dialog", "X"), c.sizeX);
        EXPECT_EQ(Section("Icon size dialog", "Y"), c.sizeY);
        EXPECT_EQ(Section("Color toolbar", "Width"), c.colourWidth);
        EXPECT_EQ(Section("Color toolbar", "Height"), c.height);
        EXPECT_EQ(GetProfileString("Open II dialog", "Windows position"), c.position);
        EXPECT_EQ(GetProfileString("Import from image dialog", "Windows position"), c.position);
    }
}

// At a font half as large again the work area counts for two thirds of its pixels: sizes and
// offsets stay the default font's (the windows scale them as they read them), the main window's
// and the image-size dialog's places on the screen are worked out for windows that large.
TEST_F(StartupTest, FirstRunPlacementAtALargerFontMeasuresTheWorkAreaInTheDefaultFontsPixels)
{
    qn::test::TempSettings fresh;
    CQuindelApp::WriteFirstRunSettings({ 0, 0, 1920, 1040, true }, m_exe, SLayoutScale { 1.5, 1.5 });
    EXPECT_EQ(Section("", "X"), 494); // (195 - 45 + 179) x 1.5
    EXPECT_EQ(Section("", "Y"), 32); // 21 x 1.5
    EXPECT_EQ(Section("", "Width"), 549);
    EXPECT_EQ(Section("", "Height"), 521);
    EXPECT_EQ(Section("Icon size dialog", "X"), 576);
    EXPECT_EQ(Section("Icon size dialog", "Y"), 297);
    EXPECT_EQ(Section("Effects toolbar", "X"), -90);
    EXPECT_EQ(Section("Library dialog", "Width"), 180);
    EXPECT_EQ(GetProfileString("Open II dialog", "Windows position"), "185,85,1735,955,1,0");
    // A work area of 1200 x 900 is the small layout at that font: 800 x 600 of the default's.
    qn::test::TempSettings small;
    CQuindelApp::WriteFirstRunSettings({ 0, 0, 1200, 900, true }, m_exe, SLayoutScale { 1.5, 1.5 });
    EXPECT_EQ(Section("", "Width"), 483);
    EXPECT_EQ(Section("", "X"), 270);
}

// A library window wider than the 180 pixels left of the main window widens that column: the
// library window and its toolbar stand that far left, the main window that far in. A screen too
// narrow for it keeps the colour toolbar right of the main window on the screen, and the column
// takes the room left of the main window.
TEST_F(StartupTest, FirstRunLeftColumnHoldsTheLibraryWindowsWidth)
{
    struct Case
    {
        SWorkArea area;
        SLayoutScale scale;
        int libraryWidth, column, mainX;
    };
    const Case cases[] = {
        { { 0, 0, 1024, 768, true }, {}, 170, 180, 201 },
        { { 0, 0, 1024, 768, true }, {}, 226, 226, 226 },
        // 281 pixels at a font a quarter larger are 225 of the default font's; the small main
        // window and the colour toolbar leave 199 of the 819 left of the main window.
        { { 0, 0, 1024, 768, true }, { 1.25, 1.25 }, 281, 199, 249 },
        // At a font half again as large they leave less than the column's 180: it keeps them.
        { { 0, 0, 1024, 768, true }, { 1.5, 1.5 }, 339, 180, 270 },
        { { 0, 0, 1600, 1000, true }, { 1.5, 1.5 }, 339, 226, 339 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.libraryWidth);
        qn::test::TempSettings fresh;
        CQuindelApp::WriteFirstRunSettings(c.area, m_exe, c.scale, c.libraryWidth);
        EXPECT_EQ(Section("Library dialog", "Width"), c.column);
        EXPECT_EQ(Section("Library dialog", "X"), -c.column);
        EXPECT_EQ(Section("Library toolbar", "X"), -c.column);
        EXPECT_EQ(Section("", "X"), c.mainX);
    }
}

// A window with room beside it stands where it was while that room lies on the work area, and
// moves as little as the room needs where it does not; where the work area cannot hold the window
// and its room, it stands whole on the work area with as much of the room before it as fits.
TEST(StartWithRoomBeside, MovesTheWindowOnlyAsFarAsTheRoomBesideItNeeds)
{
    struct Case
    {
        int start, length, before, after, areaStart, areaEnd, expected;
    };
    const Case cases[] = {
        // A 782-high main window at 123 with a row of 164 below it on a 1000-high screen: up 69.
        { 123, 782, 0, 164, 0, 1000, 54 },
        { 100, 600, 0, 164, 0, 1000, 100 },
        { 236, 600, 0, 164, 0, 1000, 236 },
        { 237, 600, 0, 164, 0, 1000, 236 },
        // A column of 270 left of it, 255 right of it: left as far as the right room needs.
        { 489, 824, 270, 255, 0, 1600, 489 },
        { 600, 824, 270, 255, 0, 1600, 521 },
        // The column off the screen's left edge: right as far as it needs.
        { 100, 824, 270, 255, 0, 1600, 270 },
        { 100, 824, 270, 255, 50, 1650, 320 },
        // Room and window longer than the work area: the room before it first, the window whole.
        { 300, 782, 0, 164, 0, 900, 0 },
        { 300, 782, 0, 164, 40, 940, 40 },
        { 489, 824, 270, 255, 0, 1300, 270 },
        { 489, 824, 270, 255, 0, 1000, 176 },
        { 489, 1200, 270, 255, 0, 1000, 0 },
        // No work area: where it was.
        { 489, 824, 270, 255, 0, 0, 489 },
        // Exactly as long as the work area: the one place that holds them.
        { 489, 824, 270, 255, 0, 1349, 270 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.start) + " on " + std::to_string(c.areaStart) + "-" + std::to_string(c.areaEnd));
        EXPECT_EQ(
            StartWithRoomBeside(c.start, c.length, c.before, c.after, c.areaStart, c.areaEnd), c.expected);
    }
}

// The main window and the windows beside it, as they open on the screens and fonts users have: on
// a screen that holds them at their kept sizes nothing changes; on a smaller one the main window
// and the colour toolbar give up what the font grew them by, then the column narrows to the
// toolbars' own, then, on a screen too small for the smallest arrangement and never against the
// user's choice, the column's toolbars give way. A size the user gave a window is never taken.
TEST(FitWindowGroup, GivesUpRoomInTurnOnlyAsFarAsTheScreenNeeds)
{
    struct Case
    {
        const char* what;
        SWorkArea area;
        SWindowGroup group;
        bool mayGiveWay;
        SGroupPlace expected;
    };
    // The large first-start layout at the default font, and what it grows to at 120 DPI; the
    // small one at 144 DPI and at the default font.
    const SWindowGroup large96 { 649, 136, 549, 521, 483, 452, 549, 521, 180, 180, 170, 108, 170, 109, 620 };
    const SWindowGroup large120 { 226, 46, 686, 651, 604, 565, 549, 521, 283, 225, 213, 135, 170, 136, 775 };
    const SWindowGroup small144 { 270, 0, 725, 678, 725, 678, 483, 452, 270, 270, 206, 162, 137, 164, 931 };
    const SWindowGroup small96 { 180, 0, 483, 452, 483, 452, 483, 452, 180, 180, 137, 108, 137, 109, 620 };
    // A main window the user made to fill the screen but for a pixel at each edge.
    const SWindowGroup filling96 { 1, 1, 1022, 766, 483, 452, 1022, 766, 226, 180, 170, 108, 170, 109, 620 };
    const Case cases[] = {
        { "1920 x 1040 at 96 DPI", { 0, 0, 1920, 1040, true }, large96, true, { 649, 136, 549, 521, 180, 170, false } },
        { "1024 x 768 at 120 DPI after the default font", { 0, 0, 1024, 768, true }, large120, true,
            { 249, 0, 604, 632, 249, 171, false } },
        { "1024 x 768 at 144 DPI", { 0, 0, 1024, 768, true }, small144, true, { 93, 0, 725, 678, 0, 206, true } },
        { "1024 x 768 at 144 DPI, toolbars the user showed", { 0, 0, 1024, 768, true }, small144, false,
            { 270, 0, 725, 678, 270, 162, false } },
        { "1024 x 768 with a dock of 64 on the left, at 144 DPI", { 64, 0, 1024, 768, true }, small144, true,
            { 93, 0, 725, 678, 0, 206, true } },
        { "1024 x 768 at a scale of 1.5", { 0, 0, 683, 512, true }, small96, true, { 63, 0, 483, 452, 0, 137, true } },
        { "a main window filling 1024 x 768", { 0, 0, 1024, 768, true }, filling96, true,
            { 2, 0, 1022, 766, 226, 170, false } },
        { "320 x 240", { 0, 0, 320, 240, true }, small96, true, { 0, 0, 483, 452, 0, 137, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SGroupPlace got = FitWindowGroup(c.group, c.area, c.mayGiveWay);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.column, c.expected.column);
        EXPECT_EQ(got.colour, c.expected.colour);
        EXPECT_EQ(got.columnGivesWay, c.expected.columnGivesWay);
    }
}

TEST_F(StartupTest, FirstRunWritesTheDefaultsOnceAndTakesNoFileType)
{
    fs::create_directories(m_desktop.configHome);
    const std::string mimeApps = "[Default Applications]\nimage/vnd.microsoft.icon=gimp.desktop;\n";
    std::ofstream(m_desktop.MimeAppsList()) << mimeApps;

    const SWorkArea area { 0, 0, 1920, 1040, true };
    ASSERT_EQ(CQuindelApp::PrepareSettings({ "quindel-nemi" }, area, m_exe, m_desktop),
        CQuindelApp::Outcome::FirstRun);
    EXPECT_EQ(GetProfileString("", "ExePath"), m_exe);
    EXPECT_EQ(GetProfileString("", "ExeVersion"), "11.1");
    EXPECT_EQ(GetProfileString("", "RGB view format"), "%02X %02X %02X");
    EXPECT_EQ(Section("", "Alpha level"), 85);
    EXPECT_EQ(Section("", "Controls color"), 0xF1D8C0);
    EXPECT_EQ(Section("", "User middle color"), 0xEAEAEA);
    EXPECT_EQ(Section("", "Linear interface"), 3);
    EXPECT_EQ(Section("Effects toolbar", "X"), -90);
    EXPECT_EQ(Section("Library dialog", "Height"), 399);
    EXPECT_EQ(Section("Text properties dialog", "Width"), 209);
    EXPECT_EQ(Section("Rectangle properties dialog", "Snap position"), 4);
    EXPECT_EQ(GetProfileString("Open II dialog", "Tree horz splitter pos"), "0");

    // The file types wait for the main window: nothing of them is written before.
    EXPECT_FALSE(fs::exists(m_desktop.DesktopEntry()));
    EXPECT_FALSE(fs::exists(m_desktop.MimePackage()));

    // Registered for the user: the entry, the types and the icon; the user's default stays.
    // The desktop's cache tools are handed to the starter, which waits for none of them.
    std::vector<std::vector<std::string>> started;
    CQuindelApp::RegisterFileTypes(
        m_exe, m_desktop, [&](const std::vector<std::string>& command) { started.push_back(command); });
    EXPECT_EQ(started,
        (std::vector<std::vector<std::string>> {
            { "update-mime-database", (m_desktop.dataHome / "mime").string() },
            { "update-desktop-database", (m_desktop.dataHome / "applications").string() } }));
    EXPECT_NE(
        ReadText(m_desktop.DesktopEntry()).find("MimeType=image/vnd.microsoft.icon;"), std::string::npos);
    EXPECT_NE(ReadText(m_desktop.MimePackage()).find("*.ani"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(m_desktop.Icon()));
    EXPECT_EQ(ReadText(m_desktop.MimeAppsList()), mimeApps);

    // A later start, even from elsewhere, writes none of it again.
    WriteProfileInt("", "X", 5);
    fs::remove(m_desktop.DesktopEntry());
    EXPECT_EQ(CQuindelApp::PrepareSettings({ "quindel-nemi" }, area, "/elsewhere/quindel-nemi", m_desktop),
        CQuindelApp::Outcome::RunMainWindow);
    EXPECT_EQ(Section("", "X"), 5);
    EXPECT_EQ(GetProfileString("", "ExePath"), m_exe);
    EXPECT_FALSE(fs::exists(m_desktop.DesktopEntry()));
}

TEST_F(StartupTest, MigrationConvertsTheOldColourHistoryOnce)
{
    WriteProfileString("Color toolbar", "History color 20", "00FF00");
    WriteProfileString("Color toolbar", "History color 31", "0000FF");
    WriteProfileString("Color toolbar", "History color 16", "zz"); // fewer than three fields: black
    WriteProfileString("Open II dialog", "Tree/Files position", "120");
    WriteProfileString("Import from image dialog", "Tree/Files position", "120");

    CQuindelApp::MigrateSettings();
    EXPECT_EQ(Section("", "Version"), kSettingsVersion);
    EXPECT_EQ(Section("Color toolbar", "HISTORY_COLOR_11"), 0x00FF00);
    EXPECT_EQ(Section("Color toolbar", "HISTORY_COLOR_0"), 0xFF0000); // blue, red in the low byte
    EXPECT_EQ(Section("Color toolbar", "HISTORY_COLOR_15"), 0);
    EXPECT_EQ(Section("Color toolbar", "HISTORY_COLOR_7"), 0xFFFFFF); // missing: white
    EXPECT_EQ(Section("Color toolbar", "HISTORY_COLOR_16"), -12345);
    EXPECT_EQ(GetProfileString("Color toolbar", "History color 20"), "00FF00"); // the old values stay
    EXPECT_EQ(GetProfileString("Open II dialog", "Tree/Files position", "gone"), "gone");
    EXPECT_EQ(GetProfileString("Import from image dialog", "Tree/Files position", "gone"), "gone");

    // Run again (the version is now current): nothing more changes.
    WriteProfileInt("Color toolbar", "HISTORY_COLOR_11", 7);
    WriteProfileString("Open II dialog", "Tree/Files position", "120");
    CQuindelApp::MigrateSettings();
    EXPECT_EQ(Section("Color toolbar", "HISTORY_COLOR_11"), 7);
    EXPECT_EQ(GetProfileString("Open II dialog", "Tree/Files position"), "120");
}

TEST_F(StartupTest, MigrationKeepsAHistoryInTheNewForm)
{
    WriteProfileInt("", "Version", 105000);
    WriteProfileInt("Color toolbar", "HISTORY_COLOR_0", 0x123456);
    WriteProfileString("Color toolbar", "History color 31", "00FF00");
    CQuindelApp::MigrateSettings();
    EXPECT_EQ(Section("Color toolbar", "HISTORY_COLOR_0"), 0x123456);
    EXPECT_EQ(Section("Color toolbar", "HISTORY_COLOR_1"), -12345);
    EXPECT_EQ(Section("", "Version"), kSettingsVersion);
}

TEST_F(StartupTest, UninstallGivesBackTheDefaultsItTookAndRemovesEverything)
{
    CQuindelApp::WriteFirstRunSettings({ 0, 0, 1920, 1040, true }, m_exe);
    CQuindelApp::RegisterFileTypes(m_exe, m_desktop, [](const std::vector<std::string>&) {});
    ASSERT_TRUE(fs::exists(m_desktop.DesktopEntry()));
    const fs::path list = m_desktop.MimeAppsList();
    fs::create_directories(list.parent_path());
    std::ofstream(list) << "[Added Associations]\nimage/png=viewer.desktop;\n\n"
                           "[Default Applications]\n"
                           "image/vnd.microsoft.icon=quindel-nemi.desktop;\n" // ours, with a backup
                           "image/x-win-bitmap=other.desktop;\n" // taken by another program since
                           "application/x-navi-animation=quindel-nemi.desktop;\n" // ours, no backup
                           "image/png=viewer.desktop;\n";
    WriteProfileString("", "Backup .ico", "gimp.desktop");
    WriteProfileString("", "Backup .cur", "cursors.desktop");
    WriteProfileString("Folders history", "History.00", "/tmp");

    ASSERT_EQ(CQuindelApp::PrepareSettings({ "quindel-nemi", "/UnInstall" }, {}, m_exe, m_desktop),
        CQuindelApp::Outcome::Uninstalled);

    EXPECT_EQ(ReadDefaultHandler(list, "image/vnd.microsoft.icon"), "gimp.desktop");
    EXPECT_EQ(ReadDefaultHandler(list, "image/x-win-bitmap"), "other.desktop");
    EXPECT_EQ(ReadDefaultHandler(list, "application/x-navi-animation"), "");
    EXPECT_EQ(ReadDefaultHandler(list, "image/png"), "viewer.desktop");
    EXPECT_NE(ReadText(list).find("[Added Associations]\nimage/png=viewer.desktop;"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_desktop.DesktopEntry()));
    EXPECT_FALSE(fs::exists(m_desktop.MimePackage()));
    EXPECT_FALSE(fs::exists(m_desktop.Icon()));
    EXPECT_EQ(OpenRegKey(HKEY_CURRENT_USER, "SOFTWARE\\Dravik Ltd\\Quindel Nemi", KEY_READ), nullptr);
    EXPECT_EQ(OpenRegKey(HKEY_CURRENT_USER, "SOFTWARE\\Dravik Ltd", KEY_READ), nullptr);
}

TEST_F(StartupTest, OnlyTheFirstArgumentCanAskForUninstall)
{
    struct Case
    {
        std::vector<std::string> args;
        bool uninstall;
    };
    const Case cases[] = {
        { { "q", "/uninstall" }, true },
        { { "q", "/UNINSTALL" }, true },
        { { "q", "/uninstall", "x" }, true },
        { { "q", "x.ico", "/uninstall" }, false },
        { { "q", "/uninstal" }, false },
        { { "q" }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQuindelApp::IsUninstallCommand(c.args), c.uninstall) << c.args.back();
}

} // namespace
