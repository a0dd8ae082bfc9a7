#include "iconfiles/IconBytes.h"
#include "iconfiles/ToolRunner.h"
#include "iconfiles/widgets/IconDialog.h"
#include "iconfiles/widgets/IconsListCtrlWidget.h"
#include "platform/AppProfile.h"
#include "platform/ProgramPath.h"
#include "support/HistoryList.h"
#include "testutil/DeepFolder.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "testutil/Wait.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ChoiceWindowBtn.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"
#include "ui/IconResources.h"
#include "ui/ListCtrlEx.h"
#include "ui/MessageDlg.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/ToolDlg.h"
#include "ui/WindowLayout.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QUrl>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <gtest/gtest.h>
#include <set>

using namespace qn::test;
namespace fs = std::filesystem;

namespace {

// Icons in the root and below it; with many, a scan reports results before it ends.
void MakeIcons(const fs::path& root, int extra)
{
    fs::create_directories(root / "sub");
    WriteBytes(root / "a.ico", MakeIconFile({ { 16, 16 }, { 32, 32 } }));
    WriteBytes(root / "sub" / "b.cur", MakeIconFile({ { 32, 32 } }, 2, 3, 4));
    for (int i = 0; i < extra; ++i)
        WriteBytes(
            root / "sub" / ("n" + std::to_string(i) + ".ico"), MakeIconFile({ { 16, 16 }, { 24, 24 } }));
}

// The bound only guards against a scan that never ends.
bool WaitForScan(CIconDialog& dialog)
{
    return QTest::qWaitFor([&] { return !dialog.IsScanning(); }, 60000);
}

// Holds the first scan's worker right after it has reported its first results, until the test
// lets it go: the test then acts on a scan that surely still runs, however fast the machine.
// With releasedByStop, a request to stop lets the worker go on too (closing the window waits
// for the worker). Later scans of the window run freely.
class ScanGate
{
public:
    explicit ScanGate(bool releasedByStop)
        : m_state(std::make_shared<State>())
    {
        m_state->releasedByStop = releasedByStop;
    }
    // A held worker would keep the window's end waiting: declared after the window, the gate
    // lets go first.
    ~ScanGate() { Open(); }

    CIconDialog::SearchJob Job() const
    {
        return [state = m_state](const SIconSearchQuery& query, std::stop_token stop,
                   const std::function<void(std::shared_ptr<SIconSearchBatch>)>& report) {
            RunIconSearchInBatches(query, stop, [&](std::shared_ptr<SIconSearchBatch> batch) {
                const bool results = !batch->results.empty();
                report(std::move(batch));
                if (results)
                    state->Hold(stop);
            });
        };
    }
    // Until the worker is held (the bound only guards against a hang).
    bool WaitUntilHeld() const
    {
        return QTest::qWaitFor([this] { return m_state->IsHeld(); }, 60000);
    }
    void Open()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->wake.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable_any wake;
        bool releasedByStop = false;
        bool used = false;
        bool held = false;
        bool open = false;

        void Hold(std::stop_token stop)
        {
            std::unique_lock lock(mutex);
            if (used)
                return;
            used = true;
            held = true;
            if (releasedByStop)
                wake.wait(lock, stop, [this] { return open; });
            else
                wake.wait(lock, [this] { return open; });
        }
        bool IsHeld()
        {
            std::lock_guard lock(mutex);
            return held;
        }
    };
    std::shared_ptr<State> m_state;
};

class IconDialogTest : public ::testing::Test
{
protected:
    TempSettings settings;
    TempDir dir;
    CHistoryList folders;
};

} // namespace

