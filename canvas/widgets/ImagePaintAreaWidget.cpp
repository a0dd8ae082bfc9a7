#include "canvas/widgets/ImagePaintAreaWidget.h"

#include "canvas/widgets/ToolCursors.h"
#include "ui/DibImage.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <cmath>

CImagePaintAreaWidget::CImagePaintAreaWidget(QWidget* parent)
    : QWidget(parent)
    , m_hBar(new QScrollBar(Qt::Horizontal, this))
    , m_vBar(new QScrollBar(Qt::Vertical, this))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_hBar->hide();
    m_vBar->hide();
    connect(m_hBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncingBars)
            m_area.OnHScroll(ScrollAction::ThumbTrack, value);
    });
    connect(m_vBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncingBars)
            m_area.OnVScroll(ScrollAction::ThumbTrack, value);
    });
    UpdateViewSize();
}

CImagePaintAreaWidget::~CImagePaintAreaWidget() = default;

void CImagePaintAreaWidget::SetGridVisible(bool visible)
{
    m_gridVisible = visible;
    update();
}

void CImagePaintAreaWidget::SetModified()
{
    emit modified();
}

void CImagePaintAreaWidget::EnableUndo(bool enable)
{
    emit undoEnabled(enable);
}

void CImagePaintAreaWidget::EnableRedo(bool enable)
{
    emit redoEnabled(enable);
}

void CImagePaintAreaWidget::PostCanvasNotice(int code)
{
    // Posted, not sent: the main window reads the canvas after the handler that changed it returned.
    QMetaObject::invokeMethod(
        this, [this, code] { emit canvasNotice(code); }, Qt::QueuedConnection);
}

void CImagePaintAreaWidget::Invalidate()
{
    update();
}

void CImagePaintAreaWidget::UpdateNow()
{
    // Not repainted on the spot: the controls that the same command changes are painted in
    // the same pass, so the window paints once per change.
    update();
}

void CImagePaintAreaWidget::RepaintLinkedWindows()
{
    emit linkedWindowsNeedRepaint();
}

void CImagePaintAreaWidget::SetStatusText(CanvasStatus window, const std::string& text)
{
    emit statusTextChanged(int(window), QString::fromStdString(text));
}

void CImagePaintAreaWidget::SetCursor(CanvasCursor cursor)
{
    if (cursor == CanvasCursor::Default)
        unsetCursor();
    else
        setCursor(ToolCursor(cursor, devicePixelRatioF()));
}

POINT CImagePaintAreaWidget::CursorPos() const
{
    const QPoint global = QCursor::pos();
    // A pop-up list or menu opened over the canvas takes the pointer: the canvas then shows
    // no crosshair or brush outline under it. So does a question or dialog, wherever it
    // stands: the canvas takes no pointer until it is gone. A drag goes on wherever the
    // pointer is.
    if (!m_capture) {
        const QWidget* modal = QApplication::activeModalWidget();
        const QWidget* popup = QApplication::activePopupWidget();
        if ((modal && modal != window() && !modal->isAncestorOf(this))
            || (popup && !popup->isAncestorOf(this)))
            return POINT { -1, -1 };
        const QWidget* under = QApplication::widgetAt(global);
        if (under != this && !isAncestorOf(under))
            return POINT { -1, -1 };
    }
    return DevicePoint(QPointF(mapFromGlobal(global)));
}

void CImagePaintAreaWidget::showEvent(QShowEvent* event)
{
    window()->installEventFilter(this);
    QWidget::showEvent(event);
}

void CImagePaintAreaWidget::leaveEvent(QEvent* event)
{
    update();
    QWidget::leaveEvent(event);
}

bool CImagePaintAreaWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window()
        && (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked))
        update();
    return QWidget::eventFilter(watched, event);
}

void CImagePaintAreaWidget::SetTimer(int id, int milliseconds)
{
    KillTimer(id);
    m_timers[id] = startTimer(milliseconds);
}

void CImagePaintAreaWidget::KillTimer(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    killTimer(it->second);
    m_timers.erase(it);
}

