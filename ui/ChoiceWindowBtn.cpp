/*
 * Implements a drop-down check list: CChoiceWindowBtn owns the items in m_choices and one
 * CChoiceWindow popup. A left release over a button that has items calls OnClicked, which fills
 * and places the popup with FillAndLayout and shows it. The user then flips checks in the list or
 * with the mark, unmark and invert buttons. Close can be reached by Enter or Escape, a second
 * click, ClosePopup, or the popup hiding after an outside click; it copies the checks back into
 * m_choices and calls OnPopupClosed, which records whether any check changed, updates the " *"
 * mark and posts the command. m_closing stops Close from running again through hideEvent.
 */
#include "ui/ChoiceWindowBtn.h"

#include "ui/CommandTarget.h"
#include "ui/ControlId.h"
#include "ui/GdiPaint.h"
#include "ui/SysColors.h"
#include "ui/UiText.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <stdexcept>
#include <string>

namespace {

// Keeps the popup 5 px inside the right and bottom edges of the work area.
constexpr int kScreenMargin = 5;

} // namespace

CChoiceWindow::CChoiceWindow(CChoiceWindowBtn* owner)
    : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint)
    , m_owner(owner)
    , m_list(new QListWidget(this))
{
    qn::ui::SetControlId(m_list, kListId);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::StrongFocus);
    // A click on an item outside its check box flips it too. The list flips it itself for a
    // click on the box, whatever the style draws it like: the state seen at the press tells.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // If the state differs from the one seen at the press, the list already flipped it for a
        // click on the box, and flipping again would undo that.
        if (item == m_pressedItem && item->checkState() != m_pressedState)
            return;
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // Button i has identifier kMarkAllId + i; MarkButton depends on this order.
    const int ids[] = { kMarkAllId, kUnmarkAllId, kInvertId };
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new CButtonST(this);
        qn::ui::SetControlId(m_buttons[i], ids[i]);
        m_buttons[i]->SetDefaultFaceColors(false);
        m_buttons[i]->SetDefaultTextColor(false);
        m_buttons[i]->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_buttons[0], &QPushButton::clicked, this, &CChoiceWindow::OnMarkAll);
    connect(m_buttons[1], &QPushButton::clicked, this, &CChoiceWindow::OnUnmarkAll);
    connect(m_buttons[2], &QPushButton::clicked, this, &CChoiceWindow::OnInvert);
}

CButtonST* CChoiceWindow::MarkButton(int id) const
{
    // Any id outside kMarkAllId..kInvertId gives null.
    return id >= kMarkAllId && id <= kInvertId ? m_buttons[id - kMarkAllId] : nullptr;
}

