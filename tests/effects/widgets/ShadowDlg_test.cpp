/*
 * Tests for the shadow dialog and the bevel dialog (CBossDlg). Each test writes stored values,
 * opens a dialog that reads them and previews on the canvas, then compares the canvas with the
 * pattern changed by ShadowImage or BevelImage using the expected values. OK stores the values and
 * leaves one undo step. Cancel brings back the opening pattern and keeps the stored values. The
 * colour buttons, the inner switch and the link button are exercised in both dialogs, and reset in
 * each.
 */
#include "EffectDlgDriver.h"
#include "effects/widgets/ShadowDlg.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"

#include <QTest>

using namespace qn::test;
using namespace qn::effects;

namespace {

using ShadowDlgTest = EffectDlgTest;

TEST_F(ShadowDlgTest, LinkedOffsetsMoveTogetherFromOpeningOn)
{
    // Link keeps its default here, so opening the dialog with x 3 and y -7 already makes y follow
    // x.
    SShadowValues stored;
    stored.x = 3;
    stored.y = -7;
    stored.blur = 0;
    WriteShadowValues(stored);
    auto dialog = Open<CShadowDlg>();
    // The X offset's opening notice is handled first.
    EXPECT_EQ(dialog->Slider(kIdShadowY)->value(), 3);
    // Moving X to -5 carries Y with it while the offsets are linked.
    Move(dialog->Slider(kIdShadowX), -5);
    EXPECT_EQ(dialog->Slider(kIdShadowY)->value(), -5);
    // Only the linked offsets differ from what was stored, so the preview uses the stored blur of
    // 0 and the other stored values.
    SShadowValues expected = stored;
    expected.x = expected.y = -5;
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [&](CPaintDib& i) { ShadowImage(i, expected); })), "");
    // The shadow works on the canvas alone.
    EXPECT_EQ(FirstDifference(doc.images[2], Pattern(kSide, kSide, 2)), "");
    // The click unlinks the offsets, so moving X to 2 leaves Y at -5.
    QTest::mouseClick(dialog->LinkButton(), Qt::LeftButton);
    Settle();
    Move(dialog->Slider(kIdShadowX), 2);
    EXPECT_EQ(dialog->Slider(kIdShadowY)->value(), -5);
}

TEST_F(ShadowDlgTest, ResetKeepsLinkAndColourAndTurnsInnerOff)
{
    SShadowValues stored;
    stored.blur = 40;
    stored.color = 0x0000FF;
    stored.link = false;
    stored.inner = true;
    WriteShadowValues(stored);
    auto dialog = Open<CShadowDlg>();
    // Reset sets blur to 11 and transparency to 15 and turns inner off. It keeps link off and the
    // blue colour as they were stored.
    dialog->OnCommand(kIdReset);
    Settle();
    const SShadowValues values = dialog->Values();
    EXPECT_EQ(values.blur, 11);
    EXPECT_EQ(values.transparency, 15);
    EXPECT_FALSE(values.inner);
    EXPECT_FALSE(values.link);
    EXPECT_EQ(values.color, 0x0000FFu);
    dialog->OnCommand(qn::ui::kIdOk);
    // OK writes the reset values to the store.
    EXPECT_EQ(ReadShadowValues().blur, 11);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [&](CPaintDib& i) { ShadowImage(i, values); })), "");
    EXPECT_EQ(doc.steps.size(), 1u);
}

TEST_F(ShadowDlgTest, BevelResetKeepsColoursLinkAndInside)
{
    SBevelValues stored;
    stored.light = 0x00FFFF;
    stored.inner = true;
    stored.link = false;
    stored.blur = 30;
    WriteBevelValues(stored);
    auto dialog = Open<CBossDlg>();
    // The preview on opening already uses the stored bevel values.
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [&](CPaintDib& i) { BevelImage(i, stored); })), "");
    // Reset sets blur to 6 and transparency to 35. It keeps the light colour, inner on and link
    // off.
    dialog->OnCommand(kIdReset);
    Settle();
    SBevelValues expected = stored;
    expected.blur = 6;
    const SBevelValues values = dialog->Values();
    EXPECT_EQ(values.blur, 6);
    EXPECT_EQ(values.transparency, 35);
    EXPECT_TRUE(values.inner);
    EXPECT_FALSE(values.link);
    EXPECT_EQ(values.light, 0x00FFFFu);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [&](CPaintDib& i) { BevelImage(i, expected); })), "");
    // Cancel brings back the opening pattern, and the stored blur stays 30, so the reset was never
    // stored.
    dialog->OnCommand(qn::ui::kIdCancel);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    EXPECT_EQ(ReadBevelValues().blur, 30);
}

