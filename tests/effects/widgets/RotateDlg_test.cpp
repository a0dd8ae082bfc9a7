/*
 * Tests for the rotate dialog run through the shared effect-dialog fixture on a 6 by 3 pattern.
 * Each test moves the angle slider, lets events settle, and checks the canvas size, the document's
 * list of turns and its undo steps.
 */
#include "effects/widgets/EffectDlgDriver.h"
#include "effects/widgets/RotateDlg.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"

using namespace qn::test;

namespace {

struct RotateDlgTest : EffectDlgTest
{
    // The 6 by 3 size lets a 90 degree turn show up as the width going from 6 to 3.
    RotateDlgTest() { CopyImage(Pattern(6, 3, 5), doc.canvas.image); }
    std::unique_ptr<CRotateDlg> Open() { return EffectDlgTest::Open<CRotateDlg>(); }
};

TEST_F(RotateDlgTest, OpensAt0SmoothedAndTurnsFromTheSnapshotOnly)
{
    auto dialog = Open();
    EXPECT_EQ(dialog->AngleSlider()->value(), 0);
    EXPECT_TRUE(dialog->AntiAliasingButton()->GetCheck());
    // Opening already records one turn, by 0.
    EXPECT_EQ(doc.turns, (std::vector<double> { 0 }));
    Notify(dialog->AngleSlider(), 90);
    Settle();
    EXPECT_EQ(doc.canvas.image.GetWidth(), 3);
    dialog->OnCommand(CRotateDlg::kIdAntiAliasing);
    Notify(dialog->AngleSlider(), 0);
    Settle();
    EXPECT_FALSE(dialog->AntiAliasingButton()->GetCheck());
    EXPECT_EQ(doc.turns.back(), 0);
    // The snapshot turned by 0 without smoothing, not the turn by 90 turned back.
    CPaintDib unturned;
    // The reference is the original pattern turned by 0. Any loss from turning by 90 and then back
    // to 0 would show up as a difference.
    ASSERT_TRUE(RotateFree(Pattern(6, 3, 5), 0, &unturned));
    EXPECT_EQ(FirstDifference(doc.canvas.image, unturned), "");
    // Only the canvas turns.
    EXPECT_EQ(doc.imageWrites[2], 0);
}

TEST_F(RotateDlgTest, CancelRestoresAndApplyLeavesOneStepWithTheImageBefore)
{
    // Cancel runs first, so only the OK pass can add the single step that the last check reads.
    for (bool apply : { false, true }) {
        auto dialog = Open();
        Notify(dialog->AngleSlider(), 90);
        Settle();
        dialog->OnCommand(apply ? qn::ui::kIdOk : qn::ui::kIdCancel);
        EXPECT_EQ(doc.canvas.image.GetWidth(), apply ? 3 : 6);
        EXPECT_EQ(doc.steps.size(), apply ? 1u : 0u);
    }
    // The step keeps the unturned 6 by 3 image.
    EXPECT_EQ(FirstDifference(doc.steps[0].before.image, Pattern(6, 3, 5)), "");
}

} // namespace