TEST_F(IconDialogTest, ScanFillsTheListAndTheGridAndChoosesAnObject)
{
    MakeIcons(dir.path(), 0);
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    CListCtrlEx* list = dialog.FileList();
    ASSERT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->GetItemText(0, 1), "2"); // files
    EXPECT_EQ(list->GetItemText(1, 1), "2"); // objects
    EXPECT_EQ(list->GetItemText(2, 1), "3"); // images
    EXPECT_EQ(list->GetItemText(3, 0), "a.ico");
    EXPECT_EQ(list->GetItemText(3, 2), "");
    EXPECT_EQ(list->GetItemText(4, 0), "b.cur");
    EXPECT_EQ(list->GetItemText(4, 2), "sub/");
    EXPECT_EQ(dialog.Grid()->GetItemCount(), 3);
    ASSERT_TRUE(dialog.ImagesFilter()->isEnabled());
    EXPECT_EQ(dialog.ImagesFilter()->GetChoiceCount(), 3);

    // The cursor's row makes its image current; OK returns its object.
    list->setCurrentItem(list->topLevelItem(4));
    EXPECT_EQ(dialog.Grid()->GetCurSel(), 2);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto chosen = dialog.GetChosenIcons();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]->m_nHotspotX, 3);
    EXPECT_EQ(dialog.m_strWorkingFolder, (dir / "sub").string() + "/");
    EXPECT_EQ(dialog.GetOpenAction(), 0);
    // The first close keeps the window's choices, without the sizes it does not offer.
    EXPECT_EQ(GetProfileInt(CIconDialog::kSection, "Query mask", 0), 0x39FF);
    EXPECT_EQ(GetProfileString(CIconDialog::kSection, "Masks"),
        "*.ico,*.icl,*.exe,*.dll,*.mun,*.ocx,*.vbx,*.drv,*.cpl,*.cur,*.ani,*.png,*.gif,*.jpg,*.tif,*.webp,*."
        "bmp");
}

// On a busy machine the Enter typed right after a click can be taken before anything queued
// behind the click: it must still open the object clicked.
TEST_F(IconDialogTest, OkRightAfterAClickChoosesTheClickedObject)
{
    MakeIcons(dir.path(), 0);
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    CIconsListCtrlWidget* grid = dialog.Grid();
    ASSERT_EQ(grid->GetItemCount(), 3);
    const auto& cell = grid->Grid().Cells()[2];
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.x + 5, cell.y + 5));
    ASSERT_EQ(grid->GetCurSel(), 2);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto chosen = dialog.GetChosenIcons();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]->m_strFileName, "b.cur");
}

TEST_F(IconDialogTest, ImagesFilterHidesUnmarkedFormatsButChoosingCountsThem)
{
    MakeIcons(dir.path(), 0);
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    CChoiceWindowBtn* filter = dialog.ImagesFilter();
    filter->OnClicked();
    // Choices are sorted by format key: icons 16, icons 32, cursors 32.
    filter->Popup()->OnUnmarkAll();
    filter->Popup()->Close();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Grid()->GetItemCount(), 0);
    filter->OnClicked();
    filter->Popup()->OnMarkAll();
    filter->Popup()->List()->item(0)->setCheckState(Qt::Unchecked); // icons of 16 x 16
    filter->Popup()->Close();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog.Grid()->GetItemCount(), 2);
    EXPECT_EQ(dialog.Grid()->Items()[0]->m_nWidth, 32);
    filter->OnClicked();
    filter->Popup()->Close(); // unchanged: the grid stays
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Grid()->GetItemCount(), 2);
    // Choosing still returns every image of the object, hidden ones too.
    dialog.OnGridClicked();
    dialog.OnOK();
    EXPECT_EQ(dialog.GetChosenIcons().size(), 2u);
}

// Closed as the scan starts, while its worker is held with results reported, and once results
// have reached the views.
TEST_F(IconDialogTest, ClosingDuringAScanStopsTheWorkerFirst)
{
    MakeIcons(dir.path(), 600);
    for (int round = 0; round < 3; ++round) {
        ScanGate gate(true);
        auto dialog = std::make_unique<CIconDialog>(nullptr, &folders, false);
        dialog->m_searchJob = gate.Job();
        dialog->m_strWorkingFolder = dir.path().string();
        dialog->show();
        if (round > 0) {
            ASSERT_TRUE(gate.WaitUntilHeld()) << round;
        }
        if (round > 1) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Grid()->GetItemCount() > 0; }, 60000));
        }
        EXPECT_TRUE(dialog->IsScanning()) << round;
        dialog->reject();
        dialog.reset(); // the results go right after the window: the worker must be done
        QCoreApplication::processEvents();
    }
}

