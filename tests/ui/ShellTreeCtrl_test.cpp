/*
 * Tests the folder tree CMFCShellTreeCtrlEx on real temporary directories, driving it through
 * SelectPath, SetRootFolder, collapse and expand, SetFlags and per-item user values, then checking
 * its model rows, selected path and FolderSelected signal. Folder listings arrive after the call
 * that asks for them, so tests poll the model with WaitUntilEquals or WaitForChildren instead of
 * reading rowCount at once. GetSelectedPath and GetItemPath end a path with "/", while
 * FolderSelected, ItemOfPath and the subclass hooks use it without. RecordingTree captures the
 * OnItemInserted and OnItemDeleting hooks so the tests can check when items and their values come
 * and go.
 */
#include "testutil/TempDir.h"
#include "testutil/Wait.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/UiText.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

// The directory holds two folders, one of them dot-named, and three files, two named .zip with
// different contents; only the two folders may become rows, so hidden folders are listed by
// default and files never are.
TEST(ShellTreeCtrl, ListsFoldersOnlySoArchivesNeverShowAsFolders)
{
    qn::test::TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory(dir / ".hidden");
    std::ofstream(dir / "pics.zip", std::ios::binary) << "PK\x03\x04";
    std::ofstream(dir / "notes.zip") << "notes";
    std::ofstream(dir / "a.ico") << "x";

    CMFCShellTreeCtrlEx tree;
    // The spy is attached before SelectPath, so the one emission caused by selecting is counted.
    QSignalSpy selected(&tree, &CMFCShellTreeCtrlEx::FolderSelected);
    ASSERT_TRUE(tree.SelectPath((dir / "sub").string()));
    // The selected path gains a trailing "/", while the signal below carries the path without it.
    EXPECT_EQ(tree.GetSelectedPath(), (dir / "sub").string() + "/");
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].value<std::string>(), (dir / "sub").string());

    const QModelIndex folder = tree.ItemOfPath(dir.path().string());
    // The folder's children are read after the call returns, so this polls until exactly 2 rows
    // exist.
    ASSERT_TRUE(qn::test::WaitUntilEquals([&] { return tree.model()->rowCount(folder); }, 2));
    QStringList names;
    for (int row = 0; row < 2; ++row)
        names << tree.model()->index(row, 0, folder).data().toString();
    // Sorted because the test does not check the order rows are listed in.
    names.sort();
    EXPECT_EQ(names, (QStringList { ".hidden", "sub" }));

    // Selecting a file fails and emits nothing, so the count stays at 1.
    EXPECT_FALSE(tree.SelectPath((dir / "a.ico").string()));
    EXPECT_EQ(selected.count(), 1);
}

namespace {

namespace fs = std::filesystem;

// Records what the tree tells a subclass.
class RecordingTree : public CMFCShellTreeCtrlEx
{
public:
    using CMFCShellTreeCtrlEx::CMFCShellTreeCtrlEx;
    // Paths passed to OnItemInserted, in the order the hooks ran, without the trailing "/".
    std::vector<std::string> inserted;
    // Item path with its trailing "/" and the user value the item held when OnItemDeleting ran.
    std::vector<std::pair<std::string, uint32_t>> deleting;

protected:
    void OnItemInserted(const QModelIndex& item, const std::string& path) override
    {
        // Each inserted item must already resolve to the hook's path plus "/".
        EXPECT_EQ(GetItemPath(item), path + "/");
        inserted.push_back(path);
    }
    void OnItemDeleting(const QModelIndex& item, uint32_t value) override
    {
        // GetItemPath still resolves the item here, since the tests expect the removed folder's
        // full path in this record.
        deleting.emplace_back(GetItemPath(item), value);
    }
};

// Waits for the folder's listing: read when the folder opens, read again when the file system
// tells of a change.
[[nodiscard]] testing::AssertionResult WaitForChildren(
    CMFCShellTreeCtrlEx& tree, const fs::path& folder, int count)
{
    // ItemOfPath is looked up again on each poll because the item may not exist when waiting
    // starts.
    return qn::test::WaitUntilEquals(
        [&] { return tree.model()->rowCount(tree.ItemOfPath(folder.string())); }, count);
}

} // namespace

