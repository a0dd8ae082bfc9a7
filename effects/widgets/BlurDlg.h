#pragma once

// Blur with live preview: the strength slider and the alpha lock, on the
// current image (or the floating layer, or the kept selection) and the strip's
// selected images.

#include "effects/Blur.h"
#include "effects/widgets/EffectDlg.h"

class CTranspStatic;

class CBlurDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdLock = 1062;
    static constexpr int kIdLevel = 1053;
    static constexpr int kIdLevelLabel = 1036;

    CBlurDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    // The values the controls show.
    SBlurValues Values() const;
    CIconSlider* LevelSlider() const { return m_slider; }
    CButtonST* LockButton() const { return m_lock; }

protected:
    void DrawPreview() override;

private:
    CIconSlider* m_slider = nullptr;
    CButtonST* m_lock = nullptr;
};
