// How a resizable dialog scrolls its content while it is smaller than its minimum: the range
// the anchored children overflow by, the vertical bar, and the line, page and wheel steps.

#include "ui/ResizableDialog.h"

#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

constexpr int kWheelNotch = 120;
constexpr int kNoLeftEdge = 1000000;

// The scroll request of one of the bar's own actions; -1 for a drag of the thumb, which the
// bar reports as a new value.
int ScrollCodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    default:
        return -1;
    }
}

} // namespace

void CResizableDialog::ScrollContentBy(int dy)
{
    if (dy == 0)
        return;
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && child != m_scrollBar && child != m_statusBar)
            child->move(child->x(), child->y() + dy);
    }
}

void CResizableDialog::ScrollToTop(bool redraw)
{
    if (!m_scrollingEnabled)
        return;
    ScrollContentBy(m_scrollPos * kScrollUnit);
    m_scrollPos = 0;
    if (m_scrollBar) {
        QSignalBlocker block(m_scrollBar);
        m_scrollBar->setValue(0);
    }
    if (redraw)
        update();
}

void CResizableDialog::UpdateScrollRange(bool redraw)
{
    if (!m_scrollingEnabled) {
        if (redraw)
            update();
        return;
    }
    int smallestLeft = kNoLeftEdge;
    int greatestBottom = 0;
    for (const SAnchor& a : m_anchors) {
        if (!a.child || !a.inScrollExtent)
            continue;
        RECT r = ChildRect(a.child);
        smallestLeft = std::min(smallestLeft, r.left);
        greatestBottom = std::max(greatestBottom, r.bottom);
    }
    // Content under the status bar is out of view as much as content below the window.
    const int visibleHeight = height() - m_statusBarHeight;
    m_scrollOverflow = greatestBottom > 0 ? (greatestBottom + smallestLeft - visibleHeight) / kScrollUnit : 0;
    bool hadRange = m_scrollRange > 0;
    m_scrollRange = std::max(0, m_scrollOverflow);
    m_scrollPos = std::min(m_scrollPos, m_scrollRange);
    if (m_scrollRange > 0 && !m_scrollBar) {
        m_scrollBar = new QScrollBar(Qt::Vertical, this);
        connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int v) { OnVScroll(SB_THUMBTRACK, v); });
        // The bar's arrows, page areas and keys step by the dialog's own steps (a page is the
        // whole overflow), not by the bar's: the position the bar was about to take is replaced
        // by the dialog's before the bar reports it.
        connect(m_scrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
            const int code = ScrollCodeOf(action);
            if (code < 0)
                return;
            OnVScroll(code, 0);
            m_scrollBar->setSliderPosition(m_scrollPos);
        });
    }
    if (m_scrollBar) {
        QSignalBlocker block(m_scrollBar);
        m_scrollBar->setRange(0, m_scrollRange);
        m_scrollBar->setValue(m_scrollPos);
        PackedDpi dpi = CurrentWindowDpi();
        int w = MulDivRound(kGripMetric, PackedDpiX(dpi), kDesignDpi);
        m_scrollBar->setGeometry(width() - w, 0, w, visibleHeight - (m_sizeGrip ? m_gripRect.height() : 0));
        m_scrollBar->setVisible(m_scrollRange > 0);
    }
    if (redraw || hadRange != (m_scrollRange > 0))
        update();
}

void CResizableDialog::ApplyScrollStep(int step)
{
    step = std::clamp(step, -m_scrollPos, m_scrollRange - m_scrollPos);
    if (step == 0)
        return;
    m_scrollPos += step;
    ScrollContentBy(-step * kScrollUnit);
    if (m_scrollBar) {
        QSignalBlocker block(m_scrollBar);
        m_scrollBar->setValue(m_scrollPos);
    }
    update();
}

void CResizableDialog::OnVScroll(int code, int thumbPos)
{
    if (!m_scrollingEnabled)
        return;
    int step = 0;
    switch (code) {
    case SB_LINEUP:
        step = -1;
        break;
    case SB_LINEDOWN:
        step = 1;
        break;
    case SB_PAGEUP:
        step = std::min(-m_scrollOverflow, -1);
        break;
    case SB_PAGEDOWN:
        step = std::max(m_scrollOverflow, 1);
        break;
    case SB_THUMBTRACK:
        step = thumbPos - m_scrollPos;
        break;
    case SB_TOP:
        step = -m_scrollPos;
        break;
    case SB_BOTTOM:
        step = m_scrollRange - m_scrollPos;
        break;
    default:
        break;
    }
    ApplyScrollStep(step);
}

void CResizableDialog::OnMouseWheel(int delta)
{
    if (!m_scrollingEnabled || m_scrollRange <= 0) {
        m_wheelRemainder = 0;
        return;
    }
    // Fine-grained wheels and touchpads send small deltas: a step needs a whole notch.
    m_wheelRemainder += delta;
    int step = m_scrollRange < 120 ? 5 : m_scrollRange / 20;
    while (m_wheelRemainder <= -kWheelNotch) {
        m_wheelRemainder += kWheelNotch;
        ApplyScrollStep(step);
    }
    while (m_wheelRemainder >= kWheelNotch) {
        m_wheelRemainder -= kWheelNotch;
        ApplyScrollStep(-step);
    }
}

void CResizableDialog::wheelEvent(QWheelEvent* event)
{
    OnMouseWheel(event->angleDelta().y());
    QDialog::wheelEvent(event);
}
