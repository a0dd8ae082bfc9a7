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
// them all, where it was.
int StartWithRoomBeside(int start, int length, int before, int after, int areaStart, int areaEnd);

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
