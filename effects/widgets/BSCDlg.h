#pragma once

// Brightness, intensity and contrast with live preview, on the current image
// (or the floating layer, or the kept selection) and the strip's selected images.

#include "effects/BrightnessContrast.h"
#include "effects/widgets/EffectDlg.h"

class CBSCDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdBrightnessLabel = 1042;
    static constexpr int kIdIntensityLabel = 1043;
    static constexpr int kIdContrastLabel = 1044;
    static constexpr int kIdBrightness = 1045;
    static constexpr int kIdIntensity = 1046;
    static constexpr int kIdContrast = 1037;

    CBSCDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    SBrightnessContrast Values() const;
    CIconSlider* Slider(int id) const;

protected:
    void DrawPreview() override;

private:
    // A label's click or the reset button: the slider back to 0, and a preview.
    void ResetSlider(int id);
};
