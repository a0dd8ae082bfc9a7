/*
 * Builds the custom-rotate dialog from a fixed layout: a caption, a help button, an angle slider,
 * an anti-aliasing switch, Apply and Cancel. Each opening starts the slider at 0 within -90 to 90
 * and the switch on. Moving the slider or flipping the switch asks for a preview, and DrawPreview
 * passes the slider's value and the switch's state to the session's rotation preview. This class
 * reads and writes no stored values itself.
 */
#include "effects/widgets/RotateDlg.h"

#include "effects/widgets/EffectLayoutRows.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;

constexpr const char* kSection = "Effect rotate dialog";
constexpr const char* kLanguageSection = "Rotate";

// Template: 180 x 78 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    qn::effects::CaptionRow("Custom rotate", { 5, 5, 152, 11 }),
    qn::effects::HelpButton({ 160, 4, 15, 13 }),
    { .id = CRotateDlg::kIdAngleLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 24, 40, 10 },
        .text = "Angle" },
    { .id = CRotateDlg::kIdAngle, .kind = ControlKind::HorizontalSlider, .rect = { 50, 22, 125, 14 } },
    { .id = CRotateDlg::kIdAntiAliasing,
        .kind = ControlKind::Button,
        .rect = { 8, 40, 90, 14 },
        .text = "Anti-aliasing" },
    qn::effects::ApplyButton({ 60, 59, 55, 14 }),
    qn::effects::CancelButton({ 120, 59, 55, 14 }),
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 180, 78 }, kControls };

} // namespace

CRotateDlg::CRotateDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    m_strSection = kSection;
    m_strHelpTopic = "custrot.html";
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    // These lookups find controls by id, so they must come after CreateLayoutControls has made
    // them.
    m_slider = qn::ui::LayoutControl<CIconSlider>(this, kIdAngle);
    m_antiAliasing = qn::ui::LayoutControl<CButtonST>(this, kIdAntiAliasing);
}

bool CRotateDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    Translate(kLanguageSection);
    // Symmetric range of ±kMaxAngle, here -90 to 90, starting at 0 on every opening.
    StyleSlider(m_slider, -kMaxAngle, kMaxAngle, 0);
    StyleApplyCancel();
    StyleHelpButton();
    ShowSwitch(m_antiAliasing, true);
    return true;
}

void CRotateDlg::OnCommand(int id)
{
    switch (id) {
    case kIdAntiAliasing:
        // The switch's state is flipped before the preview is requested, so DrawPreview reads the
        // new state.
        ShowSwitch(m_antiAliasing, !m_antiAliasing->GetCheck());
        RequestPreview();
        return;
    case kIdAngle:
        RequestPreview();
        return;
    default:
        // Every other id, such as Apply, Cancel and help, falls to the base dialog.
        CEffectDlg::OnCommand(id);
    }
}

void CRotateDlg::DrawPreview()
{
    // Reads the live control values on each call rather than a cached copy.
    Session()->PreviewRotation(m_slider->value(), m_antiAliasing->GetCheck());
}
