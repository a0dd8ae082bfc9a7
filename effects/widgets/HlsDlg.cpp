/*
 * Holds two effect dialogs. The hue, luminance and saturation dialog shows three sliders set from
 * stored values and previews their shift on every change. It sets a slider back to 0 when its
 * label is clicked, or all three with the reset button. The colorize dialog shows one colour
 * button and previews at opening and on every colour change. Each dialog stores its values on
 * Apply before the base keeps the preview.
 */
#include "effects/widgets/HlsDlg.h"

#include "effects/widgets/EffectLayoutRows.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/Translate.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;

// Each label's identifier is a command of its own; OnCommand maps it to its slider.
constexpr qn::ui::SControlLayout kHlsControls[] = {
    qn::effects::CaptionRow("Hue - Luminance - Saturation", { 5, 5, 172, 11 }),
    qn::effects::HelpButton({ 180, 4, 15, 13 }),
    { .id = CHLSDlg::kIdHueLabel, .kind = ControlKind::Static, .rect = { 8, 24, 50, 10 }, .text = "Hue" },
    { .id = CHLSDlg::kIdHue, .kind = ControlKind::HorizontalSlider, .rect = { 60, 22, 135, 14 } },
    { .id = CHLSDlg::kIdLuminanceLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 40, 50, 10 },
        .text = "Luminance" },
    { .id = CHLSDlg::kIdLuminance, .kind = ControlKind::HorizontalSlider, .rect = { 60, 38, 135, 14 } },
    { .id = CHLSDlg::kIdSaturationLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 56, 50, 10 },
        .text = "Saturation" },
    { .id = CHLSDlg::kIdSaturation, .kind = ControlKind::HorizontalSlider, .rect = { 60, 54, 135, 14 } },
    { .id = qn::effects::kIdReset, .kind = ControlKind::Button, .rect = { 8, 75, 20, 14 }, .icon = qn::ui::kIconReset },
    qn::effects::ApplyButton({ 80, 75, 55, 14 }),
    qn::effects::CancelButton({ 140, 75, 55, 14 }),
};
constexpr qn::ui::SWindowLayout kHlsLayout { qn::ui::LayoutUnits::DialogUnits, { 200, 94 }, kHlsControls };

// The colour control is Custom, and the factory in the constructor makes it.
constexpr qn::ui::SControlLayout kColorizeControls[] = {
    qn::effects::CaptionRow("Colorize", { 5, 5, 132, 11 }),
    qn::effects::HelpButton({ 140, 4, 15, 13 }),
    { .id = CColorizeDlg::kIdColorLabel, .kind = ControlKind::Static, .rect = { 8, 25, 40, 10 }, .text = "Color" },
    { .id = CColorizeDlg::kIdColor, .kind = ControlKind::Custom, .rect = { 50, 22, 105, 14 } },
    qn::effects::ApplyButton({ 40, 42, 55, 14 }),
    qn::effects::CancelButton({ 100, 42, 55, 14 }),
};
constexpr qn::ui::SWindowLayout kColorizeLayout { qn::ui::LayoutUnits::DialogUnits, { 160, 61 },
    kColorizeControls };

} // namespace

CHLSDlg::CHLSDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    m_strSection = kHlsSection;
    m_strHelpTopic = "hls.html";
    m_bSelectedImages = true;
    resize(kHlsLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kHlsLayout);
    // A click on a label then posts the label's identifier as a command.
    for (int label : { kIdHueLabel, kIdLuminanceLabel, kIdSaturationLabel })
        MakeNotifying(qn::ui::LayoutControl<QWidget>(this, label));
}

CIconSlider* CHLSDlg::Slider(int id) const
{
    // Looked up on each call rather than kept in a field.
    return qn::ui::LayoutControl<CIconSlider>(this, id);
}

bool CHLSDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, "HLS", this);
    qn::ui::TranslateTooltips(g_languageManager, "HLS", this);
    const SHlsValues stored = ReadHlsValues();
    // The ranges are symmetric about 0, and StyleSlider clamps the stored values into them.
    StyleSlider(Slider(kIdHue), -kHueShiftMax, kHueShiftMax, stored.hue);
    StyleSlider(Slider(kIdLuminance), -kHlsPercentMax, kHlsPercentMax, stored.luminance);
    StyleSlider(Slider(kIdSaturation), -kHlsPercentMax, kHlsPercentMax, stored.saturation);
    StyleApplyCancel();
    StyleHelpButton();
    return true;
}

SHlsValues CHLSDlg::Values() const
{
    return { Slider(kIdHue)->value(), Slider(kIdLuminance)->value(), Slider(kIdSaturation)->value() };
}

void CHLSDlg::ResetSlider(int id)
{
    Slider(id)->setValue(0);
    Slider(id)->update();
}

void CHLSDlg::OnCommand(int id)
{
    switch (id) {
    case kIdHue:
    case kIdLuminance:
    case kIdSaturation:
        RequestPreview();
        return;
    case kIdHueLabel:
    case kIdLuminanceLabel:
    case kIdSaturationLabel:
        // Each label resets its own slider, for example the hue label the hue slider, and one
        // preview follows.
        ResetSlider(id == kIdHueLabel ? kIdHue : id == kIdLuminanceLabel ? kIdLuminance : kIdSaturation);
        RequestPreview();
        return;
    case qn::effects::kIdReset:
        // All three sliders are reset before a single preview is asked for.
        for (int slider : { kIdHue, kIdLuminance, kIdSaturation })
            ResetSlider(slider);
        RequestPreview();
        return;
    default:
        CEffectDlg::OnCommand(id);
    }
}

void CHLSDlg::DrawPreview()
{
    const SHlsValues values = Values();
    // The three values are copied into the closure when drawing begins.
    Session()->Preview([values](CPaintDib& image) { ShiftHls(image, values); });
}

void CHLSDlg::OnOK()
{
    // Stored before the base draws and keeps the same values.
    WriteHlsValues(Values());
    CEffectDlg::OnOK();
}

CColorizeDlg::CColorizeDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    m_strSection = kColorizeSection;
    m_strHelpTopic = "colorize.html";
    m_bSelectedImages = true;
    resize(kColorizeLayout.PixelSize(this));
    // The factory returns the colour button for the layout's custom control and keeps it in
    // m_color for the other methods.
    qn::ui::CreateLayoutControls(this, kColorizeLayout, [this](const qn::ui::SControlLayout&) -> QWidget* {
        m_color = new CColorButton(this);
        return m_color;
    });
}

bool CColorizeDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, "Colorize", this);
    qn::ui::TranslateTooltips(g_languageManager, "Colorize", this);
    // The stored colour is shown before the first preview is asked for.
    m_color->SetColor(ReadColorizeColor());
    StyleApplyCancel();
    StyleHelpButton();
    // No slider announces itself at opening.
    RequestPreview();
    return true;
}

void CColorizeDlg::OnCommand(int id)
{
    if (id == kIdColor) {
        RequestPreview();
        return;
    }
    CEffectDlg::OnCommand(id);
}

void CColorizeDlg::DrawPreview()
{
    // The colour is read at draw time, so the latest pick is the one previewed.
    const COLORREF color = m_color->GetFaceColor();
    Session()->Preview([color](CPaintDib& image) { Colorize(image, color); });
}

void CColorizeDlg::OnOK()
{
    // The colour stored is the one the button shows when Apply is pressed.
    WriteColorizeColor(m_color->GetFaceColor());
    CEffectDlg::OnOK();
}
