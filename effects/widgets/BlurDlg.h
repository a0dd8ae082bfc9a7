#pragma once

// Blur with live preview: the strength slider and the alpha lock, on the
// current image (or the floating layer, or the kept selection) and the strip's
// selected images.

#include "effects/Blur.h"
#include "effects/widgets/LevelLockDlg.h"

class CBlurDlg : public CLevelLockDlg
{
    Q_OBJECT

public:
    CBlurDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnOK() override;

    // The values the controls show.
    SBlurValues Values() const;

protected:
    void DrawPreview() override;
};
