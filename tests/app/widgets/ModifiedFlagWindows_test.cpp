// The modified flags under the real main window. The library's flag follows what a save of
// the library writes after every command of the library's own windows and of the main
// menu's library items; the document's follows what a save of it writes after the main
// window's rate and speed sliders and every effect of the effects panel and menu, while
// the alpha level and the matte colour stay settings of the program. No image of the
// document goes without a question when the library is saved over the document's file.

#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/TwoFrameAni.h"
#include "app/commands/MenuTable.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/MainWindowLibrary.h"
#include "app/widgets/MenuActions.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolWindows.h"
#include "effects/widgets/EffectsTools.h"
#include "iconfiles/IconBytes.h"
#include "iconfiles/ToolRunner.h"
#include "iconfiles/widgets/IconsListCtrlWidget.h"
#include "iconfiles/widgets/LibraryDlg.h"
#include "iconfiles/widgets/LibraryTools.h"
#include "testutil/TempDir.h"
#include "image/ColorValue.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ColorButton.h"
#include "ui/CommandTarget.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/IconSlider.h"
#include "ui/MessageDlg.h"
#include "ui/WindowLayout.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace qn::app;
using namespace qn::test;
namespace fs = std::filesystem;

namespace {

void Settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

// Every question answered Yes, every dialog accepted; a save dialog names `save`, an open
// dialog `open`.
class AnsweringRunner : public ScriptedRunner
{
public:
    AnsweringRunner(const fs::path& save, const fs::path& open)
        : ScriptedRunner([save, open](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(QString::fromStdString(
                    (files->acceptMode() == QFileDialog::AcceptSave ? save : open).string()));
                dialog.done(QDialog::Accepted);
            } else if (qobject_cast<CMessageDlg*>(&dialog)) {
                dialog.done(IDYES);
            } else {
                // An effect's dialog does something only when its values leave their
                // defaults: each slider goes to its far end first.
                for (CIconSlider* slider : dialog.findChildren<CIconSlider*>())
                    slider->SetRangeAndPos(slider->minimum(), slider->maximum(),
                        slider->value() == slider->maximum() ? slider->minimum() : slider->maximum());
                Settle();
                if (auto* target = dynamic_cast<qn::ui::CommandTarget*>(&dialog))
                    target->OnCommand(qn::ui::kIdOk);
                else
                    dialog.done(IDOK);
            }
        })
    {
    }
};

std::vector<uint8_t> Encoded(const CQuindelDlg& doc)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(doc.EncodeDocument(bytes, doc.m_nDocumentType));
    return bytes;
}

std::vector<int> ControlIdsOf(const QWidget* window)
{
    std::vector<int> ids;
    for (const CButtonST* button : window->findChildren<CButtonST*>())
        if (const int id = qn::ui::ControlId(button); id != 0)
            ids.push_back(id);
    return ids;
}

// ---------------------------------------------------------------------------------------
// The library.

// What the editor holds when a library command comes.
enum class EDocument { TheIcon, Edited, ReplacedByAFile };

class ModifiedFlagWindows : public MainWindowFixture
{
protected:
    // A library of three icons, written by the program itself so that its file holds exactly
    // what a save of it writes: two images of 16 and 32 pixels, one of 24, one empty of 48.
    std::vector<uint8_t> MakeLibraryFile(CQuindelDlgWidget& w, const fs::path& dir)
    {
        CQuindelDlg& doc = w.Document();
        WriteBytes(dir / "a.ico", MakeIconFile({ { 16, 16, 0xFF102030 }, { 32, 32, 0x80405060 } }));
        WriteBytes(dir / "b.ico", MakeIconFile({ { 24, 24, 0xFF708090 } }));
        EXPECT_TRUE(doc.LoadFile((dir / "a.ico").string(), false));
        IconRecords first = w.Library().DocumentAsIcon();
        EXPECT_TRUE(doc.LoadFile((dir / "b.ico").string(), false));
        IconRecords second = w.Library().DocumentAsIcon();
        CIconLibrary library;
        library.New(std::move(first));
        library.StoreIcon(library.AddIcon(CIconsListCtrlWidget::kWindowColor), std::move(second));
        library.AddIcon(CIconsListCtrlWidget::kWindowColor);
        const fs::path path = dir / "made.icl";
        EXPECT_TRUE(CIconLibrary::WriteSnapshot(path.string(), library.Snapshot(), doc.EncodeOptions()));
        return ReadBytes(path);
    }

