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
    // Sees every key of the application, so that the side of a held Shift key is known at a
    // click whichever control had the keyboard when it went down.
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    void ShowCursor(QPoint at, Qt::KeyboardModifiers modifiers);
    // Whether the left Shift key is down, as far as the keys seen tell, with these modifiers.
    bool LeftShiftDown(Qt::KeyboardModifiers modifiers);
    void Notify(bool changed);

    CImageAreaSelection& m_area;
    QScrollBar* m_horizontal = nullptr;
    QScrollBar* m_vertical = nullptr;
    QTimer m_scrollTimer;
    bool m_syncing = false;
    // The Shift keys seen going down and not yet up; both false while no side is known.
    bool m_leftShift = false;
    bool m_rightShift = false;
    QPointer<QStatusBar> m_statusBar;
};
