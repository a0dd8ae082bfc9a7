// A small dialog built on the framework the way the program's windows are: it translates itself,
// resizes with anchored controls, routes its controls' commands and asks through the message box.
#include "FakeMainWindow.h"
#include "LanguageFolder.h"
#include "support/LanguageManager.h"
#include "testutil/TempSettings.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/DialogUnits.h"
#include "ui/EditControls.h"
#include "ui/GdiPaint.h"
#include "ui/IconSlider.h"
#include "ui/MessageDlg.h"
#include "ui/ToolDlg.h"
#include "ui/Translate.h"
#include "ui/UiText.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::ui;

namespace {

// Lives at namespace scope, so it outlasts every dialog and test in this file.
qn::test::TempSettings g_settings;

// The language text below keys its entries by these numbers (1001, 1003, 1005), so changing an id
// means changing kLanguage too.
constexpr int kIdNameLabel = 1001;
constexpr int kIdNameEdit = 1002;
constexpr int kIdKind = 1003;
constexpr int kIdSize = 1004;
constexpr int kIdAsk = 1005;

class CDemoDlg : public CToolDlg
{
public:
    // Every size is given in dialog units and turned into pixels by the font of this dialog.
    // Controls only get their ids and places here; anchoring and translation wait for
    // OnInitDialog.
    CDemoDlg()
    {
        m_strName = "Demo dialog";
        m_strHelpTopic = "demo.html";
        m_bResizable = true;
        // At the default 6 x 13 base units, 160 x 90 units come to 240 x 146 pixels (90 * 13 / 8 =
        // 146.25).
        resize(CDialogUnits::Of(this).Size(160, 90));
        auto* caption = new CCaptionControl(this);
        caption->setText("Demo");
        Place(caption, kIdCaption, 1, 1, 158, 12);
        Place(new QLabel("&Name:", this), kIdNameLabel, 6, 20, 30, 10);
        Place(new CNewEdit(this), kIdNameEdit, 40, 19, 112, 12);
        auto* kind = new QComboBox(this);
        kind->addItems({ "Icon", "Cursor", "Animated cursor" });
        Place(kind, kIdKind, 40, 36, 112, 12);
        slider = new CIconSlider(Qt::Horizontal, this);
        Place(slider, kIdSize, 6, 54, 146, 12);
        ask = new CButtonST(this);
        ask->setText("Ask");
        // At the default units these four numbers give the button the pixel rectangle (153, 117,
        // 75, 23).
        Place(ask, kIdAsk, 102, 72, 50, 14);
    }
    bool OnInitDialog() override
    {
        CToolDlg::OnInitDialog();
        AnchorControl(FindControl(this, kIdNameEdit), ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
        AnchorControl(FindControl(this, kIdKind), ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
        AnchorControl(slider, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
        AnchorControl(ask, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE);
        // The slider starts mid-range, so the test's Right key can move it and send kIdSize as a
        // command.
        slider->SetRangeAndPos(1, 32, 16);
        TranslateDialog(g_languageManager, "Demo", this);
        TranslateTooltips(g_languageManager, "Demo", this);
        LoadPosition();
        return true;
    }
    // Every command id is recorded before the base class sees it. Ask reads its question from the
    // Msg section, falling back to the English text, and keeps the answer the message box returns.
    void OnCommand(int id) override
    {
        commands.push_back(id);
        if (id == kIdAsk) {
            std::string question = g_languageManager.GetText("Msg", "demo_question", "Keep the changes?");
            answer = RunMessageDlg(question, 0, 2, this);
        }
        CToolDlg::OnCommand(id);
    }

    CIconSlider* slider;
    CButtonST* ask;
    std::vector<int> commands;
    int answer = 0;

private:
    // The id is set first so FindControl and the translation can find the control. The geometry is
    // the dialog-unit rectangle turned into pixels.
    void Place(QWidget* control, int id, int x, int y, int w, int h)
    {
        SetControlId(control, id);
        control->setGeometry(CDialogUnits::Of(this).Rect(x, y, w, h));
    }
};

// The Demo section keys texts by control id: a combo box takes a comma-separated list of items,
// and hint_0 gives control 1004 a tooltip whose tab-separated shortcut appears as "Größe
// (Strg+G)". The Msg section holds the question and the button words.
const char* kLanguage = R"([Demo]
0=Beispiel
1019=Beispiel
1001=&Name:
1003=Symbol,Zeiger,Animierter Zeiger
1005=Fragen
hint_0=1004,Größe\tStrg+G
[Msg]
demo_question=Änderungen behalten?
yes=Ja
no=Nein
cancel=Abbrechen
)";

// Saves what the windows look like when a folder for pictures is given (run under a real X
// server to look at them); otherwise does nothing.
void Shot(QWidget& window, const char* name)
{
    // Does nothing unless the variable is set.
    if (const char* folder = std::getenv("QN_UI_SCREENSHOT_DIR"))
        window.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

} // namespace

TEST(DemoDialogTest, TranslatesResizesAndAsks)
{
    // Installs itself as the main window that the dialog's framework asks for its colours.
    FakeMainWindow fake;
    fake.colours.top = Rgb(0xEA, 0xEA, 0xEA);
    fake.colours.bottom = Rgb(0xB9, 0xB9, 0xB9);
    fake.colours.controls = Rgb(0xC0, 0xD8, 0xF1);
    LanguageFolder folder;
    folder.Add("Deutsch", kLanguage);
    // Enumerates again, so the language added to the folder above can be selected.
    g_languageManager.EnumerateLanguages("Quindel", 840);
    ASSERT_TRUE(g_languageManager.SelectLanguage("Deutsch"));

    CDemoDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Beispiel");
    EXPECT_EQ(static_cast<QLabel*>(FindControl(&dialog, kIdCaption))->text(), "Beispiel");
    EXPECT_EQ(static_cast<QComboBox*>(FindControl(&dialog, kIdKind))->itemText(2), "Animierter Zeiger");
    EXPECT_EQ(dialog.ask->text(), "Fragen");
    EXPECT_EQ(dialog.slider->toolTip(), QString::fromUtf8("Größe (Strg+G)"));
    Shot(dialog, "demo");

    // Measured after the dialog is shown, so the anchors set in OnInitDialog are in force.
    QRect editBefore = FindControl(&dialog, kIdNameEdit)->geometry();
    QPoint askBefore = dialog.ask->pos();
    dialog.resize(dialog.width() + 60, dialog.height() + 30);
    EXPECT_EQ(FindControl(&dialog, kIdNameEdit)->width(), editBefore.width() + 60);
    EXPECT_EQ(dialog.ask->pos(), askBefore + QPoint(60, 30));
    Shot(dialog, "demo-resized");

    // Drains the notice left from setting the range, so after the clear only the key's command is
    // recorded.
    QCoreApplication::processEvents(); // the slider's notice of its first range
    dialog.commands.clear();
    QTest::keyClick(dialog.slider, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.commands, std::vector<int>({ kIdSize }));

    std::string asked;
    // Runs in place of the modal loop: it reads the question, checks the translated first button,
    // and clicks the second, which comes back as IDNO.
    ScriptedRunner runner([&](QDialog& box) {
        auto& message = static_cast<CMessageDlg&>(box);
        asked = FromQt(message.TextStatic()->text());
        EXPECT_EQ(message.Button(0)->text(), "Ja");
        Shot(message, "demo-message");
        QTest::mouseClick(message.Button(1), Qt::LeftButton);
    });
    // The click reaches OnCommand, which runs the message box through the runner before returning,
    // so asked and answer are set by the next line.
    QTest::mouseClick(dialog.ask, Qt::LeftButton);
    EXPECT_EQ(asked, "Änderungen behalten?");
    EXPECT_EQ(dialog.answer, IDNO);

    // Clears the program folder and enumerates again, so the language list no longer comes from
    // this test's folder.
    SetProgramFolder({});
    g_languageManager.EnumerateLanguages("Quindel", 840);
}
