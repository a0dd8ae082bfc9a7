/*
 * Paints and drives a QSlider by hand: a framed channel, a step button at each end, and a thumb
 * that may carry the value text. A left press starts a thumb drag, a single step, or channel
 * paging, and the last two repeat through a delay timer that hands over to a repeat timer;
 * hovering marks hot parts and grabs the mouse while over one. Each position change made here is
 * followed by Notify, which posts a command to the owner, and a repaint.
 */
#include "ui/IconSlider.h"

#include "ui/ButtonFace.h"
#include "ui/ButtonStyle.h"
#include "ui/CommandTarget.h"
#include "ui/ControlIds.h"
#include "ui/DialogUnits.h"
#include "ui/GdiPaint.h"
#include "ui/MemDCEx.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace qn::ui;

namespace {

// Added through OffsetColor to make the hot button and thumb colours when no hot colour is set.
constexpr int kHotOffset = 25;

// The thumb is painted with a plain outer ring whatever buttons style is in use; the style is
// the program-wide one, replaced for the one paint call (all painting runs on one thread).
class ThumbStyleScope
{
public:
    // Saves the current style and installs a ring-only one; the destructor restores it, so the
    // swap lasts exactly the scope, and copying is deleted so the restore happens only once.
    ThumbStyleScope()
        : m_saved(g_buttonsStyle)
    {
        SButtonStateStyle ring { { -48, 64, 0, 0, 0, 0 } };
        g_buttonsStyle = SButtonStyle { { ring, ring, ring } };
    }
    ~ThumbStyleScope() { g_buttonsStyle = m_saved; }
    ThumbStyleScope(const ThumbStyleScope&) = delete;
    ThumbStyleScope& operator=(const ThumbStyleScope&) = delete;

private:
    SButtonStyle m_saved;
};

} // namespace

CIconSlider::CIconSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    // The thumb length is scaled once from the parent's dialog units; a parent set later does not
    // rescale it.
    m_thumbLength = qn::ui::CDialogUnits::Of(parent).ScaleX(m_thumbLength);
    setPageStep(kPageSize);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Not single-shot, but OnTimer stops it on its first timeout and starts the repeat timer, so
    // the delay fires once per press.
    m_delayTimer.setSingleShot(false);
    m_delayTimer.setInterval(kSliderDelayMs);
    m_repeatTimer.setInterval(kSliderRepeatIntervalMs);
    connect(&m_delayTimer, &QTimer::timeout, this, [this] { OnTimer(kTimerSliderDelay); });
    connect(&m_repeatTimer, &QTimer::timeout, this, [this] { OnTimer(kTimerSliderRepeat); });
}

void CIconSlider::Notify()
{
    PostCommand(this);
}

void CIconSlider::SetColors(COLORREF channel, COLORREF thumb, COLORREF thumbHot)
{
    m_channelColor = channel;
    m_thumbColor = thumb;
    m_thumbHotColor = thumbHot;
    update();
}

void CIconSlider::SetRangeAndPos(int min, int max, int pos)
{
    bool changed = false;
    if (pageStep() != kPageSize) {
        setPageStep(kPageSize);
        changed = true;
    }
    if (minimum() != min || maximum() != max) {
        setRange(min, max);
        changed = true;
    }
    // While the user drags, the owner's position is not applied, so the thumb stays under the
    // pointer; Notify is posted even when nothing changed.
    if (value() != pos && !m_dragging) {
        setValue(pos);
        changed = true;
    }
    if (changed)
        update();
    Notify();
}

RECT CIconSlider::GetThumbRect() const
{
    int min = minimum(), max = maximum();
    // An empty range gives an empty rectangle, which paint skips and no hit test matches.
    if (min == max)
        return RECT {};
    int e = m_buttonSize, length = ThumbLength();
    int span = Span();
    // The thumb travels over the span less both buttons, the two border pixels and its own length.
    // Example: width 200, buttons 15, thumb 36, range 0 to 100, value 50: track 132, offset 66,
    // along 82, so 82 to 118; value 0 gives 16, just past the near button, value 100 gives 148 to
    // 184, against the far one.
    int along = e + 1 + ((span - 2 * e - 2 - length) * (value() - min)) / (max - min);
    if (Vertical())
        return RECT { 1, along, width() - 1, along + length };
    return RECT { along, 1, along + length, height() - 1 };
}

int CIconSlider::HitParts(QPoint p) const
{
    int parts = 0;
    if (PtInRect(GetThumbRect(), POINT { p.x(), p.y() }))
        parts |= HotThumb;
    // The buttons lie inside the one-pixel border, each m_buttonSize long at its end.
    RECT inner { 1, 1, width() - 1, height() - 1 };
    RECT nearButton = inner, farButton = inner;
    if (Vertical()) {
        nearButton.bottom = inner.top + m_buttonSize;
        farButton.top = inner.bottom - m_buttonSize;
    } else {
        nearButton.right = inner.left + m_buttonSize;
        farButton.left = inner.right - m_buttonSize;
    }
    if (PtInRect(nearButton, POINT { p.x(), p.y() }))
        parts |= HotNear;
    if (PtInRect(farButton, POINT { p.x(), p.y() }))
        parts |= HotFar;
    return parts;
}

