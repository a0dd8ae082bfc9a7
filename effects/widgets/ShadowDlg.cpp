/*
 * Shadow and bevel-boss dialogs built on CShapeShadowDlg. The shared part has sliders for blur, X
 * offset, Y offset and transparency, an inner switch, and a link button that makes both offsets
 * move together. Each subclass builds its own layout and makes its colour buttons through the
 * CreateLayoutControls callback. It loads stored values in OnInitDialog. It previews through
 * Session()->Preview with a lambda holding a snapshot of the values. On OK it writes the values
 * before the base OnOK. The shared controls are found by id each time they are needed rather than
 * kept in fields.
 */
#include "effects/widgets/ShadowDlg.h"

#include "effects/widgets/EffectLayoutRows.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/MainWindowPort.h"
#include "ui/Translate.h"
#include "ui/WindowLayout.h"

using namespace qn::effects;

namespace {

using qn::ui::ControlKind;

// Icon ids for the link button's two states, chosen in ShowLink.
constexpr unsigned kIconLinkOn = 190;
constexpr unsigned kIconLinkOff = 191;

// Template: 192 x 115 dialog units.
constexpr qn::ui::SControlLayout kShadowControls[] = {
    qn::effects::CaptionRow("Shadow", { 5, 5, 168, 11 }),
    { .id = 1042, .kind = ControlKind::Static, .rect = { 10, 24, 48, 8 }, .text = "Blur" },
    { .id = 1043, .kind = ControlKind::Static, .rect = { 10, 37, 48, 8 }, .text = "X offset" },
    { .id = 1048, .kind = ControlKind::Static, .rect = { 10, 49, 48, 8 }, .text = "Y offset" },
    { .id = 1044, .kind = ControlKind::Static, .rect = { 9, 62, 56, 8 }, .text = "Transparency" },
    { .id = kIdShadowBlur, .kind = ControlKind::HorizontalSlider, .rect = { 66, 24, 115, 11 } },
    { .id = kIdShadowX, .kind = ControlKind::HorizontalSlider, .rect = { 66, 36, 95, 11 } },
    { .id = kIdShadowY, .kind = ControlKind::HorizontalSlider, .rect = { 66, 49, 95, 11 } },
    { .id = kIdShadowLink, .kind = ControlKind::Button, .rect = { 163, 36, 18, 24 } },
    { .id = kIdShadowTransparency, .kind = ControlKind::HorizontalSlider, .rect = { 66, 62, 115, 11 } },
    { .id = CShadowDlg::kIdColor, .kind = ControlKind::Custom, .rect = { 9, 75, 110, 14 }, .text = "Color" },
    { .id = kIdShadowInner, .kind = ControlKind::Button, .rect = { 123, 75, 58, 14 }, .text = "Inner" },
    { .id = kIdReset, .kind = ControlKind::Button, .rect = { 10, 95, 20, 14 }, .icon = qn::ui::kIconReset },
    qn::effects::ApplyButton({ 61, 95, 58, 14 }),
    qn::effects::CancelButton({ 123, 95, 58, 14 }),
    { .id = kIdHelp, .kind = ControlKind::Button, .rect = { 173, 5, 13, 11 } },
};
constexpr qn::ui::SWindowLayout kShadowLayout { qn::ui::LayoutUnits::DialogUnits, { 192, 115 }, kShadowControls };

// Uses the same ids and positions for the shared rows as the shadow layout. The Light and Dark
// colour rows take the Color row's place, and Inside moves to a full-width row of its own. This
// pushes Reset, Apply and Cancel down and makes the dialog 132 units high instead of 115.
constexpr qn::ui::SControlLayout kBevelControls[] = {
    qn::effects::CaptionRow("Bevel Boss", { 5, 5, 168, 11 }),
    { .id = kIdHelp, .kind = ControlKind::Button, .rect = { 173, 5, 13, 11 } },
    { .id = kIdShadowLink, .kind = ControlKind::Button, .rect = { 163, 36, 18, 24 } },
    qn::effects::ApplyButton({ 61, 112, 58, 14 }),
    qn::effects::CancelButton({ 123, 112, 58, 14 }),
    { .id = kIdShadowY, .kind = ControlKind::HorizontalSlider, .rect = { 66, 49, 95, 11 } },
    { .id = kIdShadowTransparency, .kind = ControlKind::HorizontalSlider, .rect = { 66, 62, 115, 11 } },
    { .id = 1044, .kind = ControlKind::Static, .rect = { 9, 62, 56, 8 }, .text = "Transparency" },
    { .id = 1048, .kind = ControlKind::Static, .rect = { 10, 49, 48, 8 }, .text = "Y offset" },
    { .id = 1043, .kind = ControlKind::Static, .rect = { 10, 37, 48, 8 }, .text = "X offset" },
    { .id = 1042, .kind = ControlKind::Static, .rect = { 10, 24, 48, 8 }, .text = "Blur" },
    { .id = kIdShadowX, .kind = ControlKind::HorizontalSlider, .rect = { 66, 36, 95, 11 } },
    { .id = kIdReset, .kind = ControlKind::Button, .rect = { 10, 112, 20, 14 }, .icon = qn::ui::kIconReset },
    { .id = CBossDlg::kIdLight, .kind = ControlKind::Custom, .rect = { 9, 75, 86, 14 }, .text = "Light" },
    { .id = kIdShadowInner, .kind = ControlKind::Button, .rect = { 9, 93, 172, 14 }, .text = "Inside" },
    { .id = CBossDlg::kIdDark, .kind = ControlKind::Custom, .rect = { 97, 75, 84, 14 }, .text = "Dark" },
    { .id = kIdShadowBlur, .kind = ControlKind::HorizontalSlider, .rect = { 66, 24, 115, 11 } },
};
constexpr qn::ui::SWindowLayout kBevelLayout { qn::ui::LayoutUnits::DialogUnits, { 192, 132 }, kBevelControls };

// The one factory used for every colour button in both layouts.
CColorButton* MakeColorButton(QWidget* parent)
{
    return new CColorButton(parent);
}

} // namespace

