/*
 * Turns a QTreeWidget into a flat, single-selection report list addressed by row and column
 * numbers. Column widths are read from and written to a profile entry at design DPI and scaled to
 * the window's DPI; tool tips come per cell from a callback; editable columns get an in-place
 * QLineEdit that writes back when editing finishes; and sibling controls given to AddControl are
 * laid out in a row just above the list whenever it moves or resizes.
 */
#include "ui/ListCtrlEx.h"

#include "platform/AppProfile.h"
#include "platform/WindowPlacement.h"
#include "support/StringEx.h"
#include "support/TypedNumber.h"
#include "ui/ControlId.h"
#include "ui/ScreenFit.h"
#include "ui/UiText.h"
#include "ui/WindowDpi.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>
#include <utility>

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
    // Header clicks and a stretching last column are off, and a zero minimum lets a stored width
    // of 0 hide a column.
    header()->setSectionsClickable(false);
    header()->setMinimumSectionSize(0);
}

CListCtrlEx::~CListCtrlEx()
{
    // Widths are saved only once a profile key has been given.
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
    // Loaded at once, and only into columns that exist, so columns must be inserted first; stored
    // fields beyond them are ignored.
    LoadColumnWidths();
}

void CListCtrlEx::LoadColumnWidths()
{
    const CStringEx text = ReadProfileText(m_section, m_entry, "");
    // No stored entry leaves the widths as inserted.
    if (text.empty())
        return;
    const int dpi = DpiX();
    // No column wider than the screen the list opens on: the rest would be out of reach.
    const QRect area = qn::ui::AvailableAreaFor(window()->geometry());
    const int widest = area.isEmpty() ? kMaxWindowCoordinate : area.width();
    const int fields = text.GetFieldCount(',');
    for (int i = 0; i < fields && i < columnCount(); ++i) {
        const int width = std::clamp(ReadTypedNumber(text.GetField(',', i)), 0, kMaxWindowCoordinate);
        // Each field is first clamped to 0 to kMaxWindowCoordinate; a stored 100 at 144 DPI then
        // gives 150, capped at the screen width.
        setColumnWidth(i, std::min(MulDivRound(width, dpi, kDesignDpi), widest));
    }
}

