/*
 * Builds and runs the options dialog for the interface colours, the fill and border style of
 * button faces, their fading and the line contrast, and reads and writes those values in the
 * profile. OnInitDialog reads the stored values into m_values and keeps a copy in m_opened. Each
 * list change, slider move, fade toggle or user colour pick updates m_values and calls
 * ApplyColors, which copies the values into the painting globals and hands them to the apply
 * callback. OK writes m_values to the profile, while Cancel puts m_opened back and applies it
 * again. Schemes are resolved from kSchemes against the system's button face colour, or taken from
 * the seven user colours for any row after the predefined ones.
 */
#include "app/widgets/OptionsDlg.h"

#include "app/Globals.h"
#include "app/widgets/ProgramIcons.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "ui/ButtonFace.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/Ports.h"
#include "ui/SysColors.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QListWidget>
#include <algorithm>

using namespace qn::app;

namespace {

// The language section that supplies the dialog's texts and tooltips.
constexpr const char* kSection = "Options";

// A scheme as stored: values that are either colours or offsets, by its flags.
struct SColorScheme
{
    // Each value is a colour when its flag in absolute is set; otherwise it is a signed offset
    // that OffsetColor applies to a base. Controls and toolbar are offsets from the face colour,
    // on-controls and on-toolbar from the resolved controls or toolbar colour, and top, bottom and
    // middle from the controls colour.
    int32_t controls, onControls, top, bottom;
    std::array<bool, 5> absolute; // controls and toolbar, on-controls and on-toolbar, top, bottom, middle
    int32_t toolbar, onToolbar, middle;
};

// One row per predefined scheme, in list order. Row 1 gives controls as the face offset by 16,
// then top as controls offset by 35 and bottom as controls offset by -15. From row 3 on every flag
// is set, so the face colour has no effect there.
constexpr std::array<SColorScheme, kColorSchemeCount> kSchemes { {
    { 16, 25, 0, 0, { false, false, false, false, false }, 16, 35, 0 },
    { 16, 25, 35, -15, { false, false, false, false, false }, 16, 35, 9 },
    { 0xE3DFE0, 25, 42, -20, { true, false, false, false, false }, 0xE3DFE0, 25, 9 },
    { 0xFFCFA4, 0xFFE4CC, 0xEAEAEA, 0xEAEAEA, { true, true, true, true, true }, 0xEAEAEA, 0xFFFFFF, 0xEAEAEA },
    { 0xE8E2C8, 0xF7F4E1, 0xFFFFFF, 0xE1E1E1, { true, true, true, true, true }, 0xF0F0F0, 0xFFFFFF, 0xF0F0F0 },
    { 0xD6E9C7, 0xE9F7E1, 0xFFFFFF, 0xE1E1E1, { true, true, true, true, true }, 0xF0F0F0, 0xFFFFFF, 0xF0F0F0 },
    { 0xC4DEEC, 0xE2EFF5, 0xFFFFFF, 0xE1E1E1, { true, true, true, true, true }, 0xF0F0F0, 0xFFFFFF, 0xF0F0F0 },
} };

// Profile keys of the user colours, indexed like SUserColors. Both ReadOptionsValues and
// WriteOptionsValues index this array up to v.user's size, so it needs all seven names.
constexpr const char* kUserColorNames[] = { "User controls color", "User on controls color", "User top color",
    "User bottom color", "User toolbar color", "User on toolbar color", "User middle color" };
// The start value of every user colour that is absent from the profile.
constexpr COLORREF kUserColorDefault = 0xA0BFCA;

using qn::ui::ControlKind;

// Template: 358 x 173 dialog units; three columns: schemes and line contrast, user colours,
// button fill, fading and rings.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = qn::ui::kIdCaption, .kind = ControlKind::Caption, .rect = { 5, 5, 334, 11 }, .text = "Options" },
    { .id = qn::ui::kIdHelpCommand, .kind = ControlKind::Button, .rect = { 339, 5, 13, 11 } },
    { .id = 1159, .kind = ControlKind::Static, .rect = { 9, 22, 110, 9 }, .text = "Color schemes" },
    { .id = COptionsDlg::kIdSchemeList, .kind = ControlKind::Custom, .rect = { 9, 33, 110, 94 } },
    { .id = COptionsDlg::kIdLineSlider, .kind = ControlKind::HorizontalSlider, .rect = { 9, 132, 110, 12 } },
    { .id = 1163, .kind = ControlKind::Static, .rect = { 125, 22, 100, 9 }, .text = "User defined colors" },
    { .id = 3, .kind = ControlKind::Button, .rect = { 125, 33, 100, 13 }, .text = "Controls" },
    { .id = 4, .kind = ControlKind::Button, .rect = { 125, 48, 100, 13 }, .text = "Active controls" },
    { .id = 8, .kind = ControlKind::Button, .rect = { 125, 63, 100, 13 }, .text = "Toolbar" },
    { .id = 9, .kind = ControlKind::Button, .rect = { 125, 78, 100, 13 }, .text = "Active toolbar" },
    { .id = 5, .kind = ControlKind::Button, .rect = { 125, 93, 100, 13 }, .text = "Dialog top" },
    { .id = 6, .kind = ControlKind::Button, .rect = { 125, 108, 100, 13 }, .text = "Dialog bottom" },
    { .id = 10, .kind = ControlKind::Button, .rect = { 125, 123, 100, 13 }, .text = "Dialog middle" },
    { .id = 1155, .kind = ControlKind::Static, .rect = { 231, 22, 118, 9 }, .text = "Buttons background" },
    { .id = COptionsDlg::kIdBackgroundList, .kind = ControlKind::Custom, .rect = { 231, 33, 118, 50 } },
    { .id = COptionsDlg::kIdFadeButton, .kind = ControlKind::Button, .rect = { 231, 85, 118, 13 },
        .text = "Fade background" },
    { .id = 1156, .kind = ControlKind::Static, .rect = { 231, 101, 118, 9 }, .text = "Buttons border" },
    { .id = COptionsDlg::kIdBorderList, .kind = ControlKind::Custom, .rect = { 231, 112, 118, 34 } },
    { .id = qn::ui::kIdOk, .kind = ControlKind::Button, .rect = { 229, 153, 58, 14 }, .icon = qn::ui::kIconButtonOk,
        .text = "OK" },
    { .id = qn::ui::kIdCancel, .kind = ControlKind::Button, .rect = { 291, 153, 58, 14 },
        .icon = qn::ui::kIconButtonCancel, .text = "Cancel" },
};
// The constructor sizes the dialog from this layout and creates every row of kControls from it.
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 358, 173 }, kControls };

