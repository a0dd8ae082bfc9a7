/*
 * Keeps the children of a resizable dialog where their anchors place them as the dialog changes
 * size or DPI. OnInitDialog runs from setVisible before the first showing; it records the
 * reference DPI and the minimum size and anchors each direct child top-left. Each resize reaches
 * ArrangeControls through OnSize, which places anchored children in the anchor area and shifts
 * them up by the scroll position. Screen changes reach OnScreenDpiChanged and OnDpiChanged through
 * WatchScreen; buttons with a control id, Return, Esc, F1 and closing all end in OnCommand, OnOK
 * or OnCancel.
 */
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

// Rounds halves away from zero, as std::lround does: 2.5 gives 3 and -2.5 gives -3.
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
    // The placement is stored only when saving was enabled and the dialog was set up, so a dialog
    // destroyed before its first showing writes nothing.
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
    // Each showing tries again until the placement is restored, and it does so before the base
    // shows the window, so the window first appears at its stored place.
    if (visible && m_placementSave && !m_placementRestored)
        RestorePlacement();
    QDialog::setVisible(visible);
}

bool CResizableDialog::OnInitDialog()
{
    // The DPI at setup is the reference at which anchor margins are measured.
    m_referenceDpi = CurrentWindowDpi();
    // Fixed-size dialogs never get a grip.
    if (m_modalFrame)
        m_sizeGrip = false;
    UpdateGripRect();
    unsigned dpiX = PackedDpiX(m_referenceDpi);
    // The size at setup becomes the minimum, kept in design-DPI units so it can be scaled to
    // whatever DPI the window later has.
    m_minTrackSize = SIZE { MulDivRound(width(), kDesignDpi, dpiX), MulDivRound(height(), kDesignDpi, dpiX) };
    // Remembered so that children anchored before the first layout pass are measured against this
    // same area.
    m_arrangedLayout = GetLayoutRect();
    m_initialised = true;
    m_anchors.clear();
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Windows and the scroll bar are left out; each other direct child is anchored top-left to
        // top-left, which holds its place, until a subclass anchors it otherwise.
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
    // The status bar takes the bottom edge, so the size grip is turned off and its rectangle
    // emptied.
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
    // The height follows the bar's size hint each time it is placed, and AnchorArea subtracts it.
    m_statusBarHeight = m_statusBar->sizeHint().height();
    m_statusBar->setGeometry(0, height() - m_statusBarHeight, width(), m_statusBarHeight);
}

RECT CResizableDialog::AnchorArea() const
{
    RECT r = GetLayoutRect();
    // m_statusBarHeight stays 0 without a status bar, so this is then the layout rectangle.
    r.bottom -= m_statusBarHeight;
    return r;
}

void CResizableDialog::ConnectButtons()
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        int id = qn::ui::ControlId(button);
        // Buttons without a positive control id are skipped; the property keeps a second call from
        // connecting a button twice.
        if (id <= 0 || button->property("qnCommandConnected").toBool())
            continue;
        button->setProperty("qnCommandConnected", true);
        // Asked when the button acts, so that the flag may be set after the connection.
        auto onPress = [button] {
            const auto* own = qobject_cast<const CButtonST*>(button);
            return own && own->m_commandOnPress;
        };
        // Exactly one of the two connections acts: clicked, unless the button is a CButtonST with
        // m_commandOnPress set, in which case pressed.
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
    // Only the OK and Cancel ids act here; every other id is ignored unless a subclass overrides
    // OnCommand.
    if (id == qn::ui::kIdOk)
        OnOK();
    else if (id == qn::ui::kIdCancel)
        OnCancel();
}

