/*
 * Builds the opacity dialog from a one-slider dialog-unit layout. OnInitDialog shows the stored
 * level within the opacity range. Each slider move, or a press on its label, requests a preview;
 * DrawPreview applies ChangeOpacity with the slider's value. OnOK stores the level before the base
 * Apply.
 */
#include "effects/widgets/OpacityDlg.h"

#include "effects/Opacity.h"
#include "effects/widgets/EffectLayoutRows.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;

constexpr const char* kLanguageSection = "Opacity";

// Template: 180 x 60 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    qn::effects::CaptionRow("Opacity", { 5, 5, 152, 11 }),
    qn::effects::HelpButton({ 160, 4, 15, 13 }),
    { .id = COpacityDlg::kIdLevelLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 24, 40, 10 },
        .text = "Level" },
    { .id = COpacityDlg::kIdLevel, .kind = ControlKind::HorizontalSlider, .rect = { 50, 22, 125, 14 } },
    qn::effects::ApplyButton({ 60, 41, 55, 14 }),
    qn::effects::CancelButton({ 120, 41, 55, 14 }),
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 180, 60 }, kControls };

} // namespace

COpacityDlg::COpacityDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    m_strSection = kOpacitySection;
    m_strHelpTopic = "opacity.html";
    m_bSelectedImages = true;
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    m_slider = qn::ui::LayoutControl<CIconSlider>(this, kIdLevel);
    // The label sends its id to OnCommand, where a press resets the level.
    MakeNotifying(qn::ui::FindControl(this, kIdLevelLabel));
}

bool COpacityDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    Translate(kLanguageSection);
    // The slider spans kOpacityLevelMin to kOpacityLevelMax and starts at the stored level.
    StyleSlider(m_slider, kOpacityLevelMin, kOpacityLevelMax, ReadOpacityLevel());
    StyleApplyCancel();
    StyleHelpButton();
    return true;
}

void COpacityDlg::OnCommand(int id)
{
    switch (id) {
    case kIdLevelLabel:
        // A press on the label sets the level to 0, repaints the slider and previews the result.
        m_slider->setValue(0);
        m_slider->update();
        RequestPreview();
        return;
    case kIdLevel:
        RequestPreview();
        return;
    default:
        CEffectDlg::OnCommand(id);
    }
}

void COpacityDlg::DrawPreview()
{
    const int level = m_slider->value();
    // The level is captured by value for the effect.
    Session()->Preview([level](CPaintDib& image) { ChangeOpacity(image, level); });
}

void COpacityDlg::OnOK()
{
    // The slider's value is stored before the base OnOK runs.
    WriteOpacityLevel(m_slider->value());
    CEffectDlg::OnOK();
}
