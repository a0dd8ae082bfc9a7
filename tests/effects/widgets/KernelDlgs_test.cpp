/*
 * Tests the custom blur, emboss and sharpen dialogs. Custom blur previews the typed mask, with
 * fractions and text that reads as no number, but stores whole numbers. The emboss labels and
 * Reset go back to each slider's default instead of zero, and sharpen's lock button switches off
 * with a click. Each expected picture is built by running the same effect on a fresh pattern
 * through Changed.
 */
#include "EffectDlgDriver.h"
#include "effects/widgets/KernelDlgs.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"

#include <QTest>

using namespace qn::test;

namespace {

using KernelDlgsTest = EffectDlgTest;

TEST_F(KernelDlgsTest, CustomBlurPreviewsTypedFractionsAndStoresWholeNumbers)
{
    auto dialog = Open<CCustomBlurDlg>();
    // Mask entry 3 opens as 9 without any stored value.
    EXPECT_EQ(dialog->MaskEdit(3)->GetText(), "9");
    // Level 0 whatever the mask.
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    Move(dialog->LevelSlider(), 200);
    // The text x and the empty text both count as 0 in the preview mask, while 1.5 keeps its
    // fraction.
    dialog->MaskEdit(0)->SetText("1.5");
    dialog->MaskEdit(1)->SetText("x");
    dialog->MaskEdit(2)->SetText("");
    Settle();
    // Entries 3 to 8 keep the values the dialog opened with.
    const Kernel3 mask { 1.5, 0, 0, 9, 9, 9, 1, 1, 1 };
    EXPECT_EQ(dialog->Mask(), mask);
    const auto blur = [&](CPaintDib& image) { ConvolveArea(image, mask, 200, true); };
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, blur)), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Changed(2, blur)), "");
    dialog->OnCommand(qn::ui::kIdOk);
    const SCustomBlurValues stored = ReadCustomBlurValues();
    // The stored mask holds whole numbers: 1.5 is kept as 1 and the two unreadable entries as 0.
    EXPECT_EQ(stored.mask[0], 1);
    EXPECT_EQ(stored.mask[1], 0);
    EXPECT_EQ(stored.mask[2], 0);
    EXPECT_EQ(stored.level, 200);
    auto again = Open<CCustomBlurDlg>();
    // A dialog opened again reads the stored whole number, so the box now shows 1 instead of 1.5.
    EXPECT_EQ(again->MaskEdit(0)->GetText(), "1");
}

TEST_F(KernelDlgsTest, EmbossLabelsRestoreTheirDefaultsNotZero)
{
    WriteEmbossValues({ 120, -40 });
    auto dialog = Open<CEmbossDlg>();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [](CPaintDib& i) { EmbossImage(i, { 120, -40 }); })), "");
    QTest::mouseClick(qn::ui::LayoutControl<QWidget>(dialog.get(), CEmbossDlg::kIdDepthLabel), Qt::LeftButton);
    Settle();
    // The depth label brings depth back to 50 and leaves brightness at the stored -40.
    EXPECT_EQ(dialog->DepthSlider()->value(), 50);
    EXPECT_EQ(dialog->BrightnessSlider()->value(), -40);
    dialog->OnCommand(qn::effects::kIdReset);
    Settle();
    // Reset sets brightness to 35, and the canvas and image 2 then match an emboss with default
    // values.
    EXPECT_EQ(dialog->BrightnessSlider()->value(), 35);
    const auto embossed = [](CPaintDib& image) { EmbossImage(image, {}); };
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, embossed)), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Changed(2, embossed)), "");
}

TEST_F(KernelDlgsTest, SharpenLockSwitchesAndApplyKeepsOneStepPerImage)
{
    auto dialog = Open<CSharpenDlg>();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    Move(dialog->LevelSlider(), 255);
    // The lock button starts checked, so one click turns it off.
    QTest::mouseClick(dialog->LockButton(), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(dialog->LockButton()->GetCheck());
    const auto sharpened = [](CPaintDib& image) { SharpenImage(image, { 255, false }); };
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, sharpened)), "");
    dialog->OnCommand(qn::ui::kIdOk);
    // OK also applies the sharpen to the selected image 2, keeping one step per image.
    EXPECT_EQ(FirstDifference(doc.images[2], Changed(2, sharpened)), "");
    EXPECT_EQ(doc.steps.size(), 2u);
    EXPECT_EQ(ReadSharpenValues().level, 255);
    EXPECT_FALSE(ReadSharpenValues().lock);
}

} // namespace
