/*
 * Tests the edit controls. CEditEx's setters that take a flag emit Changed only when the flag is
 * true, and its number readers work like the C library's, clamping numbers beyond an int.
 * CNewEdit's menu is checked through a subclass whose TrackPopupMenu records where and what would
 * be shown and then picks an item by command id. CNewEdit::Attach is checked to give the same
 * menu, opened the same ways, to fields of other kinds.
 */
#include "LanguageFolder.h"
#include "support/LanguageManager.h"
#include "tests/ui/MenuProbe.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::ui;

TEST(EditExTest, QuietSettersDoNotReachTheParentButTypingDoes)
{
    CEditEx edit;
    int changes = 0;
    QObject::connect(&edit, &CEditEx::Changed, [&] { ++changes; });
    edit.SetText("12");
    EXPECT_EQ(changes, 0);
    // With false the value is set silently. With true, as on the next line, Changed fires once.
    edit.SetInt(false, 5);
    EXPECT_EQ(changes, 0);
    edit.SetInt(true, 5 + 1);
    EXPECT_EQ(changes, 1);
    // The format is printf-style, so 2.5 with "%.2f" is stored as "2.50".
    edit.SetDouble(true, 2.5, "%.2f");
    EXPECT_EQ(edit.GetText(), "2.50");
    EXPECT_EQ(changes, 2);
    // A key typed by the user counts as a change, just as a flagged setter does.
    QTest::keyClicks(&edit, "7");
    EXPECT_EQ(changes, 3);
}

TEST(EditExTest, ReadsNumbersTheCLibraryWay)
{
    struct Case
    {
        const char* text;
        int integer;
        int rounded;
    };
    CEditEx edit;
    // GetInt truncates toward zero ("-2.5" gives -2), while GetRoundedInt rounds halves away from
    // zero ("-2.5" gives -3). Leading spaces are skipped, trailing letters are ignored, and text
    // with no number gives 0. For "1e30", GetInt reads only the leading 1, while GetRoundedInt
    // reads the whole exponent and clamps to the largest int.
    for (Case c : { Case { "2.5", 2, 3 }, Case { "-2.5", -2, -3 }, Case { "12abc", 12, 12 },
             Case { "  7", 7, 7 }, Case { "abc", 0, 0 }, Case { "", 0, 0 },
             // Beyond an int: the largest or smallest one, never a wrapped one.
             Case { "2147483648", 2147483647, 2147483647 }, Case { "99999999999", 2147483647, 2147483647 },
             Case { "-99999999999", -2147483647 - 1, -2147483647 - 1 }, Case { "1e30", 1, 2147483647 },
             Case { "nan", 0, 0 } }) {
        edit.SetText(c.text);
        EXPECT_EQ(edit.GetInt(), c.integer) << c.text;
        EXPECT_EQ(edit.GetRoundedInt(), c.rounded) << c.text;
    }
}

