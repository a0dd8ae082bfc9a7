/*
 * Tests the owner-drawn button CButtonST. It checks how the button picks text and hot colours from
 * the face and the interface settings, how a checked face fades in over kTimerFade ticks, and how
 * the face and the arrow zone post the owner's control id with a default or chosen menu command.
 * It also covers icon placement, the focus rectangle, round frames, menu icons, cursor resources
 * and menu translation. MenuButton replaces TrackMenu so menu choices can be scripted without a
 * real popup, and RecordingDialog records the ids the button posts. Each test resets the shared
 * interface settings on both sides, because several tests write the g_ globals that new buttons
 * read.
 */
#include "LanguageFolder.h"
#include "support/LanguageManager.h"
#include "tests/ui/MenuProbe.h"
#include "tests/ui/RecordingDialog.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"
#include "ui/ResizableDialog.h"
#include "ui/SysColors.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace qn::ui;
using qn::test::RecordingDialog;

namespace {

// Counts each TrackMenu call and returns answer instead of showing the menu, so a test decides the
// choice; an answer of 0 counts as no choice, as the first arrow click below shows.
class MenuButton : public CButtonST
{
public:
    using CButtonST::CButtonST;
    unsigned TrackMenu(QMenu*, QWidget*) override
    {
        ++tracked;
        return answer;
    }
    unsigned answer = 0;
    int tracked = 0;
};

// A solid red 16 x 16 icon, so a probe inside the icon reads exactly Qt::red and any other colour
// means the point lies outside it.
QIcon RedIcon()
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    return QIcon(red);
}

// ResetInterfaceSettings runs before and after each test so the globals these tests write do not
// leak into the next one.
class ButtonSTTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetInterfaceSettings(); }
    void TearDown() override { ResetInterfaceSettings(); }
};

} // namespace

TEST_F(ButtonSTTest, TextColourFollowsTheFaceBrightness)
{
    CButtonST button;
    struct Case
    {
        COLORREF face;
        COLORREF text;
    };
    // The text is black or white by face brightness: grey 128 gives black, grey 64 and blue 240
    // give white, dark red 143 gives black; in each case the hot face is the face shifted by 25.
    for (Case c : { Case { Rgb(128, 128, 128), 0x000000 }, Case { Rgb(64, 64, 64), 0xFFFFFF },
             Case { Rgb(0, 0, 240), 0xFFFFFF }, Case { Rgb(143, 0, 0), 0x000000 } }) {
        button.SetFaceColor(c.face);
        EXPECT_EQ(button.GetTextColor(), c.text) << std::hex << c.face;
        EXPECT_EQ(button.GetHotFaceColor(), OffsetColor(c.face, 25));
    }
}

TEST_F(ButtonSTTest, DefaultColoursComeFromTheInterfaceSettings)
{
    // Made before the globals change, so it keeps the default face; the button made afterwards
    // takes g_controlsColor and g_onControlsColor as its face and hot face, so the settings are
    // read when a button is made.
    CButtonST before;
    EXPECT_EQ(before.GetFaceColor(), OffsetColor(0xF0F0F0, 5));
    g_controlsColor = Rgb(10, 20, 30);
    g_onControlsColor = Rgb(40, 50, 60);
    CButtonST after;
    EXPECT_EQ(after.GetFaceColor(), Rgb(10, 20, 30));
    EXPECT_EQ(after.GetHotFaceColor(), Rgb(40, 50, 60));
}

TEST_F(ButtonSTTest, ACheckedButtonFadesInAndStaysUntilUnchecked)
{
    RecordingDialog dialog;
    auto* button = new CButtonST(&dialog);
    button->setGeometry(0, 0, 60, 24);
    dialog.show();
    // On a shown button, checking starts a fade instead of jumping; six timer ticks bring the step
    // to 5 and stop it.
    button->SetCheck(true);
    EXPECT_TRUE(button->FadeRunning());
    for (int tick = 0; tick < 6; ++tick)
        button->OnTimer(kTimerFade);
    EXPECT_EQ(button->FadeStep(), 5);
    EXPECT_FALSE(button->FadeRunning());
    // A leave event does not lower the step while the button is checked, and the face in use stays
    // the hot face.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->FadeStep(), 5);
    EXPECT_EQ(button->FaceColorInUse(), button->GetHotFaceColor());
    // Unchecking fades back the same way and reaches step 0 after six ticks.
    button->SetCheck(false);
    for (int tick = 0; tick < 6; ++tick)
        button->OnTimer(kTimerFade);
    EXPECT_EQ(button->FadeStep(), 0);
}

