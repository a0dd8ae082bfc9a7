/*
 * Checks how the translation helpers apply one section of the selected language to widgets found
 * by their control identifiers. TranslateDialog sets the caption, child texts, combo lists and
 * list headers, TranslateTooltips reads numbered hints, and TranslateMenu renames commands and
 * popups. The fixture writes two languages into a LanguageFolder, then makes the CLanguageManager,
 * then builds a dialog whose children carry identifiers set with SetControlId. Each test selects a
 * language before translating, except the one showing that nothing changes without a selection.
 */
#include "LanguageFolder.h"
#include "support/LanguageManager.h"
#include "ui/ControlId.h"
#include "ui/Translate.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

using namespace qn::ui;

namespace {

// Key 0 is the caption and numbered keys are control identifiers. Each entry exercises one rule
// the tests check: a combo list that fits and ones that do not, a header list that borrows an
// entry by section and key, a hint naming two controls, a hint with no comma, a tab escape, and a
// gap in the hint numbers.
const char* kEnglishLike = R"([Test]
0=Translated caption
1001=&Name
1002=Inner
1003=&Save
1004=<b>Bold</b> words
1010=One,Two,Three
1011=<4>,One,Two,Three
1012=<0>,B,C
1013=Four,Five,Six,Seven
1020=First,[Test]/header
header=Second
hint_0=1001,1003,Open a file
hint_1=1010, 16 colors
hint_2=no comma here
hint_3=1011,Open\tCtrl+O
hint_5=1012,never read
[Menu]
0+32881=&File
32881=&Open\tCtrl+O
32882=&Close
[MenuWithSeparatorKey]
0=Shared caption
32882=Close it
)";

class TranslateTest : public ::testing::Test
{
protected:
    TranslateTest()
    {
        folder.Add("Testish", kEnglishLike);
        folder.Add("Other", "[Test]\n1003=Store\n");
        // Made after both languages are in the folder.
        manager = std::make_unique<CLanguageManager>("Quindel", 840);
        dialog.setWindowTitle("Template caption");
        name = AddLabel(1001, "Name");
        save = new QPushButton("Save", &dialog);
        SetControlId(save, 1003);
        // A nested widget whose own label, 1002, has an entry but stays untranslated, so only the
        // dialog's direct children are looked up.
        auto* inner = new QWidget(&dialog);
        SetControlId(inner, 1100);
        innerLabel = new QLabel("inner template", inner);
        SetControlId(innerLabel, 1002);
        // Each box holds three items. 1010 has three entries, 1011 claims four items, 1012's <0>
        // counts as an item text, and 1013 has four entries.
        combo = AddCombo(1010, 3);
        counted = AddCombo(1011, 3);
        zeroCount = AddCombo(1012, 3);
        four = AddCombo(1013, 3);
        view = new QTreeView(&dialog);
        SetControlId(view, 1020);
        model.setHorizontalHeaderLabels({ "c0", "c1", "c2" });
        view->setModel(&model);
    }
    QLabel* AddLabel(int id, const char* text)
    {
        auto* label = new QLabel(text, &dialog);
        SetControlId(label, id);
        return label;
    }
    QComboBox* AddCombo(int id, int count)
    {
        auto* box = new QComboBox(&dialog);
        SetControlId(box, id);
        for (int i = 0; i < count; ++i)
            box->addItem(QString("item %1").arg(i));
        // Index 1 is selected so a test can see that replacing the items keeps the current index.
        box->setCurrentIndex(1);
        return box;
    }

    LanguageFolder folder;
    std::unique_ptr<CLanguageManager> manager;
    QDialog dialog;
    QLabel* name;
    QPushButton* save;
    QLabel* innerLabel;
    QComboBox *combo, *counted, *zeroCount, *four;
    QTreeView* view;
    QStandardItemModel model;
};

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

TEST_F(TranslateTest, NothingChangesWithoutACurrentLanguage)
{
    // No language has been selected yet, so both calls leave every text and tooltip as built.
    TranslateDialog(*manager, "Test", &dialog);
    TranslateTooltips(*manager, "Test", &dialog);
    EXPECT_EQ(dialog.windowTitle(), "Template caption");
    EXPECT_EQ(name->text(), "Name");
    EXPECT_EQ(Items(combo), QStringList({ "item 0", "item 1", "item 2" }));
    EXPECT_TRUE(save->toolTip().isEmpty());
}

