/*
 * Tests for CMemDCEx, which redirects drawing through a QPainter to an off-screen picture of one
 * rectangle in target coordinates. The rectangle is either given or taken from the painter's clip
 * box. When the object is destroyed at the end of each inner block, only that rectangle is copied
 * back to the target. On a printing device such as a PDF writer, it draws straight through with no
 * off-screen picture. Canvas supplies a plain 40x30 target so the tests can probe single pixels.
 */
#include "ui/GdiPaint.h"
#include "ui/MemDCEx.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qn::ui;

namespace {

QImage Canvas(QColor fill)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

} // namespace

TEST(MemDCExTest, DrawsAtTargetCoordinatesAndCopiesBackOnlyItsRectangle)
{
    QImage target = Canvas(Qt::white);
    {
        QPainter painter(&target);
        // The right and bottom edges are exclusive, so the item covers pixels 10 to 19 across and
        // 5 to 14 down.
        RECT item { 10, 5, 20, 15 };
        CMemDCEx dc(&painter, &item);
        FillSolidRect(dc, item, Rgb(255, 0, 0));
        FillSolidRect(dc, RECT { 0, 0, 40, 30 }, Rgb(0, 0, 255));
        FillSolidRect(dc, RECT { 12, 7, 13, 8 }, Rgb(0, 255, 0));
    }
    // Pixels just outside the item, (9,5) and (20,14), stay white although the second fill covered
    // the whole canvas.
    EXPECT_EQ(target.pixelColor(9, 5), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(20, 14), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(12, 7), QColor(0, 255, 0));
    // The big fill landed in the off-screen picture, which covers the item rectangle only.
    EXPECT_EQ(target.pixelColor(10, 5), QColor(0, 0, 255));
    EXPECT_EQ(target.pixelColor(19, 14), QColor(0, 0, 255));
    EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::white));
}

TEST(MemDCExTest, CopyTargetKeepsWhatTheTargetShowedAndANewBitmapDoesNot)
{
    QImage target = Canvas(QColor(10, 20, 30));
    {
        QPainter painter(&target);
        RECT r { 5, 5, 15, 15 };
        // With true, the off-screen picture starts from the target's pixels, so copying it back
        // unchanged leaves the colour in place.
        CMemDCEx dc(&painter, &r, true);
    }
    EXPECT_EQ(target.pixelColor(7, 7), QColor(10, 20, 30));
    {
        QPainter painter(&target);
        RECT r { 5, 5, 15, 15 };
        CMemDCEx dc(&painter, &r, false);
    }
    // With false, the picture starts black and overwrites the rectangle, while (4,4) just outside
    // it keeps the old colour.
    EXPECT_EQ(target.pixelColor(7, 7), QColor(Qt::black));
    EXPECT_EQ(target.pixelColor(4, 4), QColor(10, 20, 30));
}

TEST(MemDCExTest, WithoutARectangleTheClipBoxIsDrawn)
{
    QImage target = Canvas(Qt::white);
    {
        QPainter painter(&target);
        painter.setClipRect(QRect(2, 3, 6, 4));
        CMemDCEx dc(&painter);
        // The clip of 6x4 at (2,3) becomes a RECT with exclusive right and bottom edges, 8 and 7.
        EXPECT_EQ(dc.Rect(), (RECT { 2, 3, 8, 7 }));
        FillSolidRect(dc, RECT { 0, 0, 40, 30 }, Rgb(255, 0, 0));
    }
    EXPECT_EQ(target.pixelColor(2, 3), QColor(255, 0, 0));
    EXPECT_EQ(target.pixelColor(7, 6), QColor(255, 0, 0));
    // Column 8 is outside the clip box, so the full-canvas fill does not reach it.
    EXPECT_EQ(target.pixelColor(8, 6), QColor(Qt::white));
}

TEST(MemDCExTest, AnEmptyRectangleShowsNothing)
{
    QImage target = Canvas(Qt::white);
    {
        QPainter painter(&target);
        // A zero-width rectangle: nothing drawn into it reaches the target.
        RECT r { 5, 5, 5, 20 };
        CMemDCEx dc(&painter, &r);
        FillSolidRect(dc, RECT { 0, 0, 40, 30 }, Rgb(255, 0, 0));
    }
    EXPECT_EQ(target, Canvas(Qt::white));
}

TEST(MemDCExTest, APrintedPageIsDrawnStraightThrough)
{
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath("page.pdf"));
    QPainter painter(&pdf);
    {
        CMemDCEx dc(&painter);
        EXPECT_FALSE(dc.IsOffScreen());
        EXPECT_TRUE(dc.Rect().IsEmpty());
        FillSolidRect(dc, RECT { 0, 0, 10, 10 }, Rgb(255, 0, 0));
    }
    // After the object is gone the painter is still active, so later page drawing can go on.
    EXPECT_TRUE(painter.isActive());
}