void CChoiceWindow::FillAndLayout()
{
    // The stored press item is cleared before the list deletes its items, so it can never point at
    // a deleted item.
    m_pressedItem = nullptr;
    m_list->clear();
    for (const CChoiceWindowBtn::SChoice& choice : m_owner->m_choices) {
        auto* item = new QListWidgetItem(qn::ui::ToQt(choice.text), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(choice.checked ? Qt::Checked : Qt::Unchecked);
    }
    // The width needed is the widest item text or, with mark buttons, three times each caption
    // plus 10, so every third can hold its caption. For example, a 40 px caption asks for 130.
    const bool marks = m_owner->m_markButtons;
    const QFontMetrics fm(m_list->font());
    int textWidth = 0;
    for (const auto& choice : m_owner->m_choices)
        textWidth = std::max(textWidth, fm.horizontalAdvance(qn::ui::ToQt(choice.text)));
    for (int i = 0; i < 3; ++i) {
        m_buttons[i]->setVisible(marks);
        m_buttons[i]->setText(qn::ui::ToQt(m_owner->m_captions[i]));
        if (marks)
            textWidth = std::max(textWidth, 3 * fm.horizontalAdvance(m_buttons[i]->text()) + 10);
    }
    const int rows = m_list->count();
    // All rows are taken to be as tall as row 0, and the height is 0 with no rows.
    const int listHeight = rows > 0 ? m_list->sizeHintForRow(0) * rows : 0;
    const int indent = m_list->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
    const int frame = 2 * kBorder;

    const QRect ownerRect(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size());
    const QScreen* screen = m_owner->screen() ? m_owner->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int limitX = work.right() + 1 - kScreenMargin;
    const int limitY = work.bottom() + 1 - kScreenMargin;

    // The mark button row is as tall as the owner button.
    const int row = marks ? m_owner->height() : 0;
    int height = row + frame + listHeight + 2;
    const int top = ownerRect.bottom() + 1;
    bool cut = false;
    // A popup that would reach limitY is cut to end there and gets a scroll bar, plus one more
    // indent of width for it. For example, top 700, height 120 and limitY 763 give a height of 63.
    if (top + height >= limitY) {
        height = limitY - top;
        cut = true;
    }
    // The popup is never narrower than the owner. If it would pass limitX it is moved left, so
    // with limitX 1019 and width 200 a left of 900 becomes 819.
    int width = std::max(textWidth + frame + (cut ? 3 : 2) * indent, ownerRect.width());
    int left = ownerRect.left();
    if (left + width > limitX)
        left = limitX - width;
    // At least the frame plus 2 px stays visible even when the cut leaves less.
    setGeometry(left, top, width, std::max(height, frame + 2));

    const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    for (int i = 0; i < 3 && marks; ++i) {
        // Each edge is computed from the whole width, so the rounding is spread out and the
        // buttons meet with no gap. An inner width of 100 gives 0–33, 33–66 and 66–100.
        const int x0 = inner.left() + inner.width() * i / 3;
        const int x1 = inner.left() + inner.width() * (i + 1) / 3;
        m_buttons[i]->setGeometry(x0, inner.top(), x1 - x0, row);
    }
    m_list->setGeometry(inner.left(), inner.top() + row, inner.width(), inner.height() - row);
    m_list->setVerticalScrollBarPolicy(cut ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// how is 1 to check all, 0 to uncheck all, or 2 to invert. Focus then returns to the list.
void CChoiceWindow::SetAll(int how)
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const bool on = how == 1 || (how == 2 && item->checkState() != Qt::Checked);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    m_list->setFocus();
}

void CChoiceWindow::OnMarkAll()
{
    SetAll(1);
}

void CChoiceWindow::OnUnmarkAll()
{
    SetAll(0);
}

void CChoiceWindow::OnInvert()
{
    SetAll(2);
}

void CChoiceWindow::Close()
{
    // hide() below raises hideEvent, which calls Close. m_closing stops that nested call from
    // copying the checks and notifying the owner a second time.
    if (m_closing)
        return;
    m_closing = true;
    bool changed = false;
    auto& choices = m_owner->m_choices;
    // Only the rows that both the list and m_choices have are copied.
    for (int i = 0; i < m_list->count() && i < static_cast<int>(choices.size()); ++i) {
        const bool checked = m_list->item(i)->checkState() == Qt::Checked;
        if (checked != choices[i].checked)
            changed = true;
        choices[i].checked = checked;
    }
    hide();
    m_closing = false;
    // This runs on every close, even when no check changed, and after m_closing is cleared.
    m_owner->OnPopupClosed(changed);
}

bool CChoiceWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The press item and its check state are recorded for the itemClicked handler. The event is
    // always passed on.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        m_pressedItem = m_list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (m_pressedItem)
            m_pressedState = m_pressedItem->checkState();
    }
    return QFrame::eventFilter(watched, event);
}

void CChoiceWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape keeps the checks just as Enter does; there is no cancel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CChoiceWindow::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // A click outside the popup hides it: that closes it like Enter does.
    if (!m_closing)
        Close();
}

void CChoiceWindow::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const QRect r = rect();
    // This draws a two-pixel border, shadow colour outside and menu colour inside, matching
    // kBorder.
    dc.setPen(qn::ui::ToQColor(qn::ui::GetSysColor(qn::ui::SysColor::ButtonShadow)));
    dc.drawRect(r.adjusted(0, 0, -1, -1));
    dc.setPen(qn::ui::ToQColor(qn::ui::GetSysColor(qn::ui::SysColor::Menu)));
    dc.drawRect(r.adjusted(1, 1, -2, -2));
}

