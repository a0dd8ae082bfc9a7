#pragma once

// The canvas on screen: turns Qt's mouse, scroll-bar and timer events into
// the Qt-free canvas's handler calls, and shows the picture it renders. The
// canvas works in device pixels, so every image pixel covers whole device
// pixels and stays sharp at any screen scale.

#include "canvas/ImagePaintArea.h"

#include <QWidget>
#include <functional>
#include <map>

class QScrollBar;

class CImagePaintAreaWidget : public QWidget, public CanvasHost
{
    Q_OBJECT

public:
    explicit CImagePaintAreaWidget(QWidget* parent = nullptr);
    ~CImagePaintAreaWidget() override;

    CImagePaintArea& Area() { return m_area; }

    // What the main window decides; read by the canvas when it draws.
    void SetGridVisible(bool visible);
    void SetEffectDialogOpen(bool open) { m_effectDialogOpen = open; }
    // Takes the widget's present size as the canvas's view; the owner calls it
    // before it gives the canvas an image to fit.
    void UpdateViewSize();
    // The same, then re-fits the image at the current zoom level; the owner calls
    // it after it laid the canvas out.
    void RefreshZoom();

    // CanvasHost.
    void SetModified() override;
    void EnableUndo(bool enable) override;
    void EnableRedo(bool enable) override;
    void PostCanvasNotice(int code) override;
    bool GridVisible() const override { return m_gridVisible; }
    bool EffectDialogOpen() const override { return m_effectDialogOpen; }
    void Invalidate() override;
    void UpdateNow() override;
    void RepaintLinkedWindows() override;
    void ScrollBarsChanged() override;
    void SetStatusText(CanvasStatus window, const std::string& text) override;
    void SetCursor(CanvasCursor cursor) override;
    void SetCapture() override { m_capture = true; }
    void ReleaseCapture() override { m_capture = false; }
    bool HasCapture() const override { return m_capture; }
    POINT CursorPos() const override;
    void SetTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;

signals:
    void modified();
    void undoEnabled(bool enable);
    void redoEnabled(bool enable);
    void canvasNotice(int code);
    void linkedWindowsNeedRepaint();
    void statusTextChanged(int window, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The window's being blocked by a question or a dialog, and freed again, repaints the
    // crosshair away and back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    POINT DevicePoint(const QPointF& logical) const;
    unsigned Flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const;
    void PlaceScrollBars();

    CImagePaintArea m_area { this };
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    CDib m_picture;
    bool m_gridVisible = false;
    bool m_effectDialogOpen = false;
    bool m_capture = false;
    bool m_syncingBars = false;
    std::map<int, int> m_timers; // canvas timer id -> Qt timer id
};