    // The library opened afresh from its file, its last image chosen in the grid, the
    // editor holding what `start` says.
    bool Start(CQuindelDlgWidget& w, const fs::path& dir, const std::vector<uint8_t>& file, EDocument start)
    {
        CLibrarySession& session = w.Library().Session();
        {
            ScriptedRunner no([](QDialog& box) { box.done(IDNO); });
            session.CloseLibrary();
        }
        w.ToolWindows().Show(EToolWindow::LibraryToolbar, true);
        WriteBytes(dir / "lib.icl", file);
        WriteBytes(dir / "other.icl", file);
        if (!session.OpenLibrary((dir / "lib.icl").string()))
            return false;
        CQuindelDlg& doc = w.Document();
        if (start == EDocument::Edited) {
            doc.GetImage(0)->SetPixel(1, 1, 0xFF00FF00);
            doc.SetModified(true);
        } else if (start == EDocument::ReplacedByAFile) {
            // A file of the very images of the icon, opened in its place.
            WriteBytes(dir / "same.ico", Encoded(doc));
            if (!doc.LoadFile((dir / "same.ico").string(), false))
                return false;
        }
        session.SetSelectedImage(int(session.Library().Records().size()) - 1);
        w.Library().LibraryChanged();
        Settle();
        std::vector<uint8_t> bytes;
        return session.Library().Encode(bytes, doc.EncodeOptions()) && bytes == file && !session.IsModified();
    }

    // Whether a save of the library would write other bytes than its file holds; a library
    // without a file of its own has all to save.
    static bool LibraryUnsaved(CQuindelDlgWidget& w)
    {
        const CIconLibrary& library = w.Library().Session().Library();
        if (!library.IsOpen() || !library.IsIcl())
            return false;
        if (library.Path() == kNewLibraryPath)
            return true;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(library.Encode(bytes, w.Document().EncodeOptions()));
        return bytes != ReadBytes(library.Path());
    }
};

// One way a command reaches the library, and the instances the program has of it.
struct SLibraryCommand
{
    std::string name;
    std::function<void(CQuindelDlgWidget&)> run;
};

std::vector<SLibraryCommand> LibraryCommands(CQuindelDlgWidget& w)
{
    std::vector<SLibraryCommand> commands;
    CLibraryTools* toolbar = w.Library().Toolbar();
    CLibraryDlg* window = w.Library().Window();
    EXPECT_NE(toolbar, nullptr);
    EXPECT_NE(window, nullptr);
    if (!toolbar || !window)
        return commands;
    // The toolbar's buttons; Open once for each item of its drop-down.
    for (int id : ControlIdsOf(toolbar)) {
        if (id != CLibraryTools::kIdOpen) {
            commands.push_back({ "library toolbar " + std::to_string(id),
                [id](CQuindelDlgWidget& w) { w.Library().Toolbar()->OnCommand(id); } });
            continue;
        }
        for (QAction* item : toolbar->OpenMenu()->actions())
            if (const int chosen = qn::ui::CommandId(item); chosen != 0)
                commands.push_back({ "library toolbar Open, item " + std::to_string(chosen),
                    [chosen](CQuindelDlgWidget& w) {
                        CLibraryTools* tools = w.Library().Toolbar();
                        qn::ui::LayoutControl<CButtonST>(tools, CLibraryTools::kIdOpen)->m_nMenuResult
                            = unsigned(chosen);
                        tools->OnCommand(CLibraryTools::kIdOpen);
                    } });
    }
    // The library window's buttons, and a double click on each image of its grid.
    for (int id : ControlIdsOf(window))
        commands.push_back({ "library window " + std::to_string(id),
            [id](CQuindelDlgWidget& w) { w.Library().Window()->OnCommand(id); } });
    for (int image = 0; image < window->Grid()->GetItemCount(); ++image)
        commands.push_back({ "library grid, image " + std::to_string(image), [image](CQuindelDlgWidget& w) {
                                CLibraryDlg* window = w.Library().Window();
                                window->Grid()->SetCurSel(image);
                                window->UpdateInfoText();
                                window->OnIconDoubleClicked();
                            } });
    // The main menu's library items, and its recent libraries.
    for (const SMenuRow& row : MainMenuRows())
        if (row.kind == EMenuRow::Command && row.handler == &handlers::LibraryCommand)
            commands.push_back({ std::string("menu ") + row.text, [id = row.id](CQuindelDlgWidget& w) {
                                    if (QAction* action = OpenedAction(w.MainMenu(), id))
                                        action->trigger();
                                } });
    for (int i = 0; i < w.Library().Session().History().GetCount(); ++i)
        commands.push_back({ "menu recent library " + std::to_string(i), [i](CQuindelDlgWidget& w) {
                                if (QAction* action = OpenedAction(w.MainMenu(), kHistoryFirstLibrary + i))
                                    action->trigger();
                            } });
    return commands;
}

