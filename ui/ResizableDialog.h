#pragma once

#include "platform/WinTypes.h"
#include "platform/WindowPlacement.h"
#include "ui/Anchors.h"
#include "ui/CommandTarget.h"
#include "ui/WindowDpi.h"

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

class QLabel;
class QScrollBar;
class QStatusBar;

// An anchored child of a resizable dialog.
struct SAnchor : SAnchorRule
{
    QPointer<QWidget> child;
    PackedDpi dpi = 0; // the margins are expressed at this DPI
    bool inScrollExtent = true;
};

// Scroll bar requests, as the scroll bar reports them.
enum ScrollCode {
    SB_LINEUP = 0,
    SB_LINEDOWN,
    SB_PAGEUP,
    SB_PAGEDOWN,
    SB_THUMBPOSITION,
    SB_THUMBTRACK,
    SB_TOP,
    SB_BOTTOM,
    SB_ENDSCROLL
};

// The base of every resizable dialog: keeps the children anchored to fractions of the dialog,
// limits the tracking size, scrolls the content while the dialog is smaller than its minimum,
// follows DPI changes and keeps its placement in the settings.
class CResizableDialog : public QDialog, public qn::ui::CommandTarget
{
    Q_OBJECT

public:
    explicit CResizableDialog(QWidget* parent = nullptr);
    ~CResizableDialog() override;

    virtual void ArrangeControls(bool redraw);
    virtual void PreDpiChange() { }
    virtual void PostDpiChange() { OnDpiRescaled(); }
    virtual void OnDpiRescaled() { }

    // Runs once before the dialog is first shown; subclasses call the base first, then anchor
    // their own children.
    virtual bool OnInitDialog();
    // The dialog's one command path: buttons with an identifier and posted notifications.
    void OnCommand(int id) override;
    virtual void OnOK() { accept(); }
    // F1: the dialog's help, as its help button gives it; false when it has none.
    virtual bool OnHelpInfo();
    virtual void OnCancel() { reject(); }
    // Ends a modal run with this result code.
    void EndDialog(int result) { done(result); }

    void AnchorControl(
        QWidget* child, SIZE topLeft, SIZE bottomRight, bool inScrollExtent = true, bool autoAdded = false);
    void ReanchorControl(QWidget* child);
    void ReanchorAllControls();
    void RemoveAnchor(QWidget* child);
    // Whether the child counts for the scroll range.
    void SetAnchorInScrollExtent(QWidget* child, bool inScrollExtent);
    const std::vector<SAnchor>& Anchors() const { return m_anchors; }

    void SetMinTrackSize(const SIZE& size, bool enable);
    void GetMinTrackSize(SIZE& size, bool& enabled) const;
    void SetMinSizeExtra(const SIZE& extra);
    void ResetMinTrackSize();
    // In pixels, as the window system takes it.
    void SetMaxTrackSize(const SIZE& size, bool enable);
    void ResetMaxTrackSize();
    // Where and how large the window stands when maximised.
    void SetMaximizedRect(const RECT& rect, bool enable);
    void ResetMaximizedRect();
    // The window system's limits: each member the dialog holds in use replaces the value
    // given; before the first showing everything is left as given.
    struct SMinMaxInfo
    {
        SIZE maxSize {};
        POINT maxPosition {};
        SIZE minTrackSize {};
        SIZE maxTrackSize {};
    };
    void OnGetMinMaxInfo(SMinMaxInfo& info) const;
    void ShowSizeGrip(bool show);
    bool IsSizeGripShown() const { return m_sizeGrip; }
    // Fixed-size dialogs store only their position and show no size grip.
    void SetModalFrameStyle(bool modalFrame) { m_modalFrame = modalFrame; }
    // Gives the window the frame of a modal dialog, redrawn by the window system at once;
    // the size grip and the stored placement stay as they were.
    void SetModalFrame();
    bool HasModalFrame() const { return m_dialogFrame; }

    // The optional status bar along the bottom edge (null while off), with one pane that
    // takes the whole width.
    QStatusBar* StatusBar() const { return m_statusBar; }
    QLabel* StatusPane() const { return m_statusPane; }
    int StatusBarHeight() const { return m_statusBarHeight; }

    void EnablePlacementSave(const std::string& section, const std::string& entry, bool restoreNow);
    void SavePlacement();
    void RestorePlacement();

    RECT GetLayoutRect() const;
    void ScrollToTop(bool redraw);
    void UpdateScrollRange(bool redraw);
    void OnVScroll(int code, int thumbPos);
    // Wheel movement in eighths of a degree; one step per 120, high-resolution deltas accumulate.
    void OnMouseWheel(int delta);
    void EnableScrolling(bool enable) { m_scrollingEnabled = enable; }
    int ScrollPos() const { return m_scrollPos; }
    int ScrollRange() const { return m_scrollRange; }