// Reads a colour under the same empty section name that WriteOptionsValues writes to, giving
// defaultValue when the key is absent.
COLORREF Profile(const char* name, COLORREF defaultValue)
{
    return ReadProfileColour("", name, defaultValue);
}

// Adds the names in order and stops at the first empty one, so an empty name and everything after
// it never appear in the list.
template <size_t N> void FillList(QListWidget* list, const std::array<std::string, N>& names)
{
    for (const std::string& name : names) {
        if (name.empty())
            break;
        list->addItem(qn::ui::ToQt(name));
    }
}

// The selection of a list, or 0 when none, clamped to its rows.
int Selection(const QListWidget* list)
{
    // With no selection the row is -1, which gives 0; a row past the end is clamped to count - 1.
    const int row = list->currentRow();
    return row < 0 ? 0 : std::min(row, list->count() - 1);
}

} // namespace

// An out-of-range index is clamped to the first or last scheme. Controls must be resolved first,
// because on-controls, top, bottom and middle are all offsets from it. For example, scheme 0 gives
// controls as face+16 and on-controls as that result +25.
SOptionColors ResolveColorScheme(int index, COLORREF face)
{
    const SColorScheme& s = kSchemes[size_t(std::clamp(index, 0, kColorSchemeCount - 1))];
    using qn::ui::OffsetColor;
    SOptionColors c;
    c.controls = s.absolute[0] ? COLORREF(s.controls) : OffsetColor(face, s.controls);
    c.onControls = s.absolute[1] ? COLORREF(s.onControls) : OffsetColor(c.controls, s.onControls);
    // The toolbar colours share the controls' flags, absolute[0] and absolute[1], so a scheme
    // cannot make one absolute and the other an offset.
    c.toolbar = s.absolute[0] ? COLORREF(s.toolbar) : OffsetColor(face, s.toolbar);
    c.onToolbar = s.absolute[1] ? COLORREF(s.onToolbar) : OffsetColor(c.toolbar, s.onToolbar);
    c.top = s.absolute[2] ? COLORREF(s.top) : OffsetColor(c.controls, s.top);
    c.bottom = s.absolute[3] ? COLORREF(s.bottom) : OffsetColor(c.controls, s.bottom);
    c.middle = s.absolute[4] ? COLORREF(s.middle) : OffsetColor(c.controls, s.middle);
    return c;
}

