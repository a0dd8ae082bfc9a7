/*
 * Backs the dialog that cuts an area from a picture and resamples it to an icon-sized result, and
 * builds the messages shown when a picture cannot be read or is read only in part. Each handler
 * changes m_settings or the size texts and then calls UpdateResult, which reads the area's
 * selection, brings the icon-size texts and m_settings back into agreement, and re-cuts m_result
 * through CutArea. The filter level, stored in the profile as text, maps to the filter buttons
 * through one table of levels and bounds. Load and Save move the settings to and from the profile,
 * and SettingsToSave takes the sizes from the texts as last typed.
 */
#include "canvas/ImportFromImage.h"

#include "image/TwoPassScale.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "support/TextFormat.h"
#include "support/TypedNumber.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

using namespace qn::canvas::import_ids;

namespace {

struct SFilterChoice
{
    // The command of the button that stands for this level.
    int command;
    // The level the button sets.
    double level;
    // The button names this command for every level below this bound.
    double below;
};

constexpr std::array<SFilterChoice, 4> kFilterChoices { {
    { kCmdFilterOff, 0.0, 0.1 },
    { kCmdFilterWeak, 0.4, 0.65 },
    { kCmdFilterNormal, 0.7, 0.95 },
    { kCmdFilterStrong, 1.0, 1e300 },
} };

// The level used when a stored level is missing or not a finite number.
constexpr double kDefaultLevel = 0.7;

std::string Number(int value)
{
    return std::to_string(value);
}

struct SPictureFailureText
{
    IoFailure failure;
    const char* key;
    const char* text;
};

// The keys and words of the document's own refusals where they fit a picture.
constexpr SPictureFailureText kPictureFailures[] = {
    { IoFailure::NotThisFormat, "file_not_picture", "Sorry, '%s' is not a picture the program reads!" },
    { IoFailure::Damaged, "file_damaged", "Sorry, file '%s' is damaged and cannot be read!" },
    { IoFailure::TooLarge, "file_too_large", "Sorry, file '%s' is too large to be read!" },
    { IoFailure::Unsupported, "picture_other_form",
        "Sorry, '%s' is a picture in a form the program does not read!" },
    { IoFailure::CannotRead, "file_cannot_read", "Sorry, file '%s' cannot be read!" },
};

} // namespace

std::string PictureFailureMessage(const std::string& fileName, const IoResult& why)
{
    // An unknown failure falls back to the damaged-file text; the loop keeps the last entry that
    // matches.
    const SPictureFailureText* text = &kPictureFailures[1];
    for (const SPictureFailureText& entry : kPictureFailures)
        if (entry.failure == why.failure)
            text = &entry;
    // The file name is an argument of the pattern, never part of it.
    std::string message = FormatText(g_languageManager.GetText("Msg", text->key, text->text), { fileName });
    // Only one of these lines is added: ENOTSUP with CannotRead gets its own line in place of the
    // system's text for the error, and any other nonzero error adds the system's message.
    if (why.failure == IoFailure::CannotRead && why.error == ENOTSUP)
        message += "\nIt is a named pipe, a socket or a device, not a file.";
    else if (why.error != 0)
        message += "\n" + std::generic_category().message(why.error) + ".";
    // A limit or a missing kind says which.
    if ((why.failure == IoFailure::TooLarge || why.failure == IoFailure::Unsupported) && !why.reason.empty())
        message += "\n" + why.reason + ".";
    return message;
}

std::string PicturePartMessage(const std::string& fileName, const IoResult& why)
{
    // Empty when the read failed or was complete; a successful read that left a reason was only
    // partial.
    if (!why.ok() || why.reason.empty())
        return {};
    const std::string words = g_languageManager.GetText(
        "Msg", "picture_read_in_part", "File '%s' is damaged: only part of its picture could be read.");
    return FormatText(words, { fileName }) + "\n" + why.reason + ".";
}