// "Stop scanning" leaves the window answering: the button stays disabled while the worker ends,
// and the scan ends with the folder's results so far.
TEST_F(IconDialogTest, StoppingAScanKeepsTheWindowAnsweringWhileTheWorkerEnds)
{
    MakeIcons(dir.path(), 600);
    CIconDialog dialog(nullptr, &folders, false);
    ScanGate gate(false);
    dialog.m_searchJob = gate.Job();
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(gate.WaitUntilHeld());
    ASSERT_TRUE(dialog.IsScanning());
    auto* scan = qn::ui::LayoutControl<CButtonST>(&dialog, CIconDialog::kIdScan);
    EXPECT_EQ(scan->text(), "Stop scanning");
    dialog.OnCommand(CIconDialog::kIdScan);
    // Back in the window's hands while the worker has not ended: the window goes on taking its
    // events, the button waiting for the worker.
    EXPECT_FALSE(scan->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.IsScanning());
    EXPECT_FALSE(scan->isEnabled());
    gate.Open();
    ASSERT_TRUE(WaitForScan(dialog));
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_EQ(scan->text(), "Scan folder");
    EXPECT_GT(dialog.Grid()->GetItemCount(), 0);
    EXPECT_LT(dialog.Grid()->GetItemCount(), 3 + 2 * 600);
    dialog.reject();
}

// The status line shows the folder being read; one too long for it loses its middle.
TEST_F(IconDialogTest, TheStatusLineShortensALongFolderInTheMiddle)
{
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    auto* status = qn::ui::LayoutControl<CTranspStatic>(&dialog, CIconDialog::kIdStatus);
    EXPECT_TRUE(status->StaticStyle() & SS_PATHELLIPSIS);
    status->resize(300, status->height()); // as a window made wider gives it
    const QString path = QStringLiteral("/first/") + QString(40, 'x') + QStringLiteral("/")
        + QString(200, 'y') + QStringLiteral("/last");
    status->setText(path);
    const QString shown = status->ShownText();
    EXPECT_TRUE(shown.startsWith("/first/")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("y/last")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->width());
    status->setText("/short");
    EXPECT_EQ(status->ShownText(), "/short");
    dialog.reject();
}

// F1 opens the window's help topic, as its Help button does, wherever the focus is; the button
// has its picture even before the program registers its own.
TEST_F(IconDialogTest, F1OpensTheHelpTopicAsTheHelpButtonDoes)
{
    fs::create_directory(dir / "help");
    for (const char* page : { "searchicon.html", "index.html" })
        WriteBytes(dir / "help" / page, { '<', 'p', '>' });
    SetProgramFolder(dir.path());
    struct Restore
    {
        ~Restore() { SetProgramFolder({}); }
    } restore;
    FakeMainWindow fake;
    CToolDlg main(nullptr);
    fake.window = &main;
    RecordingUrlOpener opener;

    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    dialog.OnCommand(qn::ui::kIdHelpCommand);
    for (QWidget* focus : { static_cast<QWidget*>(dialog.Grid()), static_cast<QWidget*>(dialog.Tree()) })
        QTest::keyClick(focus, Qt::Key_F1);
    ASSERT_EQ(opener.urls.size(), 3u);
    for (const QUrl& url : opener.urls)
        EXPECT_TRUE(url.toLocalFile().endsWith("/help/searchicon.html")) << url.toString().toStdString();
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_FALSE(qn::ui::LoadIconResource(qn::ui::kIconHelpCaptionButton).isNull());
    dialog.reject();
}

TEST_F(IconDialogTest, StartingAgainWhileScanningStartsOver)
{
    MakeIcons(dir.path(), 300);
    CIconDialog dialog(nullptr, &folders, false);
    ScanGate gate(false);
    dialog.m_searchJob = gate.Job();
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(gate.WaitUntilHeld());
    dialog.StartScan("");
    // The new scan waits for the stopped worker, which the test still holds.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.IsScanning());
    gate.Open();
    ASSERT_TRUE(WaitForScan(dialog));
    EXPECT_EQ(dialog.Grid()->GetItemCount(), 3 + 2 * 300);
    EXPECT_EQ(dialog.FileList()->GetItemCount(), 3 + 302);
    dialog.reject();
}

