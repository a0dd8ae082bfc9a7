/*
 * Tests the menu tables and the command router against fixed expectations. Outline flattens a row
 * list, whose pop-ups are closed by End rows, into indented text, so a whole menu is compared as
 * one string. FamilyOutline builds the twelve-item block of image formats that appears in two
 * pop-ups. Each routing case runs RouteMenuCommand against a fresh RecordingMenuPort and compares
 * its joined call log, so an expectation reads as the port's calls in order. Other tests check
 * menu keys, id uniqueness, history ranges, channel locks and label and handler coverage.
 */
#include "RecordingMenuPort.h"
#include "app/commands/CommandStates.h"
#include "app/commands/MenuRouter.h"
#include "app/commands/MenuTable.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace qn::app;
using qn::test::RecordingMenuPort;

namespace {

// One line per row: two spaces per pop-up level, "> text" for a pop-up, "id text" for a
// command ("\t" shown as "|"), "-" for a separator.
std::string Outline(std::span<const SMenuRow> rows)
{
    // The stream gathers one line per printed row, and depth counts the pop-ups still open at the
    // current row.
    std::ostringstream out;
    int depth = 0;
    for (const SMenuRow& row : rows) {
        // An End row prints nothing and only closes the innermost pop-up, so the rows after it are
        // indented one level less.
        if (row.kind == EMenuRow::End) {
            --depth;
            continue;
        }
        // The indent uses the depth before a pop-up row raises it, so a pop-up's title sits at its
        // parent's level and its children sit two spaces deeper.
        out << std::string(size_t(depth) * 2, ' ');
        if (row.kind == EMenuRow::Separator)
            out << "-\n";
        else if (row.kind == EMenuRow::Popup) {
            out << "> " << row.text << "\n";
            ++depth;
        } else {
            // The tab is replaced in a copy so the expected text can show the shortcut column: a
            // row with text "Exit\tAlt+F4" and id 57665 prints as "57665 Exit|Alt+F4".
            std::string text = row.text;
            for (char& c : text)
                if (c == '\t')
                    c = '|';
            out << row.id << " " << text << "\n";
        }
    }
    // If End rows don't balance the pop-ups, this check fails the test, but the outline is still
    // returned so the string comparison also shows the difference.
    EXPECT_EQ(depth, 0) << "every pop-up is closed";
    return out.str();
}

// Prints four groups of three sizes, with a "-" line between groups, taking ids in group-major
// order as ids[g * 3 + s]. For example, g = 1 and s = 2 uses ids[5] and prints "16 x 16 (256
// colors)". The array parameter decays to a pointer, so callers must pass all twelve ids.
std::string FamilyOutline(const char* indent, int ids[12])
{
    static const char* const labels[4]
        = { "(true-color with alpha)", "(256 colors)", "(16 colors)", "(true-color)" };
    static const char* const sides[3] = { "32 x 32 ", "24 x 24 ", "16 x 16 " };
    std::string out;
    for (int g = 0; g < 4; ++g) {
        if (g > 0)
            out += std::string(indent) + "-\n";
        for (int s = 0; s < 3; ++s)
            out += std::string(indent) + std::to_string(ids[g * 3 + s]) + " " + sides[s] + labels[g] + "\n";
    }
    return out;
}

// The whole menu bar is compared as one outline, so any added, moved, renamed or renumbered item
// fails this test, and the text diff shows where.
TEST(MainMenu, BarMatchesTheMenuItemByItem)
{
    // Each run of three ids follows FamilyOutline's order within a group: 32 x 32, then 24 x 24,
    // then 16 x 16.
    int add[12] = { 32942, 33033, 32941, 32945, 33034, 32944, 32948, 33035, 32947, 32951, 33036, 32950 };
    int fromSelected[12]
        = { 33008, 33028, 33007, 33011, 33029, 33010, 33014, 33030, 33013, 33017, 33031, 33016 };
    const std::string expected = std::string()
        + "> File\n  32881 New icon\n  32882 New cursor\n  32883 New ani-cursor\n  32927 New library\n  -\n"
          "  32874 Open object ...|F3\n  32875 Search object ...|Ctrl+F3\n  32924 Open library ...\n  -\n"
          "  32884 Save object ...|F2\n  33077 Save object as ...\n  32885 Save current image ...|Ctrl+F2\n"
          "  32925 Save library\n  32926 Save as ICL library ...\n  -\n"
          "  > Icons history\n    30000 none\n  > Cursors history\n    30100 none\n"
          "  > Executable resources history\n    30200 none\n  > Libraries history\n    30400 none\n  -\n"
          "  57665 Exit|Alt+F4\n"
          "> Edit\n  32879 Undo|Ctrl+Z\n  32880 Redo|Ctrl+Y\n  -\n  32877 Copy|Ctrl+C\n  32934 Cut|Ctrl+X\n"
          "  32878 Paste|Ctrl+V\n  33020 Paste as new image\n  -\n  32922 Clear all|Alt+C\n"
          "  32986 Fill by first brush color\n  -\n  32987 Select all|Ctrl+A\n  32988 Remove "
          "selection|Ctrl+D\n"
          "  -\n  32970 Options ...|F12\n  33040 File associations ...\n  > Language\n    33300 English (default)\n"
          "> Draw\n  32904 Anti-aliasing|Alt+A\n  32905 Transparent mode|Alt+T\n  > Lock channels\n"
          "    33041 Lock RED channel\n    33042 Lock GREEN channel\n    33043 Lock BLUE channel\n"
          "    33044 Lock ALPHA channel\n  -\n  32983 Solid fill|G (toggle)\n  32984 Gradient fill|G "
          "(toggle)\n"
          "  > Colors\n    32976 First brush color ...\n    32978 Transp first brush color\n"
          "    32977 Second brush color ...\n    32979 Transp second brush color\n  -\n"
          "  32907 Pen|P\n  32911 Line|L\n  32912 Rectangle|R\n  32913 Filled rectangle|Shift+R\n"
          "  32914 Ellipse|E\n  32915 Filled ellipse|Shift+E\n  32916 Polyline|W\n  32917 Polygon|Shift+W\n"
          "  32918 Fill|F\n  32920 Text|T\n  33066 Eraser|C\n  -\n  32906 Select rectangle area|S\n"
          "  32919 Replace colors\n  32921 Blur\n  32923 Pick color|I\n"
          "> Effects\n  32887 Brightness - Intensity - Contrast ...|F5\n  33024 Invert\n  33025 Opacity "
          "...\n  -\n"
          "  32892 Blur ...|F7\n  -\n  32894 Flip horizontal\n  32895 Flip vertical\n  -\n"
          "  32896 Rotate 90\xC2\xB0 CW\n  32897 Rotate 90\xC2\xB0 CCW\n  32898 Rotate 180\xC2\xB0\n"
          "  32899 Custom rotate ...\n"
          "> Object\n  32936 Icon\n  32937 Cursor\n  32938 Ani-cursor\n  -\n"
          "  33019 Create standard formats from selected\n  33075 Complete standard formats from existings\n"
          "  32935 Duplicate image|Alt+D\n  > Add image\n"
        + FamilyOutline("    ", add) + "  > Create image from selected\n"
        + FamilyOutline("    ", fromSelected)
        + "  32953 Delete image(s)\n  -\n  32989 Ani-cursor preview\n  32940 Ani-cursor properties ...\n"
          "  32956 Set hotspot point for cursor\n  -\n  32928 Add icon to library\n"
          "  32929 Delete icon from library ...\n"
          "> Image\n  33021 Crop\n  -\n  > Size\n    32958 32 x 32|Shift+F2\n    33032 24 x 24\n"
          "    32957 16 x 16|Shift+F1\n    32964 Custom size ...\n  > Color format\n"
          "    32965 True-color with alpha channel\n    32966 True-color\n    32967 256 colors\n"
          "    32968 16 system colors (dithered) ...\n    32969 Monochrome\n  -\n  32954 Move up|Ctrl+Up\n"
          "  32955 Move down|Ctrl+Down\n"
          "> View\n  32932 Zoom in|Gray +\n  32933 Zoom out|Gray -\n  32930 Max zoom|Gray *\n  32931 Fit to "
          "area\n"
          "  -\n  32991 Images list background color ...\n  32980 Edit area background color ...\n"
          "  33039 Grid on edit area\n  -\n  32908 Effects toolbar\n  32909 Library toolbar\n  -\n"
          "  32981 History of colors\n  32982 Standard 16 colors\n"
          "> ~Help\n  57670 Index|F1\n  33078 Icon collections (internet) ...\n  -\n"
          "  32900 Quindel Nemi home page (internet) ...\n  32903 Technical support (internet) ...\n  -\n"
          "  33101 Check for Updates\n  33102 Check for Updates at Startup\n  -\n  57664 About ...\n";
    // MainMenuRows is compared exactly, including the order of separators and the tab-separated
    // shortcut text.
    EXPECT_EQ(Outline(MainMenuRows()), expected);
}

// The strip menu has no enclosing pop-up, so its top rows have no indent and its one nested pop-up
// gets a two-space family block. Id 32885 appears here with different text from the main bar.
TEST(MainMenu, StripMenuMatchesItsTable)
{
    int fromSelected[12]
        = { 33008, 33028, 33007, 33011, 33029, 33010, 33014, 33030, 33013, 33017, 33031, 33016 };
    const std::string expected = std::string()
        + "33019 Create standard formats from selected\n33075 Complete standard formats from existings\n"
          "32935 Duplicate image|Alt+D\n> Create image from selected\n"
        + FamilyOutline("  ", fromSelected)
        + "-\n32953 Delete image(s)\n-\n33065 Sort For Windows XP\n-\n"
          "32885 Save only selected image ...|Ctrl+F2\n";
    EXPECT_EQ(Outline(StripMenuRows()), expected);
}

TEST(MainMenu, LanguageKeysAreIdentifiersAndPopupsTheirFirstCommand)
{
    // Every row is visited: pop-ups contribute their keys to a list checked at the end, while each
    // command is checked on the spot.
    const std::vector<SMenuRow>& rows = MainMenuRows();
    std::vector<std::string> popupKeys;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == EMenuRow::Popup)
            popupKeys.push_back(std::string(rows[i].text) + "=" + MenuKey(rows, i));
        if (rows[i].kind == EMenuRow::Command) {
            // A command's key must be exactly its decimal id.
            EXPECT_EQ(MenuKey(rows, i), std::to_string(rows[i].id));
        }
    }
    const std::vector<std::string> expected = { "File=0+32881", "Icons history=0+30000",
        "Cursors history=0+30100", "Executable resources history=0+30200", "Libraries history=0+30400",
        "Edit=0+32879", "Language=0+33300", "Draw=0+32904", "Lock channels=0+33041", "Colors=0+32976",
        "Effects=0+32887", "Object=0+32936", "Add image=0+32942", "Create image from selected=0+33008",
        "Image=0+33021", "Size=0+32958", "Color format=0+32965", "View=0+32932", "~Help=0+57670" };
    EXPECT_EQ(popupKeys, expected);
}

