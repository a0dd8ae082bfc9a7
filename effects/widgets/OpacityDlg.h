#pragma once

// Opacity with live preview: every visible pixel's alpha raised or lowered, on
// the current image (or the floating layer, or the kept selection) and the
// strip's selected images.

#include "effects/widgets/EffectDlg.h"

class COpacityDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdLevel = 1053;
    static constexpr int kIdLevelLabel = 1036;

    COpacityDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    CIconSlider* LevelSlider() const { return m_slider; }

protected:
    void DrawPreview() override;

private:
    CIconSlider* m_slider = nullptr;
};
