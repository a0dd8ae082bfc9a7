#pragma once

// The image strip's window: paints the cells the strip model has in view and hands
// the mouse to it. The slider beside it and the colour chooser belong to the main
// window, which hears about them through the callbacks.

#include "app/IconsView.h"

#include <QBasicTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

namespace qn::app {
class CMenuPort;
}

class CIconsViewWidget : public QWidget
{
    Q_OBJECT

public:
    CIconsViewWidget(CQuindelDlg& document, qn::app::CMenuPort& port, QWidget* parent = nullptr);

    CIconsView& Model() { return m_model; }
    // After the images changed in number, order or size: the slider's range follows.
    void UpdateLayout();
    void ScrollToImage(int index);
    void SetScrollPos(int pos);
    // The canvas changed an image's pixels: repaints only when a thumbnail in view now differs
    // from the one last painted, so a canvas paint that changed nothing costs no second paint.
    void ImagesEdited();

    // The slider's range and position changed (max 0: hide it).
    std::function<void(int max, int pos)> onScrollRange;
    // The user asked for another selection colour (double click).
    std::function<void()> onChooseColor;
    // The wheel turned over the strip by delta (120 a notch); the slider scrolls it.
    std::function<void(int delta)> onWheel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateMetrics();
    void ReportScroll();
    std::vector<uint32_t> Thumbnail(const qn::app::SStripCell& cell) const;

    CIconsView m_model;
    qn::app::CMenuPort& m_port;
    QBasicTimer m_dragTimer;
    // The thumbnails in view as last painted, by image index.
    std::map<int, std::vector<uint32_t>> m_painted;
    bool m_editCheckPending = false;
};
