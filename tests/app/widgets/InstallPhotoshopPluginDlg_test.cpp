// The plug-in installer as the main window's command opens it: the folders other editors'
// settings name, browsing, and the copy with its questions.

#include "app/CommandIds.h"
#include "app/widgets/DstFolderDlg.h"
#include "app/widgets/InstallPhotoshopPluginDlg.h"
#include "app/widgets/MainWindowFixture.h"
#include "platform/MessageBoxCodes.h"
#include "platform/ProgramPath.h"
#include "support/RegistryHelpers.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/ListCtrlEx.h"
#include "ui/MessageDlg.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/WindowLayout.h"

#include <QPointer>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace qn::app;

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes, so a copied plug-in can be compared with the text the fixture
// wrote beside the program.
std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets its own temporary tree: a "program" folder that holds only the 32-bit plug-in,
// and a "photoline" folder that the user's settings name as PhotoLine's plug-in folder.
class InstallPluginTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        fs::create_directory(m_dirs / "program");
        fs::create_directory(m_dirs / "photoline");
        std::ofstream(m_dirs / "program" / "QuindelTarq.8bf") << "32-bit plug-in";
        // The installer looks for the plug-in in this folder, so no 64-bit file is there to copy.
        SetProgramFolder(m_dirs / "program");
        // PhotoLine names its plug-in folder in the user's settings.
        HKEY key
            = CreateRegKey(HKEY_CURRENT_USER, "Software\\Computerinsel\\PhotoLine\\Settings", KEY_ALL_ACCESS);
        // The tests expect the installer to list this folder under PhotoLine, shown with a
        // trailing slash.
        WriteRegString(key, "PluginPath", Folder("photoline").c_str());
        RegCloseKey(key);
    }
    // Resets the program folder to an empty path, so later tests do not look in this test's
    // temporary folder.
    void TearDown() override { SetProgramFolder({}); }

    std::string Folder(const char* name) const { return (m_dirs / name).string(); }
    // Finds the button by its control id in the dialog's layout and clicks it, so the dialog's own
    // handler runs as if the user had clicked.
    static void Click(QWidget* dialog, int id) { qn::ui::LayoutControl<CButtonST>(dialog, id)->click(); }

    qn::test::TempDir m_dirs;
};

TEST_F(InstallPluginTest, AListedFolderTakesThePluginAndTheMainWindowSaysSo)
{
    auto w = OpenWindow();
    std::vector<std::string> seen;
    // The guarded pointer lets the message handler check whether the installer is still alive and
    // shown when the message comes.
    QPointer<CInstallPhotoshopPluginDlg> open;
    ScriptedRunner runner([&](QDialog& dialog) {
        if (auto* box = qobject_cast<CMessageDlg*>(&dialog)) {
            seen.push_back(box->TextStatic()->text().toStdString());
            // A visible installer with a zero result has not yet been closed by its OK.
            seen.push_back(open && open->isVisible() && open->result() == 0 ? "open" : "closed");
            box->done(IDOK);
            return;
        }
        auto* installer = qobject_cast<CInstallPhotoshopPluginDlg*>(&dialog);
        ASSERT_NE(installer, nullptr);
        open = installer;
        ASSERT_EQ(installer->List()->GetItemCount(), 1);
        EXPECT_EQ(installer->List()->GetItemText(0, 0), "PhotoLine");
        EXPECT_EQ(installer->Folder()->GetText(), Folder("photoline") + "/");
        EXPECT_FALSE(installer->Bits64()->GetCheck());
        // Clearing the box and then picking the row again shows that the pick refills the box from
        // the listed folder.
        installer->Folder()->SetText("");
        installer->List()->setCurrentItem(installer->List()->topLevelItem(0));
        EXPECT_EQ(installer->Folder()->GetText(), Folder("photoline") + "/");
        Click(installer, qn::ui::kIdOk);
        // By the time the click returns, the message has been answered and the installer has
        // closed.
        seen.push_back(installer->isVisible() ? "open" : "closed");
    });
    w->RunCommandDialog(kCmdInstallPlugin);
    // The message comes while the installer is still up, and it closes after.
    EXPECT_EQ(seen, (std::vector<std::string> { "Plug-in has installed successfully!", "open", "closed" }));
    EXPECT_EQ(ReadFile(m_dirs / "photoline" / "QuindelTarq.8bf"), "32-bit plug-in");
}

