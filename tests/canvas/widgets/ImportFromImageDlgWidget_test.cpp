/*
 * Checks the import-from-image dialog as a user drives it: the dialog is built on either a pasted
 * picture or a file path, plus a working-folder string it changes while open and puts back on
 * cancel. Tests find controls by id, pick rows in the file list, choose folders in the tree and
 * drag in the area view, then check the result picture, the open action, the controls' text and
 * the values stored in the import section of the profile. Opened on a file, the dialog scans that
 * file's folder in the background, so tests call FinishScan before reading rows. Message boxes
 * pass through a ScriptedRunner whose callback here records each one's text and rejects it.
 */
#include "canvas/widgets/ImageAreaSelectionWidget.h"
#include "canvas/widgets/ImportFromImageDlgWidget.h"
#include "iconfiles/ToolRunner.h"
#include "platform/AppProfile.h"
#include "platform/MessageBoxCodes.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "testutil/Wait.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"
#include "ui/ListCtrlEx.h"
#include "ui/MessageDlg.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/SplitterCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace qn::canvas::import_ids;

namespace {

CDib Picture(int w, int h)
{
    CDib dib;
    dib.Create(w, h, false);
    dib.Fill(0xFF336699);
    return dib;
}

QLineEdit* Edit(QWidget& dialog, int id)
{
    // Gives null when the id names no line edit, which is why the tests assert on it before use.
    return qobject_cast<QLineEdit*>(qn::ui::FindControl(&dialog, id));
}

struct Fixture
{
    qn::test::TempSettings settings;
    std::string workingFolder = "/start/";
};

// Lets the window's scan run to its end and its rows arrive.
[[nodiscard]] testing::AssertionResult FinishScan(CImportFromImageDlgWidget& dialog)
{
    // The wait's outcome is kept so a timeout fails the caller's ASSERT, while events are
    // processed either way.
    testing::AssertionResult ended = qn::test::WaitUntil([&] { return !dialog.ScanRunning(); });
    QApplication::processEvents();
    return ended;
}

std::vector<std::string> Rows(CListCtrlEx& list)
{
    std::vector<std::string> rows;
    for (int row = 0; row < list.GetItemCount(); ++row)
        rows.push_back(list.GetItemText(row, 2) + list.GetItemText(row, 0) + "#" + list.GetItemText(row, 1));
    return rows;
}

} // namespace

// Enter takes the result as the window shows it, the typed icon size included: it does not
// start a scan that the window does not show.
TEST(ImportFromImageDlgWidget, EnterInAPastedPictureMeansOk)
{
    Fixture f;
    const CDib picture = Picture(200, 150);
    CImportFromImageDlgWidget dialog({ &picture, {}, false }, f.workingFolder);
    dialog.show();
    QLineEdit* width = Edit(dialog, kIconWidth);
    ASSERT_TRUE(width);
    // The width starts at 32; selecting all and typing replaces it, so Enter accepts 20 by 32 and
    // stores 20 under "Icon size x".
    EXPECT_EQ(width->text(), "32");
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "20");
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().GetWidth(), 20);
    EXPECT_EQ(dialog.Result().GetHeight(), 32);
    EXPECT_EQ(dialog.GetOpenAction(), kImportAddImage);
    EXPECT_EQ(GetProfileInt(kImportSection, "Icon size x", 0), 20);
}

// While the library window shows a file that is no icon library, a pasted picture opens with
// "add as image to list" and the action list cannot be changed; a stored filter level is cut
// with as it was stored.
TEST(ImportFromImageDlgWidget, AForeignLibraryFixesTheOpenAction)
{
    Fixture f;
    // The stored action is "new object", yet the foreign-library flag (third argument true) forces
    // "add image" and disables the list; the level string "0.5" is read as 0.5 and named "Bilinear
    // weak" on the button.
    WriteProfileInt(kImportSection, "Open action", kImportNewObject);
    WriteProfileString(kImportSection, "Bilinear level", "0.5");
    const CDib picture = Picture(200, 150);
    CImportFromImageDlgWidget dialog({ &picture, {}, true }, f.workingFolder);
    dialog.show();
    auto* actions = qobject_cast<QComboBox*>(qn::ui::FindControl(&dialog, kOpenActionCombo));
    ASSERT_TRUE(actions);
    EXPECT_FALSE(actions->isEnabled());
    EXPECT_EQ(actions->currentIndex(), kImportAddImage);
    EXPECT_EQ(dialog.GetOpenAction(), kImportAddImage);
    EXPECT_EQ(dialog.Core().Level(), 0.5);
    auto* filter = qobject_cast<CButtonST*>(qn::ui::FindControl(&dialog, kFilterButton));
    EXPECT_EQ(filter->text(), "Bilinear weak");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // Escape rejects without rewriting the stored level, so the string stays as it was.
    EXPECT_EQ(GetProfileString(kImportSection, "Bilinear level"), "0.5");
}

