/*
 * Prepares the per-user settings before any window exists. PrepareSettings handles "/uninstall"
 * first, writes first-run values when the program key has no "ExePath", then selects the language
 * and migrates older settings. The first-run layout is worked out in the default font's pixels
 * from the work area and converted to screen pixels only for the main window and the image-size
 * dialog. FitWindowGroup and StartWithRoomBeside place the main window and its neighbouring
 * windows on a screen that may be too small. Uninstall restores the default handlers before
 * deleting the program key.
 */
#include "app/Startup.h"

#include "app/Globals.h"
#include "effects/EffectIds.h"
#include "iconfiles/LibraryColumn.h"
#include "image/ColorValue.h"
#include "platform/AppProfile.h"
#include "platform/SettingsStore.h"
#include "platform/TextEncoding.h"
#include "platform/WindowPlacement.h"
#include "support/LanguageManager.h"
#include "support/RegistryHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

// Below this the screen takes the small layout of the main window.
constexpr int kLargeWidth = 889;
constexpr int kLargeHeight = 629;
constexpr int kSmallWidth = 799;
constexpr int kSmallHeight = 561;
constexpr int kLeftShift = 45;
constexpr int kMainWindowXOffset = 179;
constexpr int kSizeDialogX = 234;
constexpr int kSizeDialogY = 177;
constexpr int kResizableMargin = 80;
constexpr int kResizableMaxWidth = 1550;
constexpr int kResizableMaxHeight = 870;
// Sixteen old history values, named "History color 16" to "History color 31", are moved by
// MigrateSettings.
constexpr int kOldHistoryColors = 16;
constexpr int kOldHistoryFirst = 16;

const char* const kUninstallSwitch = "/uninstall";
const char* const kMakerKeyPath = "SOFTWARE\\Dravik Ltd";
const char* const kSoftwareKeyPath = "SOFTWARE";

using DwordValue = std::pair<const char*, int>;

// Each value is stored as a DWORD, so negative offsets such as the library window's X keep their
// bit pattern.
void WriteDwords(HKEY key, std::initializer_list<DwordValue> values)
{
    for (const auto& [name, value] : values)
        WriteRegDword(key, name, static_cast<DWORD>(value));
}

// Writes values into a subkey of the program key, created when missing.
void WriteSection(const char* section, std::initializer_list<DwordValue> values)
{
    std::string path = std::string(kProgramKeyPath) + "\\" + section;
    HKEY key = CreateRegKey(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS);
    WriteDwords(key, values);
    if (key)
        RegCloseKey(key);
}

void WriteSectionStrings(
    const char* section, std::initializer_list<std::pair<const char*, std::string>> values)
{
    std::string path = std::string(kProgramKeyPath) + "\\" + section;
    HKEY key = CreateRegKey(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS);
    for (const auto& [name, value] : values)
        WriteRegString(key, name, value.c_str());
    if (key)
        RegCloseKey(key);
}

void DeleteSectionValue(const char* section, const char* name)
{
    std::string path = std::string(kProgramKeyPath) + "\\" + section;
    HKEY key = CreateRegKey(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS);
    if (!key)
        return;
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// Deletes a key that holds neither values nor subkeys, so that the maker's key
// and the software key do not stay behind empty; a key in other use stays.
void DeleteKeyIfEmpty(const char* path)
{
    // Only read access is needed, and a missing key is left alone.
    HKEY key = OpenRegKey(HKEY_CURRENT_USER, path, KEY_READ);
    if (!key)
        return;
    std::string name;
    // The key counts as empty only when it has neither a subkey nor a value at index 0.
    bool empty = RegEnumKeyExA(key, 0, &name) == ERROR_NO_MORE_ITEMS
        && RegEnumValueA(key, 0, &name) == ERROR_NO_MORE_ITEMS;
    RegCloseKey(key);
    if (empty)
        RegDeleteKeyA(HKEY_CURRENT_USER, path);
}

} // namespace