TEST_F(InstallPluginTest, AFailedCopyOffersBothFoldersAndLeavesTheDialogOpen)
{
    auto w = OpenWindow();
    // Records the folders the program asks to open. Answering Yes to the failure message should
    // open both the plug-in's folder and the target folder.
    RecordingUrlOpener opener;
    bool stillOpen = false;
    ScriptedRunner runner([&](QDialog& dialog) {
        if (auto* box = qobject_cast<CMessageDlg*>(&dialog)) {
            EXPECT_NE(box->TextStatic()->text().indexOf("Can't copy plug-in to selected folder!"), -1);
            box->done(IDYES);
            return;
        }
        auto* installer = qobject_cast<CInstallPhotoshopPluginDlg*>(&dialog);
        ASSERT_NE(installer, nullptr);
        // Only the 32-bit plug-in lies beside the program.
        Click(installer, CInstallPhotoshopPluginDlg::kId64Bit);
        EXPECT_TRUE(installer->Bits64()->GetCheck());
        Click(installer, qn::ui::kIdOk);
        stillOpen = installer->isVisible();
        // Cancel closes the installer, which lets the command's dialog run return.
        Click(installer, qn::ui::kIdCancel);
    });
    w->RunCommandDialog(kCmdInstallPlugin);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(fs::exists(m_dirs / "photoline" / "QuindelTarq64bit.8bf"));
    ASSERT_EQ(opener.urls.size(), 2u);
    EXPECT_EQ(opener.urls[0].toLocalFile().toStdString(), Folder("program"));
    EXPECT_EQ(opener.urls[1].toLocalFile().toStdString(), Folder("photoline") + "/");
}

TEST_F(InstallPluginTest, BrowsingPicksAFolderAndAPluginThereIsReplacedOnlyAfterYes)
{
    fs::create_directory(m_dirs / "other");
    std::ofstream(m_dirs / "other" / "QuindelTarq.8bf") << "older";
    auto w = OpenWindow();
    // The answers are used in order: No to the first replace question, Yes to the second, then OK
    // to the success message.
    std::vector<int> answers { IDNO, IDYES, IDOK };
    std::vector<std::string> states;
    ScriptedRunner runner([&](QDialog& dialog) {
        if (auto* box = qobject_cast<CMessageDlg*>(&dialog)) {
            box->done(answers.front());
            answers.erase(answers.begin());
            return;
        }
        if (auto* browse = qobject_cast<CDstFolderDlg*>(&dialog)) {
            // The tree opens on the folder the box named.
            EXPECT_EQ(browse->Tree()->GetSelectedPath(), Folder("photoline") + "/");
            EXPECT_EQ(browse->FolderBox()->GetText(), Folder("photoline") + "/QuindelTarq.8bf");
            browse->Tree()->SelectPath(Folder("other"));
            EXPECT_EQ(browse->FolderBox()->GetText(), Folder("other") + "/");
            Click(browse, qn::ui::kIdOk);
            return;
        }
        auto* installer = qobject_cast<CInstallPhotoshopPluginDlg*>(&dialog);
        ASSERT_NE(installer, nullptr);
        // With a file path in the box, the browser opens on that file's folder, and its own box
        // shows the whole path.
        installer->Folder()->SetText(Folder("photoline") + "/QuindelTarq.8bf");
        Click(installer, CInstallPhotoshopPluginDlg::kIdBrowse);
        EXPECT_EQ(installer->Folder()->GetText(), Folder("other") + "/");
        Click(installer, qn::ui::kIdOk);
        // After No, the older plug-in is still there.
        states.push_back(ReadFile(m_dirs / "other" / "QuindelTarq.8bf"));
        Click(installer, qn::ui::kIdOk);
        states.push_back(ReadFile(m_dirs / "other" / "QuindelTarq.8bf"));
    });
    w->RunCommandDialog(kCmdInstallPlugin);
    EXPECT_EQ(states, (std::vector<std::string> { "older", "32-bit plug-in" }));
    // An empty list shows that exactly three messages were asked.
    EXPECT_TRUE(answers.empty());
}

} // namespace
