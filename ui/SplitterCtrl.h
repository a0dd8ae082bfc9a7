#pragma once

#include "platform/WinTypes.h"

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

// A bar between sibling panes of a dialog: dragging it moves the facing edges of the panes
// registered on either side, all in one batch. It keeps its offset from where the layout put
// it, can keep that offset in the settings, and tells the parent (a command with its own
// identifier) after every press and release, restore and reset.
class CSplitterCtrl : public QWidget
{
    Q_OBJECT

public:
    // Where a pane lies, and so which of its edges follows the bar.
    static constexpr unsigned kPaneBelow = 16; // its top edge
    static constexpr unsigned kPaneAbove = 32; // its bottom edge
    static constexpr unsigned kPaneRight = 64; // its left edge
    static constexpr unsigned kPaneLeft = 128; // its right edge
    static constexpr unsigned kPaneNoRedraw = 256; // moved without being repainted at once

    static constexpr int kVertical = 1; // panes left and right, moves along x
    static constexpr int kHorizontal = 2; // panes above and below, moves along y
    static constexpr int kUnlimited = 99999999;
    // The bar stays this far from the outer edges of the panes on both sides.
    static constexpr int kMargin = 32;

    explicit CSplitterCtrl(QWidget* parent = nullptr);
    ~CSplitterCtrl() override;

    void AddPane(QWidget* pane, unsigned side);
    void SetOrientation(int orientation);
    int Orientation() const { return m_orientation; }
    // Applies the stored position at once and stores the bar's position when it goes.
    void EnablePositionSave(const std::string& section, const std::string& entry);
    void ResetPosition();
    // Moves the bar by delta along its axis; answers the distance actually moved.
    POINT MoveBy(int delta);
    // Moves the bar's leading edge (top or left) to position, as far as the limits let it.
    POINT MoveTo(int position);
    void UpdateLimits();
    // A negative value means unlimited.
    void SetRange(int maxBack, int maxForward);

    int Offset() const { return m_offset; }
    RECT Limits() const { return m_limits; }

    // Event handlers, public so tests drive them. Points are global.
    void OnLButtonDown(QPoint global);
    void OnMouseMove(QPoint global);
    void OnLButtonUp(QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void LoadPosition();
    void SavePosition();
    void NotifyParent();
    int Along(QPoint p) const { return m_orientation == kHorizontal ? p.y() : p.x(); }

    struct SPane
    {
        QPointer<QWidget> window;
        unsigned side = 0;
    };

    bool m_savePosition = false;
    std::string m_section;
    std::string m_entry;
    int m_orientation = 0;
    std::vector<SPane> m_panes;
    QPoint m_dragStart;
    bool m_dragging = false;
    RECT m_limits {};
    int m_maxBack = kUnlimited;
    int m_maxForward = kUnlimited;
    int m_offset = 0;
};