TEST(ImportFromImageDlgWidget, CancelPutsTheWorkingFolderBackAndKeepsTheSettings)
{
    Fixture f;
    qn::test::TempDir dir;
    const std::string path = (dir / "picture.bmp").string();
    ASSERT_TRUE(Picture(60, 40).SaveBmp(path, 24, false));
    // A null picture and a path make the dialog load the file and take its folder, with a trailing
    // slash, as the working folder while open.
    CImportFromImageDlgWidget dialog({ nullptr, path, false }, f.workingFolder);
    dialog.show();
    EXPECT_EQ(f.workingFolder, dir.path().string() + "/") << "the picture's folder while the window is open";
    EXPECT_EQ(dialog.Core().Area().Picture().GetWidth(), 60);
    EXPECT_EQ(Edit(dialog, kInfoEdit)->text(), "60x40, 24 bit(s)");
    EXPECT_EQ(Edit(dialog, kNameEdit)->text().toStdString(), path);
    // The filter chosen from the button's menu shows on the button.
    auto* filter = qobject_cast<CButtonST*>(qn::ui::FindControl(&dialog, kFilterButton));
    // The button's menu result is set to kCmdFilterOff, then OnCommand for the button applies it.
    filter->m_nMenuResult = kCmdFilterOff;
    dialog.OnCommand(kFilterButton);
    EXPECT_EQ(filter->text(), "Filter off");
    dialog.OnCommand(kKeepProportionButton);
    // Cancel restores "/start/" yet stores the level "0" and the toggled proportion flag as 0:
    // settings survive cancel.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(f.workingFolder, "/start/");
    EXPECT_EQ(GetProfileString(kImportSection, "Bilinear level"), "0");
    EXPECT_EQ(GetProfileInt(kImportSection, "Save proportion", 1), 0);
}