// A colour picked on a colour button and a click on the inner switch each draw the shadow again.
TEST_F(ShadowDlgTest, ANewColourOrTheInnerSwitchDrawsAgain)
{
    SShadowValues shadow;
    // With blur and transparency at 0, the test expects a new colour to change the canvas pixels.
    shadow.blur = 0;
    shadow.transparency = 0;
    WriteShadowValues(shadow);
    auto dialog = Open<CShadowDlg>();
    CPaintDib opened;
    CopyImage(doc.canvas.image, opened);
    // Setting the colour is followed by the button's command, which the dialog handles as a pick
    // that redraws the preview.
    dialog->ColorButton()->SetColor(0x00FF00);
    dialog->OnCommand(CShadowDlg::kIdColor);
    Settle();
    shadow.color = 0x00FF00;
    EXPECT_NE(FirstDifference(doc.canvas.image, opened), "");
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [&](CPaintDib& i) { ShadowImage(i, shadow); })), "");
    QTest::mouseClick(dialog->InnerButton(), Qt::LeftButton);
    Settle();
    shadow.inner = true;
    EXPECT_TRUE(dialog->Values().inner);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [&](CPaintDib& i) { ShadowImage(i, shadow); })), "");
    dialog->OnCommand(qn::ui::kIdCancel);

    SBevelValues bevel;
    bevel.blur = 0;
    bevel.transparency = 0;
    WriteBevelValues(bevel);
    auto boss = Open<CBossDlg>();
    const struct
    {
        CColorButton* button;
        int id;
        COLORREF colour;
    } picks[] = { { boss->LightButton(), CBossDlg::kIdLight, 0x0000FF }, { boss->DarkButton(), CBossDlg::kIdDark, 0xFF0000 } };
    for (const auto& pick : picks) {
        CPaintDib before;
        CopyImage(doc.canvas.image, before);
        pick.button->SetColor(pick.colour);
        boss->OnCommand(pick.id);
        Settle();
        (pick.id == CBossDlg::kIdLight ? bevel.light : bevel.dark) = pick.colour;
        EXPECT_NE(FirstDifference(doc.canvas.image, before), "") << pick.id;
        EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [&](CPaintDib& i) { BevelImage(i, bevel); })), "")
            << pick.id;
    }
    QTest::mouseClick(boss->InnerButton(), Qt::LeftButton);
    Settle();
    bevel.inner = true;
    EXPECT_TRUE(boss->Values().inner);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [&](CPaintDib& i) { BevelImage(i, bevel); })), "");
    // OK stores inner on and the dark colour picked last.
    boss->OnCommand(qn::ui::kIdOk);
    EXPECT_TRUE(ReadBevelValues().inner);
    EXPECT_EQ(ReadBevelValues().dark, 0xFF0000u);
}

// The link between the offsets is coloured like a tool button, in both dialogs.
TEST_F(ShadowDlgTest, TheLinkButtonTakesTheToolbarColours)
{
    FakeMainWindow fake;
    // The two sources get distinct colours so the checks show that the face colour comes from
    // g_toolbarColor and the hot colour from the window.
    fake.colours.onToolbar = 0x405060;
    g_toolbarColor = 0x102030;
    for (const bool bevel : { false, true }) {
        // Both dialogs are held through their common base, whose LinkButton is checked the same
        // way.
        std::unique_ptr<CShapeShadowDlg> dialog;
        if (bevel)
            dialog = Open<CBossDlg>();
        else
            dialog = Open<CShadowDlg>();
        EXPECT_EQ(dialog->LinkButton()->GetFaceColor(), 0x102030u) << bevel;
        EXPECT_EQ(dialog->LinkButton()->GetHotFaceColor(), 0x405060u) << bevel;
        dialog->OnCommand(qn::ui::kIdCancel);
    }
    ResetInterfaceSettings();
}

} // namespace