SFirstRunLayout ComputeFirstRunLayout(const SWorkArea& area, SLayoutScale scale)
{
    SFirstRunLayout layout;
    if (!area.valid)
        return layout;
    // The area is divided by the scale, with scales below 1 taken as 1. For a 1920×1040 area at
    // scale 1.5 this gives 1280×693.
    layout.width = static_cast<int>((area.right - area.left) / std::max(scale.x, 1.0));
    layout.height = static_cast<int>((area.bottom - area.top) / std::max(scale.y, 1.0));
    // Both sides must exceed the large layout's size. 1280×693 is large because 1280 > 889 and 693
    // > 629.
    layout.large = layout.width > kLargeWidth && layout.height > kLargeHeight;
    int cW = layout.large ? kLargeWidth : kSmallWidth;
    int cH = layout.large ? kLargeHeight : kSmallHeight;
    // The content is centred horizontally and then moved 45 pixels left, never below 0. For 1280
    // wide: (1280 − 889) / 2 − 45 = 150.
    layout.x0 = std::max(0, (layout.width - cW) / 2 - kLeftShift);
    // Two thirds of the centred top margin keeps the content above the middle. For 693 high: (693
    // − 629) / 2 × 2 / 3 = 21.
    layout.y0 = std::max(0, (layout.height - cH) / 2 * 2 / 3);
    return layout;
}

int StartWithRoomBeside(int start, int length, int before, int after, int areaStart, int areaEnd)
{
    if (areaEnd <= areaStart)
        return start;
    const int lowest = areaStart + before;
    const int highest = areaEnd - after - length;
    // When the area cannot hold the window and both margins, the window ends at the area's end but
    // never starts before the area. For area [0, 600), length 500 and before 200, this gives
    // min(200, 100) = 100.
    if (highest < lowest)
        return std::max(areaStart, std::min(lowest, areaEnd - length));
    // When everything fits, the window moves only as far as it must. For area [0, 1000), length
    // 500, before 100 and after 50, a start of 10 becomes 100.
    return std::clamp(start, lowest, highest);
}

SGroupPlace FitWindowGroup(const SWindowGroup& group, const SWorkArea& area, bool columnMayGiveWay)
{
    const int roomWide = area.right - area.left;
    const int roomHigh = area.bottom - area.top;
    const int colourLeast = std::min(group.colourLeast, group.colour);
    // What each may give up: what the font grew it by, down to its least.
    const int widthFloor = std::max(group.leastWidth, std::min(group.storedWidth, group.width));
    const int heightFloor = std::max(group.leastHeight, std::min(group.storedHeight, group.height));
    const int colourFloor = std::clamp(group.storedColour, colourLeast, group.colour);
    SGroupPlace place;
    // The main window and the colour toolbar beside the column; the row of panels below them
    // reaches as far as it reaches.
    const auto fitAcross = [&](int column) {
        place.column = column;
        // The main window takes the room left after the column and the full colour toolbar, kept
        // between its floor and its grown size. Then the toolbar takes what remains, down to its
        // own floor.
        place.width = std::clamp(roomWide - column - group.colour, widthFloor, std::max(group.width, widthFloor));
        place.colour = std::clamp(roomWide - column - place.width, colourFloor, group.colour);
        // The group fits when the column plus the wider of the main window with its toolbar, or
        // the panel row, stays within the room.
        return column + std::max(place.width + place.colour, group.panelsWidth) <= roomWide;
    };
    if (!fitAcross(group.column)) {
        // The second try narrows the column by exactly the overflow, but not below the toolbars'
        // own width.
        const int rest = std::max(place.width + place.colour, group.panelsWidth);
        const int columnLeast = std::min(group.columnLeast, group.column);
        // This asks whether every window at its least width would fit beside the narrowest column.
        // Only when even that fails may the column give way.
        const bool smallestHolds = columnLeast + std::max(group.leastWidth + colourLeast, group.panelsWidth) <= roomWide;
        if (!fitAcross(std::clamp(roomWide - rest, columnLeast, group.column))) {
            place.columnGivesWay = !smallestHolds && group.column > 0 && columnMayGiveWay;
            // Without giving way, the last try keeps the kept column and lets the windows overlap,
            // since fitAcross has already shrunk them as far as their floors allow.
            fitAcross(place.columnGivesWay ? 0 : group.column);
        }
    }
    place.height = std::clamp(roomHigh - group.panels, heightFloor, std::max(group.height, heightFloor));
    // Horizontally, the room before the main window is the column. The room after it is the colour
    // toolbar or the part of the panel row that reaches past the main window, whichever is wider.
    place.left = StartWithRoomBeside(group.left, place.width, place.column,
        std::max(place.colour, group.panelsWidth - place.width), area.left, area.right);
    // Vertically, nothing stands above the main window and the panel row stands below it.
    place.top = StartWithRoomBeside(group.top, place.height, 0, group.panels, area.top, area.bottom);
    return place;
}

