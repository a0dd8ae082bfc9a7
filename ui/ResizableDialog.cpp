#include "ui/ResizableDialog.h"

#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/GdiPaint.h"
#include "ui/SysColors.h"
#include "ui/WindowKeys.h"

#include <QAbstractButton>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kScrollUnit = 4; // pixels per scroll unit
constexpr int kWheelNotch = 120;
constexpr int kGripMetric = 17; // scroll bar width and height at 96 DPI
constexpr int kNoLeftEdge = 1000000;

int Nearest(double v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

CResizableDialog::CResizableDialog(QWidget* parent)
    : QDialog(parent)
{
}

CResizableDialog::~CResizableDialog()
{
    if (m_placementSave && m_initialised)
        SavePlacement();
    m_anchors.clear();
}

PackedDpi CResizableDialog::CurrentWindowDpi() const
{
    return WindowPackedDpi(this);
}

RECT CResizableDialog::ChildRect(const QWidget* child) const
{
    if (!child)
        return RECT {};
    return qn::ui::ToRect(child->geometry());
}

void CResizableDialog::setVisible(bool visible)
{
    if (visible && !m_initialised) {
        OnInitDialog();
        ApplyTrackingSize();
    }
    if (visible && m_placementSave && !m_placementRestored)
        RestorePlacement();
    QDialog::setVisible(visible);
}

bool CResizableDialog::OnInitDialog()
{
    m_referenceDpi = CurrentWindowDpi();
    if (m_modalFrame)
        m_sizeGrip = false;
    UpdateGripRect();
    unsigned dpiX = PackedDpiX(m_referenceDpi);
    m_minTrackSize = SIZE { MulDivRound(width(), kDesignDpi, dpiX), MulDivRound(height(), kDesignDpi, dpiX) };
    m_arrangedLayout = GetLayoutRect();
    m_initialised = true;
    m_anchors.clear();
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && child != m_scrollBar)
            AnchorControl(child, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, true, true);
    }
    ConnectButtons();
    WatchControlKeys();
    // Made after the children were recorded: the first layout pass moves what is anchored
    // to the bottom up above it.
    if (m_bStatusBar)
        CreateStatusBar();
    return true;
}

void CResizableDialog::CreateStatusBar()
{
    m_sizeGrip = false;
    UpdateGripRect();
    m_statusBar = new QStatusBar(this);
    qn::ui::SetControlId(m_statusBar, qn::ui::kIdStatusBar);
    m_statusPane = new QLabel(m_statusBar);
    m_statusPane->setTextFormat(Qt::PlainText);
    m_statusBar->addWidget(m_statusPane, 1);
    PlaceStatusBar();
    m_statusBar->show();
}

void CResizableDialog::PlaceStatusBar()
{
    m_statusBarHeight = m_statusBar->sizeHint().height();
    m_statusBar->setGeometry(0, height() - m_statusBarHeight, width(), m_statusBarHeight);
}

RECT CResizableDialog::AnchorArea() const
{
    RECT r = GetLayoutRect();
    r.bottom -= m_statusBarHeight;
    return r;
}

void CResizableDialog::ConnectButtons()
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        int id = qn::ui::ControlId(button);
        if (id <= 0 || button->property("qnCommandConnected").toBool())
            continue;
        button->setProperty("qnCommandConnected", true);
        // Asked when the button acts, so that the flag may be set after the connection.
        auto onPress = [button] {
            const auto* own = qobject_cast<const CButtonST*>(button);
            return own && own->m_commandOnPress;
        };
        connect(button, &QAbstractButton::clicked, this, [this, id, onPress] {
            if (!onPress())
                OnCommand(id);
        });
        connect(button, &QAbstractButton::pressed, this, [this, id, onPress] {
            if (onPress())
                OnCommand(id);
        });
    }
}

void CResizableDialog::OnCommand(int id)
{
    if (id == qn::ui::kIdOk)
        OnOK();
    else if (id == qn::ui::kIdCancel)
        OnCancel();
}

void CResizableDialog::AnchorControl(
    QWidget* child, SIZE topLeft, SIZE bottomRight, bool inScrollExtent, bool)
{
    if (!child || child->isWindow() || child->parentWidget() != this)
        return;
    RemoveAnchor(child);
    SAnchorRule rule { .topLeft = topLeft, .bottomRight = bottomRight };
    if (topLeft != ANCHOR_NONE) {
        RECT layout = ToReferenceDpi(m_initialised ? m_arrangedLayout : AnchorArea());
        RECT c = ChildRect(child);
        c.top += m_scrollPos * kScrollUnit;
        c.bottom += m_scrollPos * kScrollUnit;
        rule = MeasureAnchors(
            ToReferenceDpi(c), SIZE { layout.Width(), layout.Height() }, topLeft, bottomRight);
    }
    m_anchors.push_back(SAnchor { rule, child, m_referenceDpi, inScrollExtent });
}

