/*
 * A dialog of three sliders for brightness, intensity and contrast, built from a table of controls
 * in dialog units. The constructor creates the controls, and OnInitDialog then looks them up by id
 * to give them their range and stored positions. Moving a slider requests a preview; clicking its
 * label or the reset button puts sliders back to 0 and requests one too. DrawPreview applies the
 * current values to the session's preview image, and OnOK stores them before the base class runs.
 */
#include "effects/widgets/BSCDlg.h"

#include "effects/widgets/EffectLayoutRows.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;

// Section name handed to Translate for the dialog's texts.
constexpr const char* kLanguageSection = "BIC";

// Template: 190 x 96 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    qn::effects::CaptionRow("Brightness - Intensity - Contrast", { 5, 5, 162, 11 }),
    qn::effects::HelpButton({ 170, 4, 15, 13 }),
    { .id = CBSCDlg::kIdBrightnessLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 24, 50, 10 },
        .text = "Brightness" },
    { .id = CBSCDlg::kIdBrightness, .kind = ControlKind::HorizontalSlider, .rect = { 60, 22, 125, 14 } },
    { .id = CBSCDlg::kIdIntensityLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 41, 50, 10 },
        .text = "Intensity" },
    { .id = CBSCDlg::kIdIntensity, .kind = ControlKind::HorizontalSlider, .rect = { 60, 39, 125, 14 } },
    { .id = CBSCDlg::kIdContrastLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 58, 50, 10 },
        .text = "Contrast" },
    { .id = CBSCDlg::kIdContrast, .kind = ControlKind::HorizontalSlider, .rect = { 60, 56, 125, 14 } },
    { .id = qn::effects::kIdReset, .kind = ControlKind::Button, .rect = { 8, 77, 20, 14 } },
    qn::effects::ApplyButton({ 70, 77, 55, 14 }),
    qn::effects::CancelButton({ 130, 77, 55, 14 }),
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 190, 96 }, kControls };

// Pairs each label with the slider it resets; the constructor and OnCommand both use this table.
struct SSliderOfLabel
{
    int label;
    int slider;
};
constexpr SSliderOfLabel kLabels[] = {
    { CBSCDlg::kIdBrightnessLabel, CBSCDlg::kIdBrightness },
    { CBSCDlg::kIdIntensityLabel, CBSCDlg::kIdIntensity },
    { CBSCDlg::kIdContrastLabel, CBSCDlg::kIdContrast },
};

} // namespace

CBSCDlg::CBSCDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    m_strSection = kBrightnessContrastSection;
    m_strHelpTopic = "bic.html";
    m_bSelectedImages = true;
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    // Labels are made notifying so that their clicks can reach OnCommand.
    for (const SSliderOfLabel& row : kLabels)
        MakeNotifying(qn::ui::FindControl(this, row.label));
}

CIconSlider* CBSCDlg::Slider(int id) const
{
    // Looks the control up in the layout the constructor built.
    return qn::ui::LayoutControl<CIconSlider>(this, id);
}

bool CBSCDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    Translate(kLanguageSection);
    // The stored values become the starting positions; all three sliders share one range.
    const SBrightnessContrast stored = ReadBrightnessContrast();
    StyleSlider(Slider(kIdBrightness), kBrightnessContrastMin, kBrightnessContrastMax, stored.brightness);
    StyleSlider(Slider(kIdIntensity), kBrightnessContrastMin, kBrightnessContrastMax, stored.intensity);
    StyleSlider(Slider(kIdContrast), kBrightnessContrastMin, kBrightnessContrastMax, stored.contrast);
    qn::ui::LayoutControl<CButtonST>(this, qn::effects::kIdReset)
        ->SetIcon(qn::ui::kIconReset, 0, qn::ui::kIconSide, qn::ui::kIconSide);
    StyleApplyCancel();
    StyleHelpButton();
    return true;
}

SBrightnessContrast CBSCDlg::Values() const
{
    // Read fresh from the sliders at each call.
    return { Slider(kIdBrightness)->value(), Slider(kIdIntensity)->value(), Slider(kIdContrast)->value() };
}

void CBSCDlg::ResetSlider(int id)
{
    CIconSlider* slider = Slider(id);
    slider->setValue(0);
    slider->update();
    RequestPreview();
}

void CBSCDlg::OnCommand(int id)
{
    if (id == kIdBrightness || id == kIdIntensity || id == kIdContrast) {
        RequestPreview();
        return;
    }
    for (const SSliderOfLabel& row : kLabels)
        if (id == row.label) {
            ResetSlider(row.slider);
            return;
        }
    if (id == qn::effects::kIdReset) {
        // Each reset requests its own preview, so the reset button asks for three.
        for (int slider : { kIdBrightness, kIdContrast, kIdIntensity })
            ResetSlider(slider);
        return;
    }
    CEffectDlg::OnCommand(id);
}

void CBSCDlg::DrawPreview()
{
    const SBrightnessContrast values = Values();
    // The values are copied into the closure, so the preview uses them as they were at this call.
    Session()->Preview([values](CPaintDib& image) { AdjustBrightnessContrast(image, values); });
}

void CBSCDlg::OnOK()
{
    // The values are taken from the sliders here, not from the last preview.
    WriteBrightnessContrast(Values());
    CEffectDlg::OnOK();
}