// Ids only have to be unique within one menu, since 32885 stands in both the bar and the strip
// menu.
TEST(MainMenu, NoIdentifierStandsTwiceInOneMenu)
{
    for (const std::vector<SMenuRow>* menu : { &MainMenuRows(), &StripMenuRows() }) {
        std::set<int> seen;
        for (const SMenuRow& row : *menu)
            if (row.kind == EMenuRow::Command) {
                // insert reports false for a repeated id, and that id is printed with the failure.
                EXPECT_TRUE(seen.insert(row.id).second) << row.id;
            }
    }
}

// One expected route: a command id and the port calls it must produce, space-separated and in
// order.
struct SRoute
{
    int id;
    const char* calls;
};

TEST(MenuRouting, EveryHandlerReachesItsOperation)
{
    // Most routes call Activate before their operation, but some call it afterwards or not at all,
    // as the inline notes and the 32991 and 33039 entries show. The table also routes ids that
    // appear in neither menu table, such as 32876, 33337 and 33026.
    const SRoute routes[] = {
        { 32881, "Activate QuerySaveDocument NewDocument(0)" },
        { 32882, "Activate QuerySaveDocument NewDocument(1)" },
        { 32883, "Activate QuerySaveDocument NewDocument(2)" },
        { 32874, "Activate ShowOpenDialog(107)" },
        // The search window opens without making the main window active first.
        { 32875, "ShowOpenDialog(32796)" },
        { 32876, "ShowOpenDialog(32795)" },
        { 32884, "Activate DoSave(32784)" },
        { 33077, "Activate SaveObjectAs" },
        { 32885, "Activate DoSave(32785)" },
        { 32886, "Activate DoSave(32819)" },
        { 57665, "OnExit" },
        { 32879, "Activate Undo" },
        { 32880, "Activate Redo" },
        { 32988, "Activate RemoveSelection" },
        { 32922, "Activate ClearAll" },
        { 32986, "Activate FillByFirstBrushColor" },
        { 33024, "Activate RunEffect(33024)" },
        // The effect dialogs open without making the main window active first.
        { 32887, "RunEffect(32887)" },
        { 32892, "RunEffect(32892)" },
        { 32899, "RunEffect(32899)" },
        { 33025, "RunEffect(33025)" },
        { 32894, "Activate RunEffect(32894)" },
        { 32895, "Activate RunEffect(32895)" },
        { 32896, "Activate RunEffect(32896)" },
        { 32897, "Activate RunEffect(32897)" },
        { 32898, "Activate RunEffect(32898)" },
        { 33300, "Activate SelectLanguage(0)" },
        { 33337, "Activate SelectLanguage(37)" },
        // The window commands go to the window's dispatch, which knows what it has.
        { 32908, "Activate RunCommandDialog(32908)" },
        { 32909, "Activate RunCommandDialog(32909)" },
        { 32970, "RunCommandDialog(32970)" },
        { 33040, "Activate RunCommandDialog(33040)" },
        { 33101, "RunCommandDialog(33101)" },
        { 33102, "RunCommandDialog(33102)" },
        { 57664, "RunCommandDialog(57664)" },
        { 32906, "Activate SelectTool(0)" },
        { 32907, "Activate SelectTool(1)" },
        { 32911, "Activate SelectTool(2)" },
        { 32912, "Activate SelectTool(3)" },
        { 32913, "Activate SelectTool(4)" },
        { 32914, "Activate SelectTool(5)" },
        { 32915, "Activate SelectTool(6)" },
        { 32916, "Activate SelectTool(7)" },
        { 32917, "Activate SelectTool(8)" },
        { 32918, "Activate SelectTool(9)" },
        { 32919, "Activate SelectTool(10)" },
        { 32920, "Activate SelectTool(11)" },
        { 32921, "Activate SelectTool(12)" },
        { 33066, "Activate SelectTool(13)" },
        { 32923, "Activate SelectTool(14)" },
        { 32904, "Activate ToggleAntiAliasing" },
        { 32905, "Activate ToggleTransparentMode" },
        { 33041, "Activate SetLockedChannels(00FF0000)" },
        { 33042, "Activate SetLockedChannels(0000FF00)" },
        { 33043, "Activate SetLockedChannels(000000FF)" },
        { 33044, "Activate SetLockedChannels(FF000000)" },
        { 32983, "Activate SetGradientFill(0)" },
        { 32984, "Activate SetGradientFill(1)" },
        { 32936, "Activate SetDocumentType(32807)" },
        { 32937, "Activate SetDocumentType(32806)" },
        { 32938, "Activate SetDocumentType(32809)" },
        { 32940, "Activate SetDocumentType(32808)" },
        { 33019, "Activate CreateStandardFormats" },
        { 33075, "Activate CompleteStandardFormats" },
        { 32935, "Activate AddImageByCommand(32935)" },
        { 32941, "Activate AddImage(16,16,32)" },
        { 33033, "Activate AddImage(24,24,32)" },
        { 32942, "Activate AddImage(32,32,32)" },
        { 32943, "Activate AddImage(48,48,32)" },
        { 32944, "Activate AddImage(16,16,8)" },
        { 32947, "Activate AddImage(16,16,4)" },
        { 32950, "Activate AddImage(16,16,24)" },
        { 33036, "Activate AddImage(24,24,24)" },
        { 33085, "Activate AddImage(256,256,32)" },
        { 33089, "Activate AddImage(256,256,8)" },
        { 33007, "Activate AddImage(16,16,32,current)" },
        { 33031, "Activate AddImage(24,24,24,current)" },
        { 33018, "Activate AddImage(48,48,24,current)" },
        { 33092, "Activate AddImage(128,128,8,current)" },
        { 32953, "Activate DeleteSelectedImages" },
        { 32989, "Activate ToggleAniPreview" },
        { 32956, "Activate OnSetHotspot" },
        { 33065, "SortForWindowsXP" },
        { 32957, "Activate ResizeImage(32772)" },
        { 33032, "Activate ResizeImage(32815)" },
        { 32958, "Activate ResizeImage(32773)" },
        { 32964, "Activate ResizeImage(32777)" },
        { 32959, "Activate ResizeImage(32774)" },
        { 33055, "Activate ResizeImage(33054)" },
        { 32965, "Activate SetColorDepth(32857)" },
        { 32966, "Activate SetColorDepth(32783)" },
        { 32967, "Activate SetColorDepth(32776)" },
        { 32968, "Activate SetColorDepth(32782)" },
        { 32969, "Activate SetColorDepth(32818)" },
        { 32954, "Activate MoveImageUp" },
        { 32955, "Activate MoveImageDown" },
        { 33021, "Activate" }, // no selection: nothing but the activation
        { 32932, "Activate SetZoom(-601)" },
        { 32933, "Activate SetZoom(-599)" },
        { 32930, "Activate SetZoom(-1)" },
        { 32931, "Activate SetZoom(0)" },
        { 32991, "ChooseStripColor Activate" },
        { 33039, "ToggleGrid Activate" },
        { 57670, "ShowHelp()" },
        { 33078, "OpenSiteLink($LNG/stock-icons/?discount=tbr_nemi)" },
        { 32900, "OpenSiteLink($LNG/?discount=tbr_nemi)" },
        { 32903, "OpenSiteLink($LNG/support/?discount=ico-qnd)" },
        { 33026, "OpenSiteLink(/forum/)" },
        { 33053, "ShowHelp(hoskel.html)" },
    };
    // A fresh port per route keeps each call log separate, and each route runs with the port's
    // default state, such as an accepted save query and no selection.
    for (const SRoute& route : routes) {
        RecordingMenuPort port;
        // The router must report each of these ids as handled and must also produce exactly the
        // listed calls.
        EXPECT_TRUE(RouteMenuCommand(port, route.id)) << route.id;
        EXPECT_EQ(port.Joined(), route.calls) << route.id;
    }
}

