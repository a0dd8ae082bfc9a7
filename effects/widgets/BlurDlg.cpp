/*
 * Builds the blur dialog from a dialog-unit template and shows the stored level and lock at
 * opening. It previews the blur of the controls' present values through the effect session. On
 * Apply it stores those values before the base keeps the preview.
 */
#include "effects/widgets/BlurDlg.h"

#include "effects/widgets/EffectLayoutRows.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;

// Section of the language file for the texts; the window position is kept under m_strSection
// instead.
constexpr const char* kLanguageSection = "Blur";

// Template: 180 x 78 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    qn::effects::CaptionRow("Blur image", { 5, 5, 152, 11 }),
    qn::effects::HelpButton({ 160, 4, 15, 13 }),
    { .id = CBlurDlg::kIdLevelLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 24, 40, 10 },
        .text = "Level" },
    { .id = CBlurDlg::kIdLevel, .kind = ControlKind::HorizontalSlider, .rect = { 50, 22, 125, 14 } },
    { .id = CBlurDlg::kIdLock, .kind = ControlKind::Button, .rect = { 8, 40, 90, 14 }, .text = "Lock mask" },
    qn::effects::ApplyButton({ 60, 59, 55, 14 }),
    qn::effects::CancelButton({ 120, 59, 55, 14 }),
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 180, 78 }, kControls };

} // namespace

CBlurDlg::CBlurDlg(QWidget* parent, CEffectTarget* target)
    : CLevelLockDlg(parent, target)
{
    m_strSection = kBlurSection;
    m_strHelpTopic = "blurim.html";
    m_bSelectedImages = true;
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    // Must follow CreateLayoutControls, since the level and lock controls exist only once the
    // layout has built them.
    TakeLevelControls();
}

bool CBlurDlg::OnInitDialog()
{
    // The base opens the session and restores the position before the stored values are shown.
    CEffectDlg::OnInitDialog();
    Translate(kLanguageSection);
    const SBlurValues stored = ReadBlurValues();
    ShowLevelLock(stored.level, stored.lock);
    return true;
}

SBlurValues CBlurDlg::Values() const
{
    return { m_slider->value(), m_lock->GetCheck() };
}

void CBlurDlg::DrawPreview()
{
    const SBlurValues values = Values();
    // The values are copied into the closure, so the session's callback works on them rather than
    // on the controls.
    Session()->Preview([values](CPaintDib& image) { BlurImage(image, values); });
}

void CBlurDlg::OnOK()
{
    // Stored while the controls still hold them; the base then draws and keeps the same values.
    WriteBlurValues(Values());
    CEffectDlg::OnOK();
}
