/*
 * Keeps a bar between sibling panes and moves the facing edges of those panes with it. AddPane
 * stores each pane with its side flags and, from the second pane on, fits the bar between them;
 * UpdateLimits derives from the parent and the panes how far the bar may travel. MoveTo clamps a
 * move to those limits and applies it to every pane and the bar alike. MoveBy adds what really
 * moved to m_offset, which drags, stored positions and resets all go through.
 */
#include "ui/SplitterCtrl.h"

#include "platform/AppProfile.h"
#include "platform/WindowPlacement.h"
#include "support/TypedNumber.h"
#include "ui/CommandTarget.h"
#include "ui/ControlId.h"
#include "ui/GdiPaint.h"
#include "ui/SysColors.h"
#include "ui/WindowDpi.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace {

// Right and bottom are exclusive here (x plus width), unlike QRect::right().
RECT RectOf(const QWidget* w)
{
    const QRect g = w->geometry();
    return RECT { g.x(), g.y(), g.x() + g.width(), g.y() + g.height() };
}

} // namespace

CSplitterCtrl::CSplitterCtrl(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Stacks the bar below its siblings.
    lower();
}

CSplitterCtrl::~CSplitterCtrl()
{
    // Only a bar that EnablePositionSave switched on writes its offset.
    if (m_savePosition)
        SavePosition();
}