void CImagePaintAreaWidget::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            m_area.OnTimer(id);
            return;
        }
    }
    QWidget::timerEvent(event);
}

POINT CImagePaintAreaWidget::DevicePoint(const QPointF& logical) const
{
    const qreal ratio = devicePixelRatioF();
    return { int(std::floor(logical.x() * ratio)), int(std::floor(logical.y() * ratio)) };
}

unsigned CImagePaintAreaWidget::Flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= kMouseLeft;
    if (buttons & Qt::RightButton)
        flags |= kMouseRight;
    if (modifiers & Qt::ShiftModifier)
        flags |= kMouseShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kMouseControl;
    return flags;
}

void CImagePaintAreaWidget::UpdateViewSize()
{
    const qreal ratio = devicePixelRatioF();
    m_area.SetViewSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    m_area.SetScrollBarExtent(int(std::lround(style()->pixelMetric(QStyle::PM_ScrollBarExtent) * ratio)));
}

void CImagePaintAreaWidget::RefreshZoom()
{
    UpdateViewSize();
    m_area.SetZoom(ZOOM_REFRESH);
}

void CImagePaintAreaWidget::resizeEvent(QResizeEvent* event)
{
    // The image is not re-fitted: the owner sets the zoom when it wants to.
    UpdateViewSize();
    PlaceScrollBars();
    QWidget::resizeEvent(event);
}

void CImagePaintAreaWidget::ScrollBarsChanged()
{
    m_syncingBars = true;
    const ScrollBarState& h = m_area.HorizontalBar();
    const ScrollBarState& v = m_area.VerticalBar();
    m_hBar->setRange(0, h.maximum);
    m_hBar->setPageStep(kScrollPage);
    m_hBar->setValue(m_area.GetScrollX());
    m_hBar->setVisible(h.visible);
    m_vBar->setRange(0, v.maximum);
    m_vBar->setPageStep(kScrollPage);
    m_vBar->setValue(m_area.GetScrollY());
    m_vBar->setVisible(v.visible);
    m_syncingBars = false;
    PlaceScrollBars();
}

void CImagePaintAreaWidget::PlaceScrollBars()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int right = m_vBar->isVisibleTo(this) ? extent : 0;
    const int bottom = m_hBar->isVisibleTo(this) ? extent : 0;
    m_hBar->setGeometry(0, height() - extent, width() - right, extent);
    m_vBar->setGeometry(width() - extent, 0, extent, height() - bottom);
}

void CImagePaintAreaWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_area.DrawItem(&m_picture);
    QImage picture = qn::ui::DibImage(m_picture);
    if (picture.isNull()) {
        painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
        return;
    }
    // One device pixel per picture pixel: no scaling, so nothing is smoothed.
    picture.setDevicePixelRatio(devicePixelRatioF());
    painter.drawImage(QPointF(0, 0), picture);
}

void CImagePaintAreaWidget::mousePressEvent(QMouseEvent* event)
{
    const POINT p = DevicePoint(event->position());
    const unsigned flags = Flags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        m_area.OnLButtonDown(flags, p);
    else if (event->button() == Qt::RightButton)
        m_area.OnRButtonDown(flags, p);
}

void CImagePaintAreaWidget::mouseMoveEvent(QMouseEvent* event)
{
    const POINT p = DevicePoint(event->position());
    m_area.OnMouseMove(Flags(event->buttons(), event->modifiers()), p);
    // The select tool sets its own cursor from the move handler.
    if (m_area.GetTool() != TOOL_SELECT)
        SetCursor(m_area.OnSetCursor(p));
}

void CImagePaintAreaWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const POINT p = DevicePoint(event->position());
    const unsigned flags = Flags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        m_area.OnLButtonUp(flags, p);
    else if (event->button() == Qt::RightButton)
        m_area.OnRButtonUp(flags, p);
}

void CImagePaintAreaWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is the double click alone, as the
    // canvas expects: its release then finds no stroke and is ignored.
    if (event->button() == Qt::LeftButton)
        m_area.OnLButtonDblClk(Flags(event->buttons(), event->modifiers()), DevicePoint(event->position()));
}
