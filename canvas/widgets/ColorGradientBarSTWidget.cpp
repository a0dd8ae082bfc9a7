/*
 * Shows a CColorGradientBarST inside a CButtonEx and passes it the client-area mouse events, the
 * keys and the hover timer's ticks. The bar calls back through the CGradientBarHost overrides to
 * post its command, repaint, or start and stop the timer. The bar works in client coordinates with
 * its origin at 0,0. SyncClientRect gives it the client size at construction and on each resize,
 * and every mouse position goes through ToClient first. Each paint renders the bar into a fresh
 * CDib and draws it at the client's corner.
 */
#include "canvas/widgets/ColorGradientBarSTWidget.h"

#include "image/Dib.h"
#include "ui/CommandTarget.h"
#include "ui/DibImage.h"
#include "ui/SysColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CColorGradientBarSTWidget::CColorGradientBarSTWidget(QWidget* parent)
    : CButtonEx(parent, true)
    , m_bar(this)
{
    // Strong focus lets Tab and clicks give the strip the keys, which keyPressEvent hands to the
    // bar.
    setFocusPolicy(Qt::StrongFocus);
    // Enter belongs to the window's default button, never to the strip.
    setAutoDefault(false);
    // Tracking delivers moves with no button held, so the bar sees hovering as well as dragging.
    setMouseTracking(true);
    m_hoverTimer.setInterval(kGradientHoverTimerMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { OnTimer(kGradientHoverTimerId); });
    SyncClientRect();
}

void CColorGradientBarSTWidget::Notify()
{
    qn::ui::PostCommand(this);
}

void CColorGradientBarSTWidget::SetHoverTimer(bool running)
{
    if (running)
        m_hoverTimer.start();
    else
        m_hoverTimer.stop();
}

void CColorGradientBarSTWidget::OnTimer(int id)
{
    // No mouse event comes with a tick, so whether the cursor is still inside the client area is
    // worked out from the global cursor position.
    if (id == kGradientHoverTimerId)
        m_bar.OnTimer(ClientRect().contains(mapFromGlobal(QCursor::pos())));
}

void CColorGradientBarSTWidget::resizeEvent(QResizeEvent* event)
{
    CButtonEx::resizeEvent(event);
    SyncClientRect();
}

void CColorGradientBarSTWidget::SyncClientRect()
{
    const QSize client = ClientRect().size();
    m_bar.SetClientRect({ 0, 0, client.width(), client.height() });
}

void CColorGradientBarSTWidget::OnPaintClient(QPainter& dc, QSize)
{
    CDib picture;
    m_bar.DrawItem(&picture, hasFocus(), qn::ui::GetSysColor(qn::ui::SysColor::ButtonShadow),
        qn::ui::GetSysColor(qn::ui::SysColor::ButtonHighlight));
    dc.drawImage(0, 0, qn::ui::DibImage(picture));
}

void CColorGradientBarSTWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = ToClient(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_bar.OnLButtonDown(p.x(), p.y());
}

void CColorGradientBarSTWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = ToClient(event->position().toPoint());
    m_bar.OnMouseMove(p.x(), p.y(), event->modifiers() & Qt::ControlModifier);
}

void CColorGradientBarSTWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = ToClient(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_bar.OnLButtonUp(p.x(), p.y(), event->modifiers() & Qt::ControlModifier);
    else if (event->button() == Qt::RightButton)
        m_bar.OnRButtonUp(p.x(), p.y());
}

namespace {

EGradientKey GradientKeyOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Left:
        return EGradientKey::Left;
    case Qt::Key_Right:
        return EGradientKey::Right;
    // Plus on the main keyboard maps to Other, so the bar does not treat it as Add.
    case Qt::Key_Plus:
        // Only the keypad's plus adds a stop.
        return (event.modifiers() & Qt::KeypadModifier) ? EGradientKey::Add : EGradientKey::Other;
    case Qt::Key_Delete:
        return EGradientKey::Delete;
    default:
        return EGradientKey::Other;
    }
}

} // namespace

bool CColorGradientBarSTWidget::event(QEvent* event)
{
    // Delete and the keypad's plus are always the strip's own: they never reach the main
    // window's keys (which would clear the image or zoom) while the strip has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        const EGradientKey key = GradientKeyOf(*static_cast<QKeyEvent*>(event));
        if (key == EGradientKey::Delete || key == EGradientKey::Add) {
            // Accepting the override makes Qt deliver the key to keyPressEvent instead of matching
            // it against shortcuts.
            event->accept();
            return true;
        }
    }
    return CButtonEx::event(event);
}

void CColorGradientBarSTWidget::keyPressEvent(QKeyEvent* event)
{
    if (!m_bar.OnKeyDown(GradientKeyOf(*event), event->modifiers() & Qt::ControlModifier))
        QWidget::keyPressEvent(event); // not the button's: Space and Enter never click the strip
}

void CColorGradientBarSTWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Goes past CButtonEx straight to QWidget, as unhandled presses do, so releasing Space never
    // clicks the strip.
    QWidget::keyReleaseEvent(event);
}
