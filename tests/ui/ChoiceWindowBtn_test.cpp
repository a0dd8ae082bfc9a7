/*
 * Tests CChoiceWindowBtn, a button that opens a popup list of checkable choices. The caption gains
 * a " *" mark while any choice is unchecked, and closing the popup copies the list's checks back
 * and posts the button's control id. The mark buttons set every item, and the popup is placed and
 * sized inside the screen's work area. The fixture builds one shown dialog holding the button at a
 * fixed place and id. Posted runs the event loop so posted ids arrive, then takes them, and List
 * reaches the popup's list widget.
 */
#include "tests/ui/RecordingDialog.h"
#include "ui/ChoiceWindowBtn.h"
#include "ui/ControlId.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using qn::test::RecordingDialog;

namespace {

constexpr int kButtonId = 1108;

class ChoiceTest : public ::testing::Test
{
protected:
    ChoiceTest()
    {
        dialog.resize(300, 200);
        button = new CChoiceWindowBtn(&dialog);
        qn::ui::SetControlId(button, kButtonId);
        button->setText("Size");
        button->setGeometry(10, 10, 80, 24);
        dialog.show();
    }
    // Runs pending events first, because the button posts rather than sends, then returns the
    // recorded ids and leaves the record empty for the next check.
    std::vector<int> Posted()
    {
        QCoreApplication::processEvents();
        return std::exchange(dialog.commands, {});
    }
    QListWidget* List() const { return button->Popup()->List(); }

    RecordingDialog dialog;
    CChoiceWindowBtn* button;
};

} // namespace

TEST_F(ChoiceTest, CaptionIsMarkedWhileAnyItemIsUnchecked)
{
    EXPECT_FALSE(button->isEnabled()); // no items
    button->AddChoice("all formats", true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Size");
    button->AddChoice("16x16", false);
    button->AddChoice("24x24", true);
    EXPECT_EQ(button->text(), "Size *");
    button->AddChoice("32x32", false); // the mark is never doubled
    EXPECT_EQ(button->text(), "Size *");
    // Once items 1 and 3 are checked, no item is unchecked and the mark goes.
    button->SetChoiceCheck(1, true);
    button->SetChoiceCheck(3, true);
    EXPECT_EQ(button->text(), "Size");
    // Out of range: refused, and nothing changes.
    for (int bad : { 9, 4, -1 })
        EXPECT_THROW(button->SetChoiceCheck(bad, false), std::invalid_argument) << bad;
    // Index 4, one past the last of four items, is refused as well as 9 and -1, and the caption
    // stays as it was; GetChoiceCheck out of range returns false instead of throwing.
    EXPECT_EQ(button->text(), "Size");
    EXPECT_FALSE(button->GetChoiceCheck(9));
    // Removing every choice disables the button again and clears the mark.
    button->RemoveAllChoices();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), "Size");
}

TEST_F(ChoiceTest, ClosingThePopupCopiesTheChecksAndAlwaysTellsTheParentOnce)
{
    button->AddChoice("a", true);
    button->AddChoice("b", false);
    button->AddChoice("c", true);
    // OnClicked opens the popup; checking item 1 in the list changes nothing in the button until
    // the popup closes with Return.
    button->OnClicked();
    ASSERT_TRUE(button->Popup()->isVisible());
    ASSERT_EQ(List()->count(), 3);
    EXPECT_EQ(button->GetListCtrl(), List()); // the owner reaches the popup's list
    List()->item(1)->setCheckState(Qt::Checked);
    QTest::keyClick(List(), Qt::Key_Return);
    // Closing copied item 1's check back, so every item is checked, Changed is true and the mark
    // is gone.
    EXPECT_FALSE(button->Popup()->isVisible());
    EXPECT_TRUE(button->GetChoiceCheck(1));
    EXPECT_TRUE(button->Changed());
    EXPECT_EQ(button->text(), "Size");
    EXPECT_EQ(Posted(), std::vector<int> { kButtonId });

    // Opening and closing again without touching the list still posts once, with Changed false, so
    // the parent is told on every close.
    button->OnClicked();
    button->OnClicked(); // a second click closes without changes
    EXPECT_FALSE(button->Popup()->isVisible());
    EXPECT_FALSE(button->Changed());
    EXPECT_EQ(Posted(), std::vector<int> { kButtonId });
}