TEST(ImportFromImageDlgWidget, ADrawnAreaIsCutIntoThePreview)
{
    Fixture f;
    const CDib picture = Picture(200, 150);
    CImportFromImageDlgWidget dialog({ &picture, {}, false }, f.workingFolder);
    dialog.show();
    CImageAreaSelectionWidget* view = dialog.AreaView();
    const POINT o = view->Area().GetImageOrigin();
    // The drag runs from origin+10, +20 to origin+50, +40, giving an area at 10, 20 of 40 by 20 in
    // picture pixels; the last move is sent as an event carrying the left button so the view sees
    // it as a drag.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(o.x + 10, o.y + 20));
    QTest::mouseMove(view, QPoint(o.x + 30, o.y + 30));
    QMouseEvent move(QEvent::MouseMove, QPointF(o.x + 50, o.y + 40),
        view->mapToGlobal(QPointF(o.x + 50, o.y + 40)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(o.x + 50, o.y + 40));
    EXPECT_EQ(Edit(dialog, kAreaX)->text(), "10");
    EXPECT_EQ(Edit(dialog, kAreaY)->text(), "20");
    EXPECT_EQ(Edit(dialog, kAreaWidth)->text(), "40");
    EXPECT_EQ(Edit(dialog, kAreaHeight)->text(), "20");
    // The drawn area does not change the icon width, which stays at its default 32.
    EXPECT_EQ(dialog.Result().GetWidth(), 32);
    dialog.reject();
}

TEST(ImportFromImageDlgWidget, TheImagePathIsThePictureShownAndItsFolderBecomesTheWorkingFolder)
{
    Fixture f;
    const CDib picture = Picture(200, 150);
    CImportFromImageDlgWidget pasted({ &picture, {}, false }, f.workingFolder);
    pasted.show();
    // A pasted picture has no path, and the working folder is left untouched.
    EXPECT_EQ(pasted.GetImagePath(), "");
    EXPECT_EQ(f.workingFolder, "/start/");
    pasted.reject();

    qn::test::TempDir dir;
    ASSERT_TRUE(Picture(60, 40).SaveBmp((dir / "a.bmp").string(), 24, false));
    std::filesystem::create_directory(dir / "sub");
    ASSERT_TRUE(Picture(10, 10).SaveBmp((dir / "sub" / "c.bmp").string(), 24, false));
    CImportFromImageDlgWidget browsing({ nullptr, (dir / "a.bmp").string(), false }, f.workingFolder);
    browsing.show();
    ASSERT_TRUE(FinishScan(browsing));
    EXPECT_EQ(browsing.GetImagePath(), (dir / "a.bmp").string());
    CListCtrlEx& list = *browsing.FileList();
    ASSERT_EQ(list.GetItemCount(), 2);
    // Picking the row alone leaves the working folder at the opened folder; it becomes "sub/" only
    // after GetImagePath is called, as the next three checks show.
    list.setCurrentItem(list.topLevelItem(1));
    EXPECT_EQ(f.workingFolder, dir.path().string() + "/");
    EXPECT_EQ(browsing.GetImagePath(), (dir / "sub" / "c.bmp").string());
    EXPECT_EQ(f.workingFolder, (dir / "sub").string() + "/");
    browsing.reject();
}

// Opened on a picture file the window browses its folder: the scan lists the folder's
// pictures with the opened one picked, a pick shows another, Enter scans again unless the
// list has the focus, and Cancel puts the working folder back.
TEST(ImportFromImageDlgWidget, BrowsingThePictureFolder)
{
    Fixture f;
    qn::test::TempDir dir;
    ASSERT_TRUE(Picture(60, 40).SaveBmp((dir / "a.bmp").string(), 24, false));
    ASSERT_TRUE(Picture(30, 20).SaveBmp((dir / "b.bmp").string(), 32, false));
    std::filesystem::create_directory(dir / "sub");
    ASSERT_TRUE(Picture(10, 10).SaveBmp((dir / "sub" / "c.bmp").string(), 24, false));
    CImportFromImageDlgWidget dialog({ nullptr, (dir / "a.bmp").string(), false }, f.workingFolder);
    dialog.show();
    ASSERT_TRUE(FinishScan(dialog));
    CListCtrlEx& list = *dialog.FileList();
    // The scan lists pictures in subfolders too, by path relative to the folder and in name order;
    // picture rows have an empty index column, and the opened file's row is selected.
    EXPECT_EQ(Rows(list), (std::vector<std::string> { "a.bmp#", "b.bmp#", "sub/c.bmp#" }));
    EXPECT_EQ(list.GetFirstSelectedItem(), 0);
    EXPECT_EQ(f.workingFolder, dir.path().string() + "/");

    // Row 2 is sub/c.bmp, so the view now holds its 10x10 picture.
    list.setCurrentItem(list.topLevelItem(2));
    EXPECT_EQ(dialog.Core().Area().Picture().GetWidth(), 10);
    EXPECT_EQ(qobject_cast<QLineEdit*>(qn::ui::FindControl(&dialog, kInfoEdit))->text(), "10x10, 24 bit(s)");

    auto* masks = qobject_cast<QComboBox*>(qn::ui::FindControl(&dialog, kMasksCombo));
    // With the masks box holding the focus, Enter rescans with "b*" instead of accepting, so the
    // dialog's result stays 0.
    masks->setCurrentText("b*");
    masks->setFocus();
    QTest::keyClick(masks, Qt::Key_Return);
    ASSERT_TRUE(FinishScan(dialog));
    EXPECT_EQ(dialog.result(), 0) << "Enter in the masks scans";
    EXPECT_EQ(Rows(list), (std::vector<std::string> { "b.bmp#" }));

    dialog.OnCancel();
    EXPECT_EQ(f.workingFolder, "/start/");
    // OnCancel still stores the typed masks.
    EXPECT_EQ(GetProfileString(kImportSection, "Masks"), "b*");
}

// The bar between the folder tree and the file list opens where the user left it, however
// often the window opens.
TEST(ImportFromImageDlgWidget, TheSplitterOpensWhereTheUserLeftIt)
{
    Fixture f;
    qn::test::TempDir dir;
    ASSERT_TRUE(Picture(60, 40).SaveBmp((dir / "a.bmp").string(), 24, false));
    int listTop = 0;
    // Three openings: the first moves the splitter 40 pixels up and records the list's top; later
    // openings must lay the list out at that top from the stored offset.
    for (int open = 0; open < 3; ++open) {
        SCOPED_TRACE(open);
        CImportFromImageDlgWidget dialog({ nullptr, (dir / "a.bmp").string(), false }, f.workingFolder);
        dialog.show();
        ASSERT_TRUE(FinishScan(dialog));
        auto* splitter = qobject_cast<CSplitterCtrl*>(qn::ui::FindControl(&dialog, kSplitter));
        ASSERT_NE(splitter, nullptr);
        if (open == 0) {
            const int top = dialog.FileList()->y();
            EXPECT_EQ(splitter->MoveBy(-40).y, -40);
            listTop = dialog.FileList()->y();
            EXPECT_EQ(listTop, top - 40);
        } else {
            EXPECT_EQ(splitter->Offset(), -40);
            EXPECT_EQ(dialog.FileList()->y(), listTop);
        }
        dialog.reject();
    }
}

// The bitmaps of the folder's executables are listed by their index; picking one shows it,
// and one whose bytes are no bitmap says so and leaves the picture shown.
TEST(ImportFromImageDlgWidget, PickingAnExecutablesBitmap)
{
    Fixture f;
    qn::test::TempDir dir;
    std::filesystem::create_directory(dir / "build");
    ASSERT_TRUE(Picture(5, 4).SaveBmp((dir / "build" / "one.bmp").string(), 24, false));
    // Builds a program holding bitmap resource 1 from one.bmp; the build folder is then removed so
    // the scan sees only the program, its altered copy and a.bmp.
    const auto exe
        = qn::test::BuildPeWithResources(dir / "build", "1 BITMAP \"one.bmp\"\n", "x86_64", "prog");
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    std::filesystem::copy_file(exe, dir / "prog.exe");
    std::filesystem::remove_all(dir / "build");
    // The same program whose bitmap header claims more bytes than the resource holds.
    std::vector<uint8_t> bytes = qn::test::ReadBytes(dir / "prog.exe");
    // Finds the first place these sixteen bytes appear in the program and changes the byte after
    // the first one; the copy is saved as bad.exe, which must fail to load.
    const uint8_t header[] = { 40, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 1, 0, 24, 0 };
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(header), std::end(header));
    ASSERT_NE(at, bytes.end());
    at[1] = 0x7F;
    qn::test::WriteBytes(dir / "bad.exe", bytes);
    ASSERT_TRUE(Picture(60, 40).SaveBmp((dir / "a.bmp").string(), 24, false));

    std::vector<std::string> messages;
    std::vector<unsigned> icons;
    ScriptedRunner runner([&](QDialog& message) {
        messages.push_back(dynamic_cast<CMessageDlg&>(message).TextStatic()->text().toStdString());
        icons.push_back(dynamic_cast<CMessageDlg&>(message).IconId());
        message.reject();
    });
    CImportFromImageDlgWidget dialog({ nullptr, (dir / "a.bmp").string(), false }, f.workingFolder);
    dialog.show();
    ASSERT_TRUE(FinishScan(dialog));
    CListCtrlEx& list = *dialog.FileList();
    // Each executable gives one row per bitmap with its index in column 1; bad.exe is listed like
    // prog.exe, its bytes being read only when its row is picked.
    ASSERT_EQ(Rows(list), (std::vector<std::string> { "a.bmp#", "bad.exe#0", "prog.exe#0" }));

    list.setCurrentItem(list.topLevelItem(2));
    EXPECT_EQ(dialog.Core().Area().Picture().GetWidth(), 5);
    EXPECT_EQ(Edit(dialog, kInfoEdit)->text(), "5x4, 24 bit(s)");
    EXPECT_EQ(Edit(dialog, kNameEdit)->text().toStdString(), (dir / "prog.exe").string());
    EXPECT_TRUE(messages.empty());

    // The failing pick shows exactly one error message with the error icon, empties the view,
    // names bad.exe and disables OK.
    list.setCurrentItem(list.topLevelItem(1));
    EXPECT_EQ(messages, (std::vector<std::string> { "Loading error (unknown format)" }));
    EXPECT_EQ(icons, (std::vector<unsigned> { kIconError })) << "a failed load shows the stop sign";
    // OK would otherwise take the bitmap before it.
    EXPECT_FALSE(dialog.Core().Area().HasPicture());
    EXPECT_EQ(Edit(dialog, kNameEdit)->text().toStdString(), (dir / "bad.exe").string());
    EXPECT_FALSE(qn::ui::FindControl(&dialog, qn::ui::kIdOk)->isEnabled());
    dialog.reject();
}

