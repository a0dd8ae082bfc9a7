/*
 * Checks the paint canvas widget end to end: a fixture shows an 8x8 white picture at zoom 10 with
 * an undo history, and each test drives it with mouse events, scroll bars, pop-ups or dialogs,
 * then reads the picture's pixels or a grab of the widget. Image pixel (x, y) covers the ten
 * device pixels from the area's image origin plus 10x and 10y, so grabs are read at those offsets.
 * Mouse events take logical positions, so the helpers divide device offsets by the device pixel
 * ratio.
 */
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "image/PaintOptions.h"

#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct WidgetFixture
{
    WidgetFixture()
    {
        // Painting options and canvas globals are shared state; resetting them first keeps an
        // earlier test's tool or colours out of this one, and the destructor resets the options
        // again on the way out.
        ResetPaintingOptions();
        ResetCanvasGlobals();
        g_antiAliasing = false;
        // Every pixel starts opaque white (0xFFFFFFFF), which the tests compare against as the
        // untouched colour.
        image.Create(8, 8, false);
        image.Fill(0xFFFFFFFF);
        widget.resize(200, 200);
        widget.show();
        widget.Area().SetImage(&image, &history);
        widget.Area().SetZoom(10);
    }
    ~WidgetFixture() { ResetPaintingOptions(); }

    // Declared before widget so both outlive it: members are destroyed in reverse order, and the
    // area was given their addresses in the constructor.
    CPaintDib image;
    CUndoHistory history;
    CImagePaintAreaWidget widget;
};

} // namespace

