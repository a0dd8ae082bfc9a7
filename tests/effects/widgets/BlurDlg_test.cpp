// The effect dialog base as the blur dialog uses it: previews drawn from the
// snapshot with only the latest values, Apply and Cancel, the stored values and
// the window position.

#include "effects/widgets/BlurDlg.h"
#include "effects/widgets/EffectDlgDriver.h"
#include "platform/AppProfile.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/IconSlider.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

constexpr int kSide = EffectDlgTest::kSide;

// The expected preview: image i's starting pattern, seed i, blurred with the given level and lock.
CPaintDib Blurred(int seed, SBlurValues values)
{
    CPaintDib image = Pattern(kSide, kSide, seed);
    BlurImage(image, values);
    return image;
}

struct BlurDlgTest : EffectDlgTest
{
    std::unique_ptr<CBlurDlg> Open() { return EffectDlgTest::Open<CBlurDlg>(); }
};

TEST_F(BlurDlgTest, OpensWithTheStoredValuesAndShowsOnePreview)
{
    // The dialog reads the stored values as it opens: level 200 on the slider, lock unchecked, and
    // exactly one preview drawn across both images.
    WriteBlurValues({ 200, false });
    auto dialog = Open();
    EXPECT_TRUE(g_bEffectDlgOpen);
    EXPECT_EQ(dialog->LevelSlider()->value(), 200);
    EXPECT_FALSE(dialog->LockButton()->GetCheck());
    EXPECT_EQ(doc.refreshes, 1);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Blurred(0, { 200, false })), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Blurred(2, { 200, false })), "");
}

TEST_F(BlurDlgTest, SliderMovesArrivingTogetherDrawOnlyTheLatest)
{
    auto dialog = Open();
    const int before = doc.refreshes;
    // Four notices arrive before any event is handled; Settle must then draw a single preview,
    // using the last level.
    for (int level : { 40, 255, 90, 0 })
        Notify(dialog->LevelSlider(), level);
    Settle();
    EXPECT_EQ(doc.refreshes, before + 1);
    // Level 0 after 255: the original, never a blur of the blur.
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Pattern(kSide, kSide, 2)), "");
}

TEST_F(BlurDlgTest, TheLockButtonSwitchesAndPreviews)
{
    auto dialog = Open();
    Notify(dialog->LevelSlider(), 255);
    // The lock starts checked, as Apply's expected blur with lock true shows, so one click turns
    // it off and previews level 255 unlocked.
    QTest::mouseClick(dialog->LockButton(), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(dialog->LockButton()->GetCheck());
    EXPECT_EQ(FirstDifference(doc.canvas.image, Blurred(0, { 255, false })), "");
}

TEST_F(BlurDlgTest, ApplyKeepsTheLatestValuesAsOneStepPerImageAndStoresThem)
{
    auto dialog = Open();
    Notify(dialog->LevelSlider(), 255);
    // Apply before the preview of the last move was drawn still applies that move.
    dialog->OnCommand(qn::ui::kIdOk);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(g_bEffectDlgOpen);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Blurred(0, { 255, true })), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Blurred(2, { 255, true })), "");
    // One undo step is kept for each changed image, the canvas and image 2; the first step holds
    // the canvas as it was before the blur.
    ASSERT_EQ(doc.steps.size(), 2u);
    EXPECT_EQ(FirstDifference(doc.steps[0].before.image, Pattern(kSide, kSide, 0)), "");
    EXPECT_EQ(ReadBlurValues().level, 255);
}

TEST_F(BlurDlgTest, CancelAndEscapePutEveryImageBackAndStoreNothing)
{
    WriteBlurValues({ 30, true });
    // Both ways of closing run against the same stored level of 30, which must survive a preview
    // at 255.
    for (bool escape : { false, true }) {
        auto dialog = Open();
        Notify(dialog->LevelSlider(), 255);
        Settle();
        if (escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            dialog->OnCommand(qn::ui::kIdCancel);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "") << escape;
        EXPECT_EQ(FirstDifference(doc.images[2], Pattern(kSide, kSide, 2)), "") << escape;
        EXPECT_TRUE(doc.steps.empty());
        EXPECT_EQ(ReadBlurValues().level, 30);
    }
}

TEST_F(BlurDlgTest, ReopensWhereItWasClosed)
{
    // No X entry exists before the first close; after Cancel it holds 123, and the next dialog
    // opens at (123,77).
    EXPECT_EQ(GetProfileInt(kBlurSection, "X", -1), -1);
    {
        auto dialog = Open();
        dialog->move(123, 77);
        dialog->OnCommand(qn::ui::kIdCancel);
    }
    EXPECT_EQ(GetProfileInt(kBlurSection, "X", -1), 123);
    auto dialog = Open();
    EXPECT_EQ(dialog->pos(), QPoint(123, 77));
}

} // namespace
