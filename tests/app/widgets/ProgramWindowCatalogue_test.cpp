// The catalogue of the program's windows is whole: every dialog that any command, button or
// tool choice of the main window, or any button or "Other" item of the effects panel, runs, and
// every tool window it holds, is one of its rows; and no window the catalogue builds itself as
// one that nothing opens is opened by the program.

#include "app/QuindelDlg.h"
#include "app/commands/MenuTable.h"
#include "app/widgets/ProgramWindowCatalogue.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"

#include <QAbstractButton>
#include <QMenu>
#include <map>
#include <set>

using namespace qn::app;
using namespace qn::test;

namespace {

using ProgramWindowCatalogueTest = ProgramWindowsFixture;

// Every command the main window takes: its menus' items, its window commands and its buttons.
std::vector<int> EveryCommand(CQuindelDlgWidget& window)
{
    std::set<int> ids;
    for (const auto* rows : { &MainMenuRows(), &StripMenuRows() })
        for (const SMenuRow& row : *rows)
            if (row.kind == EMenuRow::Command && row.id != kCmdNone)
                ids.insert(row.id);
    for (int id : window.WindowCommands())
        ids.insert(id);
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (const int id = qn::ui::ControlId(button); id > 0)
            ids.insert(id);
    // These end or fold the window; the exit comes last, below.
    for (int id : { kCmdExit, kIdCloseButton, kIdMinimizeButton })
        ids.erase(id);
    return { ids.begin(), ids.end() };
}

TEST_F(ProgramWindowCatalogueTest, TheProgramOpensNoWindowTheCatalogueLacks)
{
    auto window = OpenWindow([](CQuindelDlgWidget& w) { w.SetUpdateService("https://127.0.0.1:9/", ""); });

    std::set<std::type_index> catalogue;
    for (const SProgramWindow& row : ProgramWindows())
        catalogue.insert(row.type);

    // The class name of every window the program opened.
    std::map<std::type_index, std::string> opened;
    const auto note = [&](const QWidget& w) { opened.emplace(typeid(w), w.metaObject()->className()); };
    // What the effects panel's "Other" items open, kept apart to show that they were reached.
    bool choosingOther = false;
    std::set<std::type_index> openedByOther;
    ScriptedRunner runner([&](QDialog& dialog) {
        note(dialog);
        if (choosingOther)
            openedByOther.insert(typeid(dialog));
        dialog.done(QDialog::Rejected);
    });
    PopupCloser closeMenus;

    const std::vector<int> commands = EveryCommand(*window);
    ASSERT_GT(commands.size(), 100u);
    const auto noteToolWindows = [&] {
        for (int slot = 0; slot < kToolWindowCount; ++slot)
            if (const CToolDlg* tool = window->ToolWindows().Get(static_cast<EToolWindow>(slot)))
                note(*tool);
    };
    for (int id : commands) {
        // No question about unsaved work stands before a command's window.
        window->Document().m_bModified = false;
        window->OnCommand(id);
        SettleWindows();
        noteToolWindows();
    }
    // The effects panel's buttons, and its "Other" drop-down item by item, as read off the panel.
    auto* panel = qobject_cast<CEffectsTools*>(window->ToolWindows().Get(EToolWindow::EffectsToolbar));
    ASSERT_NE(panel, nullptr);
    size_t panelButtons = 0;
    for (const CButtonST* button : panel->findChildren<CButtonST*>())
        if (const int id = qn::ui::ControlId(button);
            id > 0 && id != CEffectsTools::kIdOther && id != qn::ui::kIdCloseButton) {
            ++panelButtons;
            window->Document().m_bModified = false;
            panel->OnCommand(id);
            SettleWindows();
        }
    EXPECT_GE(panelButtons, 6u);
    size_t otherItems = 0;
    choosingOther = true;
    for (const QAction* item : panel->OtherMenu()->actions())
        if (const int chosen = qn::ui::CommandId(item); chosen != 0) {
            ++otherItems;
            window->Document().m_bModified = false;
            ChooseOtherEffect(*window, chosen);
            SettleWindows();
        }
    choosingOther = false;
    EXPECT_GE(otherItems, 4u);
    EXPECT_TRUE(openedByOther.count(typeid(COpacityDlg)) && openedByOther.count(typeid(CRotateDlg)))
        << "the Other items did not open their dialogs";
    noteToolWindows();
    for (int tool = TOOL_SELECT; tool <= TOOL_HOTSPOT; ++tool) {
        window->SelectTool(tool);
        SettleWindows();
        noteToolWindows();
    }
    window->Document().m_bModified = false;
    window->OnCommand(kCmdExit);
    SettleWindows();

    // Not windows of the program's own: the toolkit's file dialog, and the colour popup, a
    // colour button's drop-down with its own keys (ColourPopupXP_test).
    for (auto it = opened.begin(); it != opened.end();)
        it = it->second == "QFileDialog" || it->second == "CPictureDialog" || it->second == "CColourPopupXP"
            ? opened.erase(it)
            : std::next(it);
    // The walk reached the windows of menus, buttons and tools alike.
    for (const std::type_index known :
        { std::type_index(typeid(CAboutDlg)), std::type_index(typeid(CIconDialog)),
            std::type_index(typeid(CBlurDlg)), std::type_index(typeid(CEnterTextDlg)),
            std::type_index(typeid(CSplashDlg)), std::type_index(typeid(CColorToolbar)) })
        EXPECT_TRUE(opened.count(known)) << known.name();
    for (const auto& [type, name] : opened)
        EXPECT_TRUE(catalogue.count(type))
            << name << " is opened by the program but missing from ProgramWindows()";
    // A window the catalogue builds by hand stays there only while the program has no way to it.
    for (const SProgramWindow& row : ProgramWindows())
        if (row.unopened) {
            EXPECT_FALSE(opened.count(row.type))
                << row.name << " is opened by the program: open it in ProgramWindows() as the program does";
        }
}

} // namespace