void CListCtrlEx::SaveColumnWidths()
{
    const int dpi = DpiX();
    std::string text;
    for (int i = 0; i < columnCount(); ++i) {
        if (i > 0)
            text += ',';
        // Stored back at design DPI, so a 150-pixel column at 144 DPI is written as 100,
        // comma-separated in column order.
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

void CListCtrlEx::SetRedrawAll(bool redraw)
{
    setUpdatesEnabled(redraw);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setUpdatesEnabled(redraw);
    // Row controls are siblings, not children, so they are switched separately.
    for (const SRowControl& row : m_controls)
        row.control->setUpdatesEnabled(redraw);
}

void CListCtrlEx::InsertColumn(int column, const std::string& heading, int width, const std::string& widest)
{
    if (column >= columnCount())
        setColumnCount(column + 1);
    QTreeWidgetItem* head = headerItem();
    head->setText(column, qn::ui::ToQt(heading));
    // Given at 96 DPI, as stored widths are: a column grows with the window's DPI and font.
    width = MulDivRound(width, DpiX(), kDesignDpi);
    if (!widest.empty()) {
        // The room a row keeps on either side of its text.
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        // The width is at least the widest sample text plus a margin on each side.
        width = std::max(width, fontMetrics().horizontalAdvance(qn::ui::ToQt(widest)) + 2 * margin);
    }
    setColumnWidth(column, width);
}

int CListCtrlEx::InsertItem(int row, const std::string& text)
{
    // Out-of-range rows are clamped, so a large row appends; the row actually used is returned.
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
    // Data lives in column 0 under Qt::UserRole; a missing row is ignored on set and reads back as
    // 0.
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
    // With no text any shown tip is hidden and the event consumed, so the base view shows no tip
    // of its own.
    if (text.empty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Each cell is a tool of its own, so moving into the next cell renews the tip.
    const QModelIndex index = indexAt(help->pos());
    QToolTip::showText(
        help->globalPos(), qn::ui::PlainToolTip(qn::ui::ToQt(text)), viewport(), visualRect(index));
    return true;
}

std::string ClipTipText(const std::string& text)
{
    const QString q = qn::ui::ToQt(text);
    // Text shorter than kTipLimit characters passes as it is; longer text keeps its end, prefixed
    // by three dots, for kTipLimit - 1 characters in all.
    if (q.size() < CListCtrlEx::kTipLimit)
        return text;
    return qn::ui::FromQt("..." + q.right(CListCtrlEx::kTipLimit - 4));
}

void CListCtrlEx::SetColumnEditable(int column, bool editable)
{
    // The flags are sized on the first call to the current column count; columns added later lie
    // past the end and stay uneditable, and out-of-range columns are ignored.
    if (m_editable.empty())
        m_editable.assign(static_cast<size_t>(columnCount()), false);
    if (column >= 0 && column < static_cast<int>(m_editable.size()))
        m_editable[column] = editable;
}

void CListCtrlEx::StartEdit(QPoint point)
{
    if (m_editable.empty())
        return;
    // With a box open the cell is kept and the box only follows it to its current place; otherwise
    // the point picks the cell.
    if (!m_editBox)
        SubItemHitTest(point, &m_editRow, &m_editColumn);
    if (m_editRow < 0 || m_editColumn < 0 || m_editColumn >= static_cast<int>(m_editable.size())
        || !m_editable[m_editColumn])
        return;
    const QRect cell = visualRect(model()->index(m_editRow, m_editColumn));
    if (m_editBox) {
        m_editBox->setGeometry(cell);
        viewport()->update();
        return;
    }
    m_editBox = new QLineEdit(viewport());
    qn::ui::SetControlId(m_editBox, kEditBoxId);
    if (parentWidget())
        m_editBox->setFont(parentWidget()->font());
    m_editBox->setText(qn::ui::ToQt(GetItemText(m_editRow, m_editColumn)));
    m_editBox->selectAll();
    m_editBox->setGeometry(cell);
    // Enter or the focus going elsewhere ends the edit too, so its text is never left behind.
    connect(m_editBox, &QLineEdit::editingFinished, this, &CListCtrlEx::EndEdit);
    m_editBox->show();
    m_editBox->setFocus();
}

void CListCtrlEx::OnClick(QPoint point)
{
    // A click while editing only refits the box to its cell; the clicked cell is not chosen.
    if (m_editBox)
        StartEdit(point);
}

void CListCtrlEx::EndEdit()
{
    // m_editBox is cleared first, so a call made while this one runs, as from editingFinished or a
    // focus change, returns at once.
    QLineEdit* box = std::exchange(m_editBox, nullptr);
    if (!box)
        return;
    SetItemText(m_editRow, m_editColumn, qn::ui::FromQt(box->text()));
    m_editRow = -1;
    // Disconnected so no further editingFinished from the box reaches this list.
    box->disconnect(this);
    box->hide();
    // It may be in the midst of its own event.
    box->deleteLater();
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        StartEdit(event->position().toPoint());
}

void CListCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        OnClick(event->position().toPoint());
}

void CListCtrlEx::focusInEvent(QFocusEvent* event)
{
    EndEdit();
    QTreeWidget::focusInEvent(event);
}

void CListCtrlEx::focusOutEvent(QFocusEvent* event)
{
    // Focus leaving for the edit box itself must not end the edit that moved it there.
    if (m_editBox && QApplication::focusWidget() != m_editBox)
        EndEdit();
    QTreeWidget::focusOutEvent(event);
}

void CListCtrlEx::scrollContentsBy(int dx, int dy)
{
    EndEdit();
    QTreeWidget::scrollContentsBy(dx, dy);
}

bool CListCtrlEx::AddControl(QWidget* control, int side, bool ownWidth)
{
    // Only a control with the same parent as the list can be placed beside it.
    if (!control || !parentWidget() || control->parentWidget() != parentWidget())
        return false;
    const int dpi = DpiX();
    if (m_controls.empty()) {
        m_controlWidth = m_controlHeight = MulDivRound(control->height(), kDesignDpi, dpi);
        // The first control sets the default size, its height used for both sides, and the
        // vertical gap to the list, all stored at design DPI. Example at 144 DPI: a control 33
        // high ending 7 pixels above the list gives size 22 and gap 5.
        m_gapX = m_gapY = MulDivRound(y() - control->geometry().bottom() - 1, kDesignDpi, dpi);
    }
    m_controls.push_back(
        { control, true, side, ownWidth ? MulDivRound(control->width(), kDesignDpi, dpi) : 0 });
    LayoutControls();
    return true;
}

void CListCtrlEx::SetControlSize(int width, int height)
{
    m_controlWidth = width;
    m_controlHeight = height;
    LayoutControls();
}

void CListCtrlEx::SetControlGap(int x, int y)
{
    m_gapX = x;
    m_gapY = y;
    LayoutControls();
}

void CListCtrlEx::ShowControl(int controlId, bool show)
{
    // Only flags the record; the change shows at the next layout.
    for (SRowControl& record : m_controls)
        if (qn::ui::ControlId(record.control) == controlId)
            record.visible = show;
}

void CListCtrlEx::MoveWithControls(const QRect& rect, bool withControls)
{
    // The lock stops the resize from setGeometry laying the controls out again, so with
    // withControls false they stay where they are.
    m_layoutLocked = true;
    if (withControls)
        LayoutControls(&rect);
    setGeometry(rect);
    m_layoutLocked = false;
}

void CListCtrlEx::LayoutControls(const QRect* listRect)
{
    if (m_controls.empty())
        return;
    const int dpi = DpiX();
    const auto scaled = [dpi](int value) { return MulDivRound(value, dpi, kDesignDpi); };
    const QRect area = listRect ? *listRect : geometry();
    const int height = scaled(m_controlHeight);
    const int top = area.top() - scaled(m_gapY) - height;
    const auto place = [&](SRowControl& record, int left, int width) {
        if (!record.visible) {
            record.control->hide();
            return;
        }
        record.control->setGeometry(left, top, width, height);
        record.control->show();
    };
    int left = area.left();
    // Left-side controls run rightwards from the list's left edge in the order added; hidden ones
    // take no room.
    for (SRowControl& record : m_controls) {
        if (record.side != kControlLeft)
            continue;
        const int width = scaled(record.width ? record.width : m_controlWidth);
        place(record, left, width);
        if (record.visible)
            left += width + scaled(m_gapX);
    }
    int right = area.left() + area.width();
    // The rest run leftwards from the right edge in reverse order, so they read left to right in
    // the order added.
    for (auto record = m_controls.rbegin(); record != m_controls.rend(); ++record) {
        if (record->side == kControlLeft)
            continue;
        const int width = scaled(record->width ? record->width : m_controlWidth);
        place(*record, right - width, width);
        if (record->visible)
            right -= width + scaled(m_gapX);
    }
    for (SRowControl& record : m_controls)
        record.control->update();
}

void CListCtrlEx::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    if (!m_layoutLocked)
        LayoutControls();
}