// A folder chosen in the tree is scanned and becomes the working folder; choosing the folder
// already scanned starts no scan, so the row picked stays picked.
TEST(ImportFromImageDlgWidget, ChoosingAFolderInTheTreeScansIt)
{
    Fixture f;
    qn::test::TempDir dir;
    ASSERT_TRUE(Picture(60, 40).SaveBmp((dir / "a.bmp").string(), 24, false));
    std::filesystem::create_directories(dir / "sub" / "deeper");
    ASSERT_TRUE(Picture(10, 10).SaveBmp((dir / "sub" / "c.bmp").string(), 24, false));
    ASSERT_TRUE(Picture(12, 10).SaveBmp((dir / "sub" / "deeper" / "d.bmp").string(), 24, false));
    CImportFromImageDlgWidget dialog({ nullptr, (dir / "a.bmp").string(), false }, f.workingFolder);
    dialog.show();
    ASSERT_TRUE(FinishScan(dialog));
    CListCtrlEx& list = *dialog.FileList();

    // The folder is given without a trailing slash; the working folder gets one.
    dialog.OnFolderSelected((dir / "sub").string());
    ASSERT_TRUE(FinishScan(dialog));
    EXPECT_EQ(Rows(list), (std::vector<std::string> { "c.bmp#", "deeper/d.bmp#" }));
    EXPECT_EQ(f.workingFolder, (dir / "sub").string() + "/");

    list.setCurrentItem(list.topLevelItem(1));
    // The same folder with a slash counts as the one already scanned: no scan starts, and row 1
    // with its 12-pixel picture stays picked.
    dialog.OnFolderSelected((dir / "sub").string() + "/");
    EXPECT_FALSE(dialog.ScanRunning());
    EXPECT_EQ(list.GetFirstSelectedItem(), 1);
    EXPECT_EQ(dialog.Core().Area().Picture().GetWidth(), 12);
    dialog.reject();
}

