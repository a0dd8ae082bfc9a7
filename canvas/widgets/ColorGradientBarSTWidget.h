#pragma once

// The gradient strip on screen: paints what CColorGradientBarST renders and hands it the
// mouse, the keys and its hover timer; every change the user makes reaches the parent as a
// command with the strip's identifier. It sits in the sunken frame of a client-edge panel, so
// the strip itself is the client area inside that frame.

#include "canvas/ColorGradientBarST.h"
#include "ui/ButtonEx.h"

#include <QTimer>

class CColorGradientBarSTWidget : public CButtonEx, public CGradientBarHost
{
    Q_OBJECT

public:
    explicit CColorGradientBarSTWidget(QWidget* parent = nullptr);

    CColorGradientBarST& Bar() { return m_bar; }
    const CColorGradientBarST& Bar() const { return m_bar; }

    void Notify() override;
    void Redraw() override { update(); }
    void SetHoverTimer(bool running) override;
    void OnTimer(int id);

protected:
    bool event(QEvent* event) override;
    void OnPaintClient(QPainter& dc, QSize client) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void SyncClientRect();
    CColorGradientBarST m_bar;
    QTimer m_hoverTimer;
};