TEST_F(ModifiedFlagWindows, EveryLibraryCommandMarksTheLibraryExactlyWhenItChangesWhatASaveWrites)
{
    auto w = OpenWindow();
    TempDir fixtures;
    const std::vector<uint8_t> file = MakeLibraryFile(*w, fixtures.path());
    ASSERT_FALSE(file.empty());
    std::ostringstream failures;
    size_t runs = 0, changing = 0;
    std::set<std::string> channels;
    for (EDocument start : { EDocument::TheIcon, EDocument::Edited, EDocument::ReplacedByAFile }) {
        // The instances are read off the windows as a library shows them.
        TempDir first;
        ASSERT_TRUE(Start(*w, first.path(), file, start));
        const std::vector<SLibraryCommand> commands = LibraryCommands(*w);
        for (const SLibraryCommand& command : commands) {
            TempDir dir;
            ASSERT_TRUE(Start(*w, dir.path(), file, start)) << command.name;
            {
                AnsweringRunner answers(dir / "saved.icl", dir / "other.icl");
                command.run(*w);
                Settle();
            }
            ++runs;
            channels.insert(command.name.substr(0, command.name.find_first_of("0123456789,")));
            const bool unsaved = LibraryUnsaved(*w);
            const CIconLibrary& library = w->Library().Session().Library();
            std::vector<uint8_t> now;
            changing += library.IsOpen() && library.IsIcl() && library.Encode(now, w->Document().EncodeOptions())
                && now != file;
            if (unsaved != w->Library().IsLibraryModified())
                failures << command.name << " (editor " << int(start) << "): "
                         << (unsaved ? "a save would write a change, and the library counts as saved"
                                     : "nothing to save, and the library counts as changed")
                         << "\n";
        }
    }
    // Each way in was found: the toolbar, its Open items, the window, its grid, the menu.
    EXPECT_GE(channels.size(), 6u);
    ASSERT_GT(runs, 40u);
    // Adding, deleting and storing icons, and a new library, change what a save writes.
    EXPECT_GT(changing, 8u);
    EXPECT_EQ(failures.str(), "");
    ScriptedRunner no([](QDialog& box) { box.done(IDNO); });
    Exit(*w);
}

// The library saved on exit over the document's own file (through a link): the document's
// images are then nowhere but in the editor, and the user is asked about them before they go.
TEST_F(ModifiedFlagWindows, ExitAsksForTheDocumentWhenTheLibrarySaveWroteOverItsFile)
{
    TempDir dir;
    const fs::path icon = dir / "doc.ico";
    WriteBytes(icon, MakeIconFile({ { 16, 16, 0xFF102030 }, { 32, 32, 0xFF405060 }, { 24, 24, 0xFF708090 } }));
    const fs::path link = dir / "lib.icl";
    fs::create_symlink(icon.filename(), link);
    auto w = OpenWindow();
    CQuindelDlg& doc = w->Document();
    w->Library().Session().NewLibrary();
    ASSERT_TRUE(doc.LoadFile(icon.string(), false));
    ASSERT_FALSE(doc.IsModified());
    std::vector<std::string> asked;
    int saves = 0;
    ScriptedRunner answers([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            // The library's save over the document's file, through a link that gives it a
            // library's name; the document's save beside it.
            files->selectFile(QString::fromStdString((saves++ == 0 ? link : dir / "kept.ico").string()));
            dialog.done(QDialog::Accepted);
        } else if (auto* box = qobject_cast<CMessageDlg*>(&dialog)) {
            asked.push_back(box->TextStatic()->text().toStdString());
            // Yes to saving the library, No to storing the file's images into its icon,
            // Yes to the document's own question.
            dialog.done(asked.back().find("Save changes?") != std::string::npos ? IDNO : IDYES);
        } else {
            dialog.done(QDialog::Accepted); // the splash window on the way out
        }
    });
    ASSERT_TRUE(w->OnExit());
    std::string all;
    for (const std::string& text : asked)
        all += text + "\n";
    EXPECT_NE(all.find("Icon have been modified. Save file?"), std::string::npos) << all;
    // The three images went where the user said, whole.
    ASSERT_TRUE(fs::exists(dir / "kept.ico")) << all;
    std::string listed;
    ASSERT_EQ(RunTool(std::string(kIcotool) + " -l " + Quote(dir / "kept.ico"), &listed), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << listed;
    EXPECT_EQ(saves, 2);
}

