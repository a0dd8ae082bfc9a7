#pragma once

// The base of the effect dialogs that have a strength slider and an alpha
// lock (blur, custom blur, sharpen): each change of either is previewed.

#include "effects/widgets/EffectDlg.h"

class CLevelLockDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdLevelLabel = 1036;
    static constexpr int kIdLevel = 1053;
    static constexpr int kIdLock = 1062;

    using CEffectDlg::CEffectDlg;

    void OnCommand(int id) override;

    CIconSlider* LevelSlider() const { return m_slider; }
    CButtonST* LockButton() const { return m_lock; }

protected:
    // After the layout's controls exist.
    void TakeLevelControls();
    // Strength 0..255; also styles Apply, Cancel and help.
    void ShowLevelLock(int level, bool lock);

    CIconSlider* m_slider = nullptr;
    CButtonST* m_lock = nullptr;
};
