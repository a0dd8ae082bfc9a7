// Every value the program reads from its settings, stored with the values a damaged or
// hand-edited settings file can hold (the ends of the number range, -1, 0, text far longer than
// any of ours, records of the wrong length, another type than the program writes), and then
// read as the program reads it: by the start-up, the main window, its tool windows and option
// panels, every dialog and effect dialog. Each read goes through a typed reader named in the
// table below with its kind and range, and gives its default or a value in that range.

#include "app/CommandIds.h"
#include "app/Globals.h"
#include "app/Startup.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/ToolWindows.h"
#include "canvas/Tools.h"
#include "effects/FakeEffectTarget.h"
#include "effects/widgets/BSCDlg.h"
#include "effects/widgets/BlurDlg.h"
#include "effects/widgets/DitherDlg.h"
#include "effects/widgets/HlsDlg.h"
#include "effects/widgets/KernelDlgs.h"
#include "effects/widgets/OpacityDlg.h"
#include "effects/widgets/Rotate3dDlg.h"
#include "effects/widgets/RotateDlg.h"
#include "effects/widgets/SetJpegDlg.h"
#include "effects/widgets/SetSizeDlg.h"
#include "effects/widgets/ShadowDlg.h"
#include "effects/widgets/StoredEffectDlgs.h"
#include "platform/AppProfile.h"
#include "platform/ByteOrder.h"
#include "platform/Registry.h"
#include "platform/SettingsStore.h"
#include "support/StringEx.h"
#include "ui/ColourPopupCells.h"
#include "ui/ColourPopupXP.h"

#include <QApplication>
#include <cctype>
#include <climits>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace qn::app;