void CSplitterCtrl::SetOrientation(int orientation)
{
    m_orientation = orientation;
    // A horizontal bar moves along y, so it shows the vertical resize cursor.
    setCursor(orientation == kHorizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

void CSplitterCtrl::AddPane(QWidget* pane, unsigned side)
{
    // With no orientation set, the first pane picks it: above or below gives a horizontal bar.
    if (m_orientation == 0)
        SetOrientation(side & (kPaneBelow | kPaneAbove) ? kHorizontal : kVertical);
    m_panes.push_back(SPane { pane, side });
    // A null pane is still stored; every loop skips panes whose window is null, as QPointer also
    // turns null once the widget is deleted.
    if (m_panes.size() < 2 || !pane)
        return;
    // From the second pane on the bar is fitted between the panes.
    RECT bar = RectOf(this);
    const RECT p = RectOf(pane);
    if (m_orientation == kVertical) {
        // For example, a bar spanning x 100 to 105 beside a left pane ending at 110 starts at 110.
        if (p.right > bar.left && (side & (kPaneRight | kPaneLeft)) == kPaneLeft)
            bar.left = p.right;
        if (p.left < bar.right && (side & (kPaneRight | kPaneLeft)) == kPaneRight)
            bar.right = p.left;
        bar.top = std::min(bar.top, p.top);
        bar.bottom = std::max(bar.bottom, p.bottom);
    } else {
        if (p.bottom > bar.top && (side & (kPaneBelow | kPaneAbove)) == kPaneAbove)
            bar.top = p.bottom;
        if (p.top < bar.bottom && (side & (kPaneBelow | kPaneAbove)) == kPaneBelow)
            bar.bottom = p.top;
        bar.left = std::min(bar.left, p.left);
        bar.right = std::max(bar.right, p.right);
    }
    // Panes that overlap could make the span negative; it is held at zero.
    setGeometry(bar.left, bar.top, std::max(0, bar.right - bar.left), std::max(0, bar.bottom - bar.top));
    UpdateLimits();
}

void CSplitterCtrl::UpdateLimits()
{
    const QWidget* parent = parentWidget();
    // Without a parent the limits stay all zero, which MoveTo takes as not yet computed.
    m_limits = parent ? RECT { 0, 0, parent->width(), parent->height() } : RECT {};
    for (const SPane& pane : m_panes) {
        if (!pane.window)
            continue;
        const RECT p = RectOf(pane.window);
        if (m_orientation == kHorizontal) {
            // A pane with both or neither flag of the axis narrows nothing.
            if ((pane.side & (kPaneBelow | kPaneAbove)) == kPaneAbove)
                m_limits.top = std::max(m_limits.top, p.top);
            else if ((pane.side & (kPaneBelow | kPaneAbove)) == kPaneBelow)
                m_limits.bottom = std::min(m_limits.bottom, p.bottom);
        } else {
            if ((pane.side & (kPaneRight | kPaneLeft)) == kPaneLeft)
                m_limits.left = std::max(m_limits.left, p.left);
            else if ((pane.side & (kPaneRight | kPaneLeft)) == kPaneRight)
                m_limits.right = std::min(m_limits.right, p.right);
        }
    }
}

POINT CSplitterCtrl::MoveTo(int position)
{
    const RECT bar = RectOf(this);
    const bool horizontal = m_orientation == kHorizontal;
    if (m_orientation == 0)
        return POINT {};
    int d = position - (horizontal ? bar.top : bar.left);
    // Limits that are all zero are taken as not yet computed.
    if (m_limits.left == 0 && m_limits.top == 0 && m_limits.right == 0 && m_limits.bottom == 0)
        UpdateLimits();
    const int lead = horizontal ? bar.top : bar.left;
    const int trail = horizontal ? bar.bottom : bar.right;
    const int low = (horizontal ? m_limits.top : m_limits.left) + kMargin;
    const int high = (horizontal ? m_limits.bottom : m_limits.right) - kMargin;
    // With limits 0 to 400, low is 32; a bar at 100 asked to move to 20 gets d = -68 and stops at
    // 32. A bar already below low gets d >= 0 here and does not move.
    if (lead + d < low) {
        d = low - lead;
        if (d >= 0)
            return POINT {};
    } else if (trail + d > high) {
        d = high - trail;
        if (d <= 0)
            return POINT {};
    }
    const unsigned before = horizontal ? kPaneAbove : kPaneLeft;
    const unsigned after = horizontal ? kPaneBelow : kPaneRight;
    const unsigned mask = before | after;
    const int limitLow = horizontal ? m_limits.top : m_limits.left;
    const int limitHigh = horizontal ? m_limits.bottom : m_limits.right;
    for (const SPane& pane : m_panes) {
        if (!pane.window)
            continue;
        const RECT p = RectOf(pane.window);
        if ((pane.side & mask) == before) {
            const int edge = horizontal ? p.bottom : p.right;
            // A left pane whose right edge is 390 under a limit of 400 cuts a move of 20 to 10; a
            // move below one pixel is refused.
            if (edge + d > limitHigh) {
                d = limitHigh - edge;
                if (d < 1)
                    return POINT {};
            }
        } else if ((pane.side & mask) == after) {
            const int edge = horizontal ? p.top : p.left;
            if (edge + d < limitLow) {
                d = limitLow - edge;
                if (d >= 0)
                    return POINT {};
            }
        }
    }
    // Only after every pane has agreed on d is anything moved, so panes and bar shift by the same
    // distance.
    for (const SPane& pane : m_panes) {
        if (!pane.window)
            continue;
        QRect g = pane.window->geometry();
        if ((pane.side & mask) == before)
            horizontal ? g.setBottom(g.bottom() + d) : g.setRight(g.right() + d);
        else if ((pane.side & mask) == after)
            horizontal ? g.setTop(g.top() + d) : g.setLeft(g.left() + d);
        else
            continue;
        // Updates are off only around the move of a kPaneNoRedraw pane.
        if (pane.side & kPaneNoRedraw)
            pane.window->setUpdatesEnabled(false);
        pane.window->setGeometry(g);
        if (pane.side & kPaneNoRedraw)
            pane.window->setUpdatesEnabled(true);
    }
    move(pos() + (horizontal ? QPoint(0, d) : QPoint(d, 0)));
    update();
    return horizontal ? POINT { 0, d } : POINT { d, 0 };
}

POINT CSplitterCtrl::MoveBy(int delta)
{
    // The move starts from the bar's current leading edge, so delta is relative.
    const int lead = m_orientation == kHorizontal ? y() : x();
    const POINT moved = MoveTo(lead + delta);
    // m_offset counts only what really moved, so ResetPosition's MoveBy(-m_offset) brings the bar
    // back as far as the limits now allow.
    m_offset += m_orientation == kHorizontal ? moved.y : moved.x;
    return moved;
}

void CSplitterCtrl::SetRange(int maxBack, int maxForward)
{
    // A negative value is taken as unlimited.
    m_maxBack = maxBack < 0 ? kUnlimited : maxBack;
    m_maxForward = maxForward < 0 ? kUnlimited : maxForward;
}

void CSplitterCtrl::EnablePositionSave(const std::string& section, const std::string& entry)
{
    m_section = section;
    m_entry = entry;
    m_savePosition = true;
    LoadPosition();
    NotifyParent();
}

void CSplitterCtrl::LoadPosition()
{
    // When nothing is stored the bar stays where the layout put it.
    const std::string text = ReadProfileText(m_section, m_entry, "");
    if (text.empty())
        return;
    UpdateLimits();
    // The stored offset is clamped and then added through MoveBy, so it is clamped again by the
    // limits.
    MoveBy(std::clamp(ReadTypedNumber(text), -kMaxWindowCoordinate, kMaxWindowCoordinate));
}

void CSplitterCtrl::SavePosition()
{
    WriteProfileString(m_section, m_entry, std::to_string(m_offset));
}

void CSplitterCtrl::ResetPosition()
{
    MoveBy(-m_offset);
    NotifyParent();
}

void CSplitterCtrl::NotifyParent()
{
    qn::ui::SendCommand(this, qn::ui::ControlId(this));
}

void CSplitterCtrl::OnLButtonDown(QPoint global)
{
    m_dragging = true;
    m_dragStart = global;
    // Limits come from the panes' geometry at the press.
    UpdateLimits();
}

void CSplitterCtrl::OnMouseMove(QPoint global)
{
    if (!m_dragging)
        return;
    const int travel = Along(global) - Along(m_dragStart);
    // Example: offset 10, forward range 30, travel 50 gives wanted 30, so MoveBy(20).
    const int wanted = std::clamp(m_offset + travel, -m_maxBack, m_maxForward);
    const POINT moved = MoveBy(wanted - m_offset);
    // A refused or clamped move keeps the rest of the travel for the next event.
    m_dragStart += QPoint(moved.x, moved.y);
}

void CSplitterCtrl::OnLButtonUp(QPoint /*global*/)
{
    m_dragging = false;
    NotifyParent();
}

void CSplitterCtrl::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts a drag.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->globalPosition().toPoint());
}

void CSplitterCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with no drag under way are dropped in OnMouseMove.
    OnMouseMove(event->globalPosition().toPoint());
}

void CSplitterCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging)
        OnLButtonUp(event->globalPosition().toPoint());
}

void CSplitterCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click still releases, and that release notifies.
    m_dragging = true;
    // A move after the double click drags from this point, starting at the reset position.
    m_dragStart = event->globalPosition().toPoint();
    ResetPosition();
}

void CSplitterCtrl::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    // The whole rectangle is filled, as the opaque-paint attribute requires.
    dc.fillRect(rect(), qn::ui::ToQColor(qn::ui::GetSysColor(qn::ui::SysColor::ButtonFace)));
    if (m_orientation == 0)
        return;
    const int dpi = static_cast<int>(PackedDpiX(WindowPackedDpi(this)));
    // The dot is two pixels at kDesignDpi and grows with the window's DPI; at twice that DPI it is
    // 4 and the row 44.
    const int dot = std::max(1, MulDivRound(2, dpi, kDesignDpi));
    // Six dots, each followed by a gap of one dot: a row of 11 dot sizes, centred.
    const int row = 11 * dot;
    const QColor shadow = qn::ui::ToQColor(qn::ui::GetSysColor(qn::ui::SysColor::ButtonShadow));
    for (int i = 0; i < 6; ++i) {
        // A horizontal bar lays its dots along x; a vertical one stacks them along y.
        if (m_orientation == kHorizontal)
            dc.fillRect((width() - row) / 2 + 2 * dot * i, (height() - dot) / 2, dot, dot, shadow);
        else
            dc.fillRect((width() - dot) / 2, (height() - row) / 2 + 2 * dot * i, dot, dot, shadow);
    }
}