TEST_F(TranslateTest, CaptionAndDirectChildrenByIdentifier)
{
    QLabel* markup = AddLabel(1004, "Plain words");
    ASSERT_TRUE(manager->SelectLanguage("Testish"));
    TranslateDialog(*manager, "Test", &dialog);
    EXPECT_EQ(dialog.windowTitle(), "Translated caption");
    EXPECT_EQ(name->text(), "Name"); // a label shows no mnemonic mark
    EXPECT_EQ(markup->text(), "<b>Bold</b> words");
    EXPECT_EQ(markup->textFormat(), Qt::PlainText); // shown as written, not as markup
    EXPECT_EQ(save->text(), "&Save"); // a button keeps it as its shortcut
    EXPECT_EQ(innerLabel->text(), "inner template");

    // Another language without the name keeps what the first one set.
    ASSERT_TRUE(manager->SelectLanguage("Other"));
    // Other has only key 1003, so the caption keeps the text Testish gave it.
    TranslateDialog(*manager, "Test", &dialog);
    EXPECT_EQ(save->text(), "Store");
    EXPECT_EQ(dialog.windowTitle(), "Translated caption");
}

TEST_F(TranslateTest, ComboListsOnlyWhenTheyFit)
{
    ASSERT_TRUE(manager->SelectLanguage("Testish"));
    TranslateDialog(*manager, "Test", &dialog);
    EXPECT_EQ(Items(combo), QStringList({ "One", "Two", "Three" }));
    EXPECT_EQ(combo->currentIndex(), 1);
    // <4> names four items against the box's three, so that list is left alone. 1012's three
    // entries fit, but 1013's four do not.
    EXPECT_EQ(Items(counted), QStringList({ "item 0", "item 1", "item 2" }));
    EXPECT_EQ(Items(zeroCount), QStringList({ "<0>", "B", "C" }));
    EXPECT_EQ(Items(four), QStringList({ "item 0", "item 1", "item 2" }));
}

TEST_F(TranslateTest, ListHeadersTakeTheirItemsAndKeepTheRest)
{
    ASSERT_TRUE(manager->SelectLanguage("Testish"));
    TranslateDialog(*manager, "Test", &dialog);
    // Column 0 takes First, column 1 takes the entry that [Test]/header points to, and column 2
    // has no entry, so it keeps c2.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "First");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Second");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "c2");
}

TEST_F(TranslateTest, ToolTipsFromNumberedHints)
{
    ASSERT_TRUE(manager->SelectLanguage("Testish"));
    TranslateTooltips(*manager, "Test", &dialog);
    // hint_0 lists both 1001 and 1003, so each gets Open a file.
    EXPECT_EQ(name->toolTip(), "Open a file");
    EXPECT_EQ(save->toolTip(), "Open a file");
    EXPECT_EQ(combo->toolTip(), "16 colors");
    // The \t escape becomes a space with the rest in parentheses.
    EXPECT_EQ(counted->toolTip(), "Open (Ctrl+O)");
    EXPECT_TRUE(zeroCount->toolTip().isEmpty()); // hint_4 is missing: hint_5 is never read
    // The lookup returns the text after the comma as written, leading space included, while
    // combo's tooltip is trimmed. An identifier that no hint names gives the default.
    EXPECT_EQ(LookupHintText(*manager, "Test", 1010, "none"), " 16 colors");
    EXPECT_EQ(LookupHintText(*manager, "Test", 4242, "none"), "none");
}

// Numbers beyond the int range in a language file name no count and no control: they do not
// wrap around onto a small one (2^32 + 3 items, 2^32 + 1001 as a control).
TEST_F(TranslateTest, NumbersBeyondTheIntRangeCountNothing)
{
    // 2^32 + 3 would wrap to 3, which fits the box, and 2^32 + 1001 would wrap onto the name
    // label. The third number is beyond 64 bits.
    folder.Add("Wide",
        "[Test]\n1011=<4294967299>,One,Two,Three\nhint_0=4294968297,Wrapped\n"
        "hint_1=99999999999999999999,Too far\n");
    // Re-created so that the manager is made after Wide is in the folder, the same order the
    // fixture keeps.
    manager = std::make_unique<CLanguageManager>("Quindel", 840);
    ASSERT_TRUE(manager->SelectLanguage("Wide"));
    TranslateDialog(*manager, "Test", &dialog);
    TranslateTooltips(*manager, "Test", &dialog);
    EXPECT_EQ(Items(counted), QStringList({ "item 0", "item 1", "item 2" }));
    EXPECT_TRUE(name->toolTip().isEmpty());
    EXPECT_EQ(LookupHintText(*manager, "Test", 1001, "none"), "none");
}

