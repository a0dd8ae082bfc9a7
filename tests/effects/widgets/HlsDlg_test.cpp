/*
 * Tests the hue, luminance and saturation dialog and the colorize dialog on the shared fake
 * document. Values stored before opening are previewed at once on the canvas and on image 2, the
 * one selected image, while image 1 stays as it was. A label click or Reset puts sliders back to
 * zero, and OK stores the values the controls show.
 */
#include "EffectDlgDriver.h"
#include "effects/widgets/HlsDlg.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"

#include <QTest>

using namespace qn::test;

namespace {

using HlsDlgTest = EffectDlgTest;

TEST_F(HlsDlgTest, PreviewsTheStoredShiftOnTheCanvasAndTheSelectedImages)
{
    // The triple is hue, luminance and saturation, in that order, as the slider checks below read
    // them.
    WriteHlsValues({ 60, -20, -50 });
    auto dialog = Open<CHLSDlg>();
    const auto shift = [](CPaintDib& image) { ShiftHls(image, { 60, -20, -50 }); };
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, shift)), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Changed(2, shift)), "");
    // Image 1 is not in the extra selection, so the preview leaves it alone.
    EXPECT_EQ(FirstDifference(doc.images[1], Pattern(kSide, kSide, 1)), "");
}

TEST_F(HlsDlgTest, ALabelClickOrResetPutsItsSlidersBackToZero)
{
    WriteHlsValues({ 60, -20, -50 });
    auto dialog = Open<CHLSDlg>();
    // A click on the hue label zeroes only hue; luminance keeps -20 and saturation -50, as the
    // preview beside it shows.
    QTest::mouseClick(qn::ui::LayoutControl<QWidget>(dialog.get(), CHLSDlg::kIdHueLabel), Qt::LeftButton);
    Settle();
    EXPECT_EQ(dialog->Slider(CHLSDlg::kIdHue)->value(), 0);
    EXPECT_EQ(dialog->Slider(CHLSDlg::kIdLuminance)->value(), -20);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [](CPaintDib& i) { ShiftHls(i, { 0, -20, -50 }); })), "");
    dialog->OnCommand(qn::effects::kIdReset);
    Settle();
    // With all three at zero the shift changes nothing, so the canvas matches the plain pattern.
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    dialog->OnCommand(qn::ui::kIdOk);
    EXPECT_EQ(ReadHlsValues().saturation, 0);
    // OK keeps two steps, one for the canvas image and one for the selected image.
    EXPECT_EQ(doc.steps.size(), 2u);
}

TEST_F(HlsDlgTest, ColorizeShowsTheStoredColourAtOnceAndKeepsAPickedOne)
{
    WriteColorizeColor(0x00FF00);
    auto dialog = Open<CColorizeDlg>();
    const auto green = [](CPaintDib& image) { Colorize(image, 0x00FF00); };
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, green)), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Changed(2, green)), "");
    dialog->ColorButton()->SetColor(0x0000FF);
    // SetColor alone previews nothing; the colour control's command is what brings the new
    // preview.
    dialog->OnCommand(CColorizeDlg::kIdColor);
    Settle();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, [](CPaintDib& i) { Colorize(i, 0x0000FF); })), "");
    dialog->OnCommand(qn::ui::kIdOk);
    EXPECT_EQ(ReadColorizeColor(), 0x0000FFu);
}

} // namespace