// A folder whose name is not UTF-8 is chosen in the tree and scanned like any other.
TEST(ImportFromImageDlgWidget, AFolderOfAnyNameIsChosenInTheTree)
{
    Fixture f;
    qn::test::TempDir dir;
    ASSERT_TRUE(Picture(60, 40).SaveBmp((dir / "a.bmp").string(), 24, false));
    // The folder name's bytes are not valid UTF-8; the tree must still select it by that exact
    // path.
    const std::filesystem::path folder = dir / "d\xe9j\xe0";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(Picture(10, 10).SaveBmp((folder / "c.bmp").string(), 24, false));
    CImportFromImageDlgWidget dialog({ nullptr, (dir / "a.bmp").string(), false }, f.workingFolder);
    dialog.show();
    ASSERT_TRUE(FinishScan(dialog));
    auto* tree = dialog.findChild<CMFCShellTreeCtrlEx*>();
    ASSERT_NE(tree, nullptr);
    // Selecting the path in the tree starts the scan just as a user's choice would.
    ASSERT_TRUE(tree->SelectPath(folder.string()));
    ASSERT_TRUE(FinishScan(dialog));
    EXPECT_EQ(Rows(*dialog.FileList()), (std::vector<std::string> { "c.bmp#" }));
    EXPECT_EQ(f.workingFolder, folder.string() + "/");
    dialog.reject();
}

