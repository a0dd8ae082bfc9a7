#pragma once

// The drop shadow and the bevel with live preview, on the floating layer or
// the current image only.

#include "effects/Shadow.h"
#include "effects/widgets/EffectDlg.h"

class CColorButton;

namespace qn::effects {

// The four sliders both dialogs share, their identifiers, and the link that
// moves the two offsets together.
constexpr int kIdShadowBlur = 1045;
constexpr int kIdShadowX = 1046;
constexpr int kIdShadowY = 1066;
constexpr int kIdShadowTransparency = 1047;
constexpr int kIdShadowInner = 135;
constexpr int kIdShadowLink = 136;

} // namespace qn::effects

// What the shadow and bevel dialogs share: the blur, offset and transparency
// sliders, the "Inner" switch and the offset link.
class CShapeShadowDlg : public CEffectDlg
{
    Q_OBJECT

public:
    using CEffectDlg::CEffectDlg;

    void OnCommand(int id) override;

    CIconSlider* Slider(int id) const;
    CButtonST* InnerButton() const;
    CButtonST* LinkButton() const;

protected:
    void StyleShape(int blur, int x, int y, int transparency, bool inner, bool link);
    void ShowLink(bool on);
    void ResetShape(int blur, int transparency);
};

class CShadowDlg : public CShapeShadowDlg
{
    Q_OBJECT

public:
    static constexpr int kIdColor = 134;

    CShadowDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    SShadowValues Values() const;
    CColorButton* ColorButton() const { return m_color; }

protected:
    void DrawPreview() override;

private:
    CColorButton* m_color = nullptr;
};

class CBossDlg : public CShapeShadowDlg
{
    Q_OBJECT

public:
    static constexpr int kIdLight = 1149;
    static constexpr int kIdDark = 1159;

    CBossDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    SBevelValues Values() const;
    CColorButton* LightButton() const { return m_light; }
    CColorButton* DarkButton() const { return m_dark; }

protected:
    void DrawPreview() override;

private:
    CColorButton* m_light = nullptr;
    CColorButton* m_dark = nullptr;
};