// A folder collapsed above the selected one takes the selection, and the owner hears of it.
TEST(ShellTreeCtrl, CollapsingAboveTheSelectionSelectsTheCollapsedFolder)
{
    qn::test::TempDir dir;
    fs::create_directories(dir / "a" / "b");
    fs::create_directories(dir / "c");
    CMFCShellTreeCtrlEx tree;
    ASSERT_TRUE(tree.SelectPath((dir / "a" / "b").string()));
    // Created after the first SelectPath, so only emissions caused by collapsing are counted.
    QSignalSpy selected(&tree, &CMFCShellTreeCtrlEx::FolderSelected);

    // c is a sibling of a, not an ancestor of a/b, so collapsing it leaves the selection alone.
    tree.collapse(tree.ItemOfPath((dir / "c").string())); // not above it: nothing
    EXPECT_EQ(selected.count(), 0);
    // dir is an ancestor of a/b, so the selection moves to dir and one signal follows.
    tree.collapse(tree.ItemOfPath(dir.path().string()));
    EXPECT_EQ(tree.GetSelectedPath(), dir.path().string() + "/");
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].value<std::string>(), dir.path().string());
}

// For both display modes, SetRootFolder makes the folder the single top row, expanded and
// selected, restricts selection to it, refuses a missing folder while keeping the old root, and an
// empty string lifts the restriction.
TEST(ShellTreeCtrl, AStartFolderIsTheOneTopItem)
{
    qn::test::TempDir dir;
    fs::create_directories(dir / "pics" / "old");
    fs::create_directories(dir / "other");
    struct Case
    {
        bool fullPath;
        std::string text;
    };
    for (const Case& c : { Case { false, "pics" }, Case { true, (dir / "pics").string() } }) {
        CMFCShellTreeCtrlEx tree;
        QSignalSpy selected(&tree, &CMFCShellTreeCtrlEx::FolderSelected);
        // The argument ends in "/", yet RootFolder below returns the path without it.
        ASSERT_TRUE(tree.SetRootFolder((dir / "pics").string() + "/", c.fullPath));
        EXPECT_EQ(tree.RootFolder(), (dir / "pics").string());
        ASSERT_TRUE(qn::test::WaitUntilEquals([&] { return tree.model()->rowCount(tree.rootIndex()); }, 1));
        const QModelIndex top = tree.model()->index(0, 0, tree.rootIndex());
        // The top row shows just "pics" when fullPath is false and the whole path when it is true.
        EXPECT_EQ(top.data().toString(), qn::ui::ToQt(c.text));
        EXPECT_TRUE(tree.isExpanded(top));
        EXPECT_EQ(tree.GetSelectedPath(), (dir / "pics").string() + "/");
        EXPECT_EQ(selected.count(), 1);
        // pics has one child, old.
        ASSERT_TRUE(WaitForChildren(tree, dir / "pics", 1));

        EXPECT_FALSE(tree.SelectPath((dir / "other").string())) << "outside the tree";
        EXPECT_TRUE(tree.SelectPath((dir / "pics" / "old").string()));
        EXPECT_FALSE(tree.SetRootFolder((dir / "missing").string(), false));
        EXPECT_EQ(tree.RootFolder(), (dir / "pics").string());
        // An empty root is accepted and clears the restriction, so other can be selected again.
        EXPECT_TRUE(tree.SetRootFolder("", false));
        EXPECT_TRUE(tree.SelectPath((dir / "other").string()));
    }
}

// Without kKeepChildren a collapsed folder's children go, with their values, and come back
// as new items; with it they stay.
TEST(ShellTreeCtrl, ItemValuesLiveAsLongAsTheirItems)
{
    qn::test::TempDir dir;
    fs::create_directories(dir / "top" / "x");
    fs::create_directories(dir / "top" / "y");
    const std::string x = (dir / "top" / "x").string();
    // Runs once without options and once with kKeepChildren, which changes what collapsing does to
    // children.
    for (uint32_t options : { 0u, CMFCShellTreeCtrlEx::kKeepChildren }) {
        RecordingTree tree(nullptr, options);
        // The invalid index has no value: reading gives 0 and setting fails.
        EXPECT_EQ(tree.GetItemUserData(QModelIndex()), 0u);
        EXPECT_FALSE(tree.SetItemUserData(QModelIndex(), 1));
        // Cleared so only insertions caused by SetRootFolder are counted.
        tree.inserted.clear();
        ASSERT_TRUE(tree.SetRootFolder((dir / "top").string(), false));
        ASSERT_TRUE(WaitForChildren(tree, dir / "top", 2));
        QCoreApplication::processEvents();
        std::vector<std::string> told = tree.inserted;
        // Only the children are sorted; top staying first shows the root is inserted before its
        // children.
        std::sort(told.begin() + 1, told.end());
        EXPECT_EQ(
            told, (std::vector<std::string> { (dir / "top").string(), x, (dir / "top" / "y").string() }));
        // Before any collapse, x has been inserted exactly once.
        EXPECT_EQ(std::count(tree.inserted.begin(), tree.inserted.end(), x), 1);

        const QPersistentModelIndex top = tree.ItemOfPath((dir / "top").string());
        ASSERT_TRUE(tree.SetItemUserData(tree.ItemOfPath(x), 7));
        EXPECT_EQ(tree.GetItemUserData(tree.ItemOfPath(x)), 7u);
        tree.collapse(top);
        tree.expand(top);
        // Without the option, collapse deletes x, recorded with value 7, and expand inserts a new
        // x with value 0, giving two insertions; with it the value stays 7 with one insertion and
        // no deletion.
        const bool kept = options & CMFCShellTreeCtrlEx::kKeepChildren;
        EXPECT_EQ(tree.GetItemUserData(tree.ItemOfPath(x)), kept ? 7u : 0u) << options;
        EXPECT_EQ(std::count(tree.inserted.begin(), tree.inserted.end(), x), kept ? 1 : 2) << options;
        const auto gone = std::pair<std::string, uint32_t>(x + "/", 7);
        EXPECT_EQ(std::count(tree.deleting.begin(), tree.deleting.end(), gone), kept ? 0 : 1) << options;

        // A folder removed from the disk leaves the tree with its value.
        ASSERT_TRUE(tree.SetItemUserData(tree.ItemOfPath(x), 9));
        tree.deleting.clear();
        // Removing the folder on disk makes the tree read top again, leaving one row and one
        // deletion record carrying value 9.
        fs::remove(x);
        ASSERT_TRUE(qn::test::WaitUntilEquals([&] { return tree.model()->rowCount(top); }, 1));
        EXPECT_EQ(tree.deleting, (std::vector<std::pair<std::string, uint32_t>> { { x + "/", 9 } }))
            << options;
        // Recreated so the next loop pass starts again with both x and y.
        fs::create_directory(x);
    }
}

