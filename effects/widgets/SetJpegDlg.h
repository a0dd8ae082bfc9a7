#pragma once

// The JPEG quality and greyscale choice asked before an image is saved as JPEG.
// It opens with the last confirmed choice (quality 90 in colour the first
// time) and stores the new one on OK; Cancel stores nothing.

#include "effects/JpegQuality.h"
#include "effects/widgets/EffectDlg.h"

class CSetJpegDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdQuality = 1053;
    static constexpr int kIdLowLabel = 1164;
    static constexpr int kIdHighLabel = 1165;
    static constexpr int kIdGrayscale = 3;

    explicit CSetJpegDlg(QWidget* parent);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    CIconSlider* QualitySlider() const { return m_slider; }
    CButtonST* GrayscaleButton() const { return m_grayscale; }

    // Set on OK.
    int m_nQuality = 0;
    bool m_bGrayscale = false;

private:
    CIconSlider* m_slider = nullptr;
    CButtonST* m_grayscale = nullptr;
};
