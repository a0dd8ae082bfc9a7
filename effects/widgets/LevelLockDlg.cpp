/*
 * Holds the shared level-and-lock handling. Subclasses call TakeLevelControls after creating their
 * layout, then call ShowLevelLock from OnInitDialog. OnCommand previews each slider move and flips
 * the lock on each press.
 */
#include "effects/widgets/LevelLockDlg.h"

#include "ui/ButtonST.h"
#include "ui/IconSlider.h"
#include "ui/WindowLayout.h"

namespace {

constexpr int kLevelMax = 255;

} // namespace

void CLevelLockDlg::TakeLevelControls()
{
    m_slider = qn::ui::LayoutControl<CIconSlider>(this, kIdLevel);
    m_lock = qn::ui::LayoutControl<CButtonST>(this, kIdLock);
}

void CLevelLockDlg::ShowLevelLock(int level, bool lock)
{
    StyleSlider(m_slider, 0, kLevelMax, level);
    ShowSwitch(m_lock, lock);
    StyleApplyCancel();
    StyleHelpButton();
}

void CLevelLockDlg::OnCommand(int id)
{
    switch (id) {
    case kIdLevel:
        RequestPreview();
        return;
    case kIdLock:
        // The switch is toggled by reading its current check and showing the opposite, then the
        // change is previewed.
        ShowSwitch(m_lock, !m_lock->GetCheck());
        RequestPreview();
        return;
    default:
        CEffectDlg::OnCommand(id);
    }
}
