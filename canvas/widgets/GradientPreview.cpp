/*
 * Turns presses and drags on the gradient preview into placement values that the fill panel reads.
 * A left button sets the offset from the preview's centre and an angle from it, and a right button
 * sets only the rotation. Every step posts a command that the panel answers by rendering again.
 * m_bTracking is set by a press here and cleared on release, so moves that did not begin with a
 * press in this widget are ignored.
 */
#include "canvas/widgets/GradientPreview.h"

#include "canvas/GradientFill.h"
#include "ui/CommandTarget.h"

#include <QMouseEvent>

namespace {

// The preview's centre in its own pixels, whatever its size on screen.
constexpr int kPreviewCentre = 32;

} // namespace

CGradientPreview::CGradientPreview(QWidget* parent)
    : CBitmapView(parent)
{
}

// Offsets count from the centre: the point (40, 20) gives an offset of (8, -12), and the angle is
// taken from that offset.
void CGradientPreview::Place(QPoint point)
{
    m_nOffsetX = point.x() - kPreviewCentre;
    m_nOffsetY = point.y() - kPreviewCentre;
    m_nAngle = PreviewAngle(m_nOffsetX, m_nOffsetY);
}

void CGradientPreview::OnLButtonDown(QPoint point)
{
    // A press places the gradient without snapping; snapping applies only while dragging.
    Place(point);
    m_bTracking = true;
    qn::ui::PostCommand(this);
}

void CGradientPreview::OnRButtonDown(QPoint point)
{
    m_nRotation = PreviewAngle(point.x() - kPreviewCentre, point.y() - kPreviewCentre);
    m_bTracking = true;
    qn::ui::PostCommand(this);
}

void CGradientPreview::OnMouseMove(QPoint point, bool left, bool right, bool shift, bool ctrl)
{
    if (!m_bTracking)
        return;
    // When both buttons are held, the left button wins and the rotation is left as it was.
    if (left) {
        Place(point);
        m_nAngle = SnapAngle(m_nAngle, shift, ctrl);
    } else if (right) {
        m_nRotation = SnapAngle(PreviewAngle(point.x() - kPreviewCentre, point.y() - kPreviewCentre), shift, ctrl);
    }
    qn::ui::PostCommand(this);
}

void CGradientPreview::OnButtonUp()
{
    m_bTracking = false;
    update();
}

void CGradientPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event->position().toPoint());
}

void CGradientPreview::mouseMoveEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers keys = event->modifiers();
    // buttons() reports every button held during the move, unlike button(), which is empty for
    // move events.
    OnMouseMove(event->position().toPoint(), event->buttons() & Qt::LeftButton, event->buttons() & Qt::RightButton,
        keys & Qt::ShiftModifier, keys & Qt::ControlModifier);
}

void CGradientPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        OnButtonUp();
}