// With kExpandAll every folder under the start folder opens once listed, here a and then a/b;
// without it a stays collapsed.
TEST(ShellTreeCtrl, UnderAStartFolderExpandAllOpensEveryFolder)
{
    qn::test::TempDir dir;
    fs::create_directories(dir / "top" / "a" / "b");
    for (uint32_t options : { 0u, CMFCShellTreeCtrlEx::kExpandAll }) {
        CMFCShellTreeCtrlEx tree(nullptr, options);
        ASSERT_TRUE(tree.SetRootFolder((dir / "top").string(), false));
        ASSERT_TRUE(WaitForChildren(tree, dir / "top", 1));
        if (options == 0) {
            // Lets pending events run so a stray expansion would have happened before the check.
            QCoreApplication::processEvents();
            EXPECT_FALSE(tree.isExpanded(tree.ItemOfPath((dir / "top" / "a").string())));
            continue;
        }
        ASSERT_TRUE(qn::test::WaitUntil(
            [&] { return tree.isExpanded(tree.ItemOfPath((dir / "top" / "a").string())); }));
        ASSERT_TRUE(qn::test::WaitUntil(
            [&] { return tree.isExpanded(tree.ItemOfPath((dir / "top" / "a" / "b").string())); }));
    }
}

// The chosen folder stays in view while the folders above it arrive, until the user moves
// the view.
TEST(ShellTreeCtrl, TheSelectedFolderStaysInViewWhileFoldersAboveItAreListed)
{
    // 200 sibling folders put many rows above zz, so target lies far below a 300-pixel viewport.
    qn::test::TempDir dir;
    for (int i = 0; i < 200; ++i)
        fs::create_directory(dir / ("a" + std::to_string(1000 + i)));
    fs::create_directories(dir / "zz" / "target");
    QWidget window;
    // The window owns the tree through parenting, so no delete is needed.
    auto* tree = new CMFCShellTreeCtrlEx(&window);
    tree->setGeometry(0, 0, 300, 300);
    ASSERT_TRUE(tree->SelectPath((dir / "zz" / "target").string()));
    window.show();
    auto inView
        = [tree] { return tree->viewport()->rect().intersects(tree->visualRect(tree->currentIndex())); };
    // 201 rows: the 200 a-folders plus zz.
    ASSERT_TRUE(WaitForChildren(*tree, dir.path(), 201));
    ASSERT_TRUE(qn::test::WaitUntil([&] { return inView(); }));
    // Every ancestor from zz up to the file-system root must be expanded for target's row to be
    // reachable.
    for (fs::path up = dir / "zz"; up != up.root_path(); up = up.parent_path())
        EXPECT_TRUE(tree->isExpanded(tree->ItemOfPath(up.string()))) << up;

    // Scrolling to the top acts as the user moving the view; the new folder a0 then makes 202
    // rows, and the view must not jump back to target.
    tree->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    fs::create_directory(dir / "a0");
    ASSERT_TRUE(WaitForChildren(*tree, dir.path(), 202));
    // Gives any pending scroll time to happen before checking it did not.
    QTest::qWait(100);
    EXPECT_FALSE(inView()) << "the user's scroll holds";
}