namespace {

// INT_MIN and INT_MAX are widened to int64_t so that table ranges can be compared directly with
// the int64_t min and max a read reports. Dword can also narrow them back to their 32-bit
// patterns.
constexpr int64_t kIntMin = INT_MIN;
constexpr int64_t kIntMax = INT_MAX;
// Window positions and sizes: the window system's range.
constexpr int64_t kCoord = 32767;
// Paths, masks and other free text.
constexpr int64_t kText = 32768;
// These short aliases keep each table row on one line. FindRow compares them against the kind a
// reader reports.
constexpr EStoredKind Int = EStoredKind::Int;
constexpr EStoredKind Flag = EStoredKind::Flag;
constexpr EStoredKind Colour = EStoredKind::Colour;
constexpr EStoredKind Text = EStoredKind::Text;
constexpr EStoredKind Bytes = EStoredKind::Bytes;

// One value the program reads: its key (a section of the program key, or with a leading "\" a
// key path below the user's root), its name ("#" stands for a number), kind and range (Text and
// Bytes: the sizes allowed).
struct SStoredValue
{
    // An empty key means the program key itself. A key starting with "\" is a path taken from the
    // user's root. Any other text is a section below the program key. KeyPath turns all three into
    // one path.
    const char* key;
    // The entry may hold one "#", which stands for a run of one or more digits when matching
    // reads. Store writes 32 numbered names in its place.
    const char* entry;
    // The kind decides how Store writes each extreme. Int, Flag and Colour are written as 32-bit
    // numbers, Text as a terminated string and Bytes as binary data.
    EStoredKind kind;
    // For Int, Flag and Colour the two bounds are value limits. For Text and Bytes they are the
    // allowed sizes. A read matches a row only if both bounds equal the reader's own exactly.
    int64_t min = 0;
    int64_t max = 0;
};

// clang-format off
const SStoredValue kStoredValues[] = {
    { "", "Alpha level", Int, 1, 255 },
    { "", "Anti-aliasing", Flag, 0, 1 },
    { "", "Anti-aliasing level", Int, 1, 16 },
    { "", "Backup .ani", Text, 0, kText },
    { "", "Backup .bmp", Text, 0, kText },
    { "", "Backup .cur", Text, 0, kText },
    { "", "Backup .gif", Text, 0, kText },
    { "", "Backup .icl", Text, 0, kText },
    { "", "Backup .ico", Text, 0, kText },
    { "", "Backup .jpg", Text, 0, kText },
    { "", "Backup .png", Text, 0, kText },
    { "", "Bottom color", Colour, 0, 16777215 },
    { "", "Buttons background", Int, 0, 11 },
    { "", "Buttons style", Bytes, 72, 4096 },
    { "", "Check update at startup", Flag, 0, 1 },
    { "", "Controls color", Colour, 0, 16777215 },
    { "", "ExePath", Text, 0, kText },
    { "", "Fade interface", Flag, 0, 1 },
    { "", "First launch", Flag, 0, 1 },
    { "", "Grad using", Int, kIntMin, kIntMax },
    { "", "Height", Int, 0, kCoord },
    { "", "Language", Text, 0, kText },
    { "", "Last color", Int, kIntMin, kIntMax },
    { "", "Last color 2", Int, kIntMin, kIntMax },
    { "", "Last library folder", Text, 0, kText },
    { "", "Last tool", Int, 8, 25 },
    { "", "Last working folder", Text, 0, kText },
    { "", "Linear interface", Int, 0, 30 },
    { "", "Locked channels", Int, kIntMin, kIntMax },
    { "", "Matte color", Int, kIntMin, kIntMax },
    { "", "Middle color", Colour, 0, 16777215 },
    { "", "On controls color", Colour, 0, 16777215 },
    { "", "On toolbar color", Colour, 0, 16777215 },
    { "", "Pen size", Int, kIntMin, kIntMax },
    { "", "Preview color", Int, kIntMin, kIntMax },
    { "", "RGB view format", Text, 0, 256 },
    { "", "Show grid", Flag, 0, 1 },
    { "", "Toolbar color", Colour, 0, 16777215 },
    { "", "Top color", Colour, 0, 16777215 },
    { "", "Transp color", Int, kIntMin, kIntMax },
    { "", "Transparency", Int, kIntMin, kIntMax },
    { "", "Transparency 2", Int, kIntMin, kIntMax },
    { "", "Transparent mode", Flag, 0, 1 },
    { "", "User bottom color", Colour, 0, 16777215 },
    { "", "User controls color", Colour, 0, 16777215 },
    { "", "User middle color", Colour, 0, 16777215 },
    { "", "User on controls color", Colour, 0, 16777215 },
    { "", "User on toolbar color", Colour, 0, 16777215 },
    { "", "User toolbar color", Colour, 0, 16777215 },
    { "", "User top color", Colour, 0, 16777215 },
    { "", "Version", Int, 0, kIntMax },
    { "", "Width", Int, 0, kCoord },
    { "", "X", Int, -kCoord, kCoord },
    { "", "Y", Int, -kCoord, kCoord },
    { "", "Zoom", Int, 0, 13 },

    { "Associations dialog", "Auto hide", Flag, 0, 1 },
    { "Associations dialog", "Snap position", Int, 0, 8 },
    { "Associations dialog", "X", Int, -kCoord, kCoord },
    { "Associations dialog", "Y", Int, -kCoord, kCoord },

    { "Color toolbar", "Auto hide", Flag, 0, 1 },
    { "Color toolbar", "COLOR_MODE", Int, 0, 1 },
    { "Color toolbar", "CUSTOM_COLOR_#", Colour, 0, 16777215 },
    { "Color toolbar", "Height", Int, 0, kCoord },
    { "Color toolbar", "History color #", Text, 0, 64 },
    { "Color toolbar", "HISTORY_COLOR_#", Colour, 0, 16777215 },
    { "Color toolbar", "Minimize", Flag, 0, 1 },
    { "Color toolbar", "Snap position", Int, 0, 8 },
    { "Color toolbar", "Width", Int, 0, kCoord },
    { "Color toolbar", "X", Int, -kCoord, kCoord },
    { "Color toolbar", "Y", Int, -kCoord, kCoord },

    { "Cursors history", "History.#", Text, 0, kText },

    { "Effect 3D rotate dialog", "Angle X", Int, -180, 180 },
    { "Effect 3D rotate dialog", "Angle Y", Int, -180, 180 },
    { "Effect 3D rotate dialog", "Angle Z", Int, -180, 180 },
    { "Effect 3D rotate dialog", "Perspective", Int, 0, 100 },
    { "Effect 3D rotate dialog", "Pos X", Int, -100, 100 },
    { "Effect 3D rotate dialog", "Pos Y", Int, -100, 100 },
    { "Effect 3D rotate dialog", "X", Int, -kCoord, kCoord },
    { "Effect 3D rotate dialog", "Y", Int, -kCoord, kCoord },
    { "Effect 3D rotate dialog", "Zoom", Int, 50, 150 },

    { "Effect 3D shadow dialog", "Angle X", Int, -180, 180 },
    { "Effect 3D shadow dialog", "Angle Y", Int, -180, 180 },
    { "Effect 3D shadow dialog", "Angle Z", Int, -180, 180 },
    { "Effect 3D shadow dialog", "Blur", Int, 0, 100 },
    { "Effect 3D shadow dialog", "Color", Colour, 0, 16777215 },
    { "Effect 3D shadow dialog", "Outside", Flag, 0, 1 },
    { "Effect 3D shadow dialog", "Perspective", Int, 0, 100 },
    { "Effect 3D shadow dialog", "Pos X", Int, -100, 100 },
    { "Effect 3D shadow dialog", "Pos Y", Int, -100, 100 },
    { "Effect 3D shadow dialog", "Shadow Position", Int, 0, 2 },
    { "Effect 3D shadow dialog", "Transparency", Int, 0, 100 },
    { "Effect 3D shadow dialog", "X", Int, -kCoord, kCoord },
    { "Effect 3D shadow dialog", "Y", Int, -kCoord, kCoord },
    { "Effect 3D shadow dialog", "Zoom", Int, 50, 150 },

    { "Effect aqua dialog", "Color", Colour, 0, 16777215 },
    { "Effect aqua dialog", "Light intensity", Int, 0, 100 },
    { "Effect aqua dialog", "Light size", Int, 60, 100 },
    { "Effect aqua dialog", "Reflex intensity", Int, 0, 100 },
    { "Effect aqua dialog", "Shadow intensity", Int, 0, 100 },
    { "Effect aqua dialog", "Sphere mode", Flag, 0, 1 },
    { "Effect aqua dialog", "X", Int, -kCoord, kCoord },
    { "Effect aqua dialog", "Y", Int, -kCoord, kCoord },

    { "Effect blur dialog", "Level", Int, 0, 255 },
    { "Effect blur dialog", "Lock", Flag, 0, 1 },
    { "Effect blur dialog", "X", Int, -kCoord, kCoord },
    { "Effect blur dialog", "Y", Int, -kCoord, kCoord },

    { "Effect boss dialog", "Blur", Int, 0, 100 },
    { "Effect boss dialog", "Dark color", Colour, 0, 16777215 },
    { "Effect boss dialog", "Inner", Flag, 0, 1 },
    { "Effect boss dialog", "Light color", Colour, 0, 16777215 },
    { "Effect boss dialog", "Link", Flag, 0, 1 },
    { "Effect boss dialog", "Transparency", Int, 0, 100 },
    { "Effect boss dialog", "X", Int, -kCoord, kCoord },
    { "Effect boss dialog", "X offset", Int, -16, 16 },
    { "Effect boss dialog", "Y", Int, -kCoord, kCoord },
    { "Effect boss dialog", "Y offset", Int, -16, 16 },

    { "Effect BSC dialog", "Brightness", Int, -100, 100 },
    { "Effect BSC dialog", "Contrast", Int, -100, 100 },
    { "Effect BSC dialog", "Intensity", Int, -100, 100 },
    { "Effect BSC dialog", "X", Int, -kCoord, kCoord },
    { "Effect BSC dialog", "Y", Int, -kCoord, kCoord },

    { "Effect colorize dialog", "Color", Colour, 0, 16777215 },
    { "Effect colorize dialog", "X", Int, -kCoord, kCoord },
    { "Effect colorize dialog", "Y", Int, -kCoord, kCoord },

    { "Effect custom blur dialog", "Level", Int, 0, 255 },
    { "Effect custom blur dialog", "Lock", Flag, 0, 1 },
    { "Effect custom blur dialog", "mask.#", Int, kIntMin, kIntMax },
    { "Effect custom blur dialog", "X", Int, -kCoord, kCoord },
    { "Effect custom blur dialog", "Y", Int, -kCoord, kCoord },

    { "Effect dialog", "X", Int, -kCoord, kCoord },
    { "Effect dialog", "Y", Int, -kCoord, kCoord },

    { "Effect Emboss dialog", "Brightness", Int, -100, 100 },
    { "Effect Emboss dialog", "Depth", Int, 0, 255 },
    { "Effect Emboss dialog", "X", Int, -kCoord, kCoord },
    { "Effect Emboss dialog", "Y", Int, -kCoord, kCoord },

    { "Effect HLS dialog", "Hue", Int, -180, 180 },
    { "Effect HLS dialog", "Luminance", Int, -100, 100 },
    { "Effect HLS dialog", "Saturation", Int, -100, 100 },
    { "Effect HLS dialog", "X", Int, -kCoord, kCoord },
    { "Effect HLS dialog", "Y", Int, -kCoord, kCoord },

    { "Effect opacity dialog", "Level", Int, -100, 100 },
    { "Effect opacity dialog", "X", Int, -kCoord, kCoord },
    { "Effect opacity dialog", "Y", Int, -kCoord, kCoord },

    { "Effect posterize dialog", "X", Int, -kCoord, kCoord },
    { "Effect posterize dialog", "Y", Int, -kCoord, kCoord },

    { "Effect rotate dialog", "X", Int, -kCoord, kCoord },
    { "Effect rotate dialog", "Y", Int, -kCoord, kCoord },

    { "Effect shadow dialog", "Blur", Int, 0, 100 },
    { "Effect shadow dialog", "Color", Colour, 0, 16777215 },
    { "Effect shadow dialog", "Inner", Flag, 0, 1 },
    { "Effect shadow dialog", "Link", Flag, 0, 1 },
    { "Effect shadow dialog", "Transparency", Int, 0, 100 },
    { "Effect shadow dialog", "X", Int, -kCoord, kCoord },
    { "Effect shadow dialog", "X offset", Int, -16, 16 },
    { "Effect shadow dialog", "Y", Int, -kCoord, kCoord },
    { "Effect shadow dialog", "Y offset", Int, -16, 16 },

    { "Effect sharpen dialog", "Level", Int, 0, 255 },
    { "Effect sharpen dialog", "Lock", Flag, 0, 1 },
    { "Effect sharpen dialog", "X", Int, -kCoord, kCoord },
    { "Effect sharpen dialog", "Y", Int, -kCoord, kCoord },

    { "Effect smart blur dialog", "Dither", Int, 1, 100 },
    { "Effect smart blur dialog", "Level", Int, 0, 100 },
    { "Effect smart blur dialog", "X", Int, -kCoord, kCoord },
    { "Effect smart blur dialog", "Y", Int, -kCoord, kCoord },

    { "Effects toolbar", "Auto hide", Flag, 0, 1 },
    { "Effects toolbar", "Show", Flag, 0, 1 },
    { "Effects toolbar", "Snap position", Int, 0, 8 },
    { "Effects toolbar", "X", Int, -kCoord, kCoord },
    { "Effects toolbar", "Y", Int, -kCoord, kCoord },

    { "Eraser properties dialog", "Auto hide", Flag, 0, 1 },
    { "Eraser properties dialog", "Minimize", Flag, 0, 1 },
    { "Eraser properties dialog", "Snap position", Int, 0, 8 },
    { "Eraser properties dialog", "X", Int, -kCoord, kCoord },
    { "Eraser properties dialog", "Y", Int, -kCoord, kCoord },

    { "Executables history", "History.#", Text, 0, kText },

    { "Fill properties dialog", "Angle", Int, -180, 180 },
    { "Fill properties dialog", "Area fill", Flag, 0, 1 },
    { "Fill properties dialog", "Auto hide", Flag, 0, 1 },
    { "Fill properties dialog", "Colors", Bytes, 8, 4096 },
    { "Fill properties dialog", "Colors pos", Bytes, 16, 8192 },
    { "Fill properties dialog", "Minimize", Flag, 0, 1 },
    { "Fill properties dialog", "Snap position", Int, 0, 8 },
    { "Fill properties dialog", "Type", Int, 0, 11 },
    { "Fill properties dialog", "X", Int, -kCoord, kCoord },
    { "Fill properties dialog", "X offset", Int, -10000, 10000 },
    { "Fill properties dialog", "Y", Int, -kCoord, kCoord },
    { "Fill properties dialog", "Y offset", Int, -10000, 10000 },

    { "Folders history", "History.#", Text, 0, kText },

    { "Icon size dialog", "X", Int, -kCoord, kCoord },
    { "Icon size dialog", "Y", Int, -kCoord, kCoord },

    { "Icons history", "History.#", Text, 0, kText },

    { "Images history", "History.#", Text, 0, kText },

    { "Import from image dialog", "Bilinear level", Text, 0, 64 },
    { "Import from image dialog", "Icon equal selection", Flag, 0, 1 },
    { "Import from image dialog", "Icon size x", Int, 1, 32 },
    { "Import from image dialog", "Icon size y", Int, 1, 32 },
    { "Import from image dialog", "Masks", Text, 0, kText },
    { "Import from image dialog", "Open action", Int, 0, 2 },
    { "Import from image dialog", "Save proportion", Flag, 0, 1 },
    { "Import from image dialog", "Subfolders", Flag, 0, 1 },

    { "Libraries history", "History.#", Text, 0, kText },

    { "Library dialog", "Auto hide", Flag, 0, 1 },
    { "Library dialog", "Height", Int, 0, kCoord },
    { "Library dialog", "Minimize", Flag, 0, 1 },
    { "Library dialog", "Snap position", Int, 0, 8 },
    { "Library dialog", "Width", Int, 0, kCoord },
    { "Library dialog", "X", Int, -kCoord, kCoord },
    { "Library dialog", "Y", Int, -kCoord, kCoord },

    { "Library toolbar", "Auto hide", Flag, 0, 1 },
    { "Library toolbar", "Show", Flag, 0, 1 },
    { "Library toolbar", "Snap position", Int, 0, 8 },
    { "Library toolbar", "X", Int, -kCoord, kCoord },
    { "Library toolbar", "Y", Int, -kCoord, kCoord },

    { "Navigator toolbar", "Auto hide", Flag, 0, 1 },
    { "Navigator toolbar", "Back color", Colour, 0, 16777215 },
    { "Navigator toolbar", "Height", Int, 0, kCoord },
    { "Navigator toolbar", "Snap position", Int, 0, 8 },
    { "Navigator toolbar", "Width", Int, 0, kCoord },
    { "Navigator toolbar", "X", Int, -kCoord, kCoord },
    { "Navigator toolbar", "Y", Int, -kCoord, kCoord },

    { "Open II dialog", "Files column widths", Text, 0, kText },
    { "Open II dialog", "Masks", Text, 0, kText },
    { "Open II dialog", "Open action", Int, 0, 3 },
    { "Open II dialog", "Query mask", Int, kIntMin, kIntMax },
    { "Open II dialog", "Show filenames", Flag, 0, 1 },
    { "Open II dialog", "Show formats", Flag, 0, 1 },
    { "Open II dialog", "Subfolders", Flag, 0, 1 },
    { "Open II dialog", "Tree horz splitter pos", Text, 0, kText },
    { "Open II dialog", "Windows position", Text, 0, kText },

    { "Options dialog", "Auto hide", Flag, 0, 1 },
    { "Options dialog", "Snap position", Int, 0, 8 },
    { "Options dialog", "X", Int, -kCoord, kCoord },
    { "Options dialog", "Y", Int, -kCoord, kCoord },

    { "Pen properties dialog", "Auto hide", Flag, 0, 1 },
    { "Pen properties dialog", "Minimize", Flag, 0, 1 },
    { "Pen properties dialog", "Snap position", Int, 0, 8 },
    { "Pen properties dialog", "X", Int, -kCoord, kCoord },
    { "Pen properties dialog", "Y", Int, -kCoord, kCoord },

    { "Photoshop plugin dialog", "Auto hide", Flag, 0, 1 },
    { "Photoshop plugin dialog", "Snap position", Int, 0, 8 },
    { "Photoshop plugin dialog", "X", Int, -kCoord, kCoord },
    { "Photoshop plugin dialog", "Y", Int, -kCoord, kCoord },

    { "Polygon properties dialog", "Auto hide", Flag, 0, 1 },
    { "Polygon properties dialog", "Convex", Flag, 0, 1 },
    { "Polygon properties dialog", "Count", Int, 3, 15 },
    { "Polygon properties dialog", "Minimize", Flag, 0, 1 },
    { "Polygon properties dialog", "Proportion", Int, -100, 100 },
    { "Polygon properties dialog", "Snap position", Int, 0, 8 },
    { "Polygon properties dialog", "X", Int, -kCoord, kCoord },
    { "Polygon properties dialog", "Y", Int, -kCoord, kCoord },

    { "Rectangle properties dialog", "Auto hide", Flag, 0, 1 },
    { "Rectangle properties dialog", "Link width and height", Flag, 0, 1 },
    { "Rectangle properties dialog", "Minimize", Flag, 0, 1 },
    { "Rectangle properties dialog", "Round height", Int, 0, 64 },
    { "Rectangle properties dialog", "Round width", Int, 0, 64 },
    { "Rectangle properties dialog", "Snap position", Int, 0, 8 },
    { "Rectangle properties dialog", "X", Int, -kCoord, kCoord },
    { "Rectangle properties dialog", "Y", Int, -kCoord, kCoord },

    { "Replace properties dialog", "Auto hide", Flag, 0, 1 },
    { "Replace properties dialog", "Hue delta", Int, 1, 180 },
    { "Replace properties dialog", "Luminance delta", Int, 1, 100 },
    { "Replace properties dialog", "Minimize", Flag, 0, 1 },
    { "Replace properties dialog", "Single destination color", Flag, 0, 1 },
    { "Replace properties dialog", "Snap position", Int, 0, 8 },
    { "Replace properties dialog", "X", Int, -kCoord, kCoord },
    { "Replace properties dialog", "Y", Int, -kCoord, kCoord },

    { "Set JPEG dialog", "Grayscale", Flag, 0, 1 },
    { "Set JPEG dialog", "Quality", Int, 10, 100 },
    { "Set JPEG dialog", "X", Int, -kCoord, kCoord },
    { "Set JPEG dialog", "Y", Int, -kCoord, kCoord },

    { "Text properties dialog", "Auto hide", Flag, 0, 1 },
    { "Text properties dialog", "Font", Bytes, 60, 60 },
    { "Text properties dialog", "Height", Int, 0, kCoord },
    { "Text properties dialog", "Minimize", Flag, 0, 1 },
    { "Text properties dialog", "Preview font", Flag, 0, 1 },
    { "Text properties dialog", "Snap position", Int, 0, 8 },
    { "Text properties dialog", "Text", Text, 0, kText },
    { "Text properties dialog", "Width", Int, 0, kCoord },
    { "Text properties dialog", "X", Int, -kCoord, kCoord },
    { "Text properties dialog", "Y", Int, -kCoord, kCoord },
};
// clang-format on

std::string Folded(std::string text)
{
    // Each character is lowercased, so keys and entries match whatever case the reader or the
    // table uses. The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The key path below the user's root.
std::string KeyPath(const std::string& key)
{
    // A leading "\" is dropped, and the rest is taken as a path from the user's root.
    if (!key.empty() && key.front() == '\\')
        return key.substr(1);
    // An empty key gives the program key alone. "Color toolbar" gives the program key path, a "\"
    // and then "Color toolbar".
    return key.empty() ? std::string(kProgramKeyPath) : std::string(kProgramKeyPath) + "\\" + key;
}

// A pattern matches an entry either when the two are equal ignoring case, or when the pattern's
// "#" lines up with one or more decimal digits.
bool EntryMatches(const std::string& pattern, const std::string& entry)
{
    // Only the first "#" is treated as the digit slot. Any later "#" stays in the tail as literal
    // text.
    const size_t hash = pattern.find('#');
    if (hash == std::string::npos)
        return Folded(pattern) == Folded(entry);
    // For "History.#" the head is "History." and the tail is empty. For "CUSTOM_COLOR_#" the head
    // is "CUSTOM_COLOR_" and the tail is empty.
    const std::string head = pattern.substr(0, hash), tail = pattern.substr(hash + 1);
    // The size test requires at least one character between head and tail, so "History." alone
    // fails. It also keeps the tail substring's start index from underflowing.
    if (entry.size() <= head.size() + tail.size() || Folded(entry.substr(0, head.size())) != Folded(head)
        || Folded(entry.substr(entry.size() - tail.size())) != Folded(tail))
        return false;
    // Every character between head and tail must be a digit. "History.07" and "custom_color_3"
    // pass, while "History.7a" fails.
    for (size_t i = head.size(); i < entry.size() - tail.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

// The search is linear and returns the first row whose folded key path, entry pattern, kind and
// both bounds all match the read. A read of a listed name with a different kind or range finds no
// row, so the test counts it as a stray.
const SStoredValue* FindRow(const SStoredRead& read)
{
    for (const SStoredValue& row : kStoredValues)
        if (Folded(KeyPath(row.key)) == Folded(read.section) && EntryMatches(row.entry, read.entry)
            && row.kind == read.kind && row.min == read.min && row.max == read.max)
            return &row;
    // The returned pointer points into the static table, so it stays valid for the whole test. It
    // can therefore be kept in the seen set across passes.
    return nullptr;
}

// What a settings file may hold in place of a value.
enum class EExtreme { Lowest, Highest, MinusOne, Zero, WrongType, LowestFields };
// The names label each pass through SCOPED_TRACE, so a failed expectation tells which extreme was
// stored.
const char* Name(EExtreme e)
{
    switch (e) {
    case EExtreme::Lowest:
        return "lowest";
    case EExtreme::Highest:
        return "highest";
    case EExtreme::MinusOne:
        return "minus one";
    case EExtreme::Zero:
        return "zero";
    case EExtreme::WrongType:
        return "wrong type";
    case EExtreme::LowestFields:
        return "records of lowest numbers";
    }
    return "";
}

// The value is cast to 32 bits and written in StoreU32's byte order. -1 becomes the pattern
// FFFFFFFF, and kIntMin becomes 80000000.
std::vector<uint8_t> Dword(int64_t value)
{
    std::vector<uint8_t> bytes(4);
    StoreU32(bytes.data(), uint32_t(value));
    return bytes;
}

// A terminating zero byte is appended after the text, which is the layout of a REG_SZ value. So
// "-1" becomes three bytes.
std::vector<uint8_t> Sz(const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// One value is written for a row, or for each of its numbered names, holding the chosen extreme.
// The type is picked by the row's kind, or deliberately mismatched for WrongType.
void Store(const SStoredValue& row, EExtreme extreme)
{
    // REG_DWORD is the starting type. Number kinds keep it for every extreme but WrongType, and
    // WrongType Text and Bytes rows keep it too.
    DWORD type = REG_DWORD;
    std::vector<uint8_t> data;
    // Flag and Colour are stored as 32-bit numbers, just like Int.
    const bool number = row.kind == Int || row.kind == Flag || row.kind == Colour;
    switch (extreme) {
    case EExtreme::Lowest:
    // For number and Text rows, LowestFields writes the same data as Lowest. Only Bytes rows get a
    // different payload.
    case EExtreme::LowestFields:
        if (number) {
            data = Dword(kIntMin);
        } else if (row.kind == Text) {
            type = REG_SZ;
            // An empty string is the shortest text, shorter than any row's minimum except 0.
            data = Sz("");
        } else {
            // Under Lowest, a Bytes row gets binary data of zero length.
            type = REG_BINARY;
            // Every four bytes the lowest 32-bit number: a record read field by field meets it in each.
            if (extreme == EExtreme::LowestFields)
                for (int64_t i = 0; i < std::max<int64_t>(row.min, 4); ++i)
                    data.push_back(i % 4 == 3 ? 0x80 : 0x00);
        }
        break;
    case EExtreme::Highest:
        if (number) {
            // INT_MAX goes above every range in the table except the full 32-bit ones and
            // "Version".
            data = Dword(kIntMax);
        } else if (row.kind == Text) {
            type = REG_SZ;
            // The text is one character longer than the row's maximum. For "RGB view format" (max
            // 256) that is 257 nines plus the terminator, 258 bytes in all.
            data = Sz(std::string(size_t(row.max) + 1, '9'));
        } else {
            type = REG_BINARY;
            // The binary data is one byte over the maximum, all set. For "Font" (60..60) that is
            // 61 bytes of FF.
            data.assign(size_t(row.max) + 1, 0xFF);
        }
        break;
    case EExtreme::MinusOne:
        if (number) {
            // -1 lies below every range whose minimum is 0 or more, such as the flags, colours,
            // sizes and snap positions.
            data = Dword(-1);
        } else if (row.kind == Text) {
            type = REG_SZ;
            data = Sz("-1");
        } else {
            type = REG_BINARY;
            // The data is one byte short of the smallest allowed length. "Font" gets 59 bytes and
            // "Colors pos" 15, while a row with minimum 0 or 1 gets no bytes at all.
            data.assign(size_t(std::max<int64_t>(row.min, 1) - 1), 0xFF);
        }
        break;
    case EExtreme::Zero:
        if (number) {
            // Zero lies below the ranges that start at 1 or more, such as "Alpha level", "Last
            // tool", "Count" and "Zoom" in the 3D dialogs.
            data = Dword(0);
        } else if (row.kind == Text) {
            type = REG_SZ;
            data = Sz("0");
        } else {
            type = REG_BINARY;
            // Exactly the minimum length is written, all zero bytes. The length is valid but every
            // field in the record is zero.
            data.assign(size_t(row.min), 0x00);
        }
        break;
    case EExtreme::WrongType:
        if (number) {
            // Number rows receive the string "12" instead of a REG_DWORD, so a reader must check
            // the stored type before using the value as a number.
            type = REG_SZ;
            data = Sz("12");
        } else {
            // Text and Bytes rows receive a 4-byte REG_DWORD holding 12, because type was left at
            // its REG_DWORD start value.
            data = Dword(12);
        }
        break;
    }
    HKEY key = nullptr;
    // The key path is created if missing. Because this is a void helper, a failed gtest ASSERT
    // returns from Store only, and the test goes on to the next row.
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(row.key).c_str(), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // A numbered value: the first 32 numbers, written plain and with two digits.
    const std::string entry = row.entry;
    const size_t hash = entry.find('#');
    std::set<std::string> names;
    // A plain entry loops once, and both forms add the same name. A "#" entry runs i from 0 to 31:
    // "5" and "05" are both kept, while "12" appears once, giving 42 names in total.
    for (int i = 0; i < (hash == std::string::npos ? 1 : 32); ++i)
        for (const char* form : { "%d", "%02d" }) {
            char number[16];
            std::snprintf(number, sizeof number, form, i);
            names.insert(
                hash == std::string::npos ? entry : entry.substr(0, hash) + number + entry.substr(hash + 1));
        }
    for (const std::string& name : names)
        RegSetValueExA(key, name.c_str(), type, data);
    RegCloseKey(key);
}

// The fixture records every typed settings read while real windows open. It then lets the test
// compare each recorded read against the table.
class StoredValuesTest : public MainWindowFixture
{
protected:
    // The base fixture is set up first. The desktop data and config folders are then placed under
    // the fixture's temporary home, so install and uninstall stay inside it.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_desktop = { m_home / "data", m_home / "config" };
        // Each typed read is copied into m_reads. The test clears the list before every pass.
        SetStoredReadObserver([this](const SStoredRead& read) { m_reads.push_back(read); });
    }
    // The observer is cleared so that no read made after this fixture is gone can reach a lambda
    // holding its this pointer.
    void TearDown() override { SetStoredReadObserver({}); }

    // Opens every window that reads settings, as the program opens them, and closes them again.
    void ReadEverything()
    {
        // The script ends every modal dialog at once with done(0), the rejected result. The
        // dialogs below therefore read their settings on opening and return without input.
        ScriptedRunner close([](QDialog& dialog) { dialog.done(0); });
        SWorkArea area { 0, 0, 1280, 1024, true };
        // This runs the start-up settings path with a 1280 by 1024 work area, an install path and
        // the temporary desktop folders. Start-up then reads the values it checks.
        CQuindelApp::PrepareSettings(
            { "quindel-nemi" }, area, "/opt/quindel-nemi/bin/quindel-nemi", m_desktop);
        SetColourSection("Color toolbar");
        // Opening the main window reads its own entries, such as position, size, zoom and colours.
        auto w = OpenWindow();
        w->CreateToolWindow(EToolWindow::Navigator);
        // Each window command's dialog is run, except exit and the two update-check commands.
        for (int id : w->WindowCommands())
            if (id != kCmdExit && id != kCmdCheckForUpdates && id != kCmdCheckUpdatesAtStartup)
                w->RunCommandDialog(id);
        // Selecting every tool in turn opens the property windows that read the tool sections.
        for (int tool = 0; tool < kToolCount; ++tool)
            w->SelectTool(tool);
        w->OnCommand(kCmdNewLibrary);
        w->RunIconDialog("", "", false, {});
        CPaintDib picture;
        picture.Create(64, 64, true);
        SImportedImage imported;
        w->RunImportDialog(&picture, "", imported);
        // Both the compact and the expanded forms of the colour popup are created. Each reads the
        // custom and history colours from g_colourSection.
        for (bool expanded : { false, true }) {
            CColourPopupXP popup;
            popup.SetExpanded(expanded);
            popup.Create(
                QPoint(50, 50), 0, 0, w.get(), "", g_colourCustomText, g_colourHistoryText, g_colourSection);
            // "More Colors..." of the compact form opens the colour dialog with the custom colours.
            popup.ChangeSelection(kCellCustom);
            popup.EndSelection(true);
        }
        // The effect dialogs need an image to work on, so this small fake target stands in as one.
        qn::test::FakeEffectTarget target;
        target.Make(1, 32, 32, 0);
        // Each factory builds one effect dialog on the main window. Most get the target, while the
        // JPEG and size dialogs take only the window.
        const std::vector<std::function<QDialog*()>> effects = {
            [&] { return new CBSCDlg(w.get(), &target); },
            [&] { return new CBlurDlg(w.get(), &target); },
            [&] { return new CDitherDlg(w.get(), &target); },
            [&] { return new CHLSDlg(w.get(), &target); },
            [&] { return new CColorizeDlg(w.get(), &target); },
            [&] { return new CCustomBlurDlg(w.get(), &target); },
            [&] { return new CEmbossDlg(w.get(), &target); },
            [&] { return new CSharpenDlg(w.get(), &target); },
            [&] { return new COpacityDlg(w.get(), &target); },
            [&] { return new C3DRotateDlg(w.get(), &target); },
            [&] { return new C3DShadowDlg(w.get(), &target); },
            [&] { return new CRotateDlg(w.get(), &target); },
            [&] { return new CShadowDlg(w.get(), &target); },
            [&] { return new CBossDlg(w.get(), &target); },
            [&] { return new CDecColDlg(w.get(), &target); },
            [&] { return new CSmartBlurDlg(w.get(), &target); },
            [&] { return new CAquaDlg(w.get(), &target); },
            [&] { return new CSetJpegDlg(w.get()); },
            [&] { return new CSetSizeDlg(w.get()); },
        };
        for (const auto& make : effects) {
            // The unique_ptr deletes each dialog once its modal run ends, so no dialog outlives
            // the window it was built on.
            std::unique_ptr<QDialog> dialog(make());
            qn::ui::GetModalRunner().RunModal(*dialog);
        }
        // The splash window is shown, and then the main window is ended at once. Any reads made on
        // these paths are recorded like the others.
        w->RunSplash();
        w->EndAtOnce();
        // The window is destroyed before Uninstall, so nothing of it is still open while the
        // installed data is removed.
        w.reset();
        CQuindelApp::Uninstall(m_desktop);
    }

    // This list holds every read in the order the program made it during one pass.
    std::vector<SStoredRead> m_reads;
    qn::test::TempDir m_home;
    SDesktopFolders m_desktop;
};

// The test runs six passes, one per extreme. In each pass every listed value is stored, then
// everything is opened and read, and each read is checked against its row.
TEST_F(StoredValuesTest, EveryStoredValueReadsAsItsDefaultOrWithinItsRange)
{
    // This guards against an empty table, since the final loop would then pass without checking
    // anything.
    ASSERT_GT(std::size(kStoredValues), 1u);
    // A value may be read only after another one holds something (a window that is not hidden
    // reads whether it was minimised): each must be read in one pass at least.
    std::set<const SStoredValue*> seen;
    // Each extreme is stored across the whole table at once. Reads with different extremes are
    // therefore never mixed within a pass.
    for (EExtreme extreme : { EExtreme::Lowest, EExtreme::Highest, EExtreme::MinusOne, EExtreme::Zero,
             EExtreme::WrongType, EExtreme::LowestFields }) {
        SCOPED_TRACE(Name(extreme));
        {
            // The braces end the batch before any read starts, so all values are in place when
            // ReadEverything runs.
            SettingsStore::Batch oneWrite;
            // The whole tree under the user's root is cleared first, so nothing from the previous
            // pass or from another test is carried into this one.
            RegDeleteTreeA(HKEY_CURRENT_USER, "");
            for (const SStoredValue& row : kStoredValues)
                Store(row, extreme);
        }
        m_reads.clear();
        ReadEverything();
        // An empty list would mean the observer recorded nothing. Every check after this would
        // then pass without meaning.
        ASSERT_FALSE(m_reads.empty());
        // A set is used because the same stray read may happen in many windows. It is reported
        // only once per pass.
        std::set<std::string> strays;
        for (const SStoredRead& read : m_reads) {
            const SStoredValue* row = FindRow(read);
            if (!row) {
                strays.insert(read.section + " | " + read.entry + " kind " + std::to_string(int(read.kind))
                    + " " + std::to_string(read.min) + ".." + std::to_string(read.max));
                continue;
            }
            // A row counts as seen if it was read in any pass. The seen set lives outside the loop
            // for exactly that reason.
            seen.insert(row);
            if (read.kind == Text || read.kind == Bytes) {
                // Text and Bytes are checked only when the reader kept the stored data. If it fell
                // back to its default, the default's size is not held to the row's range.
                EXPECT_TRUE(!read.stored || (read.result >= read.min && read.result <= read.max))
                    << read.section << " " << read.entry;
            } else {
                // For number kinds the result must lie in range even when the default is used. So
                // each default must itself fall within the row's bounds.
                EXPECT_TRUE(read.result >= read.min && read.result <= read.max)
                    << read.section << " " << read.entry;
            }
        }
        // Each read with no matching row fails here, showing its section, entry, kind and range,
        // so the table can be corrected.
        for (const std::string& stray : strays)
            ADD_FAILURE() << "read but not in the table: " << stray;
    }
    // A row never read in any pass fails here, so stale rows, or windows that the reads above no
    // longer open, show up as failures.
    for (const SStoredValue& row : kStoredValues)
        EXPECT_TRUE(seen.count(&row)) << "never read: " << row.key << " | " << row.entry;
}

} // namespace
