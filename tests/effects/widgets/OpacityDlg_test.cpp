/*
 * Tests the opacity dialog: it opens at the stored level and previews it on the canvas and image
 * 2, and its label puts the level back to 0. Apply keeps the slider's level and stores it. The
 * dialog's background is a gradient between the fake main window's top and bottom colours, with
 * the line contrast lightening odd rows and darkening even ones.
 */
#include "effects/Opacity.h"
#include "effects/widgets/EffectDlgDriver.h"
#include "effects/widgets/OpacityDlg.h"
#include "platform/AppProfile.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"
#include "ui/GdiPaint.h"

#include <QTest>

using namespace qn::test;

namespace {

struct OpacityDlgTest : EffectDlgTest
{
    // Hides the base template Open, so each test opens the one dialog type without naming it.
    std::unique_ptr<COpacityDlg> Open() { return EffectDlgTest::Open<COpacityDlg>(); }
};

// Builds the expected picture: the pattern for seed with ChangeOpacity at level, an overload of
// the driver's Changed taking a level instead of an effect.
CPaintDib Changed(int seed, int level)
{
    CPaintDib image = Pattern(EffectDlgTest::kSide, EffectDlgTest::kSide, seed);
    ChangeOpacity(image, level);
    return image;
}

TEST_F(OpacityDlgTest, OpensAtTheStoredLevelAndTheLabelPutsItBackTo0)
{
    // The level is stored before opening, so the dialog reads -40 and previews it at once.
    WriteOpacityLevel(-40);
    auto dialog = Open();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, -40)), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Changed(2, -40)), "");
    QTest::mouseClick(qn::ui::FindControl(dialog.get(), COpacityDlg::kIdLevelLabel), Qt::LeftButton);
    Settle();
    EXPECT_EQ(dialog->LevelSlider()->value(), 0);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
}

TEST_F(OpacityDlgTest, ApplyKeepsTheLevelAndStoresIt)
{
    auto dialog = Open();
    // Notify without Settle leaves the preview undrawn, yet OK still applies the slider's 100 to
    // image 2.
    Notify(dialog->LevelSlider(), 100);
    dialog->OnCommand(qn::ui::kIdOk);
    EXPECT_EQ(FirstDifference(doc.images[2], Changed(2, 100)), "");
    // Two steps: the canvas and the one selected image.
    EXPECT_EQ(doc.steps.size(), 2u);
    EXPECT_EQ(ReadOpacityLevel(), 100);
}

// The dialog's background runs from the top colour at its first row to the bottom colour at its
// last; the line contrast makes odd rows lighter and even rows darker.
TEST_F(OpacityDlgTest, TheBackgroundLinesMakeOddRowsLighter)
{
    FakeMainWindow fake;
    // With equal top and bottom colours there is no gradient, so a line contrast of 8 gives 128 +
    // 8 = 136 on odd row 61 and 128 - 8 = 120 on even row 60.
    fake.colours.top = fake.colours.bottom = qn::ui::Rgb(128, 128, 128);
    WriteProfileInt("", "Linear interface", 8);
    auto dialog = Open();
    QImage shown = dialog->grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 61), QColor(136, 136, 136));
    EXPECT_EQ(shown.pixelColor(2, 60), QColor(120, 120, 120));

    fake.colours.top = qn::ui::Rgb(200, 200, 200);
    fake.colours.bottom = qn::ui::Rgb(100, 100, 100);
    // With contrast 0 only the gradient is left; t runs from 1 at row 0 to 0 at the last row, so
    // for an even last row, y = last / 2 gives t = 0.5 and level 150.
    WriteProfileInt("", "Linear interface", 0);
    shown = dialog->grab().toImage();
    const int last = shown.height() - 1;
    for (const int y : { 1, 40, last / 2, last - 1 }) {
        const double t = 1.0 - static_cast<double>(y) / last;
        // The cast truncates, so the expected level is rounded down.
        const int level = static_cast<int>(200 * t + 100 * (1.0 - t));
        EXPECT_EQ(shown.pixelColor(2, y), QColor(level, level, level)) << y;
    }
    dialog->OnCommand(qn::ui::kIdCancel);
}

} // namespace
