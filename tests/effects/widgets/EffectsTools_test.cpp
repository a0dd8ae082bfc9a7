/*
 * Tests the effects tool panel: where it first stands beside the main window, which command each
 * button hands on, the hidden buttons and the Other button's menu. The fixture shows a plain
 * widget as the main window and points the fake main window at it. Panel builds a CEffectsTools
 * whose dispatch callback appends each command it gets to run, so a test compares run with the
 * commands it expects. TempSettings holds the profile values the panel reads and writes.
 */
#include "effects/EffectIds.h"
#include "effects/widgets/EffectsTools.h"
#include "platform/AppProfile.h"
#include "tests/ui/MenuProbe.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"
#include "ui/WindowLayout.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct EffectsToolsTest : ::testing::Test
{
    EffectsToolsTest()
    {
        // The fake main window refers to this widget, and the expected placements are measured
        // from its frame.
        fake.window = &main;
        main.setGeometry(400, 200, 500, 420);
        main.show();
    }
    // Each pair in other is a command and its text, given to the panel for the Other button's
    // menu.
    std::unique_ptr<CEffectsTools> Panel(const std::vector<std::pair<int, std::string>>& other = {})
    {
        auto panel = std::make_unique<CEffectsTools>(
            &main, [this](int command) { run.push_back(command); }, other);
        panel->show();
        // Lets the show be processed before a test reads the panel's geometry.
        QApplication::processEvents();
        return panel;
    }
    qn::test::TempSettings settings;
    FakeMainWindow fake;
    QWidget main;
    std::vector<int> run;
};

TEST_F(EffectsToolsTest, WithNothingStoredItStandsLeftOfTheMainWindowNotOverIt)
{
    auto panel = Panel();
    const QRect placed = panel->WindowRect();
    // With no stored position the panel sits at the default offset from the main window's frame
    // corner, and that offset keeps it clear of the frame.
    EXPECT_EQ(placed.topLeft(), main.frameGeometry().topLeft() + QPoint(kEffectsPanelX, kEffectsPanelY));
    EXPECT_FALSE(placed.intersects(main.frameGeometry()));
    // The first panel goes before X and Y are written, so the second one reads them and ends 30,40
    // from the frame's top-left corner.
    panel.reset();

    WriteProfileInt("Effects toolbar", "X", 30);
    WriteProfileInt("Effects toolbar", "Y", 40);
    EXPECT_EQ(Panel()->WindowRect().topLeft(), main.frameGeometry().topLeft() + QPoint(30, 40));
}

TEST_F(EffectsToolsTest, EachButtonHandsItsCommandToTheDispatchAndCloseHidesIt)
{
    auto panel = Panel();
    const std::pair<int, int> buttons[] = {
        { CEffectsTools::kIdBrightnessContrast, kCmdBrightnessContrast },
        { CEffectsTools::kIdBlur, kCmdBlurEffect },
        { CEffectsTools::kIdFlipHorizontal, kCmdFlipHorizontal },
        { CEffectsTools::kIdFlipVertical, kCmdFlipVertical },
        { CEffectsTools::kIdRotateClockwise, kCmdRotateClockwise },
        { CEffectsTools::kIdRotateCounterClockwise, kCmdRotateCounterClockwise },
    };
    for (const auto& [button, command] : buttons) {
        run.clear();
        // OnCommand is called with each button's id instead of clicking it; run is cleared first
        // so each check sees one command.
        panel->OnCommand(button);
        EXPECT_EQ(run, std::vector<int> { command }) << button;
    }
    run.clear();
    // Close hands no command to the dispatch; it hides the panel and stores Show as 0, checked
    // against a default of 1 so a missing key fails.
    panel->OnCommand(qn::ui::kIdCloseButton);
    EXPECT_TRUE(run.empty());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(GetProfileInt("Effects toolbar", "Show", 1), 0);
}

// Four buttons of the layout never show; they hand on commands for which the dispatch runs no
// effect, and they take the panel's colours like the others.
TEST_F(EffectsToolsTest, TheHiddenButtonsAreThereAndNeverShow)
{
    auto panel = Panel();
    const std::pair<int, int> hidden[] = {
        { CEffectsTools::kIdHiddenEffect1, kCmdEffectNone },
        { CEffectsTools::kIdHiddenEffect2, kCmdHiddenEffect1 },
        { CEffectsTools::kIdHiddenEffect3, kCmdHiddenEffect2 },
        { CEffectsTools::kIdHiddenEffect4, kCmdHiddenEffect3 },
    };
    // The visible Blur button is the colour the hidden buttons must match.
    const auto* visible = qn::ui::LayoutControl<CButtonST>(panel.get(), CEffectsTools::kIdBlur);
    for (const auto& [id, command] : hidden) {
        const auto* button = qn::ui::LayoutControl<CButtonST>(panel.get(), id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->isVisible()) << id;
        EXPECT_EQ(button->GetFaceColor(), visible->GetFaceColor()) << id;
        run.clear();
        panel->OnCommand(id);
        EXPECT_EQ(run, std::vector<int> { command }) << id;
    }
    // Hiding and showing the panel again must not show the hidden buttons.
    panel->hide();
    panel->show();
    for (const auto& [id, command] : hidden)
        EXPECT_FALSE(qn::ui::FindControl(panel.get(), id)->isVisible()) << id;
}

// Only what the user picks runs: a key on "Other" opens its menu even after a choice made
// with the arrow.
TEST_F(EffectsToolsTest, OtherRunsWhatIsPickedFromItsMenuAndAKeyOpensTheMenuAgain)
{
    // Two entries are given, so the menu must list them in the given order.
    auto panel = Panel({ { kCmdInvert, "Invert" }, { kCmdOpacity, "Opacity" } });
    auto* other = qn::ui::LayoutControl<CButtonST>(panel.get(), CEffectsTools::kIdOther);
    ASSERT_NE(other, nullptr);
    // A click on the arrow zone opens the menu and the probe picks Invert, so only kCmdInvert
    // reaches the dispatch.
    const qn::test::SOpenedMenu byArrow = qn::test::ReadContextMenu(
        [&] { QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, other->ArrowZone().center()); },
        "Invert");
    EXPECT_EQ(byArrow.items, "Invert|Opacity");
    EXPECT_EQ(run, std::vector<int> { kCmdInvert });

    run.clear();
    // The button needs the focus for the Space key to reach it.
    other->setFocus();
    const qn::test::SOpenedMenu byKey
        = qn::test::ReadContextMenu([&] { QTest::keyClick(other, Qt::Key_Space); }, "Opacity");
    // opened tells that the key opened the menu even though an arrow choice came first; picking
    // Opacity then runs only its command.
    EXPECT_TRUE(byKey.opened);
    EXPECT_EQ(run, std::vector<int> { kCmdOpacity });
}

} // namespace
