#pragma once

// The 3 x 3 convolution effects with live preview: custom blur, emboss and
// sharpen, on the current image (or the floating layer, or the kept
// selection) and the strip's selected images.

#include "effects/Kernels.h"
#include "effects/widgets/LevelLockDlg.h"

class CEditEx;

class CCustomBlurDlg : public CLevelLockDlg
{
    Q_OBJECT

public:
    static constexpr int kIdMaskLabel = 1037;
    // The mask entries row by row.
    static constexpr int kIdMask[kKernelEntries] = { 1061, 1070, 1071, 1072, 1073, 1074, 1075, 1076, 1077 };

    CCustomBlurDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnOK() override;

    CEditEx* MaskEdit(int k) const { return m_mask[size_t(k)]; }
    // The mask as the preview reads it.
    Kernel3 Mask() const;

protected:
    void DrawPreview() override;

private:
    std::array<CEditEx*, kKernelEntries> m_mask {};
};

class CEmbossDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdBrightnessLabel = 1042;
    static constexpr int kIdDepthLabel = 1173;
    static constexpr int kIdDepth = 1209;
    static constexpr int kIdBrightness = 1210;

    CEmbossDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    SEmbossValues Values() const;
    CIconSlider* DepthSlider() const { return m_depth; }
    CIconSlider* BrightnessSlider() const { return m_brightness; }

protected:
    void DrawPreview() override;

private:
    CIconSlider* m_depth = nullptr;
    CIconSlider* m_brightness = nullptr;
};

class CSharpenDlg : public CLevelLockDlg
{
    Q_OBJECT

public:
    CSharpenDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnOK() override;

    SSharpenValues Values() const;

protected:
    void DrawPreview() override;
};
