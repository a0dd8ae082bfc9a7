/*
 * Tests CFillPropDlg, the gradient fill panel. It renders the strip's stops into GradientImage and
 * into DisplayImage over a checkerboard. While gradient fill is on, it publishes the gradient to
 * g_fillPattern, sets g_fitPatternToShape and sets the canvas fill kind to 1; turning it off
 * empties the pattern. The type combo and preview drags feed the published gradient. The stop
 * colour button and the strip stay in step, and the settings are found under kFillSection once the
 * panel is gone. The last test checks the strip's sunken frame and where clicks land.
 */
#include "canvas/widgets/FillPropDlg.h"

#include "canvas/FakeCanvasHost.h"
#include "canvas/GradientFill.h"
#include "canvas/widgets/ColorGradientBarSTWidget.h"
#include "canvas/widgets/GradientPreview.h"
#include "image/PaintOptions.h"
#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonST.h"
#include "ui/ColorButton.h"
#include "ui/IconSlider.h"
#include "ui/GdiPaint.h"
#include "ui/SysColors.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using qn::test::CanvasFixture;
using qn::test::TempSettings;

namespace {

// End colours of the default stops as read from the rendered images: kFirst along row 0 and kLast
// along row 127.
constexpr uint32_t kFirst = 0xFF3B4F81;
constexpr uint32_t kLast = 0xFF3EDCFF;

std::unique_ptr<CFillPropDlg> Open(CImagePaintArea& canvas)
{
    auto panel = std::make_unique<CFillPropDlg>(nullptr, canvas);
    panel->show();
    QApplication::processEvents();
    return panel;
}

uint32_t Pixel(const CDib& image, int x, int y)
{
    // The stride is used as a count of pixels, not bytes; there is no bounds check.
    return image.GetPixels()[y * image.GetStride() + x];
}

// Each channel within a few levels: a pattern stretched onto the image may mix neighbours.
bool Near(uint32_t a, uint32_t b)
{
    // Alpha is compared too, with up to 6 levels of difference allowed per channel.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6)
            return false;
    return true;
}

} // namespace

TEST(FillPropDlg, FreshPanelRendersTheDefaultGradientAndPublishesItWhenOn)
{
    TempSettings settings;
    CanvasFixture f;
    auto panel = Open(f.canvas);
    EXPECT_EQ(panel->Bar()->Bar().Stops(), SFillSettings::DefaultGradientStops());
    EXPECT_EQ(panel->TypeCombo()->currentIndex(), kGradientLinear);
    EXPECT_EQ(panel->AreaCombo()->currentIndex(), kAreaFill);
    // At the default angle of 180 the first colour runs along the top row and the last along row
    // 127.
    EXPECT_EQ(panel->Preview()->m_nAngle, 180);
    EXPECT_EQ(Pixel(panel->GradientImage(), 40, 0), kFirst);
    EXPECT_EQ(Pixel(panel->GradientImage(), 40, 127), kLast);
    // The button holds a COLORREF: 0x814F3B is kFirst's 0x3B4F81 with red and blue swapped, shown
    // as 59 79 129.
    EXPECT_EQ(panel->StopColorButton()->GetFaceColor(), 0x814F3Bu);
    EXPECT_EQ(panel->StopColorButton()->text(), "59 79 129");
    EXPECT_FALSE(panel->GradientFillOn());
    EXPECT_EQ(f.canvas.GetPaintSettings().fillKind, 0);
    // While off, nothing is published: the pattern is empty and the fill kind is 0.
    EXPECT_EQ(g_fillPattern.GetWidth(), 0);

    QTest::mouseClick(panel->Button(CFillPropDlg::kIdUseGradient), Qt::LeftButton);
    EXPECT_EQ(f.canvas.GetPaintSettings().fillKind, 1);
    ASSERT_EQ(g_fillPattern.GetWidth(), kGradientSide);
    EXPECT_EQ(Pixel(g_fillPattern, 40, 0), kFirst);
    EXPECT_TRUE(g_fitPatternToShape);
    // A fill now paints the gradient.
    f.canvas.SetTool(TOOL_FILL);
    // Because the pattern is fitted to the shape, a fill from (5, 5) gets the first colour at the
    // top row and the last at row 31.
    f.Stroke({ { 5, 5 } });
    EXPECT_PRED2(Near, f.At(5, 0), kFirst);
    EXPECT_PRED2(Near, f.At(5, 31), kLast);

    panel->SetGradientFill(false);
    EXPECT_FALSE(panel->GradientFillOn());
    EXPECT_EQ(g_fillPattern.GetWidth(), 0);
}