TEST(ImagePaintAreaWidget, ShowsEachImagePixelAsASharpSquare)
{
    WidgetFixture f;
    f.image.SetPixel(2, 3, 0xFF102030);
    // The grab holds device pixels, as the canvas renders them.
    const QImage shot = f.widget.grab().toImage();
    // A logical width of 200 times the ratio proves the grab is in device pixels, so origin
    // offsets can be used on it unscaled.
    ASSERT_EQ(shot.width(), int(std::lround(200 * f.widget.devicePixelRatioF())));
    const POINT origin = f.widget.Area().ImageOrigin();
    // Every device pixel of the block takes the image pixel, none a blend of its neighbours.
    for (int dy = 0; dy < 10; ++dy)
        for (int dx = 0; dx < 10; ++dx) {
            // Pixel (2, 3) at zoom 10 covers device columns origin+20 to 29 and rows origin+30 to
            // 39.
            const QPoint at(origin.x + 20 + dx, origin.y + 30 + dy);
            EXPECT_EQ(shot.pixel(at) & 0xFFFFFF, 0x102030u) << dx << ", " << dy;
        }
    // Columns 19 and 30 belong to pixels 1 and 3, so the block has hard edges on both sides.
    EXPECT_EQ(shot.pixel(origin.x + 19, origin.y + 30) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shot.pixel(origin.x + 30, origin.y + 30) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ImagePaintAreaWidget, MouseStrokesPaintAndUndoIsAnnounced)
{
    WidgetFixture f;
    QSignalSpy undo(&f.widget, &CImagePaintAreaWidget::undoEnabled);
    QSignalSpy modified(&f.widget, &CImagePaintAreaWidget::modified);
    f.widget.Area().SetTool(TOOL_FILLED_RECT);
    f.widget.Area().SetFirstColor(0xFF0000FF);
    const POINT origin = f.widget.Area().ImageOrigin();
    const qreal ratio = f.widget.devicePixelRatioF();
    // Aims at the centre of pixel (x, y)'s block: for (1, 1) that is origin+15 device pixels on
    // each axis, then divided by the ratio.
    auto at = [&](int x, int y) {
        return QPoint(int((origin.x + x * 10 + 5) / ratio), int((origin.y + y * 10 + 5) / ratio));
    };
    QTest::mousePress(&f.widget, Qt::LeftButton, Qt::NoModifier, at(1, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(at(4, 5)), f.widget.mapToGlobal(QPointF(at(4, 5))),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.widget, &move);
    QTest::mouseRelease(&f.widget, Qt::LeftButton, Qt::NoModifier, at(4, 5));
    // The filled rectangle reaches both dragged pixels, (1, 1) and (4, 5); pixels are stored row
    // by row, 8 per row, and (4, 6) just below stays white.
    EXPECT_EQ(f.image.GetPixels()[1 * 8 + 1], 0xFF0000FFu);
    EXPECT_EQ(f.image.GetPixels()[5 * 8 + 4], 0xFF0000FFu);
    EXPECT_EQ(f.image.GetPixels()[6 * 8 + 4], 0xFFFFFFFFu);
    // undoEnabled may fire more than once during the stroke; only its last value must be true,
    // while modified must fire exactly once.
    ASSERT_GE(undo.count(), 1);
    EXPECT_TRUE(undo.last().at(0).toBool());
    EXPECT_EQ(modified.count(), 1);

    f.widget.Area().Undo(true, false);
    EXPECT_EQ(f.image.GetPixels()[1 * 8 + 1], 0xFFFFFFFFu);
}

TEST(ImagePaintAreaWidget, ScrollBarsFollowTheZoomAndScrollTheView)
{
    WidgetFixture f;
    EXPECT_FALSE(f.widget.findChildren<QScrollBar*>()[0]->isVisible());
    f.widget.resize(60, 60); // smaller than 161 device pixels at any ratio up to 2
    // At the largest zoom the 8-pixel picture no longer fits 60 logical pixels, so the horizontal
    // bar appears, its range mirrors the area's bar model, and moving it scrolls the area.
    f.widget.Area().SetZoom(kMaxZoomLevel);
    QScrollBar* horizontal = nullptr;
    for (QScrollBar* bar : f.widget.findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Horizontal)
            horizontal = bar;
    ASSERT_NE(horizontal, nullptr);
    EXPECT_TRUE(horizontal->isVisible());
    EXPECT_EQ(horizontal->maximum(), f.widget.Area().HorizontalBar().maximum);
    horizontal->setValue(30);
    EXPECT_EQ(f.widget.Area().GetScrollX(), 30);
}

TEST(ImagePaintAreaWidget, NoticesArePostedNotSent)
{
    WidgetFixture f;
    QSignalSpy notices(&f.widget, &CImagePaintAreaWidget::canvasNotice);
    f.widget.Area().SetTool(TOOL_HOTSPOT);
    const POINT origin = f.widget.Area().ImageOrigin();
    const qreal ratio = f.widget.devicePixelRatioF();
    const QPoint at(int((origin.x + 35) / ratio), int((origin.y + 45) / ratio));
    QTest::mouseClick(&f.widget, Qt::LeftButton, Qt::NoModifier, at);
    // Nothing arrives during the click itself; the notice is queued and comes only once wait runs
    // the event loop.
    EXPECT_EQ(notices.count(), 0);
    ASSERT_TRUE(notices.wait(1000));
    EXPECT_EQ(notices.at(0).at(0).toInt(), kCanvasNoticeHotspot);
    // The click at origin+35, +45 falls in pixel (3, 4), which becomes the anchor.
    EXPECT_EQ(f.widget.Area().GetAnchorPoint(), (POINT { 3, 4 }));
}

// With the ellipse tool, puts the pointer over image pixel (3, 3) and gives where it is.
QPoint PointAtCrosshairPixel(WidgetFixture& f)
{
    f.widget.Area().SetTool(TOOL_ELLIPSE);
    const POINT origin = f.widget.Area().ImageOrigin();
    const qreal ratio = f.widget.devicePixelRatioF();
    const QPoint pointer(int((origin.x + 3 * 10 + 5) / ratio), int((origin.y + 3 * 10 + 5) / ratio));
    // The real cursor is moved because the crosshair is drawn where the pointer is, not where the
    // last event was.
    QCursor::setPos(f.widget.mapToGlobal(pointer));
    return pointer;
}

// Image pixel (6, 3) lies on the crosshair's row: white, inverted to black.
bool Crossed(WidgetFixture& f)
{
    const POINT origin = f.widget.Area().ImageOrigin();
    const QImage shot = f.widget.grab().toImage();
    // Device offset 65, 35 is the centre of pixel (6, 3), three pixels right of the pointer on its
    // row.
    return (shot.pixel(origin.x + 65, origin.y + 35) & 0xFFFFFF) == 0;
}

// The crosshair follows the pointer over the canvas, and goes as soon as a pop-up list or
// menu opened over the canvas takes the pointer.
TEST(ImagePaintAreaWidget, APopUpOverTheCanvasTakesTheCrosshairAway)
{
    WidgetFixture f;
    const QPoint pointer = PointAtCrosshairPixel(f);
    ASSERT_TRUE(Crossed(f));
    QMenu menu;
    menu.addAction("Item");
    // Opening 10 pixels up and left of the pointer puts the pointer inside the menu.
    menu.popup(f.widget.mapToGlobal(pointer) - QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, 60000));
    EXPECT_FALSE(Crossed(f));
    menu.close();
    EXPECT_TRUE(Crossed(f));
}

// A question or dialog, wherever it opens, takes the crosshair away at once (the canvas is
// repainted), and its closing brings it back under the pointer.
TEST(ImagePaintAreaWidget, AQuestionTakesTheCrosshairAwayUntilItCloses)
{
    WidgetFixture f;
    PointAtCrosshairPixel(f);
    ASSERT_TRUE(Crossed(f));

    struct PaintCount : QObject
    {
        int paints = 0;
        // Counts paint events and returns false so every paint still happens; the test waits for a
        // repaint instead of a fixed delay.
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } count;
    f.widget.installEventFilter(&count);
    QDialog question;
    question.setModal(true);
    // The dialog sits 400 pixels right of the widget's left edge at the top of the screen, away
    // from the pointer.
    question.setGeometry(f.widget.mapToGlobal(QPoint(0, 0)).x() + 400, 0, 100, 60);
    question.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&question, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > 0; }, 60000));
    EXPECT_FALSE(Crossed(f));

    count.paints = 0;
    question.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > 0; }, 60000));
    EXPECT_TRUE(Crossed(f));
}