// Reorders the settings order (controls, on controls, top, bottom, toolbar, on toolbar, middle)
// into SOptionColors' field order, so user[4] becomes toolbar and user[2] becomes top.
SOptionColors UserSchemeColors(const SUserColors& user)
{
    return { user[0], user[1], user[4], user[5], user[2], user[3], user[6] };
}

SOptionsValues ReadOptionsValues()
{
    SOptionsValues v;
    // The braces follow SOptionColors' field order: controls, on controls, toolbar, on toolbar,
    // top, bottom, middle.
    v.colors = { Profile("Controls color", 0xD2D2D2), Profile("On controls color", 0xEBEBEB),
        Profile("Toolbar color", 0xD2D2D2), Profile("On toolbar color", 0xEBEBEB), Profile("Top color", 0xFCFCFC),
        Profile("Bottom color", 0xB9B9B9), Profile("Middle color", 0xFCFCFC) };
    for (size_t i = 0; i < v.user.size(); ++i)
        v.user[i] = Profile(kUserColorNames[i], kUserColorDefault);
    // Fade, background and style come from the globals rather than the profile, so they show what
    // the windows paint now.
    v.fade = g_fadeInterface;
    v.background = g_buttonsBackground;
    v.style = g_buttonsStyle;
    v.lines = ReadLineContrast();
    return v;
}

void WriteOptionsValues(const SOptionsValues& v)
{
    // Each colour below is written under the same key that ReadOptionsValues reads it from.
    auto put = [](const char* name, COLORREF colour) { WriteProfileInt("", name, static_cast<int>(colour)); };
    put("Top color", v.colors.top);
    put("Bottom color", v.colors.bottom);
    put("Middle color", v.colors.middle);
    put("On controls color", v.colors.onControls);
    put("Controls color", v.colors.controls);
    put("On toolbar color", v.colors.onToolbar);
    put("Toolbar color", v.colors.toolbar);
    for (size_t i = 0; i < v.user.size(); ++i)
        put(kUserColorNames[i], v.user[i]);
    WriteProfileInt("", "Fade interface", v.fade);
    WriteProfileInt("", "Buttons background", v.background);
    // The style is stored as a fixed-size byte block made by ButtonStyleToBytes.
    const std::array<uint8_t, kButtonStyleBytes> bytes = ButtonStyleToBytes(v.style);
    WriteProfileBinary("", "Buttons style", bytes);
    WriteProfileInt("", "Linear interface", v.lines);
}