// The folder tree opens on the searched folder, every folder above it open.
TEST_F(IconDialogTest, TheTreeOpensOnTheSearchedFolder)
{
    const fs::path folder = dir / "one" / "two";
    MakeIcons(folder, 0);
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = folder.string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    QCoreApplication::processEvents();
    CMFCShellTreeCtrlEx* tree = dialog.Tree();
    EXPECT_EQ(tree->GetSelectedPath(), folder.string() + "/");
    for (fs::path up = folder.parent_path(); up != up.root_path(); up = up.parent_path())
        EXPECT_TRUE(tree->isExpanded(tree->ItemOfPath(up.string()))) << up;
    EXPECT_TRUE(tree->isExpanded(tree->ItemOfPath("/")));
    // In view once the folders above it have been listed.
    ASSERT_TRUE(qn::test::WaitUntil(
        [&] { return tree->viewport()->rect().intersects(tree->visualRect(tree->currentIndex())); }));
    dialog.reject();
}

// Opened on one file, the window lists that file's images and nothing else: its name is no
// mask, so commas, case and wildcards in it name that file alone, and no subfolder is walked.
TEST_F(IconDialogTest, OpenedOnOneFileListsThatFileAlone)
{
    fs::create_directories(dir / "sub");
    const char* names[] = { "a,b.ico", "b.ico", "Big.ico", "big.ico", "a?.ico", "ab.ico" };
    for (const char* name : names)
        WriteBytes(dir / name, MakeIconFile({ { 16, 16 }, { 32, 32 } }));
    WriteBytes(dir / "sub" / "Big.ico", MakeIconFile({ { 16, 16 } }));
    for (const char* name : { "a,b.ico", "Big.ico", "a?.ico" }) {
        CIconDialog dialog(nullptr, &folders, false);
        dialog.m_strChosenPath = (dir / name).string();
        dialog.show();
        ASSERT_TRUE(WaitForScan(dialog)) << name;
        const auto& items = dialog.Grid()->Items();
        ASSERT_EQ(items.size(), 2u) << name;
        for (const CIconInfo* item : items)
            EXPECT_EQ(item->m_strFolder + item->m_strFileName, (dir / name).string()) << name;
        dialog.OnCancel();
    }
}

// Opened on a file in another folder than the working one (an icon under another name given on
// the command line), the tree shows the folder searched, and the file's images are listed.
TEST_F(IconDialogTest, OpenedOnOneFileTheTreeShowsItsFolder)
{
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "other");
    WriteBytes(dir / "other" / "four.ico.bak", MakeIconFile({ { 16, 16 }, { 32, 32 } }));
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = (dir / "work").string();
    dialog.m_strChosenPath = (dir / "other" / "four.ico.bak").string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Tree()->GetSelectedPath(), (dir / "other").string() + "/");
    EXPECT_EQ(dialog.Grid()->Items().size(), 2u);
    dialog.OnCancel();
    // Cancel leaves the working folder the caller gave.
    EXPECT_EQ(dialog.m_strWorkingFolder, (dir / "work").string() + "/");
}

// Each row of the file list finds its file's images, whatever bytes the file's or its folder's
// name holds: the shown texts do not give them back.
TEST_F(IconDialogTest, EveryRowOfTheFileListChoosesItsFile)
{
    const fs::path files[] = {
        dir / "plain.ico",
        dir / "caf\xe9.ico", // Latin-1, not UTF-8
        dir / "line\rbreak.ico",
        dir / "line\nfeed.ico",
        dir / "d\xe9j\xe0" / "inside.ico",
    };
    for (const fs::path& file : files) {
        fs::create_directories(file.parent_path());
        WriteBytes(file, MakeIconFile({ { 16, 16 } }));
    }
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    CListCtrlEx* list = dialog.FileList();
    ASSERT_EQ(list->GetItemCount(), 3 + static_cast<int>(std::size(files)));

    std::set<std::string> chosen;
    for (int row = 3; row < list->GetItemCount(); ++row) {
        dialog.Grid()->SetCurSel(-1);
        list->setCurrentItem(list->topLevelItem(row));
        const int current = dialog.Grid()->GetCurSel();
        ASSERT_GE(current, 0) << "row " << row << ": " << list->GetItemText(row, 0);
        const CIconInfo* item = dialog.Grid()->Items()[static_cast<size_t>(current)];
        chosen.insert(item->m_strFolder + item->m_strFileName);
    }
    std::set<std::string> expected;
    for (const fs::path& file : files)
        expected.insert(file.string());
    EXPECT_EQ(chosen, expected);
    dialog.reject();
}

