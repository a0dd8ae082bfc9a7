/*
 * Exercises the main menu bar and the icon strip against a RecordingMenuPort, which logs the
 * commands it receives and holds the state the menu rules read. Creating the bar gives it its
 * pull-down titles with empty menus, and BuildMainMenuItems fills them exactly once. When a
 * pull-down opens, the rules from the port's state are applied to it, and choosing an item sends
 * its command to the port. Other tests refill the language and history pop-ups, run posted
 * commands from the event loop, map key events through the keyboard table, and check how the strip
 * selects and paints.
 */
#include "app/FakeDocumentHost.h"
#include "app/RecordingMenuPort.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainMenuBar.h"
#include "app/widgets/MenuActions.h"
#include "support/LanguageManager.h"
#include "ui/ControlId.h"
#include "ui/LanguageFolder.h"
#include "ui/Translate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::app;
using qn::test::RecordingMenuPort;

namespace {

// Index follows the title order checked below, so 0 is File, 4 Object, 5 Image and 7 the help
// pull-down; at() expects the index to be in range.
QMenu* PullDown(QMenuBar* bar, int index)
{
    return bar->actions().at(index)->menu();
}

// Tests that do not check lazy building start from a bar whose items are already made.
QMenuBar* BuiltBar(RecordingMenuPort& port, QWidget* window)
{
    QMenuBar* bar = CreateMainMenuBar(port, window);
    BuildMainMenuItems(port, bar);
    return bar;
}

TEST(MainMenuBar, BuiltBarCarriesTheTableAndItsIdentifiers)
{
    RecordingMenuPort port;
    QWidget window;
    QMenuBar* bar = CreateMainMenuBar(port, &window);
    QStringList titles;
    for (QAction* action : bar->actions())
        titles << action->text();
    EXPECT_EQ(
        titles, (QStringList { "File", "Edit", "Draw", "Effects", "Object", "Image", "View", "~Help" }));
    // The titles come at once, the items when they are built, once.
    EXPECT_FALSE(HasMainMenuItems(bar));
    for (QAction* action : bar->actions())
        EXPECT_TRUE(action->menu()->actions().isEmpty()) << action->text().toStdString();
    EXPECT_TRUE(BuildMainMenuItems(port, bar));
    EXPECT_TRUE(HasMainMenuItems(bar));
    // The count of File items is kept so the second build can be shown to add nothing.
    const qsizetype fileItems = PullDown(bar, 0)->actions().size();
    EXPECT_FALSE(BuildMainMenuItems(port, bar));
    EXPECT_EQ(PullDown(bar, 0)->actions().size(), fileItems);
    EXPECT_FALSE(PullDown(bar, 7)->actions().isEmpty()) << "the last pull-down has its items too";
    QMenu* file = PullDown(bar, 0);
    // Items carry their command identifier, and CommandId reads it back; the File pull-down starts
    // with 32881.
    EXPECT_EQ(qn::ui::CommandId(file->actions().at(0)), 32881);
    EXPECT_TRUE(file->actions().at(4)->isSeparator());
    EXPECT_EQ(ActionOf(bar, 32874)->text(), "Open object ...\tF3");
    // The "\tF3" in the text is only shown, so the key reaches the command through
    // CommandOfKeyEvent and not through a Qt shortcut.
    EXPECT_TRUE(ActionOf(bar, 32874)->shortcut().isEmpty()) << "keys come from the keyboard table only";
    EXPECT_FALSE(ActionOf(bar, 32925)->isEnabled()) << "no library to save";
    EXPECT_TRUE(ActionOf(bar, 32894)->isEnabled());
    EXPECT_TRUE(ActionOf(bar, 57665)->isEnabled());
}

TEST(MainMenuBar, TranslatedByIdentifierAndPopupKey)
{
    LanguageFolder folder;
    folder.Add("Testish",
        "[Main_menu]\n0+32881=Fichier\n32881=Nouvelle ic\xC3\xB4ne\n32874=Ouvrir ...\tF3\n"
        "0+32958=Taille\n");
    CLanguageManager manager("Quindel", 840);
    ASSERT_TRUE(manager.SelectLanguage("Testish"));
    RecordingMenuPort port;
    QWidget window;
    QMenuBar* bar = BuiltBar(port, &window);
    qn::ui::TranslateMenu(manager, kMainMenuSection, bar);
    EXPECT_EQ(bar->actions().at(0)->text(), "Fichier");
    EXPECT_EQ(ActionOf(bar, 32881)->text(), QString::fromUtf8("Nouvelle ic\xC3\xB4ne"));
    EXPECT_EQ(ActionOf(bar, 32874)->text(), "Ouvrir ...\tF3");
    EXPECT_EQ(FindMenuOf(bar, 32958)->title(), "Taille");
    EXPECT_EQ(ActionOf(bar, 32882)->text(), "New cursor") << "a missing key keeps the English text";
}

TEST(MainMenuBar, OpeningAPullDownAppliesTheStateRules)
{
    RecordingMenuPort port;
    QWidget window;
    // The first pull-down opened makes the items, before the rules run over them.
    QMenuBar* bar = nullptr;
    // The lambda holds bar by reference, so it sees the assignment before any pull-down opens and
    // builds the items on the first open only.
    bar = CreateMainMenuBar(port, &window, [&] { BuildMainMenuItems(port, bar); });
    // The rules read port.state when a pull-down opens, so the state must be set before the
    // aboutToShow signal.
    port.state.documentType = 0;
    port.state.tool = 3;
    QMenu* object = PullDown(bar, 4);
    emit object->aboutToShow();
    EXPECT_FALSE(ActionOf(object, 32956)->isEnabled());
    EXPECT_TRUE(ActionOf(object, 32936)->isChecked());
    QMenu* draw = PullDown(bar, 2);
    emit draw->aboutToShow();
    EXPECT_TRUE(ActionOf(draw, 32912)->isChecked());
    EXPECT_FALSE(ActionOf(draw, 32911)->isChecked());
    // A disabled size button leaves the pop-up entry open and disables what is in it.
    port.state.sizeButton = false;
    QMenu* image = PullDown(bar, 5);
    emit image->aboutToShow();
    // FindMenuOf finds a pop-up by the identifier of an item inside it.
    QMenu* size = FindMenuOf(bar, 32958);
    EXPECT_TRUE(size->menuAction()->isEnabled());
    // The items of a nested pop-up take their state only when that pop-up opens, not when its
    // parent pull-down does.
    emit size->aboutToShow();
    EXPECT_FALSE(ActionOf(size, 32958)->isEnabled());
}

TEST(MainMenuBar, ChoosingAnItemRoutesItsCommand)
{
    RecordingMenuPort port;
    QWidget window;
    QMenuBar* bar = BuiltBar(port, &window);
    // Triggering goes through the same path a user's choice takes, so the port logs the routed
    // command.
    ActionOf(bar, 32907)->trigger();
    EXPECT_EQ(port.Joined(), "Activate SelectTool(1)");
}

TEST(MainMenuBar, LanguageAndHistoryPopupsFollowTheirLists)
{
    RecordingMenuPort port;
    QWidget window;
    QMenuBar* bar = BuiltBar(port, &window);
    // The names replace the items of the language pop-up, and index 1 marks "English" as checked.
    FillLanguageMenu(bar,
        { "Deutsch", "English",
            "Fran\xC3\xA7"
            "ais" },
        1);
    QMenu* language = FindMenuOf(bar, 33300);
    ASSERT_EQ(language->actions().size(), 3);
    EXPECT_EQ(language->actions().at(0)->text(), "Deutsch");
    EXPECT_TRUE(language->actions().at(1)->isChecked());
    EXPECT_EQ(ActionOf(bar, 33300)->text(), "Deutsch") << "no English (default) item";

    // Entries take identifiers after the base 30000: "/a.ico" gets 30001, and FindMenuOf uses it
    // to find the pop-up, while "/b.ico" gets 30002.
    FillHistoryMenu(bar, 30000, { "/a.ico", "/b.ico" }, "-- no icons --");
    QMenu* icons = FindMenuOf(bar, 30001);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->actions().size(), 2);
    EXPECT_EQ(qn::ui::CommandId(icons->actions().at(1)), 30002);
    // An empty list leaves the single placeholder item under the base identifier, disabled and
    // showing the given text.
    FillHistoryMenu(bar, 30000, {}, "-- no icons --");
    EXPECT_FALSE(ActionOf(bar, 30000)->isEnabled());
    EXPECT_EQ(ActionOf(bar, 30000)->text(), "-- no icons --");
}