TEST(FillPropDlg, TransparentStopLeavesTheCheckerboardVisible)
{
    TempSettings settings;
    CanvasFixture f;
    auto panel = Open(f.canvas);
    panel->SetGradientFill(true);
    CIconSlider* slider = panel->TransparencySlider();
    // Full transparency applies to the selected stop, here the first: its alpha becomes 0 in the
    // strip, the rendered image and the pattern.
    slider->SetRangeAndPos(0, 255, 255);
    QApplication::processEvents();
    EXPECT_EQ(panel->Bar()->Bar().Stops()[0].color, 0x003B4F81u);
    EXPECT_EQ(Pixel(panel->GradientImage(), 5, 0) >> 24, 0u);
    EXPECT_EQ(Pixel(g_fillPattern, 5, 0) >> 24, 0u);
    // The transparent area shows the checkerboard, grey at x 5 and white at x 15.
    EXPECT_EQ(Pixel(panel->DisplayImage(), 5, 0), 0xFF808080u);
    EXPECT_EQ(Pixel(panel->DisplayImage(), 15, 0), 0xFFFFFFFFu);
}

TEST(FillPropDlg, TypeAndPlacementReachThePublishedGradient)
{
    TempSettings settings;
    CanvasFixture f;
    auto panel = Open(f.canvas);
    panel->SetGradientFill(true);
    panel->TypeCombo()->setCurrentIndex(kGradientRadial);
    // Radial: the centre of the 128-pixel image is at (64, 64), so a point to its right takes the
    // last colour.
    EXPECT_EQ(Pixel(g_fillPattern, 100, 64), kLast); // right of the centre
    EXPECT_EQ(Pixel(g_fillPattern, 100, 64), Pixel(panel->GradientImage(), 100, 64));

    // A right drag turns the angular types only.
    panel->Preview()->OnRButtonDown(QPoint(32, 50)); // straight below: 0 degrees
    panel->Preview()->OnMouseMove(QPoint(52, 32), false, true, false, false); // right: 90
    panel->Preview()->OnButtonUp();
    QApplication::processEvents();
    // The rotation becomes 90 while the angle stays 180, and the point below the centre takes the
    // colour halfway along the strip.
    EXPECT_EQ(panel->Preview()->m_nRotation, 90);
    EXPECT_EQ(panel->Preview()->m_nAngle, 180);
    EXPECT_EQ(Pixel(g_fillPattern, 64, 100), panel->Bar()->Bar().GetColorAt(0.5));

    // A left drag with Shift places the centre and snaps the linear direction.
    panel->TypeCombo()->setCurrentIndex(kGradientLinear);
    panel->Preview()->OnLButtonDown(QPoint(40, 40));
    panel->Preview()->OnMouseMove(QPoint(20, 20), true, false, true, false); // -135 degrees
    panel->Preview()->OnButtonUp();
    QApplication::processEvents();
    EXPECT_EQ(panel->Preview()->m_nAngle, -90);
    EXPECT_EQ(panel->Preview()->m_nOffsetX, -12);
    EXPECT_EQ(Pixel(g_fillPattern, 0, 64), kFirst); // -90: the first colour along the left

    // Destroying the panel is followed by reading its stored settings back from the profile.
    panel.reset();
    EXPECT_EQ(GetProfileInt(kFillSection, "Type", -1), kGradientLinear);
    EXPECT_EQ(GetProfileInt(kFillSection, "Angle", 0), -90);
    EXPECT_EQ(GetProfileInt(kFillSection, "X offset", 0), -12);
}