TEST_F(ButtonSTTest, AButtonCheckedBeforeItShowsTakesItsLookAtOnce)
{
    RecordingDialog dialog;
    auto* button = new CButtonST(&dialog);
    // The button is never shown, so SetCheck sets the step straight to 5 or 0 and starts no timer.
    button->SetCheck(true);
    EXPECT_FALSE(button->FadeRunning());
    EXPECT_EQ(button->FadeStep(), 5);
    button->SetCheck(false);
    EXPECT_FALSE(button->FadeRunning());
    EXPECT_EQ(button->FadeStep(), 0);
}

TEST_F(ButtonSTTest, TheArrowZoneOpensTheMenuAndPostsTheChosenCommandOnce)
{
    RecordingDialog dialog;
    dialog.resize(200, 100);
    auto* button = new MenuButton(&dialog);
    // The dialog records 1234 as the control id. On this 100-wide button, x 95 lies in the arrow
    // zone at the right end and x 20 lies on the face.
    SetControlId(button, 1234);
    button->setGeometry(10, 10, 100, 24);
    QMenu menu;
    SetCommandId(menu.addAction("First"), 500);
    button->SetMenu(&menu, 500, false);
    dialog.show();

    // answer is still 0, so the menu is tracked but nothing is posted and the result stays 0.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(95, 12));
    QCoreApplication::processEvents();
    EXPECT_EQ(button->tracked, 1);
    EXPECT_TRUE(dialog.commands.empty());
    EXPECT_EQ(button->m_nMenuResult, 0u);

    button->answer = 501;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(95, 12));
    EXPECT_TRUE(dialog.commands.empty()); // posted: arrives from the event loop
    QCoreApplication::processEvents();
    // The posted id is the button's control id, and the chosen command waits in m_nMenuResult for
    // the owner to read.
    EXPECT_EQ(dialog.commands, std::vector<int>({ 1234 }));
    EXPECT_EQ(button->m_nMenuResult, 501u);

    dialog.commands.clear();
    // A face click posts the default command 500 given to SetMenu without opening the menu, so
    // tracked stays at 2.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.commands, std::vector<int>({ 1234 }));
    EXPECT_EQ(button->m_nMenuResult, 500u);
    EXPECT_EQ(button->tracked, 2);
}

TEST_F(ButtonSTTest, AKeyboardPressReportsTheDefaultCommandNotTheLastMenuChoice)
{
    // With no default the owner reads 0 and opens the menu itself.
    for (unsigned defaultCommand : { 0u, 500u }) {
        RecordingDialog dialog;
        dialog.resize(200, 100);
        auto* button = new MenuButton(&dialog);
        SetControlId(button, 1234);
        button->setGeometry(10, 10, 100, 24);
        QMenu menu;
        SetCommandId(menu.addAction("First"), 500);
        SetCommandId(menu.addAction("Second"), 501);
        button->SetMenu(&menu, defaultCommand, false);
        dialog.show();
        // A menu choice first leaves 501 in m_nMenuResult; the ASSERT guards this precondition,
        // because the keyboard check must show that value being replaced.
        button->answer = 501;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(95, 12));
        QCoreApplication::processEvents();
        ASSERT_EQ(button->m_nMenuResult, 501u);

        dialog.commands.clear();
        button->setFocus();
        // Space presses the button from the keyboard: it posts 1234 and resets the result to the
        // default, 0 or 500, rather than keeping 501.
        QTest::keyClick(button, Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.commands, std::vector<int>({ 1234 })) << defaultCommand;
        EXPECT_EQ(button->m_nMenuResult, defaultCommand);
        EXPECT_EQ(button->tracked, 1) << "a keyboard press never opens the menu by itself";
    }
}

TEST_F(ButtonSTTest, FacePaintsInTheFaceColourAndTheHotColourOnHover)
{
    // Both settings are zeroed before painting, and with them at 0 the centre pixel is expected to
    // be exactly the face colour.
    g_buttonsBackground = 0;
    g_fadeInterface = 0;
    RecordingDialog dialog;
    dialog.resize(100, 60);
    auto* button = new CButtonST(&dialog);
    button->setGeometry(0, 0, 60, 30);
    button->SetFaceColor(Rgb(100, 110, 120));
    dialog.show();
    EXPECT_EQ(button->grab().toImage().pixelColor(30, 15), QColor(100, 110, 120));
    // Hovering makes the button hot, and the hot face is the face plus 25 on each channel:
    // 100,110,120 becomes 125,135,145.
    QTest::mouseMove(button, QPoint(30, 15));
    ASSERT_TRUE(button->IsHot());
    EXPECT_EQ(button->grab().toImage().pixelColor(30, 15), QColor(125, 135, 145));
}

