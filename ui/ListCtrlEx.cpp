#include "ui/ListCtrlEx.h"

#include "platform/AppProfile.h"
#include "support/StringEx.h"
#include "ui/UiText.h"
#include "ui/WindowDpi.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <cstdlib>

CListCtrlEx::CListCtrlEx(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(false);
    header()->setMinimumSectionSize(0);
}

CListCtrlEx::~CListCtrlEx()
{
    if (m_saveWidths)
        SaveColumnWidths();
}

int CListCtrlEx::DpiX() const
{
    if (m_dpiOverride)
        return m_dpiOverride;
    return static_cast<int>(PackedDpiX(WindowPackedDpi(this)));
}

void CListCtrlEx::SetColumnWidthsKey(const std::string& section, const std::string& entry)
{
    m_section = section;
    m_entry = entry;
    m_saveWidths = true;
    LoadColumnWidths();
}

void CListCtrlEx::LoadColumnWidths()
{
    const CStringEx text = GetProfileString(m_section, m_entry);
    if (text.empty())
        return;
    const int dpi = DpiX();
    const int fields = text.GetFieldCount(',');
    for (int i = 0; i < fields && i < columnCount(); ++i)
        setColumnWidth(i, MulDivRound(std::atoi(text.GetField(',', i).c_str()), dpi, kDesignDpi));
}

void CListCtrlEx::SaveColumnWidths()
{
    const int dpi = DpiX();
    std::string text;
    for (int i = 0; i < columnCount(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(MulDivRound(columnWidth(i), kDesignDpi, dpi));
    }
    WriteProfileString(m_section, m_entry, text);
}

void CListCtrlEx::SetToolTipCallback(TipCallback callback)
{
    m_tipCallback = std::move(callback);
}

void CListCtrlEx::SubItemHitTest(QPoint point, int* row, int* column) const
{
    const QModelIndex index = indexAt(point);
    *row = index.isValid() ? index.row() : -1;
    *column = index.isValid() ? index.column() : -1;
}

bool CListCtrlEx::IsCellAt(QPoint point) const
{
    int row = -1, column = -1;
    SubItemHitTest(point, &row, &column);
    return row >= 0 && column >= 0;
}

int CListCtrlEx::GetFirstSelectedItem() const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            return i;
    return -1;
}

void CListCtrlEx::InsertColumn(int column, const std::string& heading, int width)
{
    if (column >= columnCount())
        setColumnCount(column + 1);
    QTreeWidgetItem* head = headerItem();
    head->setText(column, qn::ui::ToQt(heading));
    setColumnWidth(column, width);
}

int CListCtrlEx::InsertItem(int row, const std::string& text)
{
    row = std::clamp(row, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem();
    item->setText(0, qn::ui::ToQt(text));
    insertTopLevelItem(row, item);
    return row;
}

void CListCtrlEx::SetItemText(int row, int column, const std::string& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, qn::ui::ToQt(text));
}

std::string CListCtrlEx::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? qn::ui::FromQt(item->text(column)) : std::string();
}

void CListCtrlEx::SetItemData(int row, long long data)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, Qt::UserRole, data);
}

long long CListCtrlEx::GetItemData(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void CListCtrlEx::EnsureVisible(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        scrollToItem(item);
}

std::string CListCtrlEx::ToolTipTextAt(QPoint point) const
{
    if (!m_tipCallback)
        return {};
    int row = -1, column = -1;
    SubItemHitTest(point, &row, &column);
    if (row < 0 || column < 0)
        return {};
    return ClipTipText(m_tipCallback(row, column));
}

bool CListCtrlEx::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !m_tipCallback)
        return QTreeWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string text = ToolTipTextAt(help->pos());
    if (text.empty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Each cell is a tool of its own, so moving into the next cell renews the tip.
    const QModelIndex index = indexAt(help->pos());
    QToolTip::showText(help->globalPos(), qn::ui::ToQt(text), viewport(), visualRect(index));
    return true;
}

std::string ClipTipText(const std::string& text)
{
    const QString q = qn::ui::ToQt(text);
    if (q.size() < CListCtrlEx::kTipLimit)
        return text;
    return qn::ui::FromQt("..." + q.right(CListCtrlEx::kTipLimit - 4));
}
