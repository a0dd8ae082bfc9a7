// The main window's canvas: connected to the window, given the current image
// and the remembered tool, colours and zoom, and re-fitted whenever the window's
// size changes.

#include "app/CanvasSettings.h"
#include "app/QuindelDlg.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "ui/ControlId.h"
#include "ui/IconSlider.h"

#include <QResizeEvent>
#include <QTimer>

using namespace qn::app;

namespace {

constexpr int kMinPenSize = 1;
constexpr int kMaxPenSlider = 64;

// A press or release of a button on the canvas may have drawn, selected, picked a colour or
// placed the hotspot: once the canvas has taken it, the window shows the state it left, and
// after the release the colour toolbar's field shows the first brush colour.
class CRefreshAfterMouse : public QObject
{
public:
    CRefreshAfterMouse(QWidget* canvas, CQuindelDlgWidget& window)
        : QObject(canvas)
        , m_window(window)
    {
        canvas->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            QTimer::singleShot(0, &m_window, [window = &m_window] { window->RefreshFromState(); });
        else if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, &m_window, [window = &m_window] { window->OnCanvasClick(); });
        return false;
    }

private:
    CQuindelDlgWidget& m_window;
};

} // namespace

void CQuindelDlgWidget::ConnectCanvas()
{
    ConnectCanvasReadouts();
    new CRefreshAfterMouse(m_canvas, *this);
    Document().SetCanvas(&m_canvas->Area());
    connect(m_canvas, &CImagePaintAreaWidget::modified, this, [this] { Document().SetModified(true); });
    connect(m_canvas, &CImagePaintAreaWidget::linkedWindowsNeedRepaint, this, [this] {
        if (m_stripPlace)
            Strip()->ImagesEdited();
    });
}

// What the canvas starts with: the current image, the remembered tool, pen size,
// brush alphas and colours, and the remembered zoom (the zoom list's entry is one
// above the canvas's level).
void CQuindelDlgWidget::ApplyCanvasSettings()
{
    ApplySettingsToCanvas(m_settings, m_canvas->Area());
    m_penSizeSlider->SetRangeAndPos(kMinPenSize, kMaxPenSlider, m_settings.paint.penSize);
    m_canvas->SetGridVisible(m_settings.showGrid);
    ShowCurrentImageOnCanvas();
    m_menuPort->SetZoom(m_settings.zoom - 1);
    UpdateColorInfo();
    RefreshFromState();
}

void CQuindelDlgWidget::TakeCanvasSettings()
{
    const CImagePaintArea& area = m_canvas->Area();
    // The hotspot tool has no button to come back to.
    m_settings.lastTool = ClampLastTool(area.GetTool() + kFirstToolButton);
    m_settings.paint = area.GetPaintSettings();
    m_settings.zoom = area.GetZoomLevel() + 1;
}

void CQuindelDlgWidget::ShowCurrentImageOnCanvas()
{
    if (!m_canvas)
        return;
    CQuindelDlg& doc = Document();
    const int index = doc.GetCurrentIndex();
    if (index < 0 || index >= doc.GetImageCount())
        return;
    // The canvas's view must be the widget's present size before the image is
    // fitted into it, or a fit of a view not laid out yet falls back to zoom 1.
    m_canvas->UpdateViewSize();
    doc.PutCurrentImageOnCanvas();
    // Each image keeps its own hotspot: the hotspot tool shows the one of this image.
    doc.MarkHotspotOnCanvas();
    // A new image was painted at once with the anchor of the image before.
    if (doc.m_nHotspotX >= 0)
        m_canvas->update();
    RefreshFromState();
}

void CQuindelDlgWidget::resizeEvent(QResizeEvent* event)
{
    // The strip's width depends on where its slider stands, which the layout moves only
    // after the strip: it is measured again once every control stands in its new place.
    m_arrangingControls = true;
    CToolDlg::resizeEvent(event);
    m_arrangingControls = false;
    if (m_stripPlace)
        Strip()->UpdateLayout();
    // The controls are laid out again by now: the image is fitted to the canvas's
    // new size, but not while the window is minimised.
    if (m_canvas && !isMinimized())
        m_canvas->RefreshZoom();
}