int CIconSlider::StepFromPoint(QPoint point, bool apply)
{
    int along = Along(point);
    int step = 0;
    // Measured on the whole span, border included: with width 200 and buttons 15, x 0 to 14 steps
    // back and x 186 to 199 steps forward.
    if (along > Span() - m_buttonSize)
        step = 1;
    else if (along < m_buttonSize)
        step = -1;
    if (step != 0 && apply) {
        setValue(value() + step);
        Notify();
        update();
    }
    return step;
}

void CIconSlider::OnTimer(int id)
{
    if (id == kTimerSliderDelay) {
        m_delayTimer.stop();
        m_repeatTimer.start();
    } else if (id == kTimerSliderRepeat) {
        // Uses where the pointer is now, so moving it while holding can stop the paging or
        // stepping.
        const QPoint at = mapFromGlobal(QCursor::pos());
        if (m_pageDirection != 0)
            PageFromPoint(at);
        else
            StepFromPoint(at, true);
    }
}

bool CIconSlider::PageFromPoint(QPoint point)
{
    // Paging goes on toward the pointer until the thumb has reached it, as long as the button
    // is held; a pointer moved back past the thumb stops it.
    const RECT thumb = GetThumbRect();
    const int along = Along(point);
    const bool beyond = m_pageDirection < 0 ? along < (Vertical() ? thumb.top : thumb.left)
                                            : along >= (Vertical() ? thumb.bottom : thumb.right);
    if (!beyond)
        return false;
    setValue(value() + m_pageDirection * pageStep());
    Notify();
    update();
    return true;
}

void CIconSlider::mousePressEvent(QMouseEvent* event)
{
    // Only the left button moves the slider: the base's jump to the pointer (the middle button
    // in most styles) would move it without a word to the owner, whose value would then differ
    // from the one shown. Other buttons pass on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pageDirection = 0;
    QPoint p = event->position().toPoint();
    if (PtInRect(GetThumbRect(), POINT { p.x(), p.y() })) {
        RECT thumb = GetThumbRect();
        int centre = Vertical() ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
        m_dragging = true;
        // The offset keeps the grab point under the pointer instead of snapping the thumb's centre
        // to it.
        m_dragOffset = centre - Along(p);
        update();
        return;
    }
    if (StepFromPoint(p, true) != 0) {
        m_delayTimer.start();
        return;
    }
    // A click on the channel pages toward the point, as the plain slider does, and keeps paging
    // while the button is held, with the end buttons' delay and repeat.
    RECT thumb = GetThumbRect();
    int thumbStart = Vertical() ? thumb.top : thumb.left;
    // The pointer is outside the thumb here, so it lies either before its start or past it.
    m_pageDirection = Along(p) < thumbStart ? -1 : 1;
    setValue(value() + m_pageDirection * pageStep());
    Notify();
    update();
    m_delayTimer.start();
}

void CIconSlider::mouseMoveEvent(QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    int parts = HitParts(p);
    if (parts != m_hotParts && !m_dragging) {
        m_hotParts = parts;
        // The mouse is grabbed while over any part so the move off it still arrives here and
        // clears the hot state; it is released once no part is hot.
        if (parts && !m_captured) {
            grabMouse();
            m_captured = true;
        } else if (!parts && m_captured) {
            releaseMouse();
            m_captured = false;
        }
        update();
    }
    if (!m_dragging)
        return;
    int e = m_buttonSize, length = ThumbLength(), span = Span();
    // The thumb's centre is held between the buttons, then turned into its start. Example: span
    // 200, buttons 15, thumb 36: centre kept within 33 to 167, track 134; a centre at 100 gives
    // start 82 and value round(67 × 100 / 134) = 50 for range 0 to 100.
    int lower = length / 2 + e, upper = span - length / 2 - e;
    int v = Along(p) + m_dragOffset;
    v = std::max(lower, std::min(v, upper)) - length / 2;
    int track = span - 2 * e - length;
    // A slider too short for its buttons and thumb has no track to map a position on.
    if (track <= 0 || maximum() == minimum())
        return;
    int pos = static_cast<int>(std::lround(static_cast<double>(v - e) * (maximum() - minimum()) / track))
        + minimum();
    if (pos != value()) {
        setValue(pos);
        Notify();
        update();
    }
}

void CIconSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_repeatTimer.stop();
    m_delayTimer.stop();
    m_pageDirection = 0;
    // A grab taken while hovering is kept while a part is still marked hot; mouseMoveEvent
    // releases it once the pointer leaves.
    if (m_dragging && !m_hotParts && m_captured) {
        releaseMouse();
        m_captured = false;
    }
    m_dragging = false;
    update();
    // Focus follows a release so keys then move this slider.
    setFocus();
}