int ClampIconSide(int side)
{
    return std::clamp(side, 1, kImportMaxIconSide);
}

int ReadIconSide(const std::string& text)
{
    // Unreadable text and values out of range both end up within 1..kImportMaxIconSide, so a size
    // is never zero.
    return ClampIconSide(ReadTypedNumberOrHex(text));
}

double StoredFilterLevel(double level)
{
    // A level far beyond the strongest filter would make the cut's filter window as wide
    // as the picture; a negative one would ask for another filter.
    if (!std::isfinite(level))
        return kDefaultLevel;
    // Finite levels are held to 0.0..1.0, the weakest and strongest table levels; for example 3.0
    // is stored as 1.0.
    return std::clamp(level, kFilterChoices.front().level, kFilterChoices.back().level);
}

// Picks the first button whose bound lies above the level: 0.5 is below 0.65 and picks Weak, and
// 0.96 picks Strong. A NaN passes no bound and reaches the final return.
int FilterCommandOfLevel(double level)
{
    for (const SFilterChoice& choice : kFilterChoices)
        if (level < choice.below)
            return choice.command;
    return kCmdFilterStrong;
}

double FilterLevelOfCommand(int command, double current)
{
    for (const SFilterChoice& choice : kFilterChoices)
        if (choice.command == command)
            return choice.level;
    // An unknown command leaves the level unchanged.
    return current;
}

int SideOfSizeCommand(int command)
{
    switch (command) {
    case kCmdSize16:
        return 16;
    case kCmdSize24:
        return 24;
    case kCmdSize32:
        return 32;
    default:
        // Zero for any other command, which OnSetSize ignores.
        return 0;
    }
}

// Centres the largest sw by sh shape that fits in iw by ih with the same proportions. For sw 64,
// sh 32 and a 32 by 32 icon, rx is 2 and ry is 1, so h = int(32 / 2 + 0.5) = 16, top = 8 and
// bottom = 24, with the full width used. The caller must make iw and ih nonzero.
RECT ProportionalDestination(int sw, int sh, int iw, int ih)
{
    const double rx = double(sw) / iw, ry = double(sh) / ih;
    RECT d;
    if (ry > rx) {
        const int w = int(sw / ry + 0.5);
        d.left = (iw - w) / 2;
        d.right = d.left + w;
        d.top = 0;
        d.bottom = ih;
    } else {
        const int h = int(sh / rx + 0.5);
        d.top = (ih - h) / 2;
        d.bottom = d.top + h;
        d.left = 0;
        d.right = iw;
    }
    return IntersectRects(d, { 0, 0, iw, ih });
}

bool CutArea(const CDib& picture, RECT area, int iw, int ih, bool keepProportion, double level, CDib* result)
{
    // The result is emptied first, so every false return leaves no result.
    result->Destroy();
    area = IntersectRects(area, { 0, 0, picture.GetWidth(), picture.GetHeight() });
    // The size checks also keep ProportionalDestination from dividing by zero, and the clipped
    // area keeps sw and sh above zero.
    if (area.IsEmpty() || iw < 1 || ih < 1 || !result->Create(iw, ih, false))
        return false;
    // Without proportion kept, the destination stays all -1. Such a rectangle is also empty, which
    // is why the test below checks keepProportion as well.
    RECT d { -1, -1, -1, -1 };
    if (keepProportion)
        d = ProportionalDestination(area.Width(), area.Height(), iw, ih);
    // A proportional fit that rounds to nothing leaves the created result unfilled but still
    // counts as success.
    if (d.IsEmpty() && keepProportion)
        return true;
    picture.ResampleRectTo(result, area.left, area.top, area.right, area.bottom, level, d.left, d.top,
        d.right, d.bottom, false, kResampleBilinear);
    return true;
}

