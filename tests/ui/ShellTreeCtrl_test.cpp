#include "testutil/TempDir.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/UiText.h"

#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

TEST(ShellTreeCtrl, ListsFoldersOnlySoArchivesNeverShowAsFolders)
{
    qn::test::TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory(dir / ".hidden");
    std::ofstream(dir / "pics.zip", std::ios::binary) << "PK\x03\x04";
    std::ofstream(dir / "notes.zip") << "notes";
    std::ofstream(dir / "a.ico") << "x";

    CMFCShellTreeCtrlEx tree;
    QSignalSpy selected(&tree, &CMFCShellTreeCtrlEx::FolderSelected);
    ASSERT_TRUE(tree.SelectPath((dir / "sub").string()));
    EXPECT_EQ(tree.GetSelectedPath(), (dir / "sub").string() + "/");
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toString(), qn::ui::ToQt((dir / "sub").string()));

    const QModelIndex folder = tree.Model()->index(qn::ui::ToQt(dir.path().string()));
    QTRY_COMPARE(tree.Model()->rowCount(folder), 2);
    QStringList names;
    for (int row = 0; row < 2; ++row)
        names << tree.Model()->fileName(tree.Model()->index(row, 0, folder));
    names.sort();
    EXPECT_EQ(names, (QStringList { ".hidden", "sub" }));

    EXPECT_FALSE(tree.SelectPath((dir / "a.ico").string()));
    EXPECT_EQ(selected.count(), 1);
}
