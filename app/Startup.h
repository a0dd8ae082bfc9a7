#pragma once

// What the program does with its settings before the main window opens, and
// the "/uninstall" command: none of it needs a window, so tests drive it with
// a work area and desktop folders of their own.

#include "app/FileTypes.h"

#include <functional>
#include <string>
#include <vector>

// The current settings version, and the one a program key without "Version" had.
constexpr int kSettingsVersion = 110000;
constexpr int kOldestSettingsVersion = 103000;

// The primary screen's work area; valid is false when it could not be had.
struct SWorkArea
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool valid = false;
};

// How many of the screen's pixels one pixel of a window's layout at the default font takes at
// the font the windows show (1 at the default font and below).
struct SLayoutScale
{
    double x = 1.0;
    double y = 1.0;
};

// What the first-run placement depends on, worked out from the work area. The sizes, offsets and
// thresholds are the default font's: the work area is measured in those pixels, so that at a
// larger font the windows, which grow with it, are placed for the room they take.
struct SFirstRunLayout
{
    bool large = false;
    int x0 = 0;
    int y0 = 0;
    int width = 0; // of the work area, in the default font's pixels
    int height = 0;
};
SFirstRunLayout ComputeFirstRunLayout(const SWorkArea& area, SLayoutScale scale = {});

// The height, in the default font's pixels, of the row of panels below the main window.
constexpr int kPanelRowHeight = 109;

// Where a window of the given length starts along one axis of the work area [areaStart, areaEnd)
// so that it stands on the work area with the room beside it before and after: where it was when
// they stand there already, else moved as little as they need; where the work area cannot hold
// them all, whole on the work area with as much of the room before it as the rest leaves; where
// there is no work area, where it was.
int StartWithRoomBeside(int start, int length, int before, int after, int areaStart, int areaEnd);

// The main window as it opens, with the windows that stand beside it: the column left of it (the
// library and effects toolbars, the library window), the colour toolbar right of it and the row of
// panels below it. All in the screen's pixels at today's font.
struct SWindowGroup
{
    int left = 0;
    int top = 0;
    int width = 0; // as kept, grown with today's font
    int height = 0;
    int leastWidth = 0; // the least that holds its texts
    int leastHeight = 0;
    int storedWidth = 0; // as kept, in the default font's pixels: the size the user gave it
    int storedHeight = 0;
    int column = 0; // as kept; 0: nothing stands left of it
    int columnLeast = 0; // the toolbars' own column
    int colour = 0; // as kept, grown with today's font; 0: nothing stands right of it
    int colourLeast = 0;
    int storedColour = 0;
    int panels = 0; // the row's height; 0: nothing stands below it
    int panelsWidth = 0; // from the main window's left to the row's right end
};

struct SGroupPlace
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int column = 0; // the column's width
    int colour = 0; // the colour toolbar's width; its height is the main window's
    bool columnGivesWay = false; // the column's toolbars start hidden
};

// Where the group stands on a screen that may be too small for it at its kept sizes. The main
// window and the colour toolbar give up what today's font grew them by, as far as their least
// sizes (never the size the user gave them), then the column narrows to the toolbars' own. Where
// the screen is too small even for the smallest arrangement (each window at its least), the
// column's toolbars give way (when columnMayGiveWay: the user never chose to show or hide them),
// as the main menu shows them; otherwise the windows stand as they were and may cover each other.
// Below the main window, the row of panels gives way to nothing: on a screen lower than the main
// window's least height and the row, the row stands on the screen's bottom over the windows above.
SGroupPlace FitWindowGroup(const SWindowGroup& group, const SWorkArea& area, bool columnMayGiveWay);

// "left,top,right,bottom,1,0" of the two resizable search and import windows.
std::string FirstRunWindowPosition(const SWorkArea& area);

class CQuindelApp
{
public:
    // What start-up found before the main window exists. FirstRun: the main
    // window runs, and the file types are to be registered once it is up.
    enum class Outcome { RunMainWindow, FirstRun, Uninstalled };
    // Starts a program with its arguments and does not wait for it.
    using CommandStarter = std::function<void(const std::vector<std::string>& command)>;

    // The steps of start-up up to the main window: first-run values when the
    // program key has no "ExePath", the "/uninstall" command, the button style,
    // the language and the settings migration. args[0] is the program.
    // Registering the file types is left to the caller (FirstRun).
    static Outcome PrepareSettings(const std::vector<std::string>& args, const SWorkArea& area,
        const std::string& exePath, const SDesktopFolders& desktop, SLayoutScale scale = {},
        int libraryWidth = 0);

    // "ExePath" of the program key is missing or empty.
    static bool IsFirstRun();
    // Window sizes and offsets from the main window are written in the default font's pixels
    // (the windows scale them to their font as they read them); the main window's and the
    // image-size dialog's places are screen pixels, worked out for the windows at scale.
    // libraryWidth is the library window's least width on the screen (0: no more than the
    // column left of the main window gives it): the column, and the main window's place beside
    // it, widen to hold it as far as the screen leaves room for the colour toolbar right of the
    // main window.
    static void WriteFirstRunSettings(
        const SWorkArea& area, const std::string& exePath, SLayoutScale scale = {}, int libraryWidth = 0);
    // Writes the desktop entry, the MIME description and the icon, and hands
    // the desktop's cache tools to start: the user sees the window without
    // waiting for them, and nothing depends on their result.
    static void RegisterFileTypes(
        const std::string& exePath, const SDesktopFolders& desktop, const CommandStarter& start);
    // Removes the program key and every file it registered, and gives each file
    // type the default handler it had before the program took it.
    static void Uninstall(const SDesktopFolders& desktop);
    static void MigrateSettings();
    // The first argument, in any case, is "/uninstall".
    static bool IsUninstallCommand(const std::vector<std::string>& args);
};
