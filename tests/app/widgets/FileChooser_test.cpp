#include "app/widgets/FileChooser.h"
#include "platform/MessageBoxCodes.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "ui/BitmapView.h"
#include "ui/FakeMainWindow.h"
#include "ui/MessageDlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

// What a desktop's own dialog does: the type picked in its list leaves the typed name alone.
struct SDesktopAnswer
{
    const char* type;
    std::string file;
};

class SaveChooserTest : public ::testing::Test
{
protected:
    // Runs the save dialog of "Icon (*.ico)|Cursor (*.cur)|" with the dialog's answers in turn,
    // and the replace questions answered by `replace`.
    SSaveChoice Save(
        std::vector<SDesktopAnswer> answers, int replace = IDNO, const std::string& fileName = "x.ico", int type = 1)
    {
        size_t next = 0;
        ScriptedRunner runner([&](QDialog& dialog) {
            if (auto* box = qobject_cast<CMessageDlg*>(&dialog)) {
                questions.push_back(box->TextStatic()->text().toStdString());
                dialog.done(replace);
                return;
            }
            auto& files = static_cast<QFileDialog&>(dialog);
            shownNames.push_back(QFileInfo(files.selectedFiles().value(0)).fileName().toStdString());
            if (next == answers.size()) {
                dialog.done(QDialog::Rejected);
                return;
            }
            files.selectNameFilter(answers[next].type);
            files.selectFile(QString::fromStdString(answers[next].file));
            ++next;
            dialog.done(QDialog::Accepted);
        });
        SFileRequest request;
        request.typeList = "Icon (*.ico)|Cursor (*.cur)|";
        request.fileName = fileName;
        request.selectedType = type;
        request.folder = dir.path().string();
        CQtFileChooser chooser(&parent);
        return chooser.ChooseSaveFile(request);
    }
    std::string In(const char* name) const { return (dir / name).string(); }
    void Make(const char* name) const { std::ofstream(In(name)) << "old"; }

    qn::test::TempSettings settings;
    qn::test::TempDir dir;
    QWidget parent;
    std::vector<std::string> questions;
    std::vector<std::string> shownNames;
};

TEST_F(SaveChooserTest, TheNameFollowsThePickedTypeWhateverTheDialogKept)
{
    Make("x.ico"); // not the file written: nothing to ask
    const SSaveChoice choice = Save({ { "Cursor (*.cur)", In("x.ico") } });
    EXPECT_EQ(choice.path, In("x.cur"));
    EXPECT_EQ(choice.type, 2);
    EXPECT_TRUE(questions.empty());
}

TEST_F(SaveChooserTest, ReplacingIsAskedForTheNameWritten)
{
    Make("x.cur");
    // No: back in the dialog, which now shows the name the file would have had.
    SSaveChoice choice = Save({ { "Cursor (*.cur)", In("x.ico") }, { "Cursor (*.cur)", In("y") } });
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("x.cur"), std::string::npos) << questions[0];
    EXPECT_EQ(shownNames, (std::vector<std::string> { "x.ico", "x.cur" }));
    EXPECT_EQ(choice.path, In("y.cur"));

    questions.clear();
    choice = Save({ { "Cursor (*.cur)", In("x.ico") } }, IDYES);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(choice.path, In("x.cur"));

    // No, then Cancel in the dialog: nothing is chosen.
    choice = Save({ { "Cursor (*.cur)", In("x.cur") } });
    EXPECT_TRUE(choice.path.empty());
}

// Without a file name the dialog's name shows the pattern of the type it opens on, and that
// pattern is no name to save under: the dialog stays until a name is given.
TEST_F(SaveChooserTest, AnEmptyNameShowsTheTypesPatternAndIsNoFile)
{
    SSaveChoice choice = Save({ { "Icon (*.ico)", In("*.ico") }, { "Icon (*.ico)", In("y") } }, IDNO, "");
    EXPECT_EQ(shownNames, (std::vector<std::string> { "*.ico", "*.ico" }));
    EXPECT_EQ(choice.path, In("y.ico"));
    EXPECT_FALSE(std::filesystem::exists(In("*.ico")));

    shownNames.clear();
    choice = Save({}, IDNO, "", 2);
    EXPECT_EQ(shownNames, (std::vector<std::string> { "*.cur" }));
    EXPECT_TRUE(choice.path.empty());
}

} // namespace
