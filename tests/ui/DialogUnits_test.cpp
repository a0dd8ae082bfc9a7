#include "ui/DialogUnits.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qn::ui;

namespace {

QFont DesktopFontAtPixels(int pixels)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// At the default desktop font the units are those the layouts were made at: 6 x 13 pixel base
// units, halves rounded away from zero.
TEST(DialogUnits, TheDefaultFontKeepsTheSixByThirteenBaseUnits)
{
    ASSERT_EQ(QFontInfo(QApplication::font()).pixelSize(), 12) << "the tests run at 96 DPI";
    const CDialogUnits units = CDialogUnits::OfFont(QApplication::font());
    EXPECT_EQ(units, CDialogUnits());
    QWidget window;
    EXPECT_EQ(CDialogUnits::Of(&window), CDialogUnits());
    struct SCase
    {
        int units, x, y;
    };
    for (const SCase& c : { SCase { 0, 0, 0 }, SCase { 1, 2, 2 }, SCase { 2, 3, 3 }, SCase { 3, 5, 5 },
             SCase { 4, 6, 7 }, SCase { 58, 87, 94 }, SCase { 206, 309, 335 }, SCase { -3, -5, -5 } }) {
        EXPECT_EQ(units.ToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(units.ToPixelsY(c.units), c.y) << c.units;
    }
    EXPECT_EQ(units.Rect(3, 5, 50, 14), QRect(5, 8, 75, 23));
    EXPECT_EQ(units.ScaledRect(3, 5, 549, 521), QRect(3, 5, 549, 521));
}

// A larger font grows the units with its letters' average width and its lines' height; a window
// takes the units of its own font.
TEST(DialogUnits, FollowTheFontsWidthAndHeight)
{
    for (int pixels : { 13, 15, 18, 24 }) {
        SCOPED_TRACE(pixels);
        const CDialogUnits units = CDialogUnits::OfFont(DesktopFontAtPixels(pixels));
        const double scale = pixels / 12.0;
        EXPECT_NEAR(units.BaseX(), 6 * scale, 0.5);
        EXPECT_NEAR(units.BaseY(), 13 * scale, 1.0);
        EXPECT_EQ(units.ToPixelsX(200), qRound(200 * units.BaseX() / 4));
        EXPECT_NEAR(units.ScaleX(549), 549 * scale, 549 * 0.08);
        EXPECT_NEAR(units.ScaleY(521), 521 * scale, 521 * 0.08);
        QWidget window;
        window.setFont(DesktopFontAtPixels(pixels));
        EXPECT_EQ(CDialogUnits::Of(&window), units);
    }
    const CDialogUnits narrow = CDialogUnits::OfFont(DesktopFontAtPixels(15));
    const CDialogUnits wide = CDialogUnits::OfFont(DesktopFontAtPixels(18));
    EXPECT_LT(narrow.BaseX(), wide.BaseX());
    EXPECT_LT(narrow.BaseY(), wide.BaseY());
}

// A font smaller than the default (an 8-point desktop font, or smaller still) keeps the default
// units: pictures and the style's paddings do not shrink with it.
TEST(DialogUnits, ASmallerFontKeepsTheDefaultUnits)
{
    for (int pixels : { 6, 9, 10, 11 }) {
        SCOPED_TRACE(pixels);
        const CDialogUnits units = CDialogUnits::OfFont(DesktopFontAtPixels(pixels));
        EXPECT_EQ(units, CDialogUnits());
        EXPECT_EQ(units.ScaledRect(3, 25, 543, 20), QRect(3, 25, 543, 20));
        QWidget window;
        window.setFont(DesktopFontAtPixels(pixels));
        EXPECT_EQ(CDialogUnits::Of(&window), CDialogUnits());
    }
}