// Every hint of the shipped English file shows its whole text: the format splits at the last
// comma, so a comma inside a text would cut off what comes before it.
TEST(ShippedHints, EveryHintShowsItsWholeText)
{
    // QN_SOURCE_DIR locates the source tree's English file, which is copied into the
    // LanguageFolder's path for the manager to select.
    const std::string english = std::string(QN_SOURCE_DIR) + "/res/langs/English.lng";
    LanguageFolder folder;
    std::filesystem::copy_file(english, folder.Path() / "English.lng");
    CLanguageManager manager("Quindel", 840);
    ASSERT_TRUE(manager.SelectLanguage("English"));

    // Per section, each control's hint as the file's line gives it after the identifiers
    // (a later hint of the same control replaces an earlier one).
    std::map<std::string, std::map<int, std::string>> expected;
    std::ifstream in(english);
    std::string section;
    int hints = 0;
    // Group 1 is the run of identifiers, each ending in a comma, and group 2 is the text with
    // surrounding blanks trimmed.
    const std::regex hintLine(R"(^hint_\d+=((?:\s*\d+\s*,)+)\s*(.*?)\s*$)");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[')
            section = line.substr(1, line.find(']') - 1);
        std::smatch m;
        if (!std::regex_match(line, m, hintLine))
            continue;
        ++hints;
        std::string text = m[2];
        // Rewrites a \t escape the way the tooltip shows it: Open\tCtrl+O becomes Open (Ctrl+O),
        // and Open \tCtrl+O reuses its space to give the same result. A text that starts with the
        // escape is left as it is.
        if (const size_t tab = text.find("\\t"); tab != std::string::npos && tab > 0)
            text = text.substr(0, tab) + (text[tab - 1] == ' ' ? "(" : " (") + text.substr(tab + 2) + ")";
        std::stringstream ids(m[1].str());
        for (std::string id; std::getline(ids, id, ',');)
            if (id.find_first_not_of(" \t") != std::string::npos)
                expected[section][std::stoi(id)] = text;
    }
    // More than 200 matches shows that the pattern read the file at all, so the checks below
    // cannot pass on an empty map.
    EXPECT_GT(hints, 200);
    for (const auto& [name, controls] : expected) {
        // A fresh window for each section, with one bare widget per identifier, so each tooltip
        // can come only from that section's hints.
        QWidget window;
        std::map<int, QWidget*> made;
        for (const auto& [id, text] : controls) {
            made[id] = new QWidget(&window);
            SetControlId(made[id], id);
        }
        TranslateTooltips(manager, name, &window);
        for (const auto& [id, text] : controls)
            EXPECT_EQ(made[id]->toolTip().toStdString(), text) << "[" << name << "] control " << id;
    }
}

TEST_F(TranslateTest, MenusByCommandAndPopupsByTheirFirstCommand)
{
    ASSERT_TRUE(manager->SelectLanguage("Testish"));
    QMenuBar bar;
    QMenu* file = bar.addMenu("File");
    SetCommandId(file->addAction("Open"), 32881);
    QAction* separator = file->addSeparator();
    SetCommandId(file->addAction("Close"), 32882);
    // Edit's first command is 32900, and no key names it, so the popup keeps its title.
    QMenu* empty = bar.addMenu("Edit");
    SetCommandId(empty->addAction("Undo"), 32900);

    // In [Menu], 32881 and 32882 rename the commands with their mnemonic and tab text kept.
    // 0+32881 renames the popup whose first command is 32881.
    TranslateMenu(*manager, "Menu", &bar);
    EXPECT_EQ(file->menuAction()->text(), "&File");
    EXPECT_EQ(file->actions()[0]->text(), "&Open\tCtrl+O");
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(file->actions()[2]->text(), "&Close");
    EXPECT_EQ(empty->menuAction()->text(), "Edit");

    // This section has no 0+32881 key, so File keeps &File. Its key 0 text goes to the separator,
    // which stops being one.
    TranslateMenu(*manager, "MenuWithSeparatorKey", &bar);
    EXPECT_FALSE(separator->isSeparator());
    EXPECT_EQ(separator->text(), "Shared caption");
    EXPECT_EQ(file->actions()[2]->text(), "Close it");
    // The pair for File is still 0 and 32881, even after the separator took key 0's text.
    EXPECT_EQ(FindFirstMenuCommand(file), std::make_pair(0, 32881));
}