// A row loads the file it was found as, whatever its name shows like.
TEST(ImportFromImageDlgWidget, PickingAFileWhoseNameIsNoPlainText)
{
    Fixture f;
    qn::test::TempDir dir;
    ASSERT_TRUE(Picture(60, 40).SaveBmp((dir / "a.bmp").string(), 24, false));
    struct Case
    {
        const char* name;
        int width;
    };
    // Names holding invalid bytes, a carriage return and a CR LF pair; each picture's width tells
    // which file was loaded.
    const Case cases[] = { { "b\xff\xfe.bmp", 11 }, { "c\rd.bmp", 13 }, { "e\r\nf.bmp", 15 } };
    for (const Case& c : cases)
        ASSERT_TRUE(Picture(c.width, 10).SaveBmp((dir / c.name).string(), 24, false)) << c.width;
    CImportFromImageDlgWidget dialog({ nullptr, (dir / "a.bmp").string(), false }, f.workingFolder);
    dialog.show();
    ASSERT_TRUE(FinishScan(dialog));
    CListCtrlEx& list = *dialog.FileList();
    ASSERT_EQ(list.GetItemCount(), 4);
    // The rows come in name order: a, b, c, e.
    for (int row = 1; row < 4; ++row) {
        list.setCurrentItem(list.topLevelItem(row));
        EXPECT_EQ(dialog.Core().Area().Picture().GetWidth(), cases[row - 1].width) << "row " << row;
    }
    dialog.reject();
}

// The folder tree opens on the folder whose files the list shows, every folder above it open.
TEST(ImportFromImageDlgWidget, TheTreeOpensOnTheListedFolder)
{
    Fixture f;
    qn::test::TempDir dir;
    std::filesystem::create_directories(dir / "one" / "two");
    const std::filesystem::path folder = dir / "one" / "two";
    ASSERT_TRUE(Picture(8, 8).SaveBmp((folder / "a.bmp").string(), 24, false));
    CImportFromImageDlgWidget dialog({ nullptr, (folder / "a.bmp").string(), false }, f.workingFolder);
    dialog.show();
    ASSERT_TRUE(FinishScan(dialog));
    auto* tree = dialog.findChild<CMFCShellTreeCtrlEx*>();
    ASSERT_NE(tree, nullptr);
    QApplication::processEvents();
    // The selected path carries a trailing slash; the loop walks every parent up to but not
    // including the root, which is checked after it as "/".
    EXPECT_EQ(tree->GetSelectedPath(), folder.string() + "/");
    for (std::filesystem::path up = folder.parent_path(); up != up.root_path(); up = up.parent_path())
        EXPECT_TRUE(tree->isExpanded(tree->ItemOfPath(up.string()))) << up;
    EXPECT_TRUE(tree->isExpanded(tree->ItemOfPath("/")));
    // In view once the folders above it have been listed.
    ASSERT_TRUE(qn::test::WaitUntil(
        [&] { return tree->viewport()->rect().intersects(tree->visualRect(tree->currentIndex())); }));
    dialog.reject();
}

