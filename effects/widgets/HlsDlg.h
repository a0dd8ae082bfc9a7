/*
 * Declares two effect dialogs on CEffectDlg: one driven by three sliders, gathered by Values() and
 * reached by id through Slider(), and one driven by a single colour button. Each overrides
 * OnInitDialog, OnCommand, OnOK and DrawPreview, so the base dialog's command routing, preview
 * requests and Apply reach its own controls.
 */
#pragma once

// Hue-lightness-saturation and colorize with live preview, on the current
// image (or the floating layer, or the kept selection) and the strip's
// selected images.

#include "effects/Hls.h"
#include "effects/widgets/EffectDlg.h"

class CColorButton;

class CHLSDlg : public CEffectDlg
{
    Q_OBJECT

public:
    // Ids of the three static labels and their three sliders; each control has its own id, which
    // OnCommand receives and Slider(id) looks up.
    static constexpr int kIdSaturationLabel = 1043;
    static constexpr int kIdLuminanceLabel = 1048;
    static constexpr int kIdHueLabel = 1049;
    static constexpr int kIdSaturation = 1046;
    static constexpr int kIdHue = 1050;
    static constexpr int kIdLuminance = 1051;

    CHLSDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    SHlsValues Values() const;
    CIconSlider* Slider(int id) const;

protected:
    void DrawPreview() override;

private:
    void ResetSlider(int id);
};

class CColorizeDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdColorLabel = 1036;
    static constexpr int kIdColor = 134;

    CColorizeDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    CColorButton* ColorButton() const { return m_color; }

protected:
    void DrawPreview() override;

private:
    CColorButton* m_color = nullptr;
};