SImportSettings SImportSettings::Load()
{
    SImportSettings s;
    // A number such as "0.7"; a long text holds none.
    const std::string level = ReadProfileText(kImportSection, "Bilinear level", "0.7", 64);
    // When strtod reads no digits, end stays at the start of the text and the default level is
    // used instead of strtod's zero.
    char* end = nullptr;
    const double read = std::strtod(level.c_str(), &end);
    s.level = StoredFilterLevel(end == level.c_str() ? kDefaultLevel : read);
    s.equal = ReadProfileFlag(kImportSection, "Icon equal selection", false);
    s.iconWidth = ReadProfileInt(kImportSection, "Icon size x", kImportMaxIconSide, 1, kImportMaxIconSide);
    s.iconHeight = ReadProfileInt(kImportSection, "Icon size y", kImportMaxIconSide, 1, kImportMaxIconSide);
    s.keepProportion = ReadProfileFlag(kImportSection, "Save proportion", true);
    s.openAction = ReadProfileInt(kImportSection, "Open action", 0, 0, kImportActionCount - 1);
    // The default is the struct's own mask text.
    s.masks = ReadProfileText(kImportSection, "Masks", s.masks);
    s.subfolders = ReadProfileFlag(kImportSection, "Subfolders", true);
    return s;
}

void SImportSettings::Save(bool browseMode) const
{
    char level[32];
    std::snprintf(level, sizeof level, "%g", this->level);
    WriteProfileString(kImportSection, "Bilinear level", level);
    WriteProfileInt(kImportSection, "Icon equal selection", equal ? 1 : 0);
    WriteProfileInt(kImportSection, "Icon size x", iconWidth);
    WriteProfileInt(kImportSection, "Icon size y", iconHeight);
    WriteProfileInt(kImportSection, "Save proportion", keepProportion ? 1 : 0);
    WriteProfileInt(kImportSection, "Open action", openAction);
    // The masks and subfolder flag are written only from browse mode; other uses of the dialog
    // leave the stored values as they were.
    if (!browseMode)
        return;
    WriteProfileString(kImportSection, "Masks", masks);
    WriteProfileInt(kImportSection, "Subfolders", subfolders ? 1 : 0);
}

CImportFromImageDlg::CImportFromImageDlg(
    const SImportSettings& settings, bool pictureGiven, bool browseMode, bool libraryForeign)
    : m_settings(settings)
    , m_storedEqual(settings.equal)
    , m_browseMode(browseMode)
    , m_openActionFixed(libraryForeign)
{
    // Settings from the caller are clamped exactly as Load clamps them, so a caller that skips
    // Load cannot bring in levels or sizes out of range.
    m_settings.level = StoredFilterLevel(m_settings.level);
    m_settings.iconWidth = ClampIconSide(m_settings.iconWidth);
    m_settings.iconHeight = ClampIconSide(m_settings.iconHeight);
    // A given picture takes priority over a foreign library when the open action is forced.
    if (pictureGiven)
        m_settings.openAction = kImportAddImage;
    else if (libraryForeign)
        m_settings.openAction = kImportAsSelection;
    m_settings.openAction = std::clamp(m_settings.openAction, 0, kImportActionCount - 1);
    m_texts.iconWidth = Number(m_settings.iconWidth);
    m_texts.iconHeight = Number(m_settings.iconHeight);
    // The selection limit has to match the stored equal flag before the first UpdateResult.
    ApplyEqual();
}

void CImportFromImageDlg::ApplyEqual()
{
    // With equal set, the selection is limited to kImportMaxIconSide per side, because its size
    // becomes the icon size.
    m_area.SetMaxSelectionSize(
        m_settings.equal ? kImportMaxIconSide : 0, m_settings.equal ? kImportMaxIconSide : 0);
}

