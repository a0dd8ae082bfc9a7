#pragma once

// The import window without the window: which area of a picture becomes an
// icon image, of what size, through which filter, and what the document does
// with it; the cut itself; the window's settings. The widget shows these values
// in its controls, hands the user's changes in and shows the result.

#include "canvas/ImageAreaSelection.h"
#include "image/PaintDib.h"
#include "platform/IoResult.h"
#include "platform/WinTypes.h"

#include <string>

// Identifiers of the import window: language files key its texts by them.
namespace qn::canvas::import_ids {
constexpr int kAreaView = 1113;
constexpr int kAreaX = 1114, kAreaY = 1115, kAreaWidth = 1116, kAreaHeight = 1117;
constexpr int kIconWidth = 1118, kIconHeight = 1119;
constexpr int kEqualButton = 1127;
constexpr int kSetSizeButton = 1213;
constexpr int kKeepProportionButton = 1130;
constexpr int kPreview = 1076;
constexpr int kFilterButton = 1128;
constexpr int kInfoEdit = 1039;
constexpr int kNameEdit = 1054;
constexpr int kOpenActionCombo = 1095;
constexpr int kScanMessage = 1212;
constexpr int kSubfoldersButton = 1104;
constexpr int kScanButton = 1007;
constexpr int kMasksCombo = 1147;
constexpr int kFolderTree = 1004;
constexpr int kSplitter = 1107;
constexpr int kFileList = 1105;
// Menu 222 of the Set size button.
constexpr int kCmdSize16 = 32772, kCmdSize24 = 32815, kCmdSize32 = 32773;
// Menu 221 of the Filter button.
constexpr int kCmdFilterOff = 32812, kCmdFilterWeak = 32810, kCmdFilterNormal = 32811,
              kCmdFilterStrong = 32864;
// Shows the folder a subfolder scan is in.
constexpr int kScanTimer = 99;
constexpr int kScanTimerIntervalMs = 50;
} // namespace qn::canvas::import_ids

constexpr const char* kImportSection = "Import from image dialog";
constexpr int kImportMaxIconSide = 32;

// What the document does with the result. "open as image list" is not offered:
// nothing defines what it would deliver.
enum EImportAction : int { kImportAddImage = 0, kImportAsSelection = 1, kImportNewObject = 2 };
constexpr int kImportActionCount = 3;

// An icon side the document can hold: 1..32.
int ClampIconSide(int side);
// A typed icon side: decimal (or hexadecimal after "0x"), then clamped.
int ReadIconSide(const std::string& text);
// Why a picture file could not be shown, in the words of the program's other refusals: the
// language file's text for the failure with the file's name, then the system's reason or the
// limit the file passed.
std::string PictureFailureMessage(const std::string& fileName, const IoResult& why);
// What the user is told of a picture that was read only in part (a GIF cut short, whose
// reader succeeds with a reason): that the file is damaged, with the file's name, then the
// reason. Empty for a failure or a picture read whole.
std::string PicturePartMessage(const std::string& fileName, const IoResult& why);
// A stored filter level as the cut uses it: as read within 0..1 (the menu's
// range), the nearest end beyond it, and 0.7 for a value that is no number.
double StoredFilterLevel(double level);
// The Filter menu's command that names level, and the level of a command
// (current when the command is none of the four).
int FilterCommandOfLevel(double level);
double FilterLevelOfCommand(int command, double current);
// The side of a Set size command, 0 for another command.
int SideOfSizeCommand(int command);

// Where an area of sw x sh lands in an icon of iw x ih when it keeps its
// proportions: centred, filling one direction; the rest stays transparent.
RECT ProportionalDestination(int sw, int sh, int iw, int ih);

// Resamples area of picture into result, made iw x ih and transparent: level 0
// takes the nearest pixel, other levels a bilinear filter of that width. False
// when the area holds no pixel of the picture or the result cannot be made.
bool CutArea(const CDib& picture, RECT area, int iw, int ih, bool keepProportion, double level, CDib* result);

// The window's settings, read when it opens and written when it closes.
struct SImportSettings
{
    double level = 0.7;
    bool equal = false;
    int iconWidth = kImportMaxIconSide;
    int iconHeight = kImportMaxIconSide;
    bool keepProportion = true;
    int openAction = kImportAddImage;
    std::string masks = "*.png,*.bmp,*.gif,*.jpg,*.tif,*.webp,*.exe,*.dll,*.mun,*.scr";
    bool subfolders = true;

    static SImportSettings Load();
    // The masks and the Subfolders switch belong to the browse mode.
    void Save(bool browseMode) const;
};

class CImportFromImageDlg
{
public:
    // The settings as read when the window opens. A picture given by the
    // caller (a paste) starts with "add as image to list"; a file or the
    // browse mode starts with the stored action, or with "insert as selection"
    // while the library window shows a file that is no icon library
    // (libraryForeign), in which case the action cannot be changed. Only the
    // browse mode stores its masks and Subfolders switch.
    CImportFromImageDlg(
        const SImportSettings& settings, bool pictureGiven, bool browseMode, bool libraryForeign = false);

    CImageAreaSelection& Area() { return m_area; }
    const CImageAreaSelection& Area() const { return m_area; }

    // The texts of the six number edits, as the widget shows them and the user types them.
    struct STexts
    {
        std::string areaX, areaY, areaWidth, areaHeight, iconWidth, iconHeight;
    };
    STexts& Texts() { return m_texts; }
    const STexts& Texts() const { return m_texts; }

    bool IsEqual() const { return m_settings.equal; }
    bool KeepsProportion() const { return m_settings.keepProportion; }
    double Level() const { return m_settings.level; }
    int GetOpenAction() const { return m_settings.openAction; }
    bool IsBrowseMode() const { return m_browseMode; }
    bool OpenActionFixed() const { return m_openActionFixed; }
    void SetMasks(const std::string& masks) { m_settings.masks = masks; }
    const std::string& Masks() const { return m_settings.masks; }
    void SetSubfolders(bool subfolders) { m_settings.subfolders = subfolders; }
    bool Subfolders() const { return m_settings.subfolders; }
    // The icon-size edits take typing only while Equal is off.
    bool IconSizeEditable() const { return !m_settings.equal; }

    // The cut: after every change of area, size, filter, proportion or action.
    // Rewrites the area texts from the selection and, with Equal, the icon size;
    // a typed icon size is read and shown back within 1..32.
    void UpdateResult();
    const CPaintDib& Result() const { return m_result; }
    // OK has something to hand over: a picture is shown and its cut made.
    bool HasResult() const { return m_result.GetWidth() > 0; }

    void OnEqualButton();
    void OnKeepProportionButton();
    void OnSetSize(int side);
    void OnFilterCommand(int command);
    // delta as an up-down control gives it: -1 for its upper arrow.
    void OnIconSizeArrow(bool height, int delta);
    // control: the area edit whose arrow was pressed (kAreaX .. kAreaHeight).
    void OnAreaArrow(int control, int delta);
    void OnOpenActionChanged(int action);

    // The settings to store when the window closes.
    SImportSettings SettingsToSave() const;

private:
    void ApplyEqual();

    CImageAreaSelection m_area;
    SImportSettings m_settings;
    bool m_storedEqual;
    bool m_browseMode;
    bool m_openActionFixed;
    STexts m_texts;
    CPaintDib m_result;
};