TEST_F(ChoiceTest, MarkButtonsSetEveryItem)
{
    // Empty captions fall back to the built-in "Mark all", "Unmark all" and "Invert".
    button->SetMarkButtons(true, "", "", "");
    EXPECT_EQ(button->MarkCaption(0), "Mark all");
    EXPECT_EQ(button->MarkCaption(1), "Unmark all");
    EXPECT_EQ(button->MarkCaption(2), "Invert");
    for (bool checked : { true, false, true })
        button->AddChoice("item", checked);
    button->OnClicked();
    auto checks = [this] {
        std::string s;
        for (int i = 0; i < List()->count(); ++i)
            s += List()->item(i)->checkState() == Qt::Checked ? '1' : '0';
        return s;
    };
    // Starting from 101, Invert gives 010, then Unmark all gives 000 and Mark all gives 111.
    button->Popup()->OnInvert();
    EXPECT_EQ(checks(), "010");
    button->Popup()->OnUnmarkAll();
    EXPECT_EQ(checks(), "000");
    button->Popup()->OnMarkAll();
    EXPECT_EQ(checks(), "111");
    EXPECT_TRUE(button->Popup()->MarkButton(CChoiceWindow::kInvertId)->isVisible());
    // Closing copies the all-checked list back, so the caption has no mark.
    button->ClosePopup();
    EXPECT_EQ(button->text(), "Size");
}

TEST_F(ChoiceTest, ALongListNearTheBottomIsCutAtTheWorkAreaAndScrolls)
{
    const QRect work = button->screen()->availableGeometry();
    // Puts the dialog 150 pixels above the bottom of the work area and near its right edge, so
    // sixty items cannot fit below the button.
    dialog.move(work.right() - 60, work.bottom() - 150);
    QCoreApplication::processEvents();
    for (int i = 0; i < 60; ++i)
        button->AddChoice("a rather long choice text " + std::to_string(i), true);
    button->OnClicked();
    const QRect popup = button->Popup()->geometry();
    // QRect bottom and right are inclusive, hence the +1 on both sides. The popup ends 5 pixels
    // inside the work area, starts right under the button, and is shifted left of the button's
    // left edge to stay inside.
    EXPECT_EQ(popup.bottom() + 1, work.bottom() + 1 - 5);
    EXPECT_EQ(popup.top(), button->mapToGlobal(QPoint(0, button->height())).y());
    EXPECT_LE(popup.right() + 1, work.right() + 1 - 5); // moved left only to stay inside
    EXPECT_LT(popup.left(), button->mapToGlobal(QPoint(0, 0)).x());
    // Because it is cut short, the list keeps its vertical scroll bar always on.
    EXPECT_EQ(List()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    button->ClosePopup();
}

TEST_F(ChoiceTest, AClickOnAnItemsBoxOrTextFlipsItOnce)
{
    for (bool checked : { true, false })
        button->AddChoice("an item with some text", checked);
    button->OnClicked();
    QListWidget* list = List();
    // Asks the list's style for the check box rectangle it draws for an item, so the click lands
    // on the box in any style.
    auto boxOf = [list](QListWidgetItem* item) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    };
    struct Case
    {
        const char* where;
        bool onBox;
    };
    for (const Case& c : { Case { "box", true }, Case { "text", false } }) {
        for (int row = 0; row < 2; ++row) {
            QListWidgetItem* item = list->item(row);
            const Qt::CheckState before = item->checkState();
            const QRect box = boxOf(item);
            ASSERT_TRUE(box.isValid());
            // A text click lands 30 pixels right of the box on the same row. Either click must
            // flip the state exactly once, and a single comparison catches a double flip, because
            // that would restore the state.
            const QPoint at = c.onBox ? box.center() : QPoint(box.right() + 30, box.center().y());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            EXPECT_NE(item->checkState(), before) << c.where << " row " << row;
        }
    }
    button->ClosePopup();
}
