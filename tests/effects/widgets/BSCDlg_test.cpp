/*
 * Drives the brightness and contrast dialog on EffectDlgTest's fake document: it opens on the
 * stored values, previews each change on the canvas (image 0) and on the selected image 2, resets,
 * and applies. Adjusted builds each expected image from seed i as image i's starting pattern; the
 * values run brightness, intensity, contrast.
 */
#include "effects/widgets/BSCDlg.h"
#include "effects/widgets/EffectDlgDriver.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"

#include <QTest>

using namespace qn::test;

namespace {

struct BSCDlgTest : EffectDlgTest
{
    std::unique_ptr<CBSCDlg> Open() { return EffectDlgTest::Open<CBSCDlg>(); }
};

CPaintDib Adjusted(int seed, SBrightnessContrast values)
{
    CPaintDib image = Pattern(EffectDlgTest::kSide, EffectDlgTest::kSide, seed);
    AdjustBrightnessContrast(image, values);
    return image;
}

TEST_F(BSCDlgTest, EachSliderPreviewsOnTheCanvasAndTheSelectedImages)
{
    WriteBrightnessContrast({ 10, 20, 30 });
    auto dialog = Open();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Adjusted(0, { 10, 20, 30 })), "");
    // Two slider moves are followed by one Settle, so the preview must hold both changes, with
    // intensity keeping its stored 20.
    Notify(dialog->Slider(CBSCDlg::kIdBrightness), 100);
    Notify(dialog->Slider(CBSCDlg::kIdContrast), -100);
    Settle();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Adjusted(0, { 100, 20, -100 })), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Adjusted(2, { 100, 20, -100 })), "");
}

TEST_F(BSCDlgTest, ALabelsClickPutsItsSliderBackTo0AndPreviewsEvenWhenItWas0)
{
    WriteBrightnessContrast({ 50, 0, 40 });
    auto dialog = Open();
    const int before = doc.refreshes;
    // The intensity label is clicked while its slider is already 0, yet the refresh count must
    // still rise by one for each click.
    for (int label : { CBSCDlg::kIdBrightnessLabel, CBSCDlg::kIdIntensityLabel }) {
        QTest::mouseClick(qn::ui::FindControl(dialog.get(), label), Qt::LeftButton);
        Settle();
    }
    EXPECT_EQ(doc.refreshes, before + 2);
    EXPECT_EQ(dialog->Values().brightness, 0);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Adjusted(0, { 0, 0, 40 })), "");
}

TEST_F(BSCDlgTest, ResetShowsTheOriginalAndApplyStoresTheValues)
{
    WriteBrightnessContrast({ 50, -30, 40 });
    auto dialog = Open();
    // Reset shows the untouched pattern and sets every slider to 0, so on OK only intensity's -60
    // is stored; OK adds one step for each of the two images.
    dialog->OnCommand(qn::effects::kIdReset);
    Settle();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    Notify(dialog->Slider(CBSCDlg::kIdIntensity), -60);
    dialog->OnCommand(qn::ui::kIdOk);
    EXPECT_EQ(doc.steps.size(), 2u);
    const SBrightnessContrast stored = ReadBrightnessContrast();
    EXPECT_EQ(stored.brightness, 0);
    EXPECT_EQ(stored.intensity, -60);
    EXPECT_EQ(stored.contrast, 0);
}

} // namespace
