#pragma once

// Every dialog and tool window of the program, each opened the way the program opens it over a
// main window: the modal ones through the command, effect or document port that runs them (the
// modal runner hands them to the test while they are up), the tool windows from their slots.
// ProgramWindowCatalogue_test checks that the program's own dispatch opens no window missing
// here, so a window added later joins every sweep that walks this list.

#include "app/CommandIds.h"
#include "app/DocumentPorts.h"
#include "app/widgets/AboutDlg.h"
#include "app/widgets/AssociateDlg.h"
#include "app/widgets/CursorPropDlg.h"
#include "app/widgets/DstFolderDlg.h"
#include "app/widgets/InstallPhotoshopPluginDlg.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/OptionsDlg.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolWindows.h"
#include "canvas/Tools.h"
#include "canvas/widgets/ColorToolbar.h"
#include "canvas/widgets/EnterTextDlg.h"
#include "canvas/widgets/FillPropDlg.h"
#include "canvas/widgets/ImportFromImageDlgWidget.h"
#include "canvas/widgets/ToolOptionPanels.h"
#include "effects/EffectIds.h"
#include "effects/FakeEffectTarget.h"
#include "effects/widgets/BSCDlg.h"
#include "effects/widgets/BlurDlg.h"
#include "effects/widgets/DitherDlg.h"
#include "effects/widgets/EffectsTools.h"
#include "effects/widgets/HlsDlg.h"
#include "effects/widgets/KernelDlgs.h"
#include "effects/widgets/NavigatorToolbar.h"
#include "effects/widgets/OpacityDlg.h"
#include "effects/widgets/Rotate3dDlg.h"
#include "effects/widgets/RotateDlg.h"
#include "effects/widgets/SetJpegDlg.h"
#include "effects/widgets/SetSizeDlg.h"
#include "effects/widgets/ShadowDlg.h"
#include "effects/widgets/StoredEffectDlgs.h"
#include "iconfiles/widgets/IconDialog.h"
#include "iconfiles/widgets/LibraryDlg.h"
#include "iconfiles/widgets/LibraryTools.h"
#include "image/Dib.h"
#include "platform/MessageBoxCodes.h"
#include "testutil/TempDir.h"
#include "ui/ButtonST.h"
#include "ui/FakeMainWindow.h"
#include "ui/MessageDlg.h"
#include "ui/WindowLayout.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <typeindex>
#include <vector>