std::string FirstRunWindowPosition(const SWorkArea& area)
{
    SWorkArea a = area.valid ? area : SWorkArea {};
    int W = a.right - a.left, H = a.bottom - a.top;
    // The window is 80 pixels smaller than the area in each direction, capped at 1550×870. In a
    // 1920×1040 area at 0,0 this gives 1550×870 starting at 185,85.
    int w = std::min(W - kResizableMargin, kResizableMaxWidth);
    int h = std::min(H - kResizableMargin, kResizableMaxHeight);
    int left = a.left + (W - w) / 2, top = a.top + (H - h) / 2;
    SPlacement placement;
    placement.rect = RECT { left, top, left + w, top + h };
    return FormatPlacement(placement);
}

bool CQuindelApp::IsUninstallCommand(const std::vector<std::string>& args)
{
    // The switch is compared after ASCII lowering, so "/UNINSTALL" also matches.
    return args.size() > 1 && AsciiLowered(args[1]) == kUninstallSwitch;
}

bool CQuindelApp::IsFirstRun()
{
    // Opening with create access makes the program key exist from here on, even before first-run
    // values are written.
    HKEY key = CreateRegKey(HKEY_CURRENT_USER, kProgramKeyPath, KEY_ALL_ACCESS);
    std::string exePath = ReadRegString(key, "ExePath", "");
    if (key)
        RegCloseKey(key);
    return exePath.empty();
}

CQuindelApp::Outcome CQuindelApp::PrepareSettings(const std::vector<std::string>& args, const SWorkArea& area,
    const std::string& exePath, const SDesktopFolders& desktop, SLayoutScale scale, int libraryWidth)
{
    // Uninstall is checked first, so "/uninstall" on a machine without settings writes no
    // first-run values.
    if (IsUninstallCommand(args)) {
        Uninstall(desktop);
        return Outcome::Uninstalled;
    }
    const bool firstRun = IsFirstRun();
    if (firstRun)
        WriteFirstRunSettings(area, exePath, scale, libraryWidth);
    std::string language = ReadProfileText("", "Language", "English");
    // A stored empty language falls back to English, as a missing one does.
    g_languageManager.SelectLanguage(language.empty() ? "English" : language);
    // Migration runs after the first-run write. A new key has no "Version", so it is read as the
    // oldest version and migrated once, with the colour history filled from the "FFFFFF" default
    // text.
    MigrateSettings();
    return firstRun ? Outcome::FirstRun : Outcome::RunMainWindow;
}