// ---------------------------------------------------------------------------------------
// The document under the main window's sliders, its matte button and its effects.

enum class EStart { Icon, AniCursor };

// A document as the program writes it: an icon of a 32-bit and an 8-bit image with
// half-transparent pixels (which the alpha level and the matte colour decide on), or an
// animated cursor of two frames.
fs::path MakeDocumentFile(CQuindelDlgWidget& w, const fs::path& dir, EStart start)
{
    CQuindelDlg& doc = w.Document();
    const fs::path path = dir / (start == EStart::Icon ? "d.ico" : "d.ani");
    if (start == EStart::AniCursor) {
        EXPECT_TRUE(WriteTwoFrameAni(path));
    } else {
        WriteBytes(path, MakeIconFile({ { 32, 32, 0x80405060 }, { 32, 32, 0x60A0B0C0 } }));
    }
    EXPECT_TRUE(doc.LoadFile(path.string(), false));
    if (start == EStart::Icon) {
        doc.SelectImage(1);
        doc.SetColorDepth(kCmdDepth8);
    }
    for (int i = 0; i < doc.GetImageCount(); ++i)
        for (int x = 0; x < 16; ++x)
            doc.GetImage(i)->SetPixel(x, x, 0x70E0C0A0u + uint32_t(x));
    // Kept as painted, not read back: half-transparent pixels in an 8-bit image are written
    // by the alpha level and the matte colour.
    EXPECT_TRUE(doc.WriteDocument(false, start == EStart::AniCursor));
    doc.SelectImage(0);
    doc.PutCurrentImageOnCanvas();
    return path;
}

struct SControl
{
    std::string name;
    std::function<void(CQuindelDlgWidget&)> run;
    // A setting of the program, not of the document: it changes how images below 32 bits
    // are written, never the images, and it is kept for the next run.
    bool setting = false;
};

std::vector<SControl> DocumentControls(CQuindelDlgWidget& w)
{
    std::vector<SControl> controls;
    auto slider = [](CQuindelDlgWidget& w, int id) {
        return static_cast<CIconSlider*>(qn::ui::FindControl(&w, id));
    };
    for (int delta : { 5, -3 }) {
        controls.push_back({ "rate slider " + std::to_string(delta), [=](CQuindelDlgWidget& w) {
                                slider(w, kIdRateSlider)->setValue(slider(w, kIdRateSlider)->value() + delta);
                                w.OnCommand(kIdRateSlider);
                            } });
        controls.push_back({ "speed slider " + std::to_string(delta), [=](CQuindelDlgWidget& w) {
                                slider(w, kIdSpeedSlider)->setValue(delta);
                                w.OnCommand(kIdSpeedSlider);
                            } });
    }
    controls.push_back({ "rate slider unmoved", [=](CQuindelDlgWidget& w) { w.OnCommand(kIdRateSlider); } });
    controls.push_back({ "speed slider back to 0", [=](CQuindelDlgWidget& w) {
                            slider(w, kIdSpeedSlider)->setValue(0);
                            w.OnCommand(kIdSpeedSlider);
                        } });
    controls.push_back({ "alpha slider",
        [=](CQuindelDlgWidget& w) {
            slider(w, kIdAlphaSlider)->setValue(200);
            w.OnCommand(kIdAlphaSlider);
        },
        true });
    controls.push_back({ "matte button",
        [](CQuindelDlgWidget& w) {
            w.Button(kIdMatteButton)->SetFaceColor(0x00336699, true);
            w.OnCommand(kIdMatteButton);
        },
        true });
    // Every button of the effects panel, its Other drop-down item by item, and every item of
    // the Effects menu, each dialog accepted as it opens.
    auto* panel = static_cast<CEffectsTools*>(w.ToolWindows().Get(EToolWindow::EffectsToolbar));
    EXPECT_NE(panel, nullptr);
    if (panel) {
        for (int id : ControlIdsOf(panel)) {
            if (id == qn::ui::kIdCloseButton)
                continue;
            if (id != CEffectsTools::kIdOther) {
                controls.push_back({ "effects panel " + std::to_string(id), [id](CQuindelDlgWidget& w) {
                                        w.ToolWindows().Get(EToolWindow::EffectsToolbar)->OnCommand(id);
                                    } });
                continue;
            }
            for (QAction* item : panel->OtherMenu()->actions())
                if (const int chosen = qn::ui::CommandId(item); chosen != 0)
                    controls.push_back({ "effects panel Other " + std::to_string(chosen),
                        [chosen](CQuindelDlgWidget& w) {
                            auto* panel = w.ToolWindows().Get(EToolWindow::EffectsToolbar);
                            qn::ui::LayoutControl<CButtonST>(panel, CEffectsTools::kIdOther)->m_nMenuResult
                                = unsigned(chosen);
                            panel->OnCommand(CEffectsTools::kIdOther);
                        } });
        }
    }
    for (const SMenuRow& row : EffectsMenuRows())
        if (row.kind == EMenuRow::Command && row.handler)
            controls.push_back({ std::string("Effects menu ") + row.text, [id = row.id](CQuindelDlgWidget& w) {
                                    if (QAction* action = OpenedAction(w.MainMenu(), id))
                                        action->trigger();
                                } });
    return controls;
}

