/*
 * Each dialog derives from CEffectDlg and publishes its control ids as constants, which the
 * layouts in the source file use. Posterize caches its slider and aqua caches its colour button;
 * every other control is looked up by id on each call.
 */
#pragma once

// Posterize with live preview on the floating layer or the current image, and
// the smart blur and aqua dialogs, which only keep their settings: their
// sliders change no image.

#include "effects/Posterize.h"
#include "effects/StoredEffects.h"
#include "effects/widgets/EffectDlg.h"

class CColorButton;

class CDecColDlg : public CEffectDlg
{
    Q_OBJECT

public:
    // This id must be unique within kPosterizeControls, where it names the slider; kIdColoursLabel
    // names its static text.
    static constexpr int kIdColours = 1053;
    static constexpr int kIdColoursLabel = 1036;

    CDecColDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;

    CIconSlider* ColoursSlider() const { return m_slider; }

protected:
    void DrawPreview() override;

private:
    // Set by the constructor once the layout's controls exist.
    CIconSlider* m_slider = nullptr;
};

class CSmartBlurDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdLevel = 1051;
    static constexpr int kIdThreshold = 1175;

    CSmartBlurDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnOK() override;

    SSmartBlurValues Values() const;
    // Called here with kIdLevel or kIdThreshold only.
    CIconSlider* Slider(int id) const;
};

class CAquaDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdLightIntensity = 1177;
    static constexpr int kIdLightSize = 1178;
    static constexpr int kIdReflexIntensity = 1179;
    static constexpr int kIdShadowIntensity = 1046;
    // This id marks the layout's only Custom control, which the constructor turns into m_color.
    static constexpr int kIdColor = 134;
    static constexpr int kIdSphere = 1180;

    CAquaDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    SAquaValues Values() const;
    CIconSlider* Slider(int id) const;
    CColorButton* ColorButton() const { return m_color; }
    CButtonST* SphereButton() const;

private:
    // Null until the constructor's layout factory builds the button.
    CColorButton* m_color = nullptr;
};
