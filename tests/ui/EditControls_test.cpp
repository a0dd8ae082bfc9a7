#include "LanguageFolder.h"
#include "support/LanguageManager.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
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
    edit.SetInt(false, 5);
    EXPECT_EQ(changes, 0);
    edit.SetInt(true, 5 + 1);
    EXPECT_EQ(changes, 1);
    edit.SetDouble(true, 2.5, "%.2f");
    EXPECT_EQ(edit.GetText(), "2.50");
    EXPECT_EQ(changes, 2);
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
    for (Case c : { Case { "2.5", 2, 3 }, Case { "-2.5", -2, -3 }, Case { "12abc", 12, 12 },
             Case { "  7", 7, 7 }, Case { "abc", 0, 0 }, Case { "", 0, 0 } }) {
        edit.SetText(c.text);
        EXPECT_EQ(edit.GetInt(), c.integer) << c.text;
        EXPECT_EQ(edit.GetRoundedInt(), c.rounded) << c.text;
    }
}

namespace {

class ScriptedEdit : public CNewEdit
{
public:
    QAction* TrackPopupMenu(QMenu& menu, QPoint screen) override
    {
        openedAt = screen;
        for (QAction* action : menu.actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        for (QAction* action : menu.actions()) {
            if (CommandId(action) == choose)
                return action;
        }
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
    edit->OnContextMenu(QPoint(5, 5));
    EXPECT_EQ(edit->openedAt, QPoint(5, 5));
    EXPECT_EQ(edit->text(), "");
    edit->choose = kIdEditUndo;
    edit->OnContextMenu(QPoint(5, 5));
    EXPECT_EQ(edit->text(), "hello");
    edit->choose = 0; // dismissed
    edit->OnContextMenu(QPoint(5, 5));
    EXPECT_EQ(edit->text(), "hello");

    SetProgramFolder({});
    g_languageManager.EnumerateLanguages("Quindel", 840);
}