void CResizableDialog::ReanchorControl(QWidget* child)
{
    auto it = std::find_if(
        m_anchors.begin(), m_anchors.end(), [child](const SAnchor& a) { return a.child == child; });
    if (it == m_anchors.end())
        return;
    SAnchor old = *it;
    AnchorControl(child, old.topLeft, old.bottomRight, old.inScrollExtent, false);
}

void CResizableDialog::ReanchorAllControls()
{
    std::vector<SAnchor> copy = m_anchors;
    m_anchors.clear();
    for (const SAnchor& a : copy) {
        if (a.child)
            AnchorControl(a.child, a.topLeft, a.bottomRight, a.inScrollExtent, false);
    }
}

void CResizableDialog::RemoveAnchor(QWidget* child)
{
    std::erase_if(m_anchors, [child](const SAnchor& a) { return a.child == child; });
}

void CResizableDialog::SetAnchorInScrollExtent(QWidget* child, bool inScrollExtent)
{
    for (SAnchor& a : m_anchors) {
        if (a.child == child)
            a.inScrollExtent = inScrollExtent;
    }
}

void CResizableDialog::ShowSizeGrip(bool show)
{
    if (show == m_sizeGrip)
        return;
    m_sizeGrip = show;
    update(m_gripRect);
    UpdateGripRect();
    update(m_gripRect);
}

void CResizableDialog::UpdateGripRect()
{
    if (!m_sizeGrip) {
        m_gripRect = QRect();
        return;
    }
    PackedDpi dpi = CurrentWindowDpi();
    int w = MulDivRound(kGripMetric, PackedDpiX(dpi), kDesignDpi);
    int h = MulDivRound(kGripMetric, PackedDpiY(dpi), kDesignDpi);
    m_gripRect = QRect(width() - w, height() - h, w, h);
}

RECT CResizableDialog::GetLayoutRect() const
{
    RECT r = ClientRect();
    if (m_scrollBar && m_scrollBar->isVisible())
        r.right -= m_scrollBar->width();
    if (m_minTrackInUse) {
        PackedDpi dpi = CurrentWindowDpi();
        int minHeight = MulDivRound(m_minTrackSize.cy, PackedDpiY(dpi), kDesignDpi);
        if (height() < minHeight)
            r.bottom += minHeight - height();
    }
    return r;
}

void CResizableDialog::ArrangeControls(bool redraw)
{
    RECT area = ClientRect();
    if (m_scrollBar && m_scrollBar->isVisible())
        area.right -= m_scrollBar->width();
    if (m_statusBar) {
        PlaceStatusBar();
        area.bottom -= m_statusBarHeight;
    }
    if (area.Width() == m_lastLayoutSize.cx && area.Height() == m_lastLayoutSize.cy)
        return;
    m_lastLayoutSize = SIZE { area.Width(), area.Height() };
    PackedDpi d = CurrentWindowDpi();
    if (m_sizeGrip) {
        update(m_gripRect);
        UpdateGripRect();
        update(m_gripRect);
    }
    area = AnchorArea();
    m_arrangedLayout = area;
    const SIZE areaSize { area.Width(), area.Height() };
    int scrolled = m_scrollPos * kScrollUnit;
    // A child may anchor itself again from its own resize handler: walk a copy of the list.
    const std::vector<SAnchor> anchors = m_anchors;
    for (const SAnchor& a : anchors) {
        if (!a.child || a.topLeft == ANCHOR_NONE)
            continue;
        RECT n = PlaceAnchored(a, areaSize, d, a.dpi);
        n.top -= scrolled;
        n.bottom -= scrolled;
        if (n == ChildRect(a.child))
            continue;
        a.child->setGeometry(qn::ui::ToQRect(n));
    }
    if (redraw)
        update();
}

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

namespace {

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

void CResizableDialog::OnSize()
{
    QSize size = this->size();
    if (size.width() == 0 || isMinimized() || !m_initialised)
        return;
    ArrangeControls(false);
    ScrollToTop(false);
    UpdateScrollRange(true);
}

void CResizableDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    OnSize();
}

void CResizableDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    WatchControlKeys();
    ApplyTrackingSize();
    WatchScreen();
}

void CResizableDialog::WatchScreen()
{
    QWindow* window = windowHandle();
    if (!window || m_watchingScreen)
        return;
    m_watchingScreen = true;
    m_currentDpi = CurrentWindowDpi();
    connect(window, &QWindow::screenChanged, this, [this] {
        PackedDpi now = CurrentWindowDpi();
        if (now != m_currentDpi)
            OnScreenDpiChanged(now, QCursor::pos());
    });
}