// Choosing a recent file or a language fills its pop-up again while the choice is still
// being delivered: the chosen item stays alive until then.
TEST(MainMenuBar, APopupFilledAgainByItsOwnChoiceKeepsTheChosenItem)
{
    RecordingMenuPort port;
    QWidget window;
    QMenuBar* bar = BuiltBar(port, &window);
    FillHistoryMenu(bar, 30000, { "/a.ico", "/b.ico", "/c.ico" }, "");
    QMenu* icons = FindMenuOf(bar, 30001);
    ASSERT_NE(icons, nullptr);
    QObject::connect(
        icons, &QMenu::triggered, icons, [bar](QAction*) { FillHistoryMenu(bar, 30000, { "/c.ico" }, ""); });
    // QPointer becomes null when the action is destroyed, so it shows when the old item actually
    // goes away.
    QPointer<QAction> chosen = ActionOf(bar, 30003);
    chosen->trigger();
    // The refill left the chosen item alive even though it is gone from the menu; it is deleted
    // later, which the DeferredDelete delivery below confirms.
    EXPECT_FALSE(chosen.isNull());
    ASSERT_EQ(icons->actions().size(), 1);
    EXPECT_EQ(icons->actions().at(0)->text(), "/c.ico");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chosen.isNull());
}

TEST(MainMenuBar, WithoutLanguagesEnglishStaysChecked)
{
    RecordingMenuPort port;
    QWidget window;
    QMenuBar* bar = BuiltBar(port, &window);
    // With no names and no checked index, the built-in English item keeps its check.
    FillLanguageMenu(bar, {}, -1);
    EXPECT_TRUE(ActionOf(bar, 33300)->isChecked());
}

