#include "canvas/widgets/ColorGradientBarSTWidget.h"

#include "image/Dib.h"
#include "ui/CommandTarget.h"
#include "ui/DibImage.h"
#include "ui/SysColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CColorGradientBarSTWidget::CColorGradientBarSTWidget(QWidget* parent)
    : QWidget(parent)
    , m_bar(this)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_hoverTimer.setInterval(kGradientHoverTimerMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { OnTimer(kGradientHoverTimerId); });
    m_bar.SetClientRect({ 0, 0, width(), height() });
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
    if (id == kGradientHoverTimerId)
        m_bar.OnTimer(rect().contains(mapFromGlobal(QCursor::pos())));
}

void CColorGradientBarSTWidget::resizeEvent(QResizeEvent* event)
{
    m_bar.SetClientRect({ 0, 0, width(), height() });
    QWidget::resizeEvent(event);
}

void CColorGradientBarSTWidget::paintEvent(QPaintEvent*)
{
    CDib picture;
    m_bar.DrawItem(&picture, hasFocus(), qn::ui::GetSysColor(qn::ui::SysColor::ButtonShadow),
        qn::ui::GetSysColor(qn::ui::SysColor::ButtonHighlight));
    QPainter painter(this);
    painter.drawImage(0, 0, qn::ui::DibImage(picture));
}

void CColorGradientBarSTWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_bar.OnLButtonDown(p.x(), p.y());
}

void CColorGradientBarSTWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_bar.OnMouseMove(p.x(), p.y(), event->modifiers() & Qt::ControlModifier);
}

void CColorGradientBarSTWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_bar.OnLButtonUp(p.x(), p.y(), event->modifiers() & Qt::ControlModifier);
    else if (event->button() == Qt::RightButton)
        m_bar.OnRButtonUp(p.x(), p.y());
}

void CColorGradientBarSTWidget::keyPressEvent(QKeyEvent* event)
{
    EGradientKey key = EGradientKey::Other;
    switch (event->key()) {
    case Qt::Key_Left:
        key = EGradientKey::Left;
        break;
    case Qt::Key_Right:
        key = EGradientKey::Right;
        break;
    case Qt::Key_Plus:
        // Only the keypad's plus adds a stop.
        if (event->modifiers() & Qt::KeypadModifier)
            key = EGradientKey::Add;
        break;
    case Qt::Key_Delete:
        key = EGradientKey::Delete;
        break;
    default:
        break;
    }
    if (!m_bar.OnKeyDown(key, event->modifiers() & Qt::ControlModifier))
        QWidget::keyPressEvent(event);
}