namespace qn::test {

using VisitWindow = std::function<void(QDialog&)>;

struct SProgramWindow
{
    const char* name;
    std::type_index type;
    // Opens the window over the main window, hands it to visit while it is up at the size it
    // opens with, and closes it again (a tool window stays, as the program keeps it).
    std::function<void(CQuindelDlgWidget&, const VisitWindow&)> open;
    // A modal window holds the program until it closes; a tool window is modeless.
    bool modal;
    // Built and working, but no command, button, drop-down item or tool of the program opens
    // it: the catalogue builds it itself (ProgramWindowCatalogue_test holds the program to that).
    bool unopened;
};

inline void SettleWindows()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Closes, unchosen, any menu or popup that a command opens and waits in (a drop-down button
// asked for its command shows its menu), for as long as it lives.
class PopupCloser
{
public:
    PopupCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// A modal window: run starts it as the program does; reach, when given, is what the user does
// in the window that run opens to get to this one (a button that opens it over the first).
template <class Dialog>
SProgramWindow ModalWindow(
    const char* name, std::function<void(CQuindelDlgWidget&)> run, std::function<void(QDialog&)> reach = {})
{
    auto open = [name, run, reach](CQuindelDlgWidget& main, const VisitWindow& visit) {
        int seen = 0;
        ScriptedRunner runner([&](QDialog& dialog) {
            if (typeid(dialog) == typeid(Dialog) && seen == 0) {
                ++seen;
                // As the program's runner shows it: holding the program until it closes.
                dialog.setModal(true);
                SettleWindows();
                visit(dialog);
            } else if (reach && seen == 0) {
                reach(dialog);
            }
            if (dialog.isVisible())
                dialog.done(QDialog::Rejected);
        });
        run(main);
        EXPECT_EQ(seen, 1) << name << " did not open";
    };
    return { name, typeid(Dialog), open, true, false };
}

// A tool window the main window holds in a slot; prepare makes it, as a command or a tool
// choice does.
template <class Window>
SProgramWindow ToolWindow(
    const char* name, qn::app::EToolWindow slot, std::function<void(CQuindelDlgWidget&)> prepare = {})
{
    auto open = [name, slot, prepare](CQuindelDlgWidget& main, const VisitWindow& visit) {
        if (prepare)
            prepare(main);
        SettleWindows();
        CToolDlg* window = main.ToolWindows().Get(slot);
        ASSERT_NE(window, nullptr) << name;
        ASSERT_EQ(std::type_index(typeid(*window)), std::type_index(typeid(Window))) << name;
        window->show();
        SettleWindows();
        visit(*window);
    };
    return { name, typeid(Window), open, false, false };
}

// The effects panel's "Other" button with one item of its drop-down chosen, as the user chooses
// it: the panel hands the item's command to the main window's effect dispatch.
inline void ChooseOtherEffect(CQuindelDlgWidget& main, int command)
{
    CToolDlg* panel = main.ToolWindows().Get(qn::app::EToolWindow::EffectsToolbar);
    ASSERT_NE(panel, nullptr);
    qn::ui::LayoutControl<CButtonST>(panel, CEffectsTools::kIdOther)->m_nMenuResult = unsigned(command);
    panel->OnCommand(CEffectsTools::kIdOther);
}

// A modal window that is built and works but that nothing of the program opens: build runs it
// over the main window as its caller would.
template <class Dialog>
SProgramWindow UnopenedWindow(const char* name, std::function<void(CQuindelDlgWidget&)> build)
{
    SProgramWindow row = ModalWindow<Dialog>(name, std::move(build));
    row.unopened = true;
    return row;
}

// An effect dialog that nothing opens: over the main window on an image of its own, as an
// effect command would open it.
template <class Dialog> SProgramWindow UnopenedEffect(const char* name)
{
    return UnopenedWindow<Dialog>(name, [](CQuindelDlgWidget& main) {
        FakeEffectTarget target;
        target.Make(1, 32, 32, 0);
        Dialog dialog(&main, &target);
        qn::ui::GetModalRunner().RunModal(dialog);
    });
}

template <class Panel> SProgramWindow ToolPanel(const char* name, int tool)
{
    return ToolWindow<Panel>(
        name, qn::app::EToolWindow::ToolOptions, [tool](CQuindelDlgWidget& main) { main.SelectTool(tool); });
}

// A main window whose windows may write what the desktop reads (the file associations) into
// folders of the test's own and open web pages only in the test's record.
class ProgramWindowsFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((m_home / "data").string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((m_home / "config").string()));
    }

    TempDir m_home;
    RecordingUrlOpener m_opener;
};

inline std::vector<SProgramWindow> ProgramWindows()
{
    using namespace qn::app;
    const auto command = [](int id) { return [id](CQuindelDlgWidget& main) { main.RunCommandDialog(id); }; };
    const auto effect = [](int id) { return [id](CQuindelDlgWidget& main) { main.RunEffect(id); }; };
    std::vector<SProgramWindow> windows {
        { "main window", typeid(CQuindelDlgWidget),
            [](CQuindelDlgWidget& main, const VisitWindow& visit) { visit(main); }, false, false },
        ModalWindow<CAboutDlg>("about box", command(kCmdAbout)),
        ModalWindow<CAssociateDlg>("file associations", command(kCmdAssociations)),
        ModalWindow<COptionsDlg>("options", command(kCmdOptions)),
        ModalWindow<CInstallPhotoshopPluginDlg>("plug-in installer", command(kCmdInstallPlugin)),
        ModalWindow<CDstFolderDlg>("plug-in folder", command(kCmdInstallPlugin),
            [](QDialog& installer) {
                if (auto* dialog = qobject_cast<CInstallPhotoshopPluginDlg*>(&installer))
                    dialog->OnBrowse();
            }),
        ModalWindow<CSplashDlg>("splash", [](CQuindelDlgWidget& main) { main.RunSplash(); }),
        ModalWindow<CMessageDlg>("message box",
            [](CQuindelDlgWidget& main) {
                main.ShowMessage("Save changes to the icon?", kIconQuestion, kButtonsYesNoCancel);
            }),
        ModalWindow<CBSCDlg>("brightness and contrast", effect(kCmdBrightnessContrast)),
        ModalWindow<CBlurDlg>("blur", effect(kCmdBlurEffect)),
        // The Effects menu and the effects panel's "Other" drop-down both open these two.
        ModalWindow<CRotateDlg>(
            "rotation", [](CQuindelDlgWidget& main) { ChooseOtherEffect(main, kCmdCustomRotate); }),
        ModalWindow<COpacityDlg>(
            "opacity", [](CQuindelDlgWidget& main) { ChooseOtherEffect(main, kCmdOpacity); }),
        ModalWindow<CDitherDlg>("dithering", [](CQuindelDlgWidget& main) { main.RunDitherDialog(); }),
        ModalWindow<CSetSizeDlg>("image size",
            [](CQuindelDlgWidget& main) {
                int width = 32, height = 32;
                main.RunSizeDialog(width, height);
            }),
        ModalWindow<CCursorPropDlg>("animated cursor properties",
            [](CQuindelDlgWidget& main) {
                std::string title = "Title", author = "Author";
                main.RunCursorPropertiesDialog(title, author, "Duration: 1.0 s", "Frames: 2");
            }),
        ModalWindow<CImportFromImageDlgWidget>("import from picture",
            [](CQuindelDlgWidget& main) {
                CDib picture;
                picture.Create(64, 48, true);
                CDib image;
                SImportedImage out;
                out.image = &image;
                main.RunImportDialog(&picture, "", out);
            }),
        ModalWindow<CIconDialog>("icon search",
            [](CQuindelDlgWidget& main) { main.RunIconDialog("", "/nonexistent/", false, [](auto&) {}); }),
        ToolWindow<CEffectsTools>("effects panel", EToolWindow::EffectsToolbar),
        ToolWindow<CFillPropDlg>("fill panel", EToolWindow::FillOptions),
        ToolWindow<CLibraryTools>("library toolbar", EToolWindow::LibraryToolbar),
        ToolWindow<CColorToolbar>("colour toolbar", EToolWindow::ColorToolbar),
        ToolWindow<CLibraryDlg>("library window", EToolWindow::LibraryWindow,
            [](CQuindelDlgWidget& main) {
                if (!main.ToolWindows().Get(EToolWindow::LibraryWindow)) {
                    main.OnCommand(kCmdNewLibrary);
                    main.OnCommand(kCmdLibraryAddIcon);
                }
            }),
        ToolWindow<CNavigatorToolbar>("navigator", EToolWindow::Navigator,
            [](CQuindelDlgWidget& main) { main.CreateToolWindow(EToolWindow::Navigator); }),
        ToolPanel<CPenOptDlg>("pen panel", TOOL_PEN),
        ToolPanel<CRectOptDlg>("rectangle panel", TOOL_RECT),
        ToolPanel<CPolyOptDlg>("polygon panel", TOOL_POLYGON),
        ToolPanel<CReplaceOptDlg>("replace colours panel", TOOL_REPLACE_COLORS),
        ToolPanel<CEnterTextDlg>("text panel", TOOL_TEXT),
        UnopenedEffect<CHLSDlg>("hue, luminance and saturation"),
        UnopenedEffect<CColorizeDlg>("colorize"),
        UnopenedEffect<CCustomBlurDlg>("custom blur"),
        UnopenedEffect<CEmbossDlg>("emboss"),
        UnopenedEffect<CSharpenDlg>("sharpen"),
        UnopenedEffect<CDecColDlg>("posterize"),
        UnopenedEffect<CSmartBlurDlg>("smart blur"),
        UnopenedEffect<CAquaDlg>("aqua"),
        UnopenedEffect<C3DRotateDlg>("3D rotation"),
        UnopenedEffect<C3DShadowDlg>("3D shadow"),
        UnopenedEffect<CShadowDlg>("shadow"),
        UnopenedEffect<CBossDlg>("bevel"),
        UnopenedWindow<CSetJpegDlg>("JPEG quality",
            [](CQuindelDlgWidget& main) {
                CSetJpegDlg dialog(&main);
                qn::ui::GetModalRunner().RunModal(dialog);
            }),
    };
    return windows;
}

} // namespace qn::test
