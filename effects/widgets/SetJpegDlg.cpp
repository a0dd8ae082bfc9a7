/*
 * Builds the JPEG properties dialog: a quality slider between low and high labels, and a greyscale
 * switch. It opens with the stored choice from ReadJpegChoice. On OK it copies the choice into the
 * public fields m_nQuality and m_bGrayscale for the caller and writes it back with
 * WriteJpegChoice. There is no preview, so commands only toggle the switch or go to the base
 * dialog.
 */
#include "effects/widgets/SetJpegDlg.h"

#include "effects/widgets/EffectLayoutRows.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;

constexpr const char* kLanguageSection = "Jpeg";

// Template: 180 x 78 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    qn::effects::CaptionRow("Set JPEG properties", { 5, 5, 152, 11 }),
    qn::effects::HelpButton({ 160, 4, 15, 13 }),
    { .id = CSetJpegDlg::kIdLowLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 24, 25, 10 },
        .text = "[low]" },
    { .id = CSetJpegDlg::kIdQuality, .kind = ControlKind::HorizontalSlider, .rect = { 35, 22, 110, 14 } },
    { .id = CSetJpegDlg::kIdHighLabel,
        .kind = ControlKind::Static,
        .rect = { 148, 24, 27, 10 },
        .text = "[high]" },
    { .id = CSetJpegDlg::kIdGrayscale,
        .kind = ControlKind::Button,
        .rect = { 8, 40, 90, 14 },
        .text = "Grayscale" },
    qn::effects::ApplyButton({ 60, 59, 55, 14 }),
    qn::effects::CancelButton({ 120, 59, 55, 14 }),
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 180, 78 }, kControls };

} // namespace

CSetJpegDlg::CSetJpegDlg(QWidget* parent)
    : CEffectDlg(parent)
{
    // Uses the section constant from JpegQuality.h rather than a local one.
    m_strSection = kJpegSection;
    m_strHelpTopic = "saveicon.html";
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    m_slider = qn::ui::LayoutControl<CIconSlider>(this, kIdQuality);
    m_grayscale = qn::ui::LayoutControl<CButtonST>(this, kIdGrayscale);
}

bool CSetJpegDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    Translate(kLanguageSection);
    // The slider starts at the stored quality within kJpegQualityMin to kJpegQualityMax, and the
    // switch starts at the stored greyscale flag.
    const SJpegChoice stored = ReadJpegChoice();
    StyleSlider(m_slider, kJpegQualityMin, kJpegQualityMax, stored.quality);
    StyleApplyCancel();
    StyleHelpButton();
    ShowSwitch(m_grayscale, stored.grayscale);
    return true;
}

void CSetJpegDlg::OnCommand(int id)
{
    if (id == kIdGrayscale) {
        // Only the switch changes; nothing is previewed or stored until OK.
        ShowSwitch(m_grayscale, !m_grayscale->GetCheck());
        return;
    }
    CEffectDlg::OnCommand(id);
}

void CSetJpegDlg::OnOK()
{
    // The public fields are filled before the base OnOK runs, so the caller can read them once the
    // dialog ends.
    m_nQuality = m_slider->value();
    m_bGrayscale = m_grayscale->GetCheck();
    WriteJpegChoice({ m_nQuality, m_bGrayscale });
    CEffectDlg::OnOK();
}