void CQuindelApp::WriteFirstRunSettings(
    const SWorkArea& area, const std::string& exePath, SLayoutScale scale, int libraryWidth)
{
    SFirstRunLayout l = ComputeFirstRunLayout(area, scale);
    const int mainHeight = l.large ? 521 : 452;
    // These lambdas turn default-font pixels into screen pixels, with scales below 1 taken as 1.
    // They are used only for the main window's and the size dialog's places.
    const auto screenX = [&](int x) { return static_cast<int>(std::lround(x * std::max(scale.x, 1.0))); };
    const auto screenY = [&](int y) { return static_cast<int>(std::lround(y * std::max(scale.y, 1.0))); };
    // The tool windows left of the main window take 180 pixels, or what the library window
    // needs at today's font: on a narrow screen the main window stands that far in, so that they
    // stand whole on the screen beside it. Where the screen is too narrow for the wider library
    // window too, the colour toolbar right of the main window stays on it, and the library
    // window takes the room that is left.
    const int libraryNeeds = static_cast<int>(std::ceil(libraryWidth / std::max(scale.x, 1.0)));
    const int colourToolbar = l.large ? 170 : 137;
    const int leftColumn = LibraryWidthForRoom(
        libraryNeeds, l.width - (l.large ? 549 : 483) - colourToolbar, kLibraryColumnWidth);
    // The main window stands at least the column's width from the left edge, so the column beside
    // it stays on the screen. For x0 150 this is max(329, leftColumn).
    const int mainX = std::max(l.x0 + kMainWindowXOffset, leftColumn);
    {
        SettingsStore::Batch batch;
        HKEY key = CreateRegKey(HKEY_CURRENT_USER, kProgramKeyPath, KEY_ALL_ACCESS);
        // "ExePath" first: a first run cut short after it is not repeated.
        WriteRegString(key, "ExePath", exePath.c_str());
        WriteRegString(key, "ExeVersion", g_appVersion.c_str());
        WriteDwords(key,
            { { "X", screenX(mainX) }, { "Y", screenY(l.y0) }, { "Width", l.large ? 549 : 483 },
                { "Height", mainHeight } });
        WriteRegString(key, "RGB view format", "%02X %02X %02X");
        WriteDwords(key,
            { { "Alpha level", 85 }, { "Controls color", 0xF1D8C0 }, { "On controls color", 0xF5E4D3 },
                { "Toolbar color", 0xEAEAEA }, { "On toolbar color", 0xFFFFFF }, { "Top color", 0xEAEAEA },
                { "Bottom color", 0xEAEAEA }, { "Middle color", 0xEAEAEA },
                { "User controls color", 0xECDED5 }, { "User on controls color", 0xF1EAE2 },
                { "User toolbar color", 0xF0F0F0 }, { "User on toolbar color", 0xFFFFFF },
                { "User top color", 0xFFFFFF }, { "User bottom color", 0xE1E1E1 },
                { "User middle color", 0xEAEAEA }, { "Buttons background", 8 }, { "Linear interface", 3 } });
        if (key)
            RegCloseKey(key);

        WriteSection("Color toolbar",
            { { "Snap position", 2 }, { "X", 0 }, { "Y", 0 }, { "Width", colourToolbar },
                { "Height", mainHeight } });
        WriteSection("Effects toolbar", { { "X", kEffectsPanelX }, { "Y", kEffectsPanelY } });
        WriteSection("Fill properties dialog", { { "Snap position", 4 }, { "X", 209 }, { "Y", 0 } });
        WriteSection("Library dialog",
            { { "X", -leftColumn }, { "Width", leftColumn }, { "Y", 231 },
                { "Height", l.large ? 399 : 330 } });
        WriteSection("Library toolbar", { { "X", -leftColumn }, { "Y", 91 } });
        for (const char* panel : { "Pen properties dialog", "Eraser properties dialog",
                 "Replace properties dialog", "Polygon properties dialog", "Rectangle properties dialog" })
            WriteSection(panel, { { "Snap position", 4 }, { "X", 0 }, { "Y", 0 } });
        WriteSection("Text properties dialog",
            { { "Snap position", 4 }, { "X", 0 }, { "Y", 0 }, { "Width", 209 },
                { "Height", kPanelRowHeight } });
        // Both resizable dialogs share the same centred screen position.
        const std::string position = FirstRunWindowPosition(area);
        WriteSectionStrings(
            "Open II dialog", { { "Windows position", position }, { "Tree horz splitter pos", "0" } });
        WriteSectionStrings("Import from image dialog",
            { { "Windows position", position }, { "Tree horz splitter pos", "0" } });
        WriteSection(
            "Icon size dialog", { { "X", screenX(l.x0 + kSizeDialogX) }, { "Y", screenY(l.y0 + kSizeDialogY) } });
    }
}

