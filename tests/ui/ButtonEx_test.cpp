/*
 * Checks CButtonEx's frame, its client area and its icon. FilledPanel overrides OnPaintClient to
 * flood its client area with one colour. The test can then tell the frame from the client by pixel
 * colour, and check from what reaches the image that client painting is clipped.
 */
#include "ui/ButtonEx.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"
#include "ui/SysColors.h"
#include "ui/WindowDpi.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace qn::ui;

namespace {

// Fills its whole client area, so that what is not client shows as the border.
class FilledPanel : public CButtonEx
{
public:
    using CButtonEx::CButtonEx;
    // The client size handed to the last OnPaintClient call, compared with ClientRect afterwards.
    QSize painted;

protected:
    void OnPaintClient(QPainter& dc, QSize client) override
    {
        painted = client;
        // The fill overshoots the client area by 5 pixels on every side. Any of it found on the
        // border would show that the client paint was not clipped.
        dc.fillRect(QRect(-5, -5, client.width() + 10, client.height() + 10), QColor(1, 2, 3));
    }
};

} // namespace

TEST(ButtonExTest, AClientEdgeBecomesAOnePixelSunkenFrameAroundTheClientArea)
{
    // Built with true as its second argument, the panel has a themed border.
    FilledPanel panel(nullptr, true);
    panel.resize(20, 10);
    ASSERT_TRUE(panel.HasThemedBorder());
    // On a 20 x 10 panel, a one-pixel frame leaves an 18 x 8 client area that starts at (1,1).
    EXPECT_EQ(panel.ClientRect(), QRect(1, 1, 18, 8));
    EXPECT_EQ(panel.ToClient(QPoint(1, 1)), QPoint(0, 0));
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(panel.painted, QSize(18, 8));
    // The left and top edges take the shadow colour and the right and bottom the highlight, which
    // draws a sunken frame.
    EXPECT_EQ(ToColorRef(image.pixelColor(0, 5)), GetSysColor(SysColor::ButtonShadow));
    EXPECT_EQ(ToColorRef(image.pixelColor(5, 0)), GetSysColor(SysColor::ButtonShadow));
    EXPECT_EQ(ToColorRef(image.pixelColor(19, 5)), GetSysColor(SysColor::ButtonHighlight));
    EXPECT_EQ(ToColorRef(image.pixelColor(5, 9)), GetSysColor(SysColor::ButtonHighlight));
    EXPECT_EQ(ToColorRef(image.pixelColor(1, 1)), Rgb(1, 2, 3))
        << "the client paint is clipped to the client area";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel.BorderWidths()[i], 0) << "no visual style measured a border";
}

TEST(ButtonExTest, WithoutAClientEdgeThePanelIsAllClient)
{
    FilledPanel panel;
    panel.resize(20, 10);
    EXPECT_FALSE(panel.HasThemedBorder());
    EXPECT_EQ(panel.ClientRect(), QRect(0, 0, 20, 10));
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(ToColorRef(image.pixelColor(0, 0)), Rgb(1, 2, 3));
    EXPECT_EQ(ToColorRef(image.pixelColor(19, 9)), Rgb(1, 2, 3));
}

// The icon's size is given at 96 DPI; an icon the program lacks leaves the button without one.
TEST(ButtonExTest, AnIconResourceScaledToTheWindowsDpi)
{
    QPixmap green(32, 32);
    green.fill(Qt::green);
    RegisterIconResource(4301, QIcon(green));
    CButtonEx button;
    // The size is scaled per axis from 96 DPI: at 144 DPI, 16 x 12 becomes 24 x 18.
    button.SetIcon(4301, 16, 12);
    EXPECT_FALSE(button.icon().isNull());
    const PackedDpi dpi = WindowPackedDpi(&button);
    EXPECT_EQ(button.iconSize(),
        QSize(MulDivRound(16, int(PackedDpiX(dpi)), 96), MulDivRound(12, int(PackedDpiY(dpi)), 96)));
    // 4399 was never registered, so the icon set before is cleared as well.
    button.SetIcon(4399, 16, 16);
    EXPECT_TRUE(button.icon().isNull());
}