namespace {

class ScriptedEdit : public CNewEdit
{
public:
    // Stands in for showing the menu. It keeps the screen point and each item's text, with "-" for
    // separators, then returns the action whose command id equals choose.
    QAction* TrackPopupMenu(QMenu& menu, QPoint screen) override
    {
        openedAt = screen;
        for (QAction* action : menu.actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        for (QAction* action : menu.actions()) {
            if (CommandId(action) == choose)
                return action;
        }
        // No match acts as a dismissed menu: the test's choose = 0 case leaves the text untouched.
        return nullptr;
    }
    QPoint openedAt;
    QStringList texts;
    int choose = 0;
};

} // namespace

TEST(NewEditTest, TheMenuSpeaksTheMainMenusWordsAndActs)
{
    LanguageFolder folder;
    folder.Add("Deutsch", "[Main_menu]\n32877=&Kopieren\\tStrg+C\n");
    g_languageManager.EnumerateLanguages("Quindel", 840);
    ASSERT_TRUE(g_languageManager.SelectLanguage("Deutsch"));

    QWidget window;
    auto* edit = new ScriptedEdit;
    edit->setParent(&window);
    edit->move(30, 40);
    edit->setText("hello");
    window.show();
    edit->selectAll();
    edit->choose = kIdEditCopy;
    edit->OnContextMenu(QPoint(-1, -1));
    EXPECT_EQ(edit->texts, QStringList({ "Undo", "-", "&Kopieren", "Cut", "Paste" }));
    EXPECT_EQ(edit->openedAt, edit->mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(QApplication::clipboard()->text(), "hello");

    edit->choose = kIdEditCut;
    // A real screen point is used unchanged as the menu's position.
    edit->OnContextMenu(QPoint(5, 5));
    EXPECT_EQ(edit->openedAt, QPoint(5, 5));
    EXPECT_EQ(edit->text(), "");
    edit->choose = kIdEditUndo;
    edit->OnContextMenu(QPoint(5, 5));
    // Undo brings back the text the cut removed.
    EXPECT_EQ(edit->text(), "hello");
    edit->choose = 0; // dismissed
    edit->OnContextMenu(QPoint(5, 5));
    EXPECT_EQ(edit->text(), "hello");

    SetProgramFolder({});
    g_languageManager.EnumerateLanguages("Quindel", 840);
}

// Shift+F10 and the menu key both open at the edit's (10, 10) corner, whatever position the
// keyboard event carries. A right click opens where it was made. F10 alone and Ctrl+Shift+F10 open
// nothing.
TEST(NewEditTest, KeysOpenTheMenuBesideTheCornerAndAClickWhereItWasMade)
{
    QWidget window;
    auto* edit = new ScriptedEdit;
    edit->setParent(&window);
    edit->move(30, 40);
    window.show();
    const QPoint corner = edit->mapToGlobal(QPoint(10, 10));
    const QPoint click = edit->mapToGlobal(QPoint(4, 3));
    const QPoint none(-5, -5);
    struct Case
    {
        const char* request;
        std::function<void()> send;
        QPoint at;
    };
    const Case cases[] = {
        { "Shift+F10", [&] { QTest::keyClick(edit, Qt::Key_F10, Qt::ShiftModifier); }, corner },
        // The platform hands the menu key to the focus as a request from the keyboard.
        { "menu key",
            [&] {
                QContextMenuEvent request(
                    QContextMenuEvent::Keyboard, QPoint(50, 5), edit->mapToGlobal(QPoint(50, 5)));
                QApplication::sendEvent(edit, &request);
            },
            corner },
        { "right click",
            [&] {
                QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(4, 3), click);
                QApplication::sendEvent(edit, &request);
            },
            click },
        { "F10 alone", [&] { QTest::keyClick(edit, Qt::Key_F10); }, none },
        { "Ctrl+Shift+F10",
            [&] { QTest::keyClick(edit, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier); }, none },
    };
    for (const Case& c : cases) {
        // Reset before each case so a case that opens no menu reads as none.
        edit->openedAt = none;
        c.send();
        EXPECT_EQ(edit->openedAt, c.at) << c.request;
    }
}

namespace {

// Overloads let the template below read the text of either kind of field.
QString TextOf(const QLineEdit* field)
{
    return field->text();
}

QString TextOf(const QPlainTextEdit* field)
{
    return field->toPlainText();
}

// clicked: the widget a right click on the field reaches.
template <typename Field> void ExpectTheNewEditMenu(Field* field, QWidget* clicked)
{
    using qn::test::ReadContextMenu;
    using qn::test::ReadKeyboardMenu;
    // Items come back joined by "|", with "-" for a separator. The keyboard menu sits at the
    // field's (10, 10) corner.
    const qn::test::SOpenedMenu byKey = ReadKeyboardMenu(field);
    ASSERT_TRUE(byKey.opened);
    EXPECT_EQ(byKey.items, "Undo|-|Copy|Cut|Paste");
    EXPECT_EQ(byKey.at, field->mapToGlobal(QPoint(10, 10)));

    QApplication::clipboard()->setText("pasted");
    // The second argument names the item to pick. Paste fills the field from the clipboard, and
    // the Undo after it empties the field again.
    ASSERT_TRUE(ReadKeyboardMenu(field, "Paste").opened);
    EXPECT_EQ(TextOf(field), "pasted");
    ASSERT_TRUE(ReadKeyboardMenu(field, "Undo").opened);
    EXPECT_EQ(TextOf(field), "");

    // For the multi-line field the click is sent to its viewport, so clicked and the field can
    // differ.
    const QPoint click = clicked->mapToGlobal(QPoint(6, 4));
    const qn::test::SOpenedMenu byMouse = ReadContextMenu([&] {
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(6, 4), click);
        QApplication::sendEvent(clicked, &request);
    });
    EXPECT_EQ(byMouse.items, byKey.items);
    EXPECT_EQ(byMouse.at, click);
}

} // namespace

TEST(NewEditTest, FieldsOfOtherKindsTakeTheSameMenu)
{
    QWidget window;
    window.resize(300, 200);
    auto* line = new CEditEx(&window);
    line->setGeometry(20, 30, 100, 20);
    auto* lines = new QPlainTextEdit(&window);
    lines->setGeometry(20, 70, 200, 80);
    // Attach gives fields that already exist the same menu a CNewEdit has.
    CNewEdit::Attach(line);
    CNewEdit::Attach(lines);
    window.show();
    {
        SCOPED_TRACE("single line");
        ExpectTheNewEditMenu(line, line);
    }
    {
        SCOPED_TRACE("multi-line");
        ExpectTheNewEditMenu(lines, lines->viewport());
    }
}