namespace {

// A picture file every reader refuses, with the words its refusal shows.
struct SBadPicture
{
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* words;
};

const std::vector<SBadPicture>& BadPictures()
{
    // Built once on first call and shared by both tests below; each make writes its file at the
    // given path, and an ASSERT inside it leaves only that lambda, though the failure is still
    // recorded.
    static const std::vector<SBadPicture> pictures = {
        { "cut.bmp",
            [](const std::filesystem::path& path) {
                ASSERT_TRUE(Picture(60, 40).SaveBmp(path.string(), 24, false));
                // Cutting the file to 200 bytes leaves it far short of the 7200 bytes that 40 rows
                // of 180 bytes need.
                std::filesystem::resize_file(path, 200);
            },
            "Sorry, file 'cut.bmp' is damaged and cannot be read!" },
        { "notes.png",
            [](const std::filesystem::path& path) {
                // Five text bytes that form no picture.
                qn::test::WriteBytes(path, { 'n', 'o', 't', 'e', 's' });
            },
            "Sorry, 'notes.png' is not a picture the program reads!" },
        // A BMP header that claims a picture wider than any the program reads.
        { "wide.bmp",
            [](const std::filesystem::path& path) {
                ASSERT_TRUE(Picture(4, 4).SaveBmp(path.string(), 24, false));
                std::vector<uint8_t> bytes = qn::test::ReadBytes(path);
                bytes[18] = 0x00, bytes[19] = 0x00, bytes[20] = 0x01, bytes[21] = 0x00; // 65536
                qn::test::WriteBytes(path, bytes);
            },
            "Sorry, file 'wide.bmp' is too large to be read!" },
    };
    return pictures;
}

} // namespace

// A picture file that cannot be read, opened on its own: the window opens on an empty view with
// the file named, says why over it, and has nothing for OK to take.
TEST(ImportFromImageDlgWidget, APictureThatCannotBeReadSaysWhyAndOffersNothing)
{
    Fixture f;
    qn::test::TempDir dir;
    for (const SBadPicture& bad : BadPictures()) {
        SCOPED_TRACE(bad.name);
        const std::filesystem::path path = dir / bad.name;
        bad.make(path);
        std::vector<std::string> messages;
        ScriptedRunner runner([&](QDialog& message) {
            messages.push_back(dynamic_cast<CMessageDlg&>(message).TextStatic()->text().toStdString());
            message.reject();
        });
        CImportFromImageDlgWidget dialog({ nullptr, path.string(), false }, f.workingFolder);
        dialog.show();
        // The refusal shows after the dialog opens, so the test waits for it; only a prefix is
        // compared because the message may go on after these words.
        ASSERT_TRUE(qn::test::WaitUntil([&] { return !messages.empty(); }));
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages.front().substr(0, std::string(bad.words).size()), bad.words) << messages.front();
        EXPECT_FALSE(dialog.Core().Area().HasPicture());
        EXPECT_EQ(Edit(dialog, kNameEdit)->text().toStdString(), path.string());
        EXPECT_EQ(Edit(dialog, kInfoEdit)->text(), "error");
        EXPECT_FALSE(qn::ui::FindControl(&dialog, qn::ui::kIdOk)->isEnabled());
        // With no picture, OK neither closes the dialog nor makes a result, so the width stays 0.
        dialog.OnOK();
        EXPECT_TRUE(dialog.isVisible()) << "OK takes nothing";
        EXPECT_EQ(dialog.Result().GetWidth(), 0);
        // The background scan is let finish before reject so it ends inside this iteration.
        ASSERT_TRUE(FinishScan(dialog));
        dialog.reject();
    }
}