void CQuindelApp::RegisterFileTypes(
    const std::string& exePath, const SDesktopFolders& desktop, const CommandStarter& start)
{
    // The user's default handlers are left alone: only the associations
    // dialog makes the program the default for a type.
    RegisterDesktopFiles(exePath, desktop, start);
}

void CQuindelApp::Uninstall(const SDesktopFolders& desktop)
{
    std::vector<std::string> backups;
    HKEY key = CreateRegKey(HKEY_CURRENT_USER, kProgramKeyPath, KEY_ALL_ACCESS);
    // The backups are read before the program key is deleted at the end, because they live inside
    // it.
    for (const SFileType& type : kFileTypes)
        backups.push_back(ReadRegString(key, (std::string("Backup ") + type.extension).c_str(), ""));
    if (key)
        RegCloseKey(key);

    const std::filesystem::path mimeApps = desktop.MimeAppsList();
    std::vector<SDefaultChange> changes;
    const auto handlers = ReadDefaultHandlers(mimeApps);
    for (size_t i = 0; i < kFileTypes.size(); ++i) {
        const char* mime = kFileTypes[i].mimeType;
        // A type that meanwhile went to another program keeps it. One still
        // pointing at us goes back to its previous handler, or to the next
        // program of its line, since our entry is about to go.
        if (handlers[i] == kDesktopFileId)
            changes.push_back({ mime, false, backups[i] });
    }
    // Defaults are restored before the desktop entries are removed, while our entry still exists
    // for the handler check.
    ChangeDefaultHandlers(mimeApps, changes);
    RemoveDesktopFiles(desktop);

    SettingsStore::Batch batch;
    RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKeyPath);
    // The maker's key is tried before the software key that holds it, so the software key can
    // become empty first.
    DeleteKeyIfEmpty(kMakerKeyPath);
    DeleteKeyIfEmpty(kSoftwareKeyPath);
}

void CQuindelApp::MigrateSettings()
{
    SettingsStore::Batch batch;
    HKEY key = CreateRegKey(HKEY_CURRENT_USER, kProgramKeyPath, KEY_ALL_ACCESS);
    // A key without "Version" counts as the oldest version. Stored values are read within 0 to the
    // largest int.
    int version = ReadRegDword(key, "Version", kOldestSettingsVersion, 0, std::numeric_limits<int>::max());
    // The current version is written before any step runs, so the migration runs once even if it
    // stops partway.
    WriteRegDword(key, "Version", kSettingsVersion);
    if (key)
        RegCloseKey(key);
    if (version >= kSettingsVersion)
        return;

    DeleteSectionValue("Import from image dialog", "Tree/Files position");
    DeleteSectionValue("Open II dialog", "Tree/Files position");

    std::string path = std::string(kProgramKeyPath) + "\\Color toolbar";
    HKEY colours = CreateRegKey(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS);
    if (!colours)
        return;
    // Older versions kept the history as hexadecimal text, newest last; the
    // colour popup keeps colour values, newest first.
    if (!RegValueExists(colours, "HISTORY_COLOR_0")) {
        for (int i = 0; i < kOldHistoryColors; ++i) {
            char oldName[32], newName[32];
            std::snprintf(oldName, sizeof oldName, "History color %d", kOldHistoryFirst + i);
            // The order is reversed: "History color 31", the newest of the old list, becomes
            // "HISTORY_COLOR_0".
            std::snprintf(newName, sizeof newName, "HISTORY_COLOR_%d", kOldHistoryColors - 1 - i);
            CColorValue colour;
            colour.FromHexString(ReadRegString(colours, oldName, "FFFFFF", CColorValue::kMaxHexText));
            // Only the low 24 bits of the colour are kept.
            WriteRegDword(colours, newName, colour.GetColorRef() & 0xFFFFFF);
        }
    }
    RegCloseKey(colours);
}
