#pragma once

// The fill panel: solid or gradient fill, the gradient's colour stops, its type among the
// twelve, and its placement in a live preview. Every change renders the 128 x 128 gradient
// and hands it to the canvas's paint settings, which fills paint with while gradient fill
// is on; the panel paints nothing itself.

#include "canvas/FillSettings.h"
#include "canvas/widgets/CanvasToolPanel.h"
#include "image/PaintDib.h"

#include <memory>

class CColorButton;
class CColorGradientBarSTWidget;
class CGradientPreview;
class CIconSlider;
class QComboBox;

class CFillPropDlg : public CCanvasToolPanel
{
    Q_OBJECT

public:
    static constexpr int kIdUseGradient = 1078;
    static constexpr int kIdType = 1082;
    static constexpr int kIdAreaFill = 1083;
    static constexpr int kIdReverse = 1099;
    static constexpr int kIdBar = 1151;
    static constexpr int kIdStopColor = 134;
    static constexpr int kIdTransparency = 1028;
    static constexpr int kIdPreview = 1076;

    CFillPropDlg(QWidget* parent, CImagePaintArea& canvas);
    ~CFillPropDlg() override;

    // The panel's width at the font `at` shows.
    static int Width(const QWidget* at);

    void OnCommand(int id) override;
    void RefreshInterface() override;
    void SetGradientFill(bool bGradient);
    bool GradientFillOn() const;
    void DrawPreview();

    void OnUseGradient();
    void OnTypeChange();
    void OnAreaFillChange();
    void OnGradientBarChanged();
    void OnReverseColors();
    void OnStopColor(bool refreshText = true);
    void OnPreviewChanged() { DrawPreview(); }

    CColorGradientBarSTWidget* Bar() const { return m_bar; }
    CGradientPreview* Preview() const { return m_preview; }
    QComboBox* TypeCombo() const { return m_type; }
    QComboBox* AreaCombo() const { return m_area; }
    CColorButton* StopColorButton() const { return m_stopColor; }
    CIconSlider* TransparencySlider() const { return m_transparency; }
    const CPaintDib& GradientImage() const { return *m_gradient; }
    const CPaintDib& DisplayImage() const { return m_display; }

protected:
    void InitControls() override;

private:
    void ShowSelectedStop(bool refreshText);
    // The gradient to the paint settings, which fills use while the switch is on.
    void PublishGradient();

    CColorGradientBarSTWidget* m_bar = nullptr;
    CGradientPreview* m_preview = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_area = nullptr;
    CColorButton* m_stopColor = nullptr;
    CIconSlider* m_transparency = nullptr;
    // The rendered gradient, shared with the paint settings once published.
    std::shared_ptr<CPaintDib> m_gradient;
    CPaintDib m_display;
    CPaintDib m_checker;
};
