#pragma once

#include "platform/WinTypes.h"
#include "ui/ToolDlg.h"

#include <string>

class CButtonST;
class CColorButton;
class CColorSelectorST;
class CIconSlider;
class CImagePaintArea;

// What the colour toolbar needs of the main window.
class CColorToolbarHost
{
public:
    virtual ~CColorToolbarHost() = default;
    virtual CImagePaintArea& PaintArea() = 0;
    // The canvas's colours changed: the main window shows them again, the swatches among them.
    virtual void UpdateColorInfo() = 0;
    virtual void RedrawCanvas() = 0;
    // The canvas window's top-left corner in global coordinates.
    virtual QPoint CanvasTopLeft() const = 0;
    // A colour picked in the field turns gradient fill off, so that the next fill is solid.
    virtual void StopGradientFill() = 0;
};

// The colour tool window: the canvas's two brush colours with their opacity and the edit area's
// background colour, and a hue and saturation field with rows of recent and standard colours.
// It holds no colour of its own: every change goes to the canvas at once, and the swatches show
// what the main window reads back from the canvas.
class CColorToolbar : public CToolDlg
{
    Q_OBJECT

public:
    static constexpr int kIdHistoryRows = 1098;
    static constexpr int kIdStandardRows = 1017;
    static constexpr int kIdPin = 1015;
    static constexpr int kIdField = 1060;
    static constexpr int kIdFirstOpaque = 1149;
    static constexpr int kIdFirstSwatch = 1027;
    static constexpr int kIdFirstTransparent = 1146;
    static constexpr int kIdFirstSlider = 1158;
    static constexpr int kIdSecondOpaque = 1150;
    static constexpr int kIdSecondSwatch = 1029;
    static constexpr int kIdSecondTransparent = 1147;
    static constexpr int kIdSecondSlider = 1159;
    static constexpr int kIdBackgroundSwatch = 1028;
    static constexpr unsigned kIconHistoryRows = 196;
    static constexpr unsigned kIconStandardRows = 197;
    static constexpr unsigned kIconPinned = 199;
    static constexpr unsigned kIconUnpinned = 201;
    static constexpr unsigned kIconSmallHelp = 332;

    // host null: a toolbar that changes nothing (the main window does not exist).
    CColorToolbar(CColorToolbarHost* host, QWidget* parent = nullptr);

    // The least width the toolbar holds its controls in, at the font `at` shows.
    static int LeastWidth(const QWidget* at);

    bool OnInitDialog() override;
    void RefreshInterface() override;
    void OnCommand(int id) override;

    // What the swatches show, as the main window reads it from the canvas.
    struct SSwatch
    {
        COLORREF face = 0;
        std::string text;
    };
    void ShowColors(const SSwatch& first, const SSwatch& second, const SSwatch& background);

    bool HistoryRowsShown() const;
    bool StandardRowsShown() const;

    // The handlers, public so that the main menu's colour commands and tests reach them.
    void OnOpaqueBrushColor(bool second);
    void OnTranspBrushColor(bool second);
    void OnTransparencySlider(bool second);
    void OnFirstBrushColor();
    void OnSecondBrushColor();
    void OnColorSelector();
    // The menu's "Edit area background color ...": the popup beside the canvas.
    void OnEditAreaBackgroundColor();
    // The background swatch's colour, chosen in its popup or picked from the screen.
    void OnBackgroundSwatch();
    void OnHistoryOfColors();
    void OnStandard16Colors();
    void OnAutoHide();
    // The menu's "First brush color ..." and "Second brush color ...": the swatch counts as
    // clicked and its colour is applied again.
    void OnBrushColorCommand(bool second);

    CColorSelectorST* Field() const { return m_field; }
    CColorButton* Swatch(int id) const;
    CIconSlider* Slider(bool second) const { return second ? m_slider2 : m_slider1; }

private:
    void ShowPinIcon();
    void FitSwatchFont();
    void SetEditAreaBackground(COLORREF colour);

    CColorToolbarHost* m_host;
    CColorSelectorST* m_field = nullptr;
    CIconSlider* m_slider1 = nullptr;
    CIconSlider* m_slider2 = nullptr;
};
