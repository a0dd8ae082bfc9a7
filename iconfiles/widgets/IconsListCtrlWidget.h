#pragma once

#include "iconfiles/IconsListCtrl.h"

#include <QAbstractScrollArea>

// The thumbnail grid on screen: draws what CIconsListCtrl lays out and turns mouse, wheel,
// scroll-bar and key events into its calls. A click or a keyboard move reaches the parent as a
// posted command with the grid's identifier; a double click as DoubleClicked.
class CIconsListCtrlWidget : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // The window colour the grid and the thumbnails' transparent pixels sit on.
    static constexpr COLORREF kWindowColor = 0xFFFFFF;
    static constexpr COLORREF kHighlightColor = 0xD77800;

    explicit CIconsListCtrlWidget(QWidget* parent = nullptr);

    // With layout the layout continues from the last group; with layout and redraw the grid
    // repaints unless what changed lies wholly outside the visible area.
    void AddItem(CIconInfo* item, bool layout, bool redraw);
    void InsertItem(int index, CIconInfo* item, bool layout);
    void RemoveItem(int index);
    void RemoveAll();
    void RecalcLayout();
    void UpdateLayout();
    int GetCurSel() const { return m_grid.GetCurSel(); }
    void SetCurSel(int index);
    void SetOptions(uint32_t add, uint32_t remove);
    const std::vector<CIconInfo*>& Items() const { return m_grid.Items(); }
    int GetItemCount() const { return m_grid.GetItemCount(); }
    const CIconsListCtrl& Grid() const { return m_grid; }

    // The viewport's picture, as painted.
    QImage Render() const;

signals:
    // A click or a key made an item current (or tried to). Told at once, not by a queued
    // command: a key typed right after the click must meet the new current item.
    void CurrentChanged();
    void DoubleClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void SyncScrollBars();
    void Notify();

    CIconsListCtrl m_grid;
    bool m_syncing = false;
};
