#pragma once

// The gradient strip on screen: paints what CColorGradientBarST renders and hands it the
// mouse, the keys and its hover timer; every change the user makes reaches the parent as a
// command with the strip's identifier.

#include "canvas/ColorGradientBarST.h"

#include <QTimer>
#include <QWidget>

class CColorGradientBarSTWidget : public QWidget, public CGradientBarHost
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
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CColorGradientBarST m_bar;
    QTimer m_hoverTimer;
};
