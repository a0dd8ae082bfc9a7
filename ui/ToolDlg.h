#pragma once

#include "ui/ResizableDialog.h"
#include "ui/WindowSnap.h"

#include <QLabel>
#include <QTimer>
#include <string>

struct SInterfaceColors;

// The caption strip of a tool window: it holds the caption text; the window paints it.
class CCaptionControl : public QLabel
{
    Q_OBJECT

public:
    explicit CCaptionControl(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override { }
};

// The base of the program's own-drawn windows: no system frame, a painted background and
// caption, moving by the caption and sizing by the edges with snapping to the main window and
// the other tool windows, collapsing to the caption, auto-hide, a stored position and a help
// topic.
class CToolDlg : public CResizableDialog
{
    Q_OBJECT

public:
    // Edges that follow the mouse while tracking.
    using enum qn::ui::ETrackEdge;

    explicit CToolDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Tool);
    ~CToolDlg() override;

    virtual void RefreshInterface() { }
    virtual void Minimize(bool minimize);

    bool OnInitDialog() override;
    void PostDpiChange() override;
    void OnCommand(int id) override;
    // Enter and Esc do not close a tool window.
    void OnOK() override { }
    void OnCancel() override { }

    void LoadPosition();
    // As above; `unstored` stands for "X" and "Y" while the section holds none: where the
    // window goes before the user has moved it.
    void LoadPosition(QPoint unstored);
    void SavePosition();
    void ShowHelp(const std::string& topic);
    // F1 shows the window's own topic, with or without a help button.
    bool OnHelpInfo() override;
    void RedrawCaption();

    // The window's event handlers, public so that tests drive them.
    void OnTimer(int id);
    // The zone of a client point: a combination of Edge values, 0 outside every zone.
    int HitZone(QPoint client) const;
    bool StartTracking(QPoint client, QPoint screen);
    void TrackTo(QPoint screenCursor, bool ctrlDown);
    void EndTracking();
    bool IsTracking() const { return m_tracking; }
    bool IsMainWindow() const;
    bool AutoHideTimerRunning() const { return m_autoHideTimer.isActive(); }

    // The strip under the caption that holds a menu bar (control kIdMenuStrip), placed by the
    // caller; the bar lies inside the frame the window paints around the strip.
    static QWidget* CreateMenuStrip(QWidget* window, QWidget* bar);

    bool m_bSnap = true;
    bool m_bAutoHide = false;
    bool m_bMinimized = false;
    std::string m_strName;
    std::string m_strHelpTopic;
    bool m_bResizable = false;
    int m_nSnapPosition = qn::ui::kSnapAbove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The rectangle of a control in client coordinates; empty when there is none.
    QRect ControlRect(int id) const;
    // The background inside the border (inner), where the caption and the menu strip do not
    // paint: rows from the top colour down to the bottom colour, lined by the "Linear
    // interface" setting.
    virtual void PaintBackground(QPainter& dc, const RECT& inner, const SInterfaceColors& colours) const;

    // Told, as it opens kept left of the main window, the room the screen leaves there: a window
    // whose least width can give way to that room lowers it.
    virtual void FitRoomLeftOfMainWindow(int /*room*/) { }

    // A resizable window keeps its minimum track size against every change of size, the
    // window system's and a stored one as much as its own edge drags; collapsed, it is only
    // its caption.
    void HoldMinimumSize();

private:
    QRect ApartFromNeighbours(QRect r) const;
    void StartAutoHideTimer();
    QPoint SnapOffset(const RECT& candidate, int dx, int dy);
    // Steps of painting (ToolDlgPaint.cpp).
    QRect MenuStripRect() const;
    void PaintSizeGrip(QPainter& dc, COLORREF bottom) const;
    void PaintCaption(QPainter& dc, const QRect& caption, COLORREF controls) const;

    bool m_tracking = false;
    int m_trackEdges = EdgeAll;
    QRect m_startRect;
    QPoint m_startPoint;
    QPoint m_lastCursor;
    bool m_inMinimise = false;
    int m_restoreHeight = 0;
    // A size below the minimum that the window system gave and the window refused once.
    QSize m_refusedSize;
    QTimer m_autoHideTimer;
};