// A GIF cut short inside its image data shows the rows read so far, and the window says that
// the file is damaged, once the picture shows and again when its row is picked; a whole GIF
// beside it says nothing.
TEST(ImportFromImageDlgWidget, AGifCutShortShowsWhatWasReadAndSaysSo)
{
    Fixture f;
    qn::test::TempDir dir;
    CDib noisy;
    noisy.Create(60, 40, false);
    uint32_t seed = 7;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // A fixed seed makes the noise the same each run; each pixel takes one of 16 grey
            // levels, from 0 up to 15 times 0x0F0F0F on every channel.
            seed = seed * 1103515245u + 12345u;
            noisy.SetPixel(x, y, 0xFF000000u | ((seed >> 16) % 16) * 0x0F0F0Fu);
        }
    ASSERT_TRUE(noisy.SaveGif((dir / "whole.gif").string(), false));
    std::vector<uint8_t> bytes = qn::test::ReadBytes(dir / "whole.gif");
    // Keeps the first two-thirds of the file's bytes.
    bytes.resize(bytes.size() * 2 / 3);
    qn::test::WriteBytes(dir / "cut.gif", bytes);
    std::vector<std::string> messages;
    ScriptedRunner runner([&](QDialog& message) {
        messages.push_back(dynamic_cast<CMessageDlg&>(message).TextStatic()->text().toStdString());
        message.reject();
    });
    const std::string words = "File 'cut.gif' is damaged: only part of its picture could be read.";
    CImportFromImageDlgWidget dialog({ nullptr, (dir / "cut.gif").string(), false }, f.workingFolder);
    dialog.show();
    // The message comes on opening; unlike an unreadable file, the cut picture stays loaded and OK
    // stays enabled.
    ASSERT_TRUE(qn::test::WaitUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages.front().substr(0, words.size()), words) << messages.front();
    EXPECT_TRUE(dialog.Core().Area().HasPicture());
    EXPECT_TRUE(qn::ui::FindControl(&dialog, qn::ui::kIdOk)->isEnabled());
    ASSERT_TRUE(FinishScan(dialog));
    CListCtrlEx& list = *dialog.FileList();
    ASSERT_EQ(list.GetItemCount(), 2);
    for (const char* name : { "whole.gif", "cut.gif" }) {
        // Cleared before each pick so a message is tied to the row just picked: none for
        // whole.gif, exactly one for cut.gif.
        messages.clear();
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.GetItemText(r, 0) == name)
                list.setCurrentItem(list.topLevelItem(r));
        EXPECT_TRUE(dialog.Core().Area().HasPicture()) << name;
        if (std::string(name) == "whole.gif") {
            EXPECT_TRUE(messages.empty()) << name;
        } else {
            ASSERT_EQ(messages.size(), 1u) << name;
            EXPECT_EQ(messages.front().substr(0, words.size()), words) << messages.front();
        }
    }
    dialog.reject();
}

// Picking a row whose file cannot be read empties the view, names the file picked and says why,
// so that OK cannot take the picture picked before it; a good pick then brings OK back.
TEST(ImportFromImageDlgWidget, PickingAFileThatCannotBeReadTakesNothing)
{
    Fixture f;
    qn::test::TempDir dir;
    ASSERT_TRUE(Picture(60, 40).SaveBmp((dir / "a.bmp").string(), 24, false));
    for (const SBadPicture& bad : BadPictures())
        bad.make(dir / bad.name);
    std::vector<std::string> messages;
    ScriptedRunner runner([&](QDialog& message) {
        messages.push_back(dynamic_cast<CMessageDlg&>(message).TextStatic()->text().toStdString());
        message.reject();
    });
    CImportFromImageDlgWidget dialog({ nullptr, (dir / "a.bmp").string(), false }, f.workingFolder);
    dialog.show();
    ASSERT_TRUE(FinishScan(dialog));
    CListCtrlEx& list = *dialog.FileList();
    // Gives -1 when no row has that name, which the ASSERT below catches.
    const auto rowOf = [&list](const std::string& name) {
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.GetItemText(r, 0) == name)
                return r;
        return -1;
    };
    // Four rows: a.bmp and the three bad files.
    ASSERT_EQ(list.GetItemCount(), 4);
    QWidget* ok = qn::ui::FindControl(&dialog, qn::ui::kIdOk);
    for (const SBadPicture& bad : BadPictures()) {
        SCOPED_TRACE(bad.name);
        // a.bmp is picked first each time, so the bad pick has a loaded picture to replace.
        list.setCurrentItem(list.topLevelItem(rowOf("a.bmp")));
        ASSERT_TRUE(dialog.Core().Area().HasPicture());
        EXPECT_TRUE(ok->isEnabled());
        const int row = rowOf(bad.name);
        ASSERT_GE(row, 0);
        messages.clear();
        list.setCurrentItem(list.topLevelItem(row));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages.front().substr(0, std::string(bad.words).size()), bad.words) << messages.front();
        EXPECT_FALSE(dialog.Core().Area().HasPicture());
        EXPECT_EQ(dialog.Result().GetWidth(), 0);
        EXPECT_EQ(Edit(dialog, kNameEdit)->text().toStdString(), (dir / bad.name).string());
        EXPECT_EQ(Edit(dialog, kInfoEdit)->text(), "error");
        EXPECT_FALSE(ok->isEnabled());
        dialog.OnOK();
        EXPECT_TRUE(dialog.isVisible()) << "OK takes nothing";
    }
    dialog.reject();
}