// A folder whose name is not UTF-8 is chosen in the tree and searched like any other.
TEST_F(IconDialogTest, AFolderOfAnyNameIsChosenInTheTreeAndSearched)
{
    const fs::path folder = dir / "d\xe9j\xe0";
    fs::create_directories(folder);
    WriteBytes(folder / "in.ico", MakeIconFile({ { 16, 16 } }));
    WriteBytes(dir / "out.ico", MakeIconFile({ { 32, 32 } }));
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    ASSERT_TRUE(dialog.Tree()->SelectPath(folder.string()));
    ASSERT_TRUE(WaitForScan(dialog));
    const auto& items = dialog.Grid()->Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->m_strFolder + items[0]->m_strFileName, (folder / "in.ico").string());
    dialog.reject();
}

// Enter starts a scan wherever the focus is but on the grid: a focused button does not take it
// as a click (Subfolders keeps its mark, Cancel leaves the window open), and the masks field's
// Enter scans with the masks as typed.
TEST_F(IconDialogTest, EnterOffTheGridStartsAScan)
{
    MakeIcons(dir.path(), 0);
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    auto* subfolders = static_cast<CButtonST*>(qn::ui::FindControl(&dialog, CIconDialog::kIdSubfolders));
    const bool marked = subfolders->GetCheck();
    auto* masks = static_cast<QComboBox*>(qn::ui::FindControl(&dialog, CIconDialog::kIdMasks));
    for (int id : { CIconDialog::kIdSubfolders, qn::ui::kIdCancel, qn::ui::kIdOk, CIconDialog::kIdScan,
             CIconDialog::kIdFileNames, CIconDialog::kIdTree, CIconDialog::kIdFileList }) {
        QWidget* control = qn::ui::FindControl(&dialog, id);
        ASSERT_NE(control, nullptr) << id;
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << id;
        EXPECT_TRUE(dialog.IsScanning()) << id;
        EXPECT_EQ(subfolders->GetCheck(), marked) << id;
        ASSERT_TRUE(WaitForScan(dialog));
    }
    masks->lineEdit()->setText("b.cur");
    QTest::keyClick(masks->lineEdit(), Qt::Key_Enter);
    ASSERT_TRUE(WaitForScan(dialog));
    EXPECT_EQ(dialog.Grid()->GetItemCount(), 1);
    EXPECT_TRUE(dialog.isVisible());
    dialog.reject();
}

// The masks are taken as typed, keystroke by keystroke: the list does not complete "*.ico"
// into one of its entries, neither for the scan nor for what is kept.
TEST_F(IconDialogTest, TypedMasksAreScannedAndKeptAsTyped)
{
    MakeIcons(dir.path(), 0);
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    auto* masks = static_cast<QComboBox*>(qn::ui::FindControl(&dialog, CIconDialog::kIdMasks));
    masks->lineEdit()->clear();
    masks->lineEdit()->setFocus();
    QTest::keyClicks(masks->lineEdit(), "*.ico");
    EXPECT_EQ(masks->currentText(), "*.ico");
    QTest::keyClick(masks->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(WaitForScan(dialog));
    EXPECT_EQ(masks->currentText(), "*.ico");
    EXPECT_EQ(dialog.Grid()->GetItemCount(), 2);
    dialog.reject();
    EXPECT_EQ(GetProfileString(CIconDialog::kSection, "Masks"), "*.ico");
}

// A folder whose whole path is longer than the system opens is passed over, and the window says
// so once the scan ends; the icons beside it are found as ever.
TEST_F(IconDialogTest, AScanSaysHowManyFoldersItPassedOverForTheirPathsLength)
{
    MakeIcons(dir.path(), 0);
    DeepFolder deep(dir.path(), "far.ico", MakeIconFile({ { 16, 16 } }));
    ASSERT_TRUE(deep.Made());
    std::vector<std::string> messages;
    ScriptedRunner runner([&](QDialog& message) {
        messages.push_back(dynamic_cast<CMessageDlg&>(message).TextStatic()->text().toStdString());
        message.reject();
    });
    CIconDialog dialog(nullptr, &folders, false);
    dialog.m_strWorkingFolder = dir.path().string();
    dialog.show();
    ASSERT_TRUE(WaitForScan(dialog));
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages, std::vector<std::string> {
        "Folders and files passed over because their paths are longer than the system allows: 1." });
    EXPECT_EQ(dialog.Grid()->GetItemCount(), 3);
    dialog.reject();
}
