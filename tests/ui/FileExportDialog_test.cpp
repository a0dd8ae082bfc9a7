/*
 * Tests the helpers for the export dialog. ExportTypePatterns splits a "|"-separated filter list
 * into its patterns, keeping at most kMaxExportTypes. ExportTypeOfName gives a name's type counted
 * from 1, falling back to 1 when nothing matches. ExportNameForType swaps only the extension of a
 * name's last path component, and FollowTypeInName applies that to a QFileDialog's name field
 * whenever a type is picked.
 */
#include "ui/FileExportDialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qn::ui;

TEST(FileExportDialog, TypesAndTheTypeOfAName)
{
    const auto patterns = ExportTypePatterns("Icon (*.ico)|Cursor (*.cur)|");
    ASSERT_EQ(patterns, (std::vector<std::string> { "*.ico", "*.cur" }));
    // Types count from 1: "*.cur" is the second pattern, so it gives 2.
    EXPECT_EQ(ExportTypeOfName(patterns, "picture.cur"), 2);
    EXPECT_EQ(ExportTypeOfName(patterns, "my.picture.cur"), 1); // ".picture.cur" is no type
    EXPECT_EQ(ExportTypeOfName(patterns, "icon"), 1);
    std::string many;
    for (int i = 0; i < 25; ++i)
        many += "T (*.t" + std::to_string(i) + ")|";
    // Twenty-five filters are given, but the list is cut at kMaxExportTypes.
    EXPECT_EQ(ExportTypePatterns(many).size(), kMaxExportTypes);
}

TEST(FileExportDialog, PickingATypeChangesOnlyTheLastComponentsExtension)
{
    struct Case
    {
        const char* name;
        const char* extension;
        const char* result;
    };
    // An empty name, or one ending in a folder, becomes "*" with the extension. A dot in a folder
    // name is left alone because only the last component is changed.
    const Case cases[] = {
        { "my.picture.cur", ".cur", "my.cur" },
        { "", ".ico", "*.ico" },
        { "*.ico", ".cur", "*.cur" },
        { "icon", ".cur", "icon.cur" },
        { "/home/a.b/icon", ".png", "/home/a.b/icon.png" },
        { "/home/a.b/icon.ico", ".png", "/home/a.b/icon.png" },
        { "dir.v2/", ".ico", "dir.v2/*.ico" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportNameForType(c.name, c.extension), c.result) << c.name;
    // No fixed buffer: a long name keeps its length.
    const std::string longName(600, 'n');
    EXPECT_EQ(ExportNameForType(longName + ".ico", ".cur"), longName + ".cur");
}

TEST(FileExportDialog, TheNameFieldFollowsThePickedType)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({ "Icon (*.ico)", "Cursor (*.cur)" });
    FollowTypeInName(dialog, { "*.ico", "*.cur" });
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText("folder.v1/arrow.ico");
    // Emitted as if the user picked the cursor type, so the name field's extension should follow
    // it.
    emit dialog.filterSelected("Cursor (*.cur)");
    EXPECT_EQ(edit->text(), "folder.v1/arrow.cur");
}