    void OnDpiChanged(PackedDpi newDpi, const QRect& suggested);
    // The window came onto a screen of another DPI; the pointer is where the user holds the
    // window while dragging it.
    void OnScreenDpiChanged(PackedDpi newDpi, QPoint cursor);
    // The user starts and ends dragging or sizing the window.
    void OnEnterSizeMove();
    void OnExitSizeMove();
    PackedDpi ReferenceDpi() const { return m_referenceDpi; }
    bool IsInitialised() const { return m_initialised; }
    bool IsInSizeMove() const { return m_inSizeMove; }

    void setVisible(bool visible) override;

    // The window's rectangle as placement and snapping see it: the frame's top-left corner with
    // the client size (a tool window has no frame, so both agree).
    QRect WindowRect() const { return QRect(frameGeometry().topLeft(), size()); }
    void SetWindowRect(const QRect& r)
    {
        move(r.topLeft());
        resize(r.size());
    }

protected:
    virtual PackedDpi CurrentWindowDpi() const;
    RECT ToReferenceDpi(const RECT& r) const;
    // Values kept at the reference DPI, or at the DPI before the last change, brought to the
    // window's present DPI; unchanged while that DPI is not known.
    POINT FromReferenceDpi(POINT p) const;
    RECT FromReferenceDpi(const RECT& r) const;
    POINT FromPreviousDpi(POINT p) const;
    RECT FromPreviousDpi(const RECT& r) const;
    RECT ClientRect() const { return RECT { 0, 0, width(), height() }; }
    // r (the frame's top-left corner and the window's own size) within the available area of the
    // screen it opens on with the frame around it, no smaller than the window's smallest size
    // (qn::ui::FitOnScreen).
    QRect ClampToScreen(QRect r) const;
    // Places the window at r brought onto its screen, and once more as it shows: only then are
    // its screen's scale, and with it the window's smallest size, known.
    void PlaceOnScreen(const QRect& r);
    RECT ChildRect(const QWidget* child) const;
    QRect GripRect() const { return m_gripRect; }

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Return and Esc belong to the window whatever control has the focus (see qn::ui::TakeWindowKey);
    // subclasses that filter their children call the base for what they leave.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Watches every control of the window for the window's keys; controls made later are
    // watched from the next showing.
    void WatchControlKeys();

    bool m_inSizeMove = false;
    // A status bar along the bottom edge; set before the window first shows.
    bool m_bStatusBar = false;
    // Windows with a system frame let the window system hold the minimum size while the user
    // drags; windows that track the mouse themselves limit it there.
    bool m_systemTrackingLimits = true;

private:
    static constexpr int kScrollUnit = 4; // pixels per scroll unit
    static constexpr int kGripMetric = 17; // scroll bar width and height at 96 DPI

    void OnSize();
    void UpdateGripRect();
    void CreateStatusBar();
    void PlaceStatusBar();
    // The layout rectangle less the status bar: the area the children are anchored in.
    RECT AnchorArea() const;
    void ApplyTrackingSize();
    void ScrollContentBy(int dy);
    void ApplyScrollStep(int step);
    void ConnectButtons();
    void WatchScreen();

    std::vector<SAnchor> m_anchors;
    SIZE m_lastLayoutSize {};
    // The layout rectangle the children were last arranged for. A hidden window hears of a
    // new size only when it shows, so until then its children still stand for this one, and
    // a child anchored meanwhile is measured against it.
    RECT m_arrangedLayout {};
    PackedDpi m_previousDpi = 0;
    PackedDpi m_currentDpi = 0;
    PackedDpi m_referenceDpi = 0;
    bool m_inDpiChange = false;
    bool m_scrollingEnabled = true;
    int m_scrollOverflow = 0;
    int m_scrollRange = 0;
    int m_scrollPos = 0;
    int m_wheelRemainder = 0;
    bool m_sizeGrip = true;
    bool m_modalFrame = false;
    bool m_minTrackInUse = true;
    bool m_maxTrackInUse = false;
    bool m_maximizedInUse = false;
    bool m_dialogFrame = false;
    bool m_placementSave = false;
    bool m_placementRestored = false;
    bool m_fitWhenShown = false;
    std::string m_placementSection;
    std::string m_placementEntry;
    bool m_initialised = false;
    bool m_watchingScreen = false;
    QRect m_gripRect;
    SIZE m_minSizeExtra {};
    SIZE m_minTrackSize {};
    SIZE m_maxTrackSize {};
    POINT m_maximizedPosition {};
    SIZE m_maximizedSize {};
    QScrollBar* m_scrollBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusPane = nullptr;
    int m_statusBarHeight = 0;
};
