#pragma once

// The import window's picture view: paints the picture, the darkened outside
// of the selected area, its dotted frame and handles, and hands the mouse, the
// wheel, the scroll bars and the auto-scroll timer to its core.

#include "canvas/ImageAreaSelection.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollBar;
class QStatusBar;

class CImageAreaSelectionWidget : public QWidget
{
    Q_OBJECT

public:
    CImageAreaSelectionWidget(CImageAreaSelection& area, QWidget* parent = nullptr);

    CImageAreaSelection& Area() { return m_area; }
    // After the core changed outside the widget (a new picture, a selection set
    // in code): layout, bars and picture follow.
    void UpdateLayout();

    // A bar that shows the picture's size and depth, its file's size and its path after
    // each LoadFile: it is given three panes unless it has them; null detaches it.
    void SetStatusBar(QStatusBar* bar);
    // The core's LoadFile, with the status bar's panes written after a success.
    int LoadFile(const std::string& path, bool clearOnFailure, IoResult* result = nullptr);

    // The selection changed through the mouse; the window recomputes its result.
    std::function<void()> m_onSelectionChanged;

    // Timer handler, public so tests drive it.
    void OnTimer(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void SyncBars();
    void OnBarMoved();
    void ShowCursor(QPoint at, bool shift);
    void Notify(bool changed);

    CImageAreaSelection& m_area;
    QScrollBar* m_horizontal = nullptr;
    QScrollBar* m_vertical = nullptr;
    QTimer m_scrollTimer;
    bool m_syncing = false;
    QPointer<QStatusBar> m_statusBar;
};