TEST_F(ModifiedFlagWindows, SlidersAndEffectsMarkTheDocumentExactlyWhenTheyChangeWhatASaveWrites)
{
    auto w = OpenWindow();
    CQuindelDlg& doc = w->Document();
    std::ostringstream failures;
    size_t runs = 0, changing = 0, effects = 0, effectsChanging = 0;
    const std::vector<SControl> controls = DocumentControls(*w);
    for (EStart start : { EStart::Icon, EStart::AniCursor })
        for (const SControl& control : controls) {
            TempDir dir;
            const fs::path file = MakeDocumentFile(*w, dir.path(), start);
            const int alpha = doc.GetAlphaLevel();
            const uint32_t matte = doc.GetMatteColor();
            ASSERT_FALSE(doc.IsModified()) << control.name;
            ASSERT_EQ(Encoded(doc), ReadBytes(file)) << control.name;
            if (control.setting) {
                // As after an edit and its undo: the flag raised, nothing to save.
                doc.SetModified(true);
                ASSERT_FALSE(doc.IsModified()) << control.name;
            }
            {
                AnsweringRunner answers(dir / "saved.ico", dir / "other.ico");
                control.run(*w);
                Settle();
            }
            ++runs;
            const bool effect = control.name.find("ffects") != std::string::npos;
            effects += effect;
            const std::vector<uint8_t> after = Encoded(doc);
            const bool unsaved = after != ReadBytes(file);
            effectsChanging += effect && unsaved;
            if (control.setting) {
                // Written otherwise from now on, the images themselves untouched: nothing of the
                // document is lost, and the setting is kept for the next run.
                changing += unsaved;
                if (doc.IsModified())
                    failures << control.name << " (document " << int(start)
                             << "): a setting of the program marks the document\n";
                w->Button(kIdMatteButton)->SetFaceColor(SwapRedBlue(matte & 0xFFFFFFu), true);
                w->OnCommand(kIdMatteButton);
                static_cast<CIconSlider*>(qn::ui::FindControl(w.get(), kIdAlphaSlider))->setValue(alpha);
                w->OnCommand(kIdAlphaSlider);
                if (Encoded(doc) != ReadBytes(file))
                    failures << control.name << " (document " << int(start) << "): the images changed\n";
                continue;
            }
            changing += unsaved;
            if (unsaved != doc.IsModified())
                failures << control.name << " (document " << int(start) << "): "
                         << (unsaved ? "a save would write a change, and the document counts as saved"
                                     : "nothing to save, and the document counts as modified")
                         << "\n";
            // The next document opens without a question about this one.
            doc.SetModified(false);
        }
    ASSERT_GT(runs, 40u);
    EXPECT_GT(effects, 20u);
    // Nearly every effect changes the images, its dialog's sliders moved to an end.
    EXPECT_GT(effectsChanging, 30u);
    // The rates of the animated cursor, the effects and, below 32 bits, the settings.
    EXPECT_GT(changing, 35u);
    EXPECT_EQ(failures.str(), "");
}

} // namespace