TEST(MenuRouting, PreconditionsAndUnknownCommands)
{
    RecordingMenuPort declined;
    // When the save query is declined, New stops after the query and makes no NewDocument call.
    declined.saveAnswer = false;
    RouteMenuCommand(declined, 32881);
    EXPECT_EQ(declined.Joined(), "Activate QuerySaveDocument");

    RecordingMenuPort crop;
    // With a selection set, Crop passes its four values through, unlike the route table, where
    // 33021 with no selection only activates.
    crop.selection = { 2, 3, 10, 12 };
    RouteMenuCommand(crop, 33021);
    EXPECT_EQ(crop.Joined(), "Activate CropToSelection(2,3,10,12)");

    // No handler: the none placeholders, a dismissed context menu, the shell's icon-size
    // refresh, which has no meaning here, and operations not in the program yet.
    for (int id : { 0, 30000, 30400, 32985, 32990, 33104 }) {
        // A fresh port is used for each id so that an empty log proves the router made no call at
        // all, not even Activate.
        RecordingMenuPort port;
        EXPECT_FALSE(RouteMenuCommand(port, id)) << id;
        EXPECT_TRUE(port.calls.empty()) << id;
    }
}

// History ids fit 30000 + 100 * list + entry, with entries counted from 1, so 30000 itself is the
// "none" row. An entry routes only while its list holds at least that many items: 30003 passes
// with a count of 3, and 30004 fails.
TEST(MenuRouting, HistoryItemsOpenTheirEntryWhileTheListIsThatLong)
{
    RecordingMenuPort port;
    port.historyCounts[0] = 3;
    port.historyCounts[1] = 1;
    port.historyCounts[3] = 2;
    EXPECT_TRUE(RouteMenuCommand(port, 30003));
    EXPECT_FALSE(RouteMenuCommand(port, 30004));
    EXPECT_TRUE(RouteMenuCommand(port, 30101));
    EXPECT_TRUE(RouteMenuCommand(port, 30302));
    // List 2 is given no count here, so its first entry is refused.
    EXPECT_FALSE(RouteMenuCommand(port, 30201));
    // The expected codes fit (list + 1) * 256 + entry - 1. For example, 30003 gives 256 + 2 = 258,
    // 30101 gives 512, and 30302 gives 4 * 256 + 1 = 1025.
    EXPECT_EQ(port.Joined(),
        "Activate ShowOpenDialog(258) Activate ShowOpenDialog(512) Activate ShowOpenDialog(1025)");

    // Library entries count by the libraries' list, whatever the icon list holds.
    bool library = false;
    // The libraries' list, index 4, decides on its own count of 2, even though the icon list holds
    // 3.
    port.historyCounts[4] = 2;
    // For a library entry, the code restarts at 256 + entry - 1 = 257 and the flag is set, so the
    // caller can tell it apart from an icon entry with the same code.
    EXPECT_EQ(HistoryOpenCode(port, 30402, &library), 257);
    EXPECT_TRUE(library);
    // Entry 3 exceeds the library count of 2, so the code is 0. The flag argument can be omitted.
    EXPECT_EQ(HistoryOpenCode(port, 30403), 0);

    // They, and the library commands of the menus, go to the library; only a recent entry
    // makes the main window active first.
    port.calls.clear();
    // Only the recent-library entry activates first and opens by its 1-based entry number; each
    // library menu command is forwarded with its own id.
    for (int id : { 30402, 32927, 32924, 32925, 32926, 32928, 32929 })
        EXPECT_TRUE(RouteMenuCommand(port, id)) << id;
    EXPECT_EQ(port.Joined(),
        "Activate OpenRecentLibrary(1) LibraryCommand(32927) LibraryCommand(32924) LibraryCommand(32925) "
        "LibraryCommand(32926) LibraryCommand(32928) LibraryCommand(32929)");
}

// Each lock id toggles its own byte of the mask. Starting from zero, 33041 and then 33042 give
// 0x00FF0000 ^ 0x0000FF00 = 0x00FFFF00, and repeating 33041 clears its byte again.
TEST(MenuRouting, ChannelLocksToggleTheirByte)
{
    RecordingMenuPort port;
    RouteMenuCommand(port, 33041);
    RouteMenuCommand(port, 33042);
    EXPECT_EQ(port.locks, 0x00FFFF00u);
    RouteMenuCommand(port, 33041);
    EXPECT_EQ(port.locks, 0x0000FF00u);
}

// Every item of the bar shows a label; every command with a handler is found by the router.
TEST(MainMenu, EveryItemHasALabelAndEveryHandledItemRoutes)
{
    // Only command rows are checked, since pop-ups, separators and End rows carry no id of their
    // own to route.
    for (const SMenuRow& row : MainMenuRows()) {
        if (row.kind != EMenuRow::Command)
            continue;
        EXPECT_NE(std::string(row.text), "") << row.id;
        // Rows without a handler, such as the "none" placeholders, are not required to be found by
        // FindCommand.
        if (row.handler) {
            EXPECT_NE(FindCommand(row.id), nullptr) << row.id;
        }
    }
}

} // namespace
