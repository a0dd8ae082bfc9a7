#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>

// The report list of the windows' file lists: column widths kept in the settings at 96 DPI and
// scaled to the window's, and a tooltip for every cell whose text the owner supplies.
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

    // Rows as the owner fills them.
    void InsertColumn(int column, const std::string& heading, int width);
    int InsertItem(int row, const std::string& text);
    void SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;
    void SetItemData(int row, long long data);
    long long GetItemData(int row) const;
    int GetItemCount() const { return topLevelItemCount(); }
    void DeleteAllItems() { clear(); }
    void EnsureVisible(int row);

    // The text a cell's tooltip shows; empty for none.
    std::string ToolTipTextAt(QPoint point) const;

    // The window's horizontal DPI; a nonzero value stands in for it (tests).
    void SetDpiX(int dpi) { m_dpiOverride = dpi; }
    int DpiX() const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    bool m_saveWidths = false;
    std::string m_section;
    std::string m_entry;
    TipCallback m_tipCallback;
    int m_dpiOverride = 0;
};

// A tooltip text as shown: at most 999 characters, a longer one cut to "..." and its end.
std::string ClipTipText(const std::string& text);