// Looks the slider up by id on every call, so it is only valid once the layout controls exist.
CIconSlider* CShapeShadowDlg::Slider(int id) const
{
    return qn::ui::LayoutControl<CIconSlider>(this, id);
}

CButtonST* CShapeShadowDlg::InnerButton() const
{
    return qn::ui::LayoutControl<CButtonST>(this, kIdShadowInner);
}

CButtonST* CShapeShadowDlg::LinkButton() const
{
    return qn::ui::LayoutControl<CButtonST>(this, kIdShadowLink);
}

// The check state and the icon are set together, so the button's face always matches its state.
void CShapeShadowDlg::ShowLink(bool on)
{
    LinkButton()->SetCheck(on);
    LinkButton()->SetIcon(on ? kIconLinkOn : kIconLinkOff);
}

// Ranges: blur runs from 0 to kShadowBlurMax, both offsets from -kShadowOffsetMax to
// kShadowOffsetMax, and transparency from 0 to kTransparencyMax. The starting positions come from
// the caller's stored values.
void CShapeShadowDlg::StyleShape(int blur, int x, int y, int transparency, bool inner, bool link)
{
    StyleSlider(Slider(kIdShadowBlur), 0, kShadowBlurMax, blur);
    StyleSlider(Slider(kIdShadowX), -kShadowOffsetMax, kShadowOffsetMax, x);
    StyleSlider(Slider(kIdShadowY), -kShadowOffsetMax, kShadowOffsetMax, y);
    StyleSlider(Slider(kIdShadowTransparency), 0, kTransparencyMax, transparency);
    ShowSwitch(InnerButton(), inner);
    ShowLink(link);
    // The link between the offsets looks like a tool button.
    LinkButton()->SetFaceColor(g_toolbarColor, false);
    // When there is no main dialog, the hot colour falls back to a default-constructed
    // SInterfaceColors' onToolbar.
    LinkButton()->SetHotFaceColor(
        g_pMainDlg ? g_pMainDlg->InterfaceColors().onToolbar : SInterfaceColors {}.onToolbar, false);
    StyleApplyCancel();
    StyleHelpButton();
}

// Resets only the four sliders. Both offsets come from a default SShadowValues, even for the bevel
// dialog, while blur and transparency come from the caller. The inner switch, the link and the
// colours are left as they are.
void CShapeShadowDlg::ResetShape(int blur, int transparency)
{
    const SShadowValues offsets;
    const std::pair<int, int> positions[] = { { kIdShadowBlur, blur }, { kIdShadowX, offsets.x },
        { kIdShadowY, offsets.y }, { kIdShadowTransparency, transparency } };
    for (auto [id, position] : positions) {
        Slider(id)->setValue(position);
        Slider(id)->update();
    }
}

void CShapeShadowDlg::OnCommand(int id)
{
    switch (id) {
    case kIdShadowX:
    case kIdShadowY:
        // With the link on, moving X to 5 sets Y to 5 as well (and the reverse), then one preview
        // covers both.
        if (LinkButton()->GetCheck()) {
            // The other offset follows without a command of its own.
            CIconSlider* other = Slider(id == kIdShadowX ? kIdShadowY : kIdShadowX);
            other->setValue(Slider(id)->value());
            other->update();
        }
        RequestPreview();
        return;
    case kIdShadowBlur:
    case kIdShadowTransparency:
        RequestPreview();
        return;
    case kIdShadowInner:
        ShowSwitch(InnerButton(), !InnerButton()->GetCheck());
        RequestPreview();
        return;
    // Toggling the link changes no value, so no preview is requested.
    case kIdShadowLink:
        ShowLink(!LinkButton()->GetCheck());
        return;
    default:
        CEffectDlg::OnCommand(id);
    }
}