CChoiceWindowBtn::CChoiceWindowBtn(QWidget* parent)
    : CButtonST(parent)
    , m_popup(new CChoiceWindow(this))
{
    // Since m_enableByCount starts true, a new button with no items starts disabled.
    UpdateState();
}

void CChoiceWindowBtn::AddChoice(const std::string& text, bool checked)
{
    m_choices.push_back(SChoice { checked, text });
    UpdateState();
}

bool CChoiceWindowBtn::GetChoiceCheck(int n) const
{
    return n >= 0 && n < GetChoiceCount() && m_choices[n].checked;
}

void CChoiceWindowBtn::SetChoiceCheck(int n, bool checked)
{
    // Unlike GetChoiceCheck, an out-of-range index throws here. Only the caption is updated,
    // because the number of items is unchanged.
    if (n < 0 || n >= GetChoiceCount())
        throw std::invalid_argument("no choice " + std::to_string(n));
    m_choices[n].checked = checked;
    UpdateCaption();
}

void CChoiceWindowBtn::RemoveChoice(int n)
{
    // An out-of-range index is ignored.
    if (n < 0 || n >= GetChoiceCount())
        return;
    m_choices.erase(m_choices.begin() + n);
    UpdateState();
}

void CChoiceWindowBtn::RemoveAllChoices()
{
    m_choices.clear();
    UpdateState();
}

void CChoiceWindowBtn::SetMarkButtons(
    bool show, const std::string& markAll, const std::string& unmarkAll, const std::string& invert)
{
    m_markButtons = show;
    // The new captions reach the popup at its next FillAndLayout.
    m_captions[0] = markAll.empty() ? "Mark all" : markAll;
    m_captions[1] = unmarkAll.empty() ? "Unmark all" : unmarkAll;
    m_captions[2] = invert.empty() ? "Invert" : invert;
}

QListWidget* CChoiceWindowBtn::GetListCtrl() const
{
    return m_popup->List();
}

void CChoiceWindowBtn::ClosePopup()
{
    if (m_popup->isVisible())
        m_popup->Close();
}

void CChoiceWindowBtn::UpdateState()
{
    if (m_enableByCount)
        setEnabled(!m_choices.empty());
    UpdateCaption();
}

void CChoiceWindowBtn::UpdateCaption()
{
    // The mark is worked out from the current caption, so repeated calls add or remove " *" at
    // most once. For example, "Type" with an unchecked item becomes "Type *" and goes back to
    // "Type" once all items are checked.
    const bool someUnchecked
        = std::any_of(m_choices.begin(), m_choices.end(), [](const SChoice& c) { return !c.checked; });
    QString caption = text();
    const bool marked = caption.endsWith(" *");
    if (someUnchecked && !marked)
        caption += " *";
    else if (!someUnchecked && marked)
        caption.chop(2);
    setText(caption);
}

void CChoiceWindowBtn::OnClicked()
{
    // A click while the popup is open closes it. With no items, nothing opens.
    if (m_popup->isVisible()) {
        m_popup->Close();
        return;
    }
    if (m_choices.empty())
        return;
    m_popup->FillAndLayout();
    m_popup->show();
    m_popup->List()->setFocus();
}

void CChoiceWindowBtn::mouseReleaseEvent(QMouseEvent* event)
{
    // A left release inside a button with items skips the base release handler, which would finish
    // the press as a click, and opens the popup instead. setDown(false) clears the pressed look
    // that the base handler would otherwise clear.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && !m_choices.empty()) {
        setDown(false);
        OnClicked();
        return;
    }
    CButtonST::mouseReleaseEvent(event);
}

void CChoiceWindowBtn::OnPopupClosed(bool changed)
{
    // Changed() keeps this answer until the next close, and the command is posted after the
    // caption is updated.
    m_changed = changed;
    UpdateCaption();
    qn::ui::PostCommand(this);
}
