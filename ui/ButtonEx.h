#pragma once

#include <QPushButton>

class QPainter;

// The base of the owner-drawn panels that sit in a sunken frame (the gradient bar, the icon
// grids). A panel made with a client edge draws its own border: the visual style's list-view
// border where one applies and otherwise, as always here, a one-pixel sunken frame around a
// client area inset by one pixel. A panel without a client edge is a plain owner-drawn button.
class CButtonEx : public QPushButton
{
    Q_OBJECT

public:
    explicit CButtonEx(QWidget* parent = nullptr, bool clientEdge = false);

    // An icon resource as the button's picture, its size given at 96 DPI.
    void SetIcon(unsigned resId, int cx, int cy);

    bool HasThemedBorder() const { return m_themedBorder; }
    // The border measured from the visual style: left, top, right, bottom; 0 while unmeasured.
    const int* BorderWidths() const { return m_borderWidths; }
    // The client area in widget coordinates (the whole widget without a border), and a widget
    // point in client coordinates.
    QRect ClientRect() const;
    QPoint ToClient(QPoint widgetPoint) const { return widgetPoint - ClientRect().topLeft(); }
    // The plain sunken frame of a panel with a client edge, one pixel wide around size.
    static void DrawClientEdge(QPainter& dc, QSize size);

protected:
    // Paints the client area: the painter's origin is the client area's top-left corner and it
    // is clipped to the client area. The default paints nothing.
    virtual void OnPaintClient(QPainter& dc, QSize client);
    void paintEvent(QPaintEvent* event) override;

private:
    void OnNcPaint(QPainter& dc) const;

    bool m_themedBorder = false;
    int m_borderWidths[4] = {};
};
