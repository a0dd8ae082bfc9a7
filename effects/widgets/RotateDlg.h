#pragma once

// Free rotation with live preview: the canvas's own turn of its target by a
// whole angle from -90 to 90 degrees, smoothed or not. Every opening starts at
// 0 degrees with smoothing on; nothing is stored.

#include "effects/widgets/EffectDlg.h"

class CRotateDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdAntiAliasing = 1065;
    static constexpr int kIdAngleLabel = 1063;
    static constexpr int kIdAngle = 1064;
    static constexpr int kMaxAngle = 90;

    CRotateDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;

    CIconSlider* AngleSlider() const { return m_slider; }
    CButtonST* AntiAliasingButton() const { return m_antiAliasing; }

protected:
    void DrawPreview() override;

private:
    CIconSlider* m_slider = nullptr;
    CButtonST* m_antiAliasing = nullptr;
};