void CIconSlider::leaveEvent(QEvent* event)
{
    QSlider::leaveEvent(event);
    if (m_hotParts && !m_dragging) {
        m_hotParts = 0;
        if (m_captured) {
            releaseMouse();
            m_captured = false;
        }
        update();
    }
}

void CIconSlider::wheelEvent(QWheelEvent* event)
{
    QSlider::wheelEvent(event);
    Notify();
    update();
}

void CIconSlider::keyPressEvent(QKeyEvent* event)
{
    QSlider::keyPressEvent(event);
    // Only keys the base slider handled count as a change to post.
    if (event->isAccepted()) {
        Notify();
        update();
    }
}

QString CIconSlider::ValueText() const
{
    QString text = m_valueFormat;
    // Every %d in the format becomes the value; a format without one is shown as it is.
    return text.replace(QLatin1String("%d"), QString::number(value()));
}

bool CIconSlider::ValueTextShown() const
{
    if (Vertical() || !isEnabled())
        return false;
    RECT thumb = GetThumbRect();
    QSize extent = QFontMetrics(parentWidget() ? parentWidget()->font() : font())
                       .size(Qt::TextSingleLine, ValueText());
    // A line exactly as high as the thumb fits it: the thumb's border lies outside.
    return extent.width() < thumb.Width() && extent.height() <= thumb.Height();
}

void CIconSlider::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    RECT client { 0, 0, width(), height() };
    CMemDCEx dc(&target, &client);
    FillSolidRect(dc, client, m_channelColor);
    // The channel's frame uses offsets -64 top-left and +64 bottom-right, the opposite signs of
    // those on the buttons' and thumb's frames.
    Draw3dRect(dc, client, OffsetColor(m_channelColor, -64), OffsetColor(m_channelColor, 64));
    RECT inner = Deflated(client, 1);

    int e = m_buttonSize;
    RECT nearButton = inner, farButton = inner;
    if (Vertical()) {
        nearButton.bottom = inner.top + e;
        farButton.top = inner.bottom - e;
    } else {
        nearButton.right = inner.left + e;
        farButton.left = inner.right - e;
    }
    COLORREF buttonHot = m_buttonHotColor ? m_buttonHotColor : OffsetColor(m_channelColor, kHotOffset);
    dc.setPen(Qt::black);
    // h is the chevron's offset into its button, 6 for buttons of 15; c is the centre line across
    // the channel.
    int h = (e - 2) / 2;
    int c = Vertical() ? (client.left + client.right - 1) / 2 : (client.top + client.bottom - 1) / 2;
    auto chevron = [&](QPoint a, QPoint b, QPoint d) {
        // Points are written as for a horizontal slider, along then across; for a vertical one
        // they are swapped so the same chevrons serve.
        auto at = [this](QPoint p) { return Vertical() ? QPoint(p.y(), p.x()) : p; };
        dc.drawLine(at(a), at(b));
        dc.drawLine(at(b), at(d));
    };
    for (int which = 0; which < 2; ++which) {
        RECT r = which == 0 ? nearButton : farButton;
        // End buttons are never shown hot during a drag.
        bool hot = (m_hotParts & (which == 0 ? HotNear : HotFar)) && !m_dragging;
        COLORREF fill = hot ? buttonHot : m_channelColor;
        FillSolidRect(dc, r, fill);
        Draw3dRect(dc, r, OffsetColor(fill, 48), OffsetColor(fill, -48));
    }
    dc.setPen(Qt::black);
    chevron(QPoint(h + 2, c - 2), QPoint(h, c), QPoint(h + 3, c + 3));
    int x0 = Vertical() ? farButton.top : farButton.left;
    chevron(QPoint(x0 + h, c - 2), QPoint(x0 + h + 2, c), QPoint(x0 + h - 1, c + 3));

    RECT thumb = GetThumbRect();
    if (thumb.IsEmpty())
        return;
    // The thumb stays hot for the whole drag, wherever the pointer is.
    bool hotThumb = m_dragging || (m_hotParts & HotThumb);
    COLORREF thumbColour = hotThumb
        ? (m_thumbHotColor ? m_thumbHotColor : OffsetColor(m_thumbColor, kHotOffset))
        : m_thumbColor;
    {
        // The style swap covers only this call and is undone before the frame and text.
        ThumbStyleScope style;
        DrawButtonFace(dc, thumb, thumbColour, -1, 2, 1.0);
    }
    // A disabled slider shows the thumb face alone, without frame or value.
    if (isEnabled()) {
        Draw3dRect(dc, thumb, OffsetColor(thumbColour, 64), OffsetColor(thumbColour, -64));
        if (ValueTextShown()) {
            dc.setFont(parentWidget() ? parentWidget()->font() : font());
            dc.setPen(Qt::black);
            dc.drawText(ToQRect(thumb), Qt::AlignCenter | Qt::TextSingleLine, ValueText());
        }
    }
}
