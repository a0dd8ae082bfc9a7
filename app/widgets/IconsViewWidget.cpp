/*
 * Paints the image strip and routes mouse, timer and wheel input to a strip model held by
 * reference. The model owns the layout, selection, scrolling and thumbnails. The widget feeds it
 * sizes and font measures, draws the visible cells it lists, and reports back to its owner through
 * the optional onScrollRange, onChooseColor and onWheel callbacks. After each paint it keeps the
 * thumbnail pixels it drew in m_painted. ImagesEdited compares those pixels with freshly composed
 * ones and repaints only when a visible thumbnail differs. A left press may start a drag timer
 * that keeps polling the cursor until the model ends the drag.
 */
#include "app/widgets/IconsViewWidget.h"

#include "app/widgets/MainMenuBar.h"
#include "ui/ButtonFace.h"
#include "ui/DibImage.h"
#include "ui/GdiPaint.h"
#include "ui/UiText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

using namespace qn::app;

namespace {

// Only Shift and Control reach the model as kMk bits; every other modifier is dropped.
unsigned Flags(const QMouseEvent& event)
{
    unsigned flags = 0;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= kMkShift;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= kMkControl;
    return flags;
}

// The position is truncated to whole widget pixels.
POINT At(const QMouseEvent& event)
{
    return { int(event.position().x()), int(event.position().y()) };
}

} // namespace

CIconsViewWidget::CIconsViewWidget(CQuindelDlg& document, CMenuPort& port, QWidget* parent)
    : QWidget(parent)
    , m_model(document)
    , m_port(port)
{
    // paintEvent fills the whole rect before drawing, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateMetrics();
}

void CIconsViewWidget::UpdateMetrics()
{
    // One line of text in the widget's font; the model uses it for the height of the label band.
    const int textHeight = fontMetrics().size(Qt::TextSingleLine, QStringLiteral("WWW")).height();
    // The slider's width is the room the strip gives up while the slider shows.
    const int sliderWidth = fontMetrics().averageCharWidth() * 2;
    // Runs at construction and on every resize, so the model always lays out for the current size
    // and font.
    m_model.SetMetrics(width(), height(), textHeight, sliderWidth);
}

void CIconsViewWidget::ReportScroll()
{
    // Passes the largest scroll position and the current one, and does nothing when no callback is
    // set.
    if (onScrollRange)
        onScrollRange(m_model.ScrollMax(), m_model.GetScrollPos());
}

void CIconsViewWidget::UpdateLayout()
{
    UpdateMetrics();
    // The scroll bar is attached after the new metrics are set, so its range fits the new size.
    m_model.AttachScrollBar();
    ReportScroll();
    update();
}

void CIconsViewWidget::ScrollToImage(int index)
{
    // The model's position changes here, so the owner is told the new range and position.
    m_model.ScrollToImage(index);
    ReportScroll();
    update();
}

void CIconsViewWidget::SetScrollPos(int pos)
{
    // Unlike ScrollToImage, this reports nothing back to the owner.
    m_model.SetScrollPos(pos);
    update();
}

std::vector<uint32_t> CIconsViewWidget::Thumbnail(const SStripCell& cell) const
{
    // Composes a thumbnail the same way paintEvent does, so the comparison in ImagesEdited matches
    // like with like. It returns an empty vector when the image has no pixels.
    CDib thumb;
    m_model.ComposeThumbnail(cell, &thumb);
    const uint32_t* pixels = static_cast<const CDib&>(thumb).GetPixels();
    if (!pixels)
        return {};
    // The width and height are multiplied as size_t, so a large thumbnail's pixel count cannot
    // overflow int.
    return std::vector<uint32_t>(pixels, pixels + size_t(thumb.GetWidth()) * size_t(thumb.GetHeight()));
}

void CIconsViewWidget::ImagesEdited()
{
    // The canvas tells while the window paints, and the strip may be painted later in the
    // same pass: look once that pass is over.
    if (m_editCheckPending)
        return;
    m_editCheckPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_editCheckPending = false;
            // The first visible cell with no stored pixels, or with pixels that differ, triggers
            // one repaint. When every cell matches, nothing is repainted.
            for (const SStripCell& cell : m_model.VisibleCells()) {
                auto painted = m_painted.find(cell.index);
                if (painted == m_painted.end() || painted->second != Thumbnail(cell)) {
                    update();
                    return;
                }
            }
        },
        Qt::QueuedConnection);
}