// What the window system would suggest for the new DPI: the same size in inches, about the
// pointer while the user drags the window, else from its top-left corner.
void CResizableDialog::OnScreenDpiChanged(PackedDpi newDpi, QPoint cursor)
{
    const PackedDpi old = m_currentDpi != 0 ? m_currentDpi : m_referenceDpi;
    QRect suggested = WindowRect();
    if (old != 0 && newDpi != 0) {
        const double kx = double(PackedDpiX(newDpi)) / PackedDpiX(old);
        const double ky = double(PackedDpiY(newDpi)) / PackedDpiY(old);
        QPoint origin = suggested.topLeft();
        if (m_inSizeMove)
            origin = QPoint(cursor.x() - Nearest((cursor.x() - origin.x()) * kx),
                cursor.y() - Nearest((cursor.y() - origin.y()) * ky));
        suggested = QRect(origin, QSize(Nearest(suggested.width() * kx), Nearest(suggested.height() * ky)));
    }
    OnDpiChanged(newDpi, suggested);
}

void CResizableDialog::OnEnterSizeMove()
{
    m_inSizeMove = true;
}

void CResizableDialog::OnExitSizeMove()
{
    m_inSizeMove = false;
}

void CResizableDialog::OnDpiChanged(PackedDpi newDpi, const QRect& suggested)
{
    bool changed = m_currentDpi != 0 && m_currentDpi != newDpi;
    m_previousDpi = m_currentDpi;
    m_currentDpi = newDpi;
    m_inDpiChange = true;
    SIZE savedMin;
    bool savedInUse = false;
    GetMinTrackSize(savedMin, savedInUse);
    RECT n = qn::ui::ToRect(WindowRect());
    RECT r = qn::ui::ToRect(suggested);
    if (changed) {
        PreDpiChange();
        int w = n.Width(), h = n.Height();
        if (w != r.Width()) {
            int dw = Nearest(w * static_cast<double>(PackedDpiX(newDpi)) / PackedDpiX(m_previousDpi)) - w;
            int dh = Nearest(h * static_cast<double>(PackedDpiY(newDpi)) / PackedDpiY(m_previousDpi)) - h;
            if (m_inSizeMove) {
                int shift = Nearest(static_cast<double>(n.left - r.left) * dw / (r.Width() - w));
                n.left -= shift;
                n.right += dw - shift;
            } else {
                n.right += dw;
            }
            n.bottom += dh;
            r = n;
            // The window must not be held smaller than its new size while it is moved.
            int extraX = Nearest(PackedDpiX(newDpi) * m_minSizeExtra.cx / static_cast<double>(kDesignDpi));
            int extraY = Nearest(PackedDpiY(newDpi) * m_minSizeExtra.cy / static_cast<double>(kDesignDpi));
            m_minTrackSize = SIZE { MulDivRound(n.Width() - extraX, kDesignDpi, PackedDpiX(newDpi)),
                MulDivRound(n.Height() - extraY, kDesignDpi, PackedDpiY(newDpi)) };
            m_minTrackInUse = true;
            ApplyTrackingSize();
        }
    }
    SetWindowRect(qn::ui::ToQRect(r));
    if (changed) {
        SetMinTrackSize(savedMin, savedInUse);
        PostDpiChange();
    }
    m_inDpiChange = false;
}

void CResizableDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!m_sizeGrip || isMaximized() || m_gripRect.isEmpty())
        return;
    QPainter painter(this);
    QColor light = qn::ui::ToQColor(qn::ui::GetSysColor(qn::ui::SysColor::ButtonHighlight));
    QColor dark = qn::ui::ToQColor(qn::ui::GetSysColor(qn::ui::SysColor::ButtonShadow));
    QRect g = m_gripRect;
    for (int k = 3; k < g.width(); k += 4) {
        painter.setPen(dark);
        painter.drawLine(g.right() - k + 1, g.bottom(), g.right(), g.bottom() - k + 1);
        painter.setPen(light);
        painter.drawLine(g.right() - k, g.bottom(), g.right(), g.bottom() - k);
    }
}

void CResizableDialog::mousePressEvent(QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    if (m_sizeGrip && event->button() == Qt::LeftButton && m_gripRect.contains(p) && p.x() >= 0 && p.y() >= 0
        && windowHandle()) {
        windowHandle()->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
        return;
    }
    QDialog::mousePressEvent(event);
}

bool CResizableDialog::OnHelpInfo()
{
    if (!qn::ui::FindControl(this, qn::ui::kIdHelpCommand))
        return false;
    OnCommand(qn::ui::kIdHelpCommand);
    return true;
}

void CResizableDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && OnHelpInfo())
        return;
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            OnCancel();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnOK();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void CResizableDialog::WatchControlKeys()
{
    qn::ui::WatchControlKeys(*this);
}

bool CResizableDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (qn::ui::TakeWindowKey(*this, watched, *event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CResizableDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    OnCancel();
}