TEST_F(ButtonSTTest, SettersOfColoursAlignmentTextAndFocus)
{
    CButtonST button;
    button.SetTextColor(Rgb(1, 2, 3));
    button.SetHotTextColor(Rgb(4, 5, 6));
    EXPECT_EQ(button.GetTextColor(), Rgb(1, 2, 3));
    EXPECT_EQ(button.GetHotTextColor(), Rgb(4, 5, 6));
    // Resets only the hot text colour, to the system button text colour; the normal text colour
    // set above is kept.
    button.SetDefaultHotTextColor();
    EXPECT_EQ(button.GetHotTextColor(), GetSysColor(SysColor::ButtonText));
    EXPECT_EQ(button.GetTextColor(), Rgb(1, 2, 3));

    EXPECT_EQ(button.GetIconAlign(), CButtonST::kIconLeft);
    button.SetIconAlign(CButtonST::kIconAbove);
    EXPECT_EQ(button.GetIconAlign(), CButtonST::kIconAbove);
    // Values 2 and -1 are not alignments, so SetIconAlign ignores them and kIconAbove remains.
    for (int bad : { 2, -1 }) {
        button.SetIconAlign(bad);
        EXPECT_EQ(button.GetIconAlign(), CButtonST::kIconAbove) << bad;
    }
    // By default the caption is drawn and no focus rectangle is shown.
    EXPECT_TRUE(button.GetDrawText());
    button.SetDrawText(false);
    EXPECT_FALSE(button.GetDrawText());
    EXPECT_FALSE(button.GetFocusRectangle());
    button.SetFocusRectangle(true);
    EXPECT_TRUE(button.GetFocusRectangle());
}

// The icon sits left of the caption, above it, or in the middle when no caption is drawn.
TEST_F(ButtonSTTest, TheIconStandsWhereItsAlignmentAndTheCaptionPutIt)
{
    g_buttonsBackground = 0;
    g_fadeInterface = 0;
    // Registers the red icon under 4201 so SetIcon can load it by id; the button is 60 x 40 with a
    // one-letter caption.
    RegisterIconResource(4201, RedIcon());
    RecordingDialog dialog;
    dialog.resize(100, 60);
    auto* button = new CButtonST(&dialog);
    button->setGeometry(0, 0, 60, 40);
    button->setText("A");
    button->SetFaceColor(Rgb(100, 110, 120));
    button->SetIcon(4201, 0, 16, 16);
    dialog.show();
    struct Case
    {
        int align;
        bool drawText;
        QPoint inIcon; // inside the icon here, and nowhere else among the cases
    };
    // Each probe point is inside the 16 x 16 icon for its own placement only, and the inner loop
    // checks that the other cases' points are not red in the same shot.
    const Case cases[] = {
        { CButtonST::kIconLeft, true, { 10, 20 } }, // 4 from the left, centred vertically
        { CButtonST::kIconAbove, true, { 30, 5 } }, // centred, at the top
        { CButtonST::kIconLeft, false, { 30, 20 } }, // no caption drawn: in the middle
        { CButtonST::kIconAbove, false, { 30, 20 } },
    };
    for (const Case& c : cases) {
        button->SetIconAlign(c.align);
        button->SetDrawText(c.drawText);
        const QImage shot = button->grab().toImage();
        EXPECT_EQ(shot.pixelColor(c.inIcon), QColor(Qt::red)) << c.align << c.drawText;
        for (const Case& other : cases) {
            // The two cases without a caption share the middle point, so they are not checked
            // against each other.
            if (other.inIcon != c.inIcon) {
                EXPECT_NE(shot.pixelColor(other.inIcon), QColor(Qt::red)) << c.align << c.drawText;
            }
        }
    }
}

TEST_F(ButtonSTTest, AFocusRectangleShowsOnlyWhenAskedFor)
{
    RecordingDialog dialog;
    dialog.resize(100, 60);
    auto* button = new CButtonST(&dialog);
    button->setGeometry(0, 0, 60, 30);
    dialog.show();
    // hasFocus only holds in an active window, so the test waits up to 60 seconds for activation
    // before giving the button focus.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 60000));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    const QImage plain = button->grab().toImage();
    // Focus alone draws nothing extra; only SetFocusRectangle(true) changes the image, and losing
    // focus brings back the plain image.
    button->SetFocusRectangle(true);
    const QImage framed = button->grab().toImage();
    EXPECT_NE(plain, framed);
    button->clearFocus();
    EXPECT_EQ(button->grab().toImage(), plain);
}

