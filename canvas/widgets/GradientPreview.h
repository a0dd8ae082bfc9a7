#pragma once

// The fill panel's preview: shows the gradient over the checkerboard and places it. A left
// press or drag puts the centre (and the linear direction) under the pointer, a right one
// turns the angular types; Shift and Ctrl snap the angle. Each step reaches the panel as a
// command with the preview's identifier.

#include "ui/BitmapView.h"

class CGradientPreview : public CBitmapView
{
    Q_OBJECT

public:
    explicit CGradientPreview(QWidget* parent = nullptr);

    // Handlers on client points, public so that tests drive them.
    void OnLButtonDown(QPoint point);
    void OnRButtonDown(QPoint point);
    void OnMouseMove(QPoint point, bool left, bool right, bool shift, bool ctrl);
    void OnButtonUp();

    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    int m_nAngle = 180;
    int m_nRotation = 0;
    bool m_bTracking = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Place(QPoint point);
};