// The lists' change signals are connected here, but the lists are filled only in OnInitDialog,
// with their signals blocked.
COptionsDlg::COptionsDlg(std::function<void(const SOptionsValues&)> apply, QWidget* parent)
    : CToolDlg(parent, Qt::Dialog)
    , m_apply(std::move(apply))
{
    m_strName = "Options dialog";
    m_strHelpTopic = "options.html";
    setModal(true);
    resize(kLayout.PixelSize(this));
    // Each Custom row becomes a list widget, stored by its id; any custom id other than the scheme
    // or background list is taken as the border list.
    qn::ui::CreateLayoutControls(this, kLayout, [this](const qn::ui::SControlLayout& row) {
        auto* list = new QListWidget(this);
        (row.id == kIdSchemeList ? m_schemes : row.id == kIdBackgroundList ? m_backgrounds : m_borders) = list;
        return list;
    });
    // These lookups find controls that CreateLayoutControls has just made, so they must come after
    // it.
    m_lines = qn::ui::LayoutControl<CIconSlider>(this, kIdLineSlider);
    for (size_t i = 0; i < m_userButtons.size(); ++i)
        m_userButtons[i] = qn::ui::LayoutControl<CButtonST>(this, kUserColorIds[i]);
    connect(m_schemes, &QListWidget::currentRowChanged, this, [this] { OnSchemeChange(); });
    connect(m_backgrounds, &QListWidget::currentRowChanged, this, [this] { OnBackgroundChange(); });
    connect(m_borders, &QListWidget::currentRowChanged, this, [this] { OnBorderChange(); });
}

bool COptionsDlg::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    LoadPosition();
    qn::ui::TranslateDialog(g_languageManager, kSection, this);
    qn::ui::TranslateTooltips(g_languageManager, kSection, this);
    // The title takes the caption's text after translation, so the translation must run first.
    setWindowTitle(qn::ui::FindControl(this, qn::ui::kIdCaption)->property("text").toString());
    m_values = ReadOptionsValues();
    // The snapshot that Cancel restores.
    m_opened = m_values;
    // The blockers keep the change handlers from running while the lists fill and their rows are
    // set, so m_values keeps the values just read.
    const QSignalBlocker schemes(m_schemes), backgrounds(m_backgrounds), borders(m_borders);
    FillList(m_schemes, g_colorSchemeNames);
    FillList(m_backgrounds, g_gradientStyleNames);
    FillList(m_borders, g_frameStyleNames);
    // For example, a stored background of 9 in a list of 6 rows selects row 5.
    m_backgrounds->setCurrentRow(std::clamp(m_values.background, 0, m_backgrounds->count() - 1));
    // No scheme or border row is selected at open; choosing one replaces the stored colours or
    // style with the preset's.
    m_schemes->setCurrentRow(-1);
    m_borders->setCurrentRow(-1);
    m_lines->SetRangeAndPos(0, kLineContrastMax, m_values.lines);
    auto* fade = qn::ui::LayoutControl<CButtonST>(this, kIdFadeButton);
    fade->SetCheck(m_values.fade != 0, false);
    fade->SetIcon(m_values.fade ? qn::ui::kIconSwitchOn : qn::ui::kIconSwitchOff, 0, 16, 16);
    qn::ui::LayoutControl<CButtonST>(this, qn::ui::kIdHelpCommand)->SetIcon(qn::ui::kIconHelpButton, 0, 16, 16);
    // Shows the values just read at once, the apply callback included.
    ApplyColors();
    return true;
}

void COptionsDlg::OnCommand(int id)
{
    // Each user colour button opens the picker for its index in kUserColorIds.
    for (size_t i = 0; i < kUserColorIds.size(); ++i) {
        if (id == kUserColorIds[i]) {
            PickUserColor(int(i));
            return;
        }
    }
    if (id == kIdLineSlider) {
        // Stored at once, since window backgrounds read it as they paint; Cancel stores the old one.
        m_values.lines = m_lines->value();
        WriteProfileInt("", "Linear interface", m_values.lines);
        ApplyColors();
        return;
    }
    if (id == kIdFadeButton) {
        OnFadeBackground();
        return;
    }
    // Any other id goes to CToolDlg's own handling.
    CToolDlg::OnCommand(id);
}

void COptionsDlg::OnSchemeChange()
{
    const int s = Selection(m_schemes);
    // Rows below kColorSchemeCount resolve against the current button face colour; any later row
    // takes the user colours. With no row selected, Selection gives 0, so scheme 0 is used.
    m_values.colors = s < kColorSchemeCount ? ResolveColorScheme(s, qn::ui::GetSysColor(qn::ui::SysColor::ButtonFace))
                                            : UserSchemeColors(m_values.user);
    ApplyColors();
}