void CResizableDialog::AnchorControl(
    QWidget* child, SIZE topLeft, SIZE bottomRight, bool inScrollExtent, bool)
{
    // Only direct children that are not windows can be anchored; anything else is ignored.
    if (!child || child->isWindow() || child->parentWidget() != this)
        return;
    // A child holds at most one anchor: any earlier one is dropped.
    RemoveAnchor(child);
    SAnchorRule rule { .topLeft = topLeft, .bottomRight = bottomRight };
    // With ANCHOR_NONE no margins are measured, and ArrangeControls never moves the child.
    if (topLeft != ANCHOR_NONE) {
        // Once set up, margins are measured against the area the children were last arranged in,
        // else against the present anchor area, both brought to the reference DPI.
        RECT layout = ToReferenceDpi(m_initialised ? m_arrangedLayout : AnchorArea());
        RECT c = ChildRect(child);
        // The child is measured as if unscrolled: at scroll position 3 a child shown at top 10 is
        // measured at top 22.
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
    // Copied because AnchorControl erases this entry before it adds the new one.
    SAnchor old = *it;
    AnchorControl(child, old.topLeft, old.bottomRight, old.inScrollExtent, false);
}

void CResizableDialog::ReanchorAllControls()
{
    // Worked from a copy because AnchorControl rewrites m_anchors; children already destroyed hold
    // null pointers and are dropped.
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
    // The old rectangle is repainted before the change and the new one after it, so the grip is
    // erased where it was and drawn where it now is.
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
    // The grip is 17 pixels at design DPI, scaled on each axis by that axis's DPI and set in the
    // bottom-right corner.
    int w = MulDivRound(kGripMetric, PackedDpiX(dpi), kDesignDpi);
    int h = MulDivRound(kGripMetric, PackedDpiY(dpi), kDesignDpi);
    m_gripRect = QRect(width() - w, height() - h, w, h);
}

RECT CResizableDialog::GetLayoutRect() const
{
    RECT r = ClientRect();
    if (m_scrollBar && m_scrollBar->isVisible())
        r.right -= m_scrollBar->width();
    // While the dialog is shorter than its minimum, the rectangle is stretched to the minimum
    // height so the children keep their layout and the content scrolls: a 200-pixel-high dialog
    // with a 260-pixel minimum lays out 260 pixels.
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
    // Nothing is done while the visible area keeps its size; the status bar has already been
    // placed by then.
    if (area.Width() == m_lastLayoutSize.cx && area.Height() == m_lastLayoutSize.cy)
        return;
    m_lastLayoutSize = SIZE { area.Width(), area.Height() };
    PackedDpi d = CurrentWindowDpi();
    if (m_sizeGrip) {
        update(m_gripRect);
        UpdateGripRect();
        update(m_gripRect);
    }
    // Children are placed in the anchor area, which can be taller than the visible area while the
    // dialog is below its minimum height.
    area = AnchorArea();
    m_arrangedLayout = area;
    const SIZE areaSize { area.Width(), area.Height() };
    int scrolled = m_scrollPos * kScrollUnit;
    // A child may anchor itself again from its own resize handler: walk a copy of the list.
    const std::vector<SAnchor> anchors = m_anchors;
    for (const SAnchor& a : anchors) {
        if (!a.child || a.topLeft == ANCHOR_NONE)
            continue;
        // PlaceAnchored gets both the present DPI and the DPI at which this anchor's margins were
        // measured.
        RECT n = PlaceAnchored(a, areaSize, d, a.dpi);
        // Shifted up by the scrolled distance, kScrollUnit pixels per scroll position.
        n.top -= scrolled;
        n.bottom -= scrolled;
        // Children already in place are left alone, so they get no needless geometry changes.
        if (n == ChildRect(a.child))
            continue;
        a.child->setGeometry(qn::ui::ToQRect(n));
    }
    if (redraw)
        update();
}

void CResizableDialog::OnSize()
{
    QSize size = this->size();
    // Nothing is arranged while the window has zero width, is minimised or has not been set up.
    if (size.width() == 0 || isMinimized() || !m_initialised)
        return;
    ArrangeControls(false);
    // Each resize returns to the top before the scroll range is worked out for the new size.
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
    // Run on every showing: controls made since the last showing are watched, and the limits and
    // the screen watch take hold once the native window exists.
    WatchControlKeys();
    ApplyTrackingSize();
    WatchScreen();
    // Cleared first, so each request fits the window once.
    if (m_fitWhenShown) {
        m_fitWhenShown = false;
        // The window with its frame is fitted: the frame's corner goes where the fit puts it.
        const QRect now = WindowRect();
        const QRect fitted = ClampToScreen(now);
        // A maximised or full-screen window is left where the window system put it.
        if (!isMaximized() && !isFullScreen() && fitted != now)
            SetWindowRect(fitted);
    }
}

void CResizableDialog::WatchScreen()
{
    QWindow* window = windowHandle();
    // Connected once; before the native window exists there is nothing to watch, and the next
    // showing tries again.
    if (!window || m_watchingScreen)
        return;
    m_watchingScreen = true;
    m_currentDpi = CurrentWindowDpi();
    connect(window, &QWindow::screenChanged, this, [this] {
        PackedDpi now = CurrentWindowDpi();
        // Moving between screens of the same DPI changes nothing.
        if (now != m_currentDpi)
            OnScreenDpiChanged(now, QCursor::pos());
    });
}

// What the window system would suggest for the new DPI: the same size in inches, about the
// pointer while the user drags the window, else from its top-left corner.
void CResizableDialog::OnScreenDpiChanged(PackedDpi newDpi, QPoint cursor)
{
    // The last DPI seen, or the reference DPI while none has been recorded.
    const PackedDpi old = m_currentDpi != 0 ? m_currentDpi : m_referenceDpi;
    QRect suggested = WindowRect();
    if (old != 0 && newDpi != 0) {
        const double kx = double(PackedDpiX(newDpi)) / PackedDpiX(old);
        const double ky = double(PackedDpiY(newDpi)) / PackedDpiY(old);
        QPoint origin = suggested.topLeft();
        // While the user drags, the point under the pointer stays under it: with the pointer 100
        // pixels right of the corner and a change from 96 to 144 DPI (kx 1.5), the new corner lies
        // 150 pixels left of the pointer.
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
    // A first report, with no DPI recorded yet, only records it and moves the window to the
    // suggested rectangle.
    bool changed = m_currentDpi != 0 && m_currentDpi != newDpi;
    m_previousDpi = m_currentDpi;
    m_currentDpi = newDpi;
    // Set for the whole change, including the resize events the move below causes.
    m_inDpiChange = true;
    SIZE savedMin;
    bool savedInUse = false;
    // The caller's minimum is kept here and put back after the move, because a changed width
    // replaces it with a temporary one.
    GetMinTrackSize(savedMin, savedInUse);
    RECT n = qn::ui::ToRect(WindowRect());
    RECT r = qn::ui::ToRect(suggested);
    if (changed) {
        PreDpiChange();
        int w = n.Width(), h = n.Height();
        // Only when the suggested width differs is the window resized by its own DPI ratio;
        // otherwise the suggestion is used as it is.
        if (w != r.Width()) {
            int dw = Nearest(w * static_cast<double>(PackedDpiX(newDpi)) / PackedDpiX(m_previousDpi)) - w;
            int dh = Nearest(h * static_cast<double>(PackedDpiY(newDpi)) / PackedDpiY(m_previousDpi)) - h;
            if (m_inSizeMove) {
                // While dragging, the added width is split between the two edges in the proportion
                // in which the suggestion split its own change, so the pointer keeps its place;
                // otherwise the window grows to the right.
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
            // The temporary minimum is the new size less the extra margin, in design-DPI units, so
            // OnGetMinMaxInfo reports the new size, up to rounding.
            m_minTrackSize = SIZE { MulDivRound(n.Width() - extraX, kDesignDpi, PackedDpiX(newDpi)),
                MulDivRound(n.Height() - extraY, kDesignDpi, PackedDpiY(newDpi)) };
            m_minTrackInUse = true;
            ApplyTrackingSize();
        }
    }
    SetWindowRect(qn::ui::ToQRect(r));
    if (changed) {
        // The minimum read before the move is restored, and subclasses then rescale their own
        // content in PostDpiChange.
        SetMinTrackSize(savedMin, savedInUse);
        PostDpiChange();
    }
    m_inDpiChange = false;
}

void CResizableDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // No grip is drawn while it is off, the window is maximised or its rectangle is empty.
    if (!m_sizeGrip || isMaximized() || m_gripRect.isEmpty())
        return;
    QPainter painter(this);
    QColor light = qn::ui::ToQColor(qn::ui::GetSysColor(qn::ui::SysColor::ButtonHighlight));
    QColor dark = qn::ui::ToQColor(qn::ui::GetSysColor(qn::ui::SysColor::ButtonShadow));
    QRect g = m_gripRect;
    // Pairs of a shadow line and a highlight line run diagonally every 4 pixels from the corner:
    // in a 17-pixel grip at k 3, 7, 11 and 15.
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
    // A left press inside the grip hands resizing to the window system from the bottom-right
    // corner; any other press goes to the base.
    if (m_sizeGrip && event->button() == Qt::LeftButton && m_gripRect.contains(p) && p.x() >= 0 && p.y() >= 0
        && windowHandle()) {
        windowHandle()->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
        return;
    }
    QDialog::mousePressEvent(event);
}

bool CResizableDialog::OnHelpInfo()
{
    // F1 is claimed only when the dialog has a control with the help command id, and the help then
    // runs as that button would run it.
    if (!qn::ui::FindControl(this, qn::ui::kIdHelpCommand))
        return false;
    OnCommand(qn::ui::kIdHelpCommand);
    return true;
}

void CResizableDialog::keyPressEvent(QKeyEvent* event)
{
    // Plain F1 is taken only if the dialog has help; otherwise it goes on to the checks below and
    // the base.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && OnHelpInfo())
        return;
    // The keypad's Enter comes with the keypad modifier, so that modifier counts as none here.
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
    // Keys that TakeWindowKey claims for the window are consumed before the watched control sees
    // them.
    if (qn::ui::TakeWindowKey(*this, watched, *event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CResizableDialog::closeEvent(QCloseEvent* event)
{
    // Closing from the frame is refused and turned into OnCancel, so closing and Esc take the same
    // path; the window goes away only if OnCancel ends the dialog.
    event->ignore();
    OnCancel();
}