// A folder's name is the file system's bytes: one that is not UTF-8, or that holds a line
// break, is listed and chosen like any other, and the owner hears its real path.
TEST(ShellTreeCtrl, FoldersWhateverTheirNamesAreListedAndChosen)
{
    qn::test::TempDir dir;
    // Names holding non-UTF-8 bytes, a carriage return, and a plain one, each with an inner
    // folder.
    const std::string names[] = { "caf\xe9", "d\xe9j\xe0", "line\rbreak", "plain" };
    for (const std::string& name : names)
        fs::create_directories(dir / name / "inner");
    CMFCShellTreeCtrlEx tree;
    // A folder lists its folders once it is opened.
    tree.expand(tree.ItemOfPath(dir.path().string()));
    // One row per name.
    ASSERT_TRUE(WaitForChildren(tree, dir.path(), static_cast<int>(std::size(names))));
    QSignalSpy selected(&tree, &CMFCShellTreeCtrlEx::FolderSelected);
    for (const std::string& name : names) {
        const std::string inner = (dir / name / "inner").string();
        ASSERT_TRUE(tree.SelectPath(inner)) << name;
        EXPECT_EQ(tree.GetSelectedPath(), inner + "/") << name;
        ASSERT_FALSE(selected.isEmpty()) << name;
        // takeLast removes the emission so each pass checks only its own signal.
        EXPECT_EQ(selected.takeLast()[0].value<std::string>(), inner) << name;
        // Chosen in the tree as the user does, by its row.
        const QModelIndex folder = tree.ItemOfPath(dir.path().string());
        bool listed = false;
        for (int row = 0; row < tree.model()->rowCount(folder); ++row) {
            const QModelIndex item = tree.model()->index(row, 0, folder);
            if (tree.GetItemPath(item) == (dir / name).string() + "/") {
                listed = true;
                // setCurrentIndex selects the row as a user click does; GetSelectedPath must
                // follow.
                tree.setCurrentIndex(item);
            }
        }
        EXPECT_TRUE(listed) << name;
        EXPECT_EQ(tree.GetSelectedPath(), (dir / name).string() + "/") << name;
    }
}

// The enumeration flags choose what a folder lists once it is read again: a refresh reads the
// tree anew at once, otherwise the flags wait for the next reading.
TEST(ShellTreeCtrl, EnumerationFlagsChooseHiddenFoldersOrNone)
{
    // Default flags list folders including hidden ones; SetFlags with refresh true rereads at
    // once, with false it only stores the flags until something rereads.
    qn::test::TempDir dir;
    fs::create_directory(dir / "sub");
    fs::create_directory(dir / ".hidden");
    CMFCShellTreeCtrlEx tree;
    ASSERT_TRUE(tree.SetRootFolder(dir.path().string(), false));
    EXPECT_EQ(
        tree.Flags(), CMFCShellTreeCtrlEx::SHCONTF_FOLDERS | CMFCShellTreeCtrlEx::SHCONTF_INCLUDEHIDDEN);
    ASSERT_TRUE(WaitForChildren(tree, dir.path(), 2));

    // Dropping SHCONTF_INCLUDEHIDDEN with refresh leaves only sub, removes the .hidden item, and
    // keeps the selection on dir.
    tree.SetFlags(CMFCShellTreeCtrlEx::SHCONTF_FOLDERS, true);
    ASSERT_TRUE(WaitForChildren(tree, dir.path(), 1));
    EXPECT_EQ(tree.model()->index(0, 0, tree.ItemOfPath(dir.path().string())).data().toString(), "sub");
    EXPECT_FALSE(tree.ItemOfPath((dir / ".hidden").string()).isValid());
    EXPECT_EQ(tree.GetSelectedPath(), dir.path().string() + "/");

    // Flags of 0 list no folders at all.
    tree.SetFlags(0, true);
    ASSERT_TRUE(WaitForChildren(tree, dir.path(), 0));
    // With refresh false the flags are stored but the folder keeps its 0 rows.
    tree.SetFlags(CMFCShellTreeCtrlEx::SHCONTF_FOLDERS | CMFCShellTreeCtrlEx::SHCONTF_INCLUDEHIDDEN, false);
    EXPECT_EQ(tree.model()->rowCount(tree.ItemOfPath(dir.path().string())), 0);
    // Reapplying the current flags with refresh forces the reading, bringing both folders back.
    tree.SetFlags(tree.Flags(), true);
    ASSERT_TRUE(WaitForChildren(tree, dir.path(), 2));
}