void COptionsDlg::OnBackgroundChange()
{
    m_values.background = Selection(m_backgrounds);
    ApplyColors();
}

void COptionsDlg::OnBorderChange()
{
    // An out-of-range row is clamped to the nearest preset, and only the preset's style is taken
    // from it.
    m_values.style = g_buttonStylePresets[size_t(std::clamp(Selection(m_borders), 0, kButtonStylePresetCount - 1))].style;
    ApplyColors();
}

void COptionsDlg::OnFadeBackground()
{
    // Toggles between 0 and 1; a stored non-zero value other than 1 becomes 0 on the first press.
    m_values.fade = m_values.fade ? 0 : 1;
    auto* fade = qn::ui::LayoutControl<CButtonST>(this, kIdFadeButton);
    fade->SetCheck(m_values.fade != 0);
    fade->SetIcon(m_values.fade ? qn::ui::kIconSwitchOn : qn::ui::kIconSwitchOff, 0, 16, 16);
    ApplyColors();
}

void COptionsDlg::PickUserColor(int n)
{
    // The picker opens below the button's bottom-left corner and starts at the current colour; its
    // answer goes through SetUserColor.
    CButtonST* button = m_userButtons[size_t(n)];
    SetUserColor(n,
        qn::ui::GetColourPicker().PickColour(
            button, button->mapToGlobal(button->rect().bottomLeft()), m_values.user[size_t(n)]));
}

void COptionsDlg::SetUserColor(int n, COLORREF colour)
{
    // A dismissed picker changes nothing.
    if (colour == qn::ui::kNoColour)
        return;
    m_values.user[size_t(n)] = colour;
    // When the last scheme row, the user scheme, is selected, the interface colours are rebuilt
    // from the user colours; otherwise only the buttons' faces change. On an empty list,
    // currentRow's -1 equals count - 1, so that case also takes the OnSchemeChange path.
    if (m_schemes->currentRow() == m_schemes->count() - 1)
        OnSchemeChange();
    else
        ApplyColors();
}

void COptionsDlg::ApplyColors()
{
    // Of the colours, only these three are copied into globals here; the full set reaches the
    // windows through m_apply below.
    g_controlsColor = m_values.colors.controls;
    g_onControlsColor = m_values.colors.onControls;
    g_toolbarColor = m_values.colors.toolbar;
    g_fadeInterface = m_values.fade;
    g_buttonsBackground = m_values.background;
    g_buttonsStyle = m_values.style;
    // Each user button shows its own colour as both its face and its hot face.
    for (size_t i = 0; i < m_userButtons.size(); ++i) {
        m_userButtons[i]->SetFaceColor(m_values.user[i], false);
        m_userButtons[i]->SetHotFaceColor(m_values.user[i]);
    }
    m_lines->SetColors(m_values.colors.middle, m_values.colors.controls, m_values.colors.onControls);
    // The fixed buttons take the scheme's controls colour as their face and on-controls as their
    // hot face.
    for (int id : { qn::ui::kIdHelpCommand, qn::ui::kIdOk, qn::ui::kIdCancel, kIdFadeButton }) {
        auto* button = qn::ui::LayoutControl<CButtonST>(this, id);
        button->SetFaceColor(m_values.colors.controls, false);
        button->SetHotFaceColor(m_values.colors.onControls);
    }
    if (m_apply)
        m_apply(m_values);
    update();
}

void COptionsDlg::OnOK()
{
    // Every value is written, including those the user left unchanged.
    WriteOptionsValues(m_values);
    SavePosition();
    accept();
}

void COptionsDlg::OnCancel()
{
    // Putting m_opened back and calling ApplyColors restores the opening colours, globals and
    // windows, not only the stored values.
    m_values = m_opened;
    WriteProfileInt("", "Linear interface", m_values.lines);
    ApplyColors();
    SavePosition();
    reject();
}