TEST_F(ButtonSTTest, ARoundFrameIsLitTopLeftAndShadedBottomRight)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter dc(&image);
        CButtonST::DrawRoundFrame(dc, RECT { 0, 0, 40, 20 }, Rgb(255, 0, 0), Rgb(0, 0, 255), 0);
    }
    struct Case
    {
        QPoint at;
        QColor colour;
    };
    // The top and left edges are red and the right and bottom edges, at x 39 and y 19, are blue.
    // The corners (0,0) and (39,19) and the centre stay white, so the corners are cut and the
    // inside is left unfilled.
    for (Case c : { Case { { 20, 0 }, Qt::red }, Case { { 0, 10 }, Qt::red }, Case { { 39, 10 }, Qt::blue },
             Case { { 20, 19 }, Qt::blue }, Case { { 0, 0 }, Qt::white }, Case { { 39, 19 }, Qt::white },
             Case { { 20, 10 }, Qt::white } })
        EXPECT_EQ(image.pixelColor(c.at), c.colour) << c.at.x() << "," << c.at.y();
}

TEST_F(ButtonSTTest, TheMenuShowsItsIconsBesideTheirCommands)
{
    RegisterIconResource(4202, RedIcon());
    RecordingDialog dialog;
    dialog.resize(200, 100);
    auto* button = new CButtonST(&dialog);
    button->setGeometry(10, 10, 100, 24);
    QMenu menu;
    SetCommandId(menu.addAction("First"), 500);
    SetCommandId(menu.addAction("Second"), 501);
    button->SetMenu(&menu, 500, false);
    // 501 gets the icon and 777 matches no action in this menu; 500 is not listed, so it keeps no
    // icon.
    const unsigned commands[] = { 501, 777 };
    const unsigned icons[] = { 4202, 4202, 4202 }; // the longer list's extra entry is not used
    button->SetMenuIcons(commands, icons);
    dialog.show();
    // Runs CButtonST's own TrackMenu inside ReadContextMenu, which reads the popup while it is
    // open; the icons are checked after the menu has opened.
    const qn::test::SOpenedMenu opened
        = qn::test::ReadContextMenu([&] { button->TrackMenu(&menu, nullptr); });
    EXPECT_TRUE(opened.opened);
    EXPECT_TRUE(menu.actions()[0]->icon().isNull());
    EXPECT_FALSE(menu.actions()[1]->icon().isNull());
}

TEST_F(ButtonSTTest, ACursorResourceOrTheUsualCursor)
{
    RegisterCursorResource(4203, QCursor(Qt::PointingHandCursor));
    QWidget window;
    CButtonST& button = *new CButtonST(&window);
    // A registered id sets the cursor and WA_SetCursor. An unknown id returns false and unsets the
    // cursor, and -1 returns true and also unsets it.
    EXPECT_TRUE(button.SetCursorResource(4203));
    EXPECT_TRUE(button.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(button.SetCursorResource(4299));
    EXPECT_FALSE(button.testAttribute(Qt::WA_SetCursor));
    EXPECT_TRUE(button.SetCursorResource(4203));
    EXPECT_TRUE(button.SetCursorResource(-1));
    EXPECT_FALSE(button.testAttribute(Qt::WA_SetCursor));
}

// An owner that opens the menu from the button's face (no default command) shows it translated,
// as a click on the arrow does.
TEST_F(ButtonSTTest, AMenuOpenedFromTheFaceIsTranslatedAsFromTheArrow)
{
    LanguageFolder folder;
    // The Sizes section translates commands 500 and 501, while the menu's own texts are the
    // untranslated sizes.
    folder.Add("Testish", "[Sizes]\n500=&Small\n501=&Large\n");
    CLanguageManager manager("Quindel", 840);
    ASSERT_TRUE(manager.SelectLanguage("Testish"));
    RecordingDialog dialog;
    dialog.resize(200, 100);
    auto* button = new CButtonST(&dialog);
    button->setGeometry(10, 10, 100, 24);
    button->SetMenuLanguage(&manager, "Sizes");
    QMenu menu;
    SetCommandId(menu.addAction("16 x 16"), 500);
    SetCommandId(menu.addAction("32 x 32"), 501);
    button->SetMenu(&menu, 0, false);
    dialog.show();

    unsigned chosen = 0;
    // Opened straight through TrackMenu with no default command, as an owner does from the face;
    // ReadContextMenu picks "&Large", so 501 comes back.
    const qn::test::SOpenedMenu fromFace
        = qn::test::ReadContextMenu([&] { chosen = button->TrackMenu(&menu, &dialog); }, "&Large");
    EXPECT_EQ(fromFace.items, "&Small|&Large");
    EXPECT_EQ(chosen, 501u);

    // With the first action's original text restored, the arrow click shows the menu is translated
    // again at each opening.
    menu.actions()[0]->setText("16 x 16");
    const qn::test::SOpenedMenu fromArrow = qn::test::ReadContextMenu(
        [&] { QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(95, 12)); });
    EXPECT_EQ(fromArrow.items, "&Small|&Large");
}