// The strip's menu has closed when its command runs.
TEST(MainMenuBar, StripChoicesRunFromTheEventLoop)
{
    RecordingMenuPort port;
    QWidget owner;
    PostMenuCommand(port, &owner, 33065);
    // Command 0 adds nothing to the log once the posted events run.
    PostMenuCommand(port, &owner, 0);
    // Nothing runs at posting time; the commands wait in the event queue.
    EXPECT_TRUE(port.calls.empty());
    QApplication::processEvents();
    EXPECT_EQ(port.Joined(), "SortForWindowsXP");
}

TEST(MainMenuBar, KeyEventsFindTheKeyboardTable)
{
    struct SKey
    {
        int key;
        Qt::KeyboardModifiers mods;
        int command;
    };
    // An entry with 0 means the key has no command; keypad plus is told apart from plain plus by
    // Qt::KeypadModifier.
    const SKey keys[] = {
        { Qt::Key_Z, Qt::ControlModifier, 1020 },
        { Qt::Key_R, Qt::ShiftModifier, 1024 },
        { Qt::Key_F4, Qt::AltModifier, 1014 },
        { Qt::Key_Plus, Qt::KeypadModifier, 32932 },
        { Qt::Key_Plus, Qt::NoModifier, 0 },
        { Qt::Key_Asterisk, Qt::KeypadModifier, 111 },
        { Qt::Key_Insert, Qt::ShiftModifier, 1042 },
        { Qt::Key_Return, Qt::NoModifier, 32771 },
        { Qt::Key_Q, Qt::NoModifier, 0 },
    };
    for (const SKey& k : keys) {
        QKeyEvent event(QEvent::KeyPress, k.key, k.mods);
        EXPECT_EQ(CommandOfKeyEvent(event), k.command) << k.key;
    }
}

TEST(IconsViewWidget, ClicksSelectAndOnlyVisibleCellsArePainted)
{
    qn::test::DocumentFixture f;
    for (int i = 1; i < 40; ++i)
        f.doc.AddImage(32, 32, 32, nullptr, false);
    RecordingMenuPort port;
    CIconsViewWidget strip(f.doc, port);
    int reportedMax = -1;
    // The callback reports the scroll maximum; it stays above zero only when the cells overflow
    // the view.
    strip.onScrollRange = [&](int max, int) { reportedMax = max; };
    strip.resize(80, 200);
    strip.UpdateLayout();
    EXPECT_GT(reportedMax, 0);
    EXPECT_LT(strip.Model().VisibleCells().size(), 6u);
    const int cell = strip.Model().CellHeight(0);
    // The y value is the middle of the second cell below a 2-pixel top edge: with a 40-pixel cell
    // it is 2 + 40 + 20 = 62, so image 1 becomes current.
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(20, 2 + cell + cell / 2));
    EXPECT_EQ(f.doc.GetCurrentIndex(), 1);
    // A shift click adds cell 2 to the extra selection and leaves image 1 current.
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 2 + 2 * cell + cell / 2));
    EXPECT_EQ(strip.Model().ExtraSelection(), (std::vector<int> { 2 }));
    const QImage shot = strip.grab().toImage();
    // Alpha is masked off; y = 3 falls in the first cell, which is unselected after the clicks, so
    // it paints white.
    EXPECT_EQ(shot.pixelColor(strip.width() / 2, 3).rgb() & 0xFFFFFF, 0xFFFFFFu)
        << "unselected cell is white";
}

} // namespace
