/*
 * Builds a dialog whose direct children cover several control kinds, dumps their texts into the
 * "Dlg" section of an INI file, then reads that section back with CIniFile. The read-back shows
 * which controls are written, under which identifiers, and in what form.
 */
#include "support/IniFile.h"
#include "support/widgets/DialogTextDump.h"
#include "testutil/TempDir.h"
#include "ui/ControlId.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using qn::ui::SetControlId;

TEST(DialogTextDump, WritesTheTextOfEachControlUnderItsIdentifier)
{
    qn::test::TempDir dir;
    const std::string file = (dir / "dump.lng").string();
    QDialog dialog;
    dialog.setWindowTitle("Caption");
    auto* label = new QLabel("&Name:", &dialog);
    SetControlId(label, 1001);
    auto* button = new QPushButton("OK", &dialog);
    SetControlId(button, 1);
    // The literal is split so that the following "e" is not read as more hex digits of the
    // preceding \x escape.
    auto* check = new QCheckBox(QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                                  "e"),
        &dialog);
    SetControlId(check, 1002);
    auto* empty = new QLineEdit(&dialog);
    SetControlId(empty, 1003);
    auto* combo = new QComboBox(&dialog);
    combo->addItems({ "first", "second" });
    combo->setCurrentIndex(1);
    SetControlId(combo, 1004);
    auto* list = new QListWidget(&dialog);
    list->addItem("item");
    SetControlId(list, 1005);
    auto* group = new QGroupBox("Options", &dialog);
    SetControlId(group, 1006);
    auto* nested = new QPushButton("Inside", group);
    SetControlId(nested, 1007);
    auto* owned = new QDialog(&dialog);
    owned->setWindowTitle("Owned");
    // Longer than what is stored: the check on 1008 expects the text cut to 1023 characters.
    auto* longLabel = new QLabel(QString(2000, 'x'), &dialog);
    SetControlId(longLabel, 1008);

    DumpDialogTexts(file, "Dlg", &dialog);
    // With no dialog, the texts dumped just before must survive; every check below runs after this
    // call.
    DumpDialogTexts(file, "Dlg", nullptr);

    CIniFile ini(file, true, false);
    EXPECT_EQ(ini.GetString("Dlg", "1001", ""), "&Name:");
    EXPECT_EQ(ini.GetString("Dlg", "1", ""), "OK");
    EXPECT_EQ(ini.GetString("Dlg", "1002", ""),
        "Gr\xC3\xB6\xC3\x9F"
        "e");
    EXPECT_EQ(ini.GetString("Dlg", "1003", "none"), "none"); // empty texts are left out
    // A combo box is written as its current item, not its list.
    EXPECT_EQ(ini.GetString("Dlg", "1004", ""), "second");
    EXPECT_EQ(ini.GetString("Dlg", "1005", "none"), "none");
    EXPECT_EQ(ini.GetString("Dlg", "1006", ""), "Options");
    EXPECT_EQ(ini.GetString("Dlg", "1007", "none"), "none"); // only the window's own controls
    EXPECT_EQ(ini.GetString("Dlg", "0", "none"), "none"); // not the caption
    EXPECT_EQ(ini.GetString("Dlg", "1008", "").size(), 1023u);
}

} // namespace
