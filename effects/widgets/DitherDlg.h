#pragma once

// The colour-depth command's 16-colour conversion: the current image shows its
// reduction to the 16 system colours, plain or dithered, from the moment the
// dialog opens; Apply keeps it with depth 4, Cancel brings back the image, its
// selection and its depth. Nothing is stored.

#include "effects/widgets/EffectDlg.h"

class CDitherDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdLevel = 1053;
    static constexpr int kIdLevelLabel = 1036;

    CDitherDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;

    CIconSlider* LevelSlider() const { return m_slider; }

protected:
    void DrawPreview() override;
    SEffectOptions SessionOptions() const override;

private:
    CIconSlider* m_slider = nullptr;
};