void CImportFromImageDlg::UpdateResult()
{
    if (!m_area.HasPicture()) {
        m_result.Destroy();
        return;
    }
    const RECT area = m_area.GetSelection();
    m_texts.areaX = Number(area.left);
    m_texts.areaY = Number(area.top);
    m_texts.areaWidth = Number(area.Width());
    m_texts.areaHeight = Number(area.Height());
    // With equal set, the icon takes the selection's size, and the clamp below applies to that
    // size too.
    if (m_settings.equal) {
        m_texts.iconWidth = m_texts.areaWidth;
        m_texts.iconHeight = m_texts.areaHeight;
    }
    m_settings.iconWidth = ReadIconSide(m_texts.iconWidth);
    m_settings.iconHeight = ReadIconSide(m_texts.iconHeight);
    // The texts are written back from the clamped values, so typed text such as "0" is shown as 1.
    m_texts.iconWidth = Number(m_settings.iconWidth);
    m_texts.iconHeight = Number(m_settings.iconHeight);
    // While a drag runs the cut follows every move: nearest pixels keep it quick,
    // and the filtered cut comes when the button is released.
    const double level = m_area.DragChanged() ? 0.0 : m_settings.level;
    CutArea(m_area.Picture(), area, m_settings.iconWidth, m_settings.iconHeight, m_settings.keepProportion,
        level, &m_result);
}

void CImportFromImageDlg::OnEqualButton()
{
    m_settings.equal = !m_settings.equal;
    ApplyEqual();
    UpdateResult();
}

void CImportFromImageDlg::OnKeepProportionButton()
{
    m_settings.keepProportion = !m_settings.keepProportion;
    UpdateResult();
}

void CImportFromImageDlg::OnSetSize(int side)
{
    if (side < 1)
        return;
    // In equal mode the icon size follows the selection, so the selection becomes a side-by-side
    // square at its current top-left corner, and UpdateResult copies that size into the texts.
    if (m_settings.equal) {
        const RECT s = m_area.GetSelection();
        m_area.SetSelection({ s.left, s.top, s.left + side, s.top + side }, kAreaDragNone, {}, false);
    } else {
        m_texts.iconWidth = Number(side);
        m_texts.iconHeight = Number(side);
    }
    UpdateResult();
}

void CImportFromImageDlg::OnFilterCommand(int command)
{
    m_settings.level = FilterLevelOfCommand(command, m_settings.level);
    UpdateResult();
}

void CImportFromImageDlg::OnIconSizeArrow(bool height, int delta)
{
    std::string& text = height ? m_texts.iconHeight : m_texts.iconWidth;
    // The delta is subtracted, so a delta of -1 turns "16" into "17"; the result is clamped to the
    // icon range.
    text = Number(ClampIconSide(ReadTypedNumberOrHex(text) - delta));
    UpdateResult();
}

void CImportFromImageDlg::OnAreaArrow(int control, int delta)
{
    RECT s = m_area.GetSelection();
    switch (control) {
    // X and Y move the whole rectangle; width and height move only its right or bottom edge.
    case kAreaX:
        s.left -= delta;
        s.right -= delta;
        break;
    case kAreaY:
        s.top -= delta;
        s.bottom -= delta;
        break;
    case kAreaWidth:
        s.right -= delta;
        break;
    case kAreaHeight:
        s.bottom -= delta;
        break;
    default:
        return;
    }
    m_area.SetSelection(s, kAreaDragNone, {}, true);
    UpdateResult();
}

void CImportFromImageDlg::OnOpenActionChanged(int action)
{
    m_settings.openAction = std::clamp(action, 0, kImportActionCount - 1);
    // Equal comes back to what it was when the window opened.
    m_settings.equal = m_storedEqual;
    ApplyEqual();
    UpdateResult();
}

SImportSettings CImportFromImageDlg::SettingsToSave() const
{
    SImportSettings s = m_settings;
    // The sizes come from the texts as they stand, so a size that was typed but not yet passed
    // through UpdateResult is still saved, clamped.
    s.iconWidth = ReadIconSide(m_texts.iconWidth);
    s.iconHeight = ReadIconSide(m_texts.iconHeight);
    return s;
}