TEST(FillPropDlg, StripChangesReachTheColourButton)
{
    TempSettings settings;
    CanvasFixture f;
    // An out-of-range stored type of 40 opens as linear.
    WriteProfileInt(kFillSection, "Type", 40);
    auto panel = Open(f.canvas);
    EXPECT_EQ(panel->TypeCombo()->currentIndex(), kGradientLinear);
    CColorGradientBarSTWidget* bar = panel->Bar();
    const int x = bar->width() / 2;
    // A click mid-strip adds a third stop between the two ends and selects it as stop 1.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
    QApplication::processEvents();
    ASSERT_EQ(bar->Bar().Stops().size(), 3u);
    ASSERT_EQ(bar->Bar().GetSelectedStop(), 1);
    const uint32_t middle = bar->Bar().Stops()[1].color;
    // The button shows the stop colour with its low and high bytes swapped and alpha dropped.
    EXPECT_EQ(panel->StopColorButton()->GetFaceColor(), ((middle & 0xFF) << 16) | (middle & 0xFF00) | ((middle >> 16) & 0xFF));

    // COLORREF 0x0000FF is red, so the stop becomes opaque 0xFFFF0000 and the button reads 255 0
    // 0.
    panel->StopColorButton()->SetColor(0x0000FF); // red, as a COLORREF
    panel->OnCommand(CFillPropDlg::kIdStopColor);
    EXPECT_EQ(bar->Bar().Stops()[1].color, 0xFFFF0000u);
    EXPECT_EQ(panel->StopColorButton()->text(), "255 0 0");

    // Reversing swaps the ends, so the first stop now has kLast.
    QTest::mouseClick(panel->Button(CFillPropDlg::kIdReverse), Qt::LeftButton);
    EXPECT_EQ(bar->Bar().Stops()[0].color, kLast);
    panel.reset();
    std::vector<uint8_t> colors;
    ASSERT_TRUE(GetProfileBinary(kFillSection, "Colors", colors));
    // Three stops are stored at 4 bytes each: 12 bytes.
    EXPECT_EQ(colors.size(), 12u);
}

// The strip is a client-edge panel: a one-pixel sunken frame in the system colours around the
// strip, whose own frame and markers are placed in the client area inside it.
TEST(FillPropDlg, TheStripSitsInASunkenFrameAndTakesClicksInItsClientArea)
{
    TempSettings settings;
    CanvasFixture f;
    auto panel = Open(f.canvas);
    CColorGradientBarSTWidget* bar = panel->Bar();
    ASSERT_TRUE(bar->HasThemedBorder());
    const QRect client = bar->ClientRect();
    // The client area is the widget inset by one pixel on each side, and the strip's own client
    // width matches it.
    EXPECT_EQ(client, bar->rect().adjusted(1, 1, -1, -1));
    EXPECT_EQ(bar->Bar().ClientRect().right, client.width());
    const QImage image = bar->grab().toImage();
    const int midY = bar->height() / 2;
    // A shadow left edge and a highlight right edge give the sunken look.
    EXPECT_EQ(qn::ui::ToColorRef(image.pixelColor(0, midY)), qn::ui::GetSysColor(qn::ui::SysColor::ButtonShadow));
    EXPECT_EQ(qn::ui::ToColorRef(image.pixelColor(bar->width() - 1, midY)),
        qn::ui::GetSysColor(qn::ui::SysColor::ButtonHighlight));

    // The last marker's rightmost client column: a click there picks the stop, one column
    // further right (past the strip) would add one.
    const CColorGradientBarST& strip = bar->Bar();
    ASSERT_EQ(strip.Stops().size(), 2u);
    // The point is given in widget coordinates, at stop 1's x plus the marker size, offset into
    // the client area and 5 pixels down.
    const QPoint onMarker = bar->ClientRect().topLeft() + QPoint(strip.GetStopX(1) + kGradientMarkerSize, 5);
    QTest::mouseMove(bar, onMarker);
    ASSERT_EQ(strip.GetHoverStop(), 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, onMarker);
    // A click on a marker selects that stop; it does not add a new one.
    EXPECT_EQ(strip.Stops().size(), 2u);
    EXPECT_EQ(strip.GetSelectedStop(), 1);
}