void CIconsViewWidget::resizeEvent(QResizeEvent*)
{
    UpdateLayout();
}

void CIconsViewWidget::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), qn::ui::ToQColor(kStripBackground));
    CDib thumb;
    // Rebuilt on every paint, so it holds only the cells drawn in this pass.
    m_painted.clear();
    for (const SStripCell& cell : m_model.VisibleCells()) {
        const QRect cellRect = qn::ui::ToQRect(cell.cell);
        if (cell.selected)
            dc.fillRect(qn::ui::ToQRect(cell.imageArea), qn::ui::ToQColor(cell.color));
        if (cell.current) {
            dc.setPen(Qt::black);
            dc.drawRect(cellRect.adjusted(0, 0, -1, -1));
        }
        m_model.ComposeThumbnail(cell, &thumb);
        // Only thumbnails that have pixels are recorded.
        if (const uint32_t* pixels = static_cast<const CDib&>(thumb).GetPixels())
            m_painted[cell.index].assign(pixels, pixels + size_t(thumb.GetWidth()) * size_t(thumb.GetHeight()));
        dc.drawImage(
            cell.thumbnailAt.x, cell.thumbnailAt.y, qn::ui::DibImage(static_cast<const CDib&>(thumb)));
        // The label band runs the full width of the cell, from the bottom of the image area to the
        // bottom of the cell.
        const QRect band(cellRect.left(), cell.imageArea.bottom, cellRect.width(),
            cell.cell.bottom - cell.imageArea.bottom);
        dc.setPen(palette().color(QPalette::WindowText));
        dc.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, qn::ui::ToQt(cell.label));
    }
    // The outermost pixels: inside them the current cell keeps its own black frame.
    const QRect frame = rect();
    // The top and left edges take the frame colour offset by minus kStripFrameShade; the bottom
    // and right edges take plus kStripFrameShade.
    dc.setPen(qn::ui::ToQColor(qn::ui::OffsetColor(m_model.m_frameColor, -kStripFrameShade)));
    dc.drawLine(frame.topLeft(), frame.topRight());
    dc.drawLine(frame.topLeft(), frame.bottomLeft());
    dc.setPen(qn::ui::ToQColor(qn::ui::OffsetColor(m_model.m_frameColor, kStripFrameShade)));
    dc.drawLine(frame.bottomLeft(), frame.bottomRight());
    dc.drawLine(frame.topRight(), frame.bottomRight());
}

void CIconsViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The drag timer starts only when the model accepts the press; timerEvent then polls every
        // kStripDragMs.
        if (m_model.OnLButtonDown(Flags(*event), At(*event)))
            m_dragTimer.start(kStripDragMs, this);
        update();
    } else if (event->button() == Qt::RightButton) {
        // The right press only goes to the model; the menu opens on release.
        m_model.OnRButtonDown(At(*event));
        update();
    }
}

void CIconsViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without the left button held are not passed to the model.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_model.OnMouseMove(Flags(*event), At(*event));
    update();
}

void CIconsViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The menu opens at the release point in screen coordinates, and the left-button handling
        // below is skipped.
        TrackStripMenu(m_port, this, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Any auto-scroll stops here; onChooseColor runs only when the model reports true and a
    // callback is set.
    m_dragTimer.stop();
    if (m_model.OnLButtonUp(Flags(*event)) && onChooseColor)
        onChooseColor();
}

void CIconsViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click selects nothing.
    if (event->button() == Qt::LeftButton)
        m_model.OnLButtonDblClk();
}

void CIconsViewWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_dragTimer.timerId())
        return;
    // Timer events carry no position, so the cursor is read here; scrolling goes on while the
    // mouse rests outside the strip.
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const int before = m_model.GetScrollPos();
    // When the model returns false the drag is over, and the timer stops.
    if (!m_model.OnTimer({ cursor.x(), cursor.y() })) {
        m_dragTimer.stop();
        return;
    }
    // The owner hears of a scroll, and the strip repaints, only when the position actually moved.
    if (m_model.GetScrollPos() != before) {
        ReportScroll();
        update();
    }
}

void CIconsViewWidget::wheelEvent(QWheelEvent* event)
{
    // With no callback set the event is ignored, so it goes on to the parent widget.
    if (!onWheel) {
        event->ignore();
        return;
    }
    // Only the vertical angle delta is passed on, in eighths of a degree as Qt gives it: 120 per
    // notch on most mice.
    onWheel(event->angleDelta().y());
    event->accept();
}
