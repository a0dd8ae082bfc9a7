#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;

// The report list of the windows' file lists: column widths kept in the settings at 96 DPI and
// scaled to the window's, and a tooltip for every cell whose text the owner supplies. Cells of
// the columns marked editable open an edit box on a double click, and a row of controls
// (buttons) may stand above the list and follow it as it is moved or sized.
class CListCtrlEx : public QTreeWidget
{
    Q_OBJECT

public:
    // The tooltip text of a cell; empty: no tooltip.
    using TipCallback = std::function<std::string(int row, int column)>;

    // Texts this long or longer show as "..." and their last characters.
    static constexpr int kTipLimit = 1000;

    explicit CListCtrlEx(QWidget* parent = nullptr);
    ~CListCtrlEx() override;

    // The stored widths are read now and written back when the list goes.
    void SetColumnWidthsKey(const std::string& section, const std::string& entry);
    void LoadColumnWidths();
    void SaveColumnWidths();
    void SetToolTipCallback(TipCallback callback);

    // The row and column at a point of the viewport, -1 for what is not hit.
    void SubItemHitTest(QPoint point, int* row, int* column) const;
    bool IsCellAt(QPoint point) const;
    int GetFirstSelectedItem() const;
    // Holds or lets go the repainting of the list, its own children and the row controls.
    void SetRedrawAll(bool redraw);

    // Rows as the owner fills them.
    // width is at 96 DPI; a column given its widest text (a number's largest value) is at least
    // as wide as that text needs at the list's font.
    void InsertColumn(int column, const std::string& heading, int width, const std::string& widest = {});
    int InsertItem(int row, const std::string& text);
    void SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;
    void SetItemData(int row, long long data);
    long long GetItemData(int row) const;
    int GetItemCount() const { return topLevelItemCount(); }
    void DeleteAllItems()
    {
        EndEdit();
        clear();
    }
    void EnsureVisible(int row);

    // The text a cell's tooltip shows; empty for none.
    std::string ToolTipTextAt(QPoint point) const;

    // In-place editing.
    static constexpr int kEditBoxId = 999;
    void SetColumnEditable(int column, bool editable);
    // Opens the edit box over the cell at a viewport point, or moves an open one back over
    // its cell.
    void StartEdit(QPoint point);
    void OnClick(QPoint point);
    // The edit box's text goes into its cell and the box closes.
    void EndEdit();
    QLineEdit* EditBox() const { return m_editBox; }

    // The row of controls: siblings of the list, placed above it, the left group from the left
    // edge in the order added, the right group from the right edge in the reverse order.
    // Sizes and gaps are at 96 DPI.
    enum EControlSide { kControlLeft = 0, kControlRight = 1 };
    // The first control sets the row's control size (its height, both ways) and gaps (from its
    // bottom to the list's top); ownWidth keeps the control's own width. False for a control
    // that is not the list's sibling.
    bool AddControl(QWidget* control, int side, bool ownWidth);
    void SetControlSize(int width, int height);
    void SetControlGap(int x, int y);
    // Shown or hidden at the next layout.
    void ShowControl(int controlId, bool show);
    // Moves the list, with withControls the row too, in the parent's coordinates.
    void MoveWithControls(const QRect& rect, bool withControls);
    // Places the row above rect, or above the list where it stands.
    void LayoutControls(const QRect* listRect = nullptr);

    // The window's horizontal DPI; a nonzero value stands in for it (tests).
    void SetDpiX(int dpi) { m_dpiOverride = dpi; }
    int DpiX() const;

protected:
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SRowControl
    {
        QWidget* control;
        bool visible = true;
        int side = kControlLeft;
        int width = 0; // 0: the row's control width
    };

    bool m_saveWidths = false;
    std::string m_section;
    std::string m_entry;
    TipCallback m_tipCallback;
    int m_dpiOverride = 0;

    std::vector<SRowControl> m_controls;
    int m_controlWidth = 36;
    int m_controlHeight = 36;
    int m_gapX = 3;
    int m_gapY = 3;
    bool m_layoutLocked = false;

    // One flag per column once a column was marked; empty: no in-place editing.
    std::vector<bool> m_editable;
    QLineEdit* m_editBox = nullptr;
    int m_editRow = -1;
    int m_editColumn = -1;
};

// A tooltip text as shown: at most 999 characters, a longer one cut to "..." and its end.
std::string ClipTipText(const std::string& text);
