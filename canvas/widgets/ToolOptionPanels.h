#pragma once

// The options panels of the pen and eraser, the polyline and polygon, the rectangles and
// the colour replacement. The main window opens the panel of the tool being selected and
// closes it when another tool is selected; each keeps its values in its own section.

#include "canvas/widgets/CanvasToolPanel.h"

class CIconSlider;

// The pictures of the pen shapes and of the corner link.
constexpr unsigned kIconShapeSquare = 163;
constexpr unsigned kIconShapeRound = 164;
constexpr unsigned kIconShapeVertical = 165;
constexpr unsigned kIconShapeHorizontal = 166;
constexpr unsigned kIconShapeDiagonal = 167;
constexpr unsigned kIconLinkOn = 190;
constexpr unsigned kIconLinkOff = 191;

class CPenOptDlg : public CCanvasToolPanel
{
    Q_OBJECT

public:
    static constexpr int kIdSquare = 1022;
    static constexpr int kIdRound = 1023;
    static constexpr int kIdDiagonal = 1024;
    static constexpr int kIdHorizontal = 1025;
    static constexpr int kIdVertical = 1026;

    // bEraser: the eraser's panel, which works on the eraser's shape instead of the pen's.
    CPenOptDlg(bool bEraser, QWidget* parent, CImagePaintArea& canvas);

    void OnCommand(int id) override;
    void SetShape(int shape);

protected:
    void InitControls() override;

private:
    int CurrentShape() const;
    bool m_bEraser;
};

class CPolyOptDlg : public CCanvasToolPanel
{
    Q_OBJECT

public:
    static constexpr int kIdRegular = 1171;
    static constexpr int kIdCount = 1172;
    static constexpr int kIdProportion = 1173;
    static constexpr int kIdCountLabel = 1043;
    static constexpr int kIdProportionLabel = 1084;

    CPolyOptDlg(QWidget* parent, CImagePaintArea& canvas);
    ~CPolyOptDlg() override;

    void OnCommand(int id) override;
    void OnRegularPolygon();
    void OnResetProportion();

protected:
    void InitControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplySymmetry();
    CIconSlider* m_count;
    CIconSlider* m_proportion;
};

class CRectOptDlg : public CCanvasToolPanel
{
    Q_OBJECT

public:
    static constexpr int kIdRoundX = 1065;
    static constexpr int kIdRoundY = 1066;
    static constexpr int kIdLink = 1150;

    CRectOptDlg(QWidget* parent, CImagePaintArea& canvas);
    ~CRectOptDlg() override;

    void OnCommand(int id) override;
    void OnLink();

protected:
    void InitControls() override;

private:
    CIconSlider* m_width;
    CIconSlider* m_height;
};

class CReplaceOptDlg : public CCanvasToolPanel
{
    Q_OBJECT

public:
    static constexpr int kIdHue = 1148;
    static constexpr int kIdLuminance = 1149;
    static constexpr int kIdSingleDest = 1150;

    CReplaceOptDlg(QWidget* parent, CImagePaintArea& canvas);
    ~CReplaceOptDlg() override;

    void OnCommand(int id) override;
    void OnSingleDest();

protected:
    void InitControls() override;

private:
    void ApplyParams();
    CIconSlider* m_hue;
    CIconSlider* m_luminance;
};