CShadowDlg::CShadowDlg(QWidget* parent, CEffectTarget* target)
    : CShapeShadowDlg(parent, target)
{
    m_strSection = kShadowSection;
    m_strHelpTopic = "shadow.html";
    resize(kShadowLayout.PixelSize(this));
    // Of the shadow layout's rows only Color is Custom, so the callback's button ends up in
    // m_color.
    qn::ui::CreateLayoutControls(this, kShadowLayout, [this](const qn::ui::SControlLayout&) -> QWidget* {
        m_color = MakeColorButton(this);
        return m_color;
    });
}

bool CShadowDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    // Dialog texts and then tooltips come from the "Shadow" language section, before the stored
    // values are shown.
    qn::ui::TranslateDialog(g_languageManager, "Shadow", this);
    qn::ui::TranslateTooltips(g_languageManager, "Shadow", this);
    const SShadowValues stored = ReadShadowValues();
    StyleShape(stored.blur, stored.x, stored.y, stored.transparency, stored.inner, stored.link);
    m_color->SetColor(stored.color);
    return true;
}

SShadowValues CShadowDlg::Values() const
{
    // The braces fill SShadowValues in its member order, so this list, with link before inner,
    // must follow that order.
    return { Slider(kIdShadowBlur)->value(), Slider(kIdShadowX)->value(), Slider(kIdShadowY)->value(),
        Slider(kIdShadowTransparency)->value(), m_color->GetFaceColor(), LinkButton()->GetCheck(),
        InnerButton()->GetCheck() };
}

void CShadowDlg::OnCommand(int id)
{
    switch (id) {
    case kIdColor:
        RequestPreview();
        return;
    case kIdReset: {
        // A reset sets blur and transparency to their defaults, offsets through ResetShape, and
        // turns inner off. The colour and the link are kept.
        const SShadowValues defaults;
        ResetShape(defaults.blur, defaults.transparency);
        ShowSwitch(InnerButton(), false);
        RequestPreview();
        return;
    }
    default:
        CShapeShadowDlg::OnCommand(id);
    }
}

void CShadowDlg::DrawPreview()
{
    const SShadowValues values = Values();
    // The values are captured by copy, so the render uses this snapshot rather than reading the
    // controls later.
    Session()->Preview([values](CPaintDib& image) { ShadowImage(image, values); });
}

void CShadowDlg::OnOK()
{
    // The values are stored only on OK; Cancel leaves the stored values as they were.
    WriteShadowValues(Values());
    CEffectDlg::OnOK();
}

CBossDlg::CBossDlg(QWidget* parent, CEffectTarget* target)
    : CShapeShadowDlg(parent, target)
{
    m_strSection = kBevelSection;
    m_strHelpTopic = "boss.html";
    resize(kBevelLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kBevelLayout, [this](const qn::ui::SControlLayout& row) -> QWidget* {
        CColorButton* button = MakeColorButton(this);
        (row.id == kIdLight ? m_light : m_dark) = button;
        return button;
    });
}

bool CBossDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    // Uses the "Bevel" language section for dialog texts and tooltips.
    qn::ui::TranslateDialog(g_languageManager, "Bevel", this);
    qn::ui::TranslateTooltips(g_languageManager, "Bevel", this);
    const SBevelValues stored = ReadBevelValues();
    StyleShape(stored.blur, stored.x, stored.y, stored.transparency, stored.inner, stored.link);
    m_light->SetColor(stored.light);
    m_dark->SetColor(stored.dark);
    return true;
}

SBevelValues CBossDlg::Values() const
{
    // Unlike the shadow list, inner comes before link here, following SBevelValues' member order.
    return { Slider(kIdShadowBlur)->value(), Slider(kIdShadowX)->value(), Slider(kIdShadowY)->value(),
        Slider(kIdShadowTransparency)->value(), InnerButton()->GetCheck(), LinkButton()->GetCheck(),
        m_light->GetFaceColor(), m_dark->GetFaceColor() };
}

void CBossDlg::OnCommand(int id)
{
    switch (id) {
    case kIdLight:
    case kIdDark:
        RequestPreview();
        return;
    case kIdReset: {
        const SBevelValues defaults;
        // Unlike the shadow reset, this one leaves the inner switch as it is.
        ResetShape(defaults.blur, defaults.transparency);
        RequestPreview();
        return;
    }
    default:
        CShapeShadowDlg::OnCommand(id);
    }
}

void CBossDlg::DrawPreview()
{
    const SBevelValues values = Values();
    // Same snapshot-by-copy as the shadow preview, rendered through BevelImage.
    Session()->Preview([values](CPaintDib& image) { BevelImage(image, values); });
}

void CBossDlg::OnOK()
{
    // Writes the bevel values with their own writer, separate from the shadow's.
    WriteBevelValues(Values());
    CEffectDlg::OnOK();
}
