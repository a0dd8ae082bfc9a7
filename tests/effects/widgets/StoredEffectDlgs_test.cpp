/*
 * Tests for the posterize, smart blur and aqua dialogs. Posterize previews on the canvas, computed
 * from the opening image each time. Smart blur and aqua change no pixels and only store their
 * values on OK; smart blur also leaves one undo step that changes nothing visible.
 */
#include "EffectDlgDriver.h"
#include "effects/widgets/StoredEffectDlgs.h"
#include "ui/ButtonST.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"

using namespace qn::test;
using namespace qn::effects;

namespace {

using StoredEffectDlgsTest = EffectDlgTest;

TEST_F(StoredEffectDlgsTest, PosterizeShowsSixteenColoursAtOnceAndNeverBuildsOnAPreview)
{
    auto dialog = Open<CDecColDlg>();
    const auto sixteen = [](CPaintDib& image) { PosterizeImage(image, 16); };
    EXPECT_EQ(dialog->ColoursSlider()->value(), 16);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, sixteen)), "");
    // Going to 2 and back to 16 must match 16 applied straight to the pattern. Posterizing the
    // 2-colour preview again would not get the lost colours back.
    Move(dialog->ColoursSlider(), 2);
    Move(dialog->ColoursSlider(), 16);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, sixteen)), "");
    // The canvas alone.
    EXPECT_EQ(FirstDifference(doc.images[2], Pattern(kSide, kSide, 2)), "");
    dialog->OnCommand(qn::ui::kIdCancel);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    // Cancel leaves no undo step.
    EXPECT_TRUE(doc.steps.empty());
}

TEST_F(StoredEffectDlgsTest, SmartBlurChangesNoImageAndStoresItsValues)
{
    auto dialog = Open<CSmartBlurDlg>();
    Move(dialog->Slider(CSmartBlurDlg::kIdLevel), 30);
    Move(dialog->Slider(CSmartBlurDlg::kIdThreshold), 70);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    dialog->OnCommand(qn::ui::kIdOk);
    EXPECT_EQ(ReadSmartBlurValues().level, 30);
    EXPECT_EQ(ReadSmartBlurValues().threshold, 70);
    // The opening snapshot stays: one undo step that changes nothing visible.
    ASSERT_EQ(doc.steps.size(), 1u);
    EXPECT_EQ(FirstDifference(doc.steps[0].before.image, Pattern(kSide, kSide, 0)), "");
    // A second dialog opens with the threshold the first one stored.
    auto again = Open<CSmartBlurDlg>();
    EXPECT_EQ(again->Slider(CSmartBlurDlg::kIdThreshold)->value(), 70);
}

TEST_F(StoredEffectDlgsTest, AquaChangesNoImageAndStoresItsSixValues)
{
    auto dialog = Open<CAquaDlg>();
    Move(dialog->Slider(CAquaDlg::kIdLightIntensity), 90);
    Move(dialog->Slider(CAquaDlg::kIdShadowIntensity), 5);
    // Reset after the two moves puts light intensity back to 50, and shadow intensity to the 30
    // read from the store. The light size moved after the reset is kept.
    dialog->OnCommand(kIdReset);
    EXPECT_EQ(dialog->Slider(CAquaDlg::kIdLightIntensity)->value(), 50);
    Move(dialog->Slider(CAquaDlg::kIdLightSize), 70);
    dialog->ColorButton()->SetColor(0x0000FF);
    dialog->OnCommand(CAquaDlg::kIdColor);
    // After this command the stored sphere flag reads false.
    dialog->OnCommand(CAquaDlg::kIdSphere);
    Settle();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    dialog->OnCommand(qn::ui::kIdOk);
    const SAquaValues stored = ReadAquaValues();
    EXPECT_EQ(stored.lightIntensity, 50);
    EXPECT_EQ(stored.lightSize, 70);
    EXPECT_EQ(stored.shadowIntensity, 30);
    EXPECT_EQ(stored.color, 0x0000FFu);
    EXPECT_FALSE(stored.sphere);
}

} // namespace
