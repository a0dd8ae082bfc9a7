/*
 * Checks the mouse cursors the canvas shows for its tools. Drawn tool cursors must be 32-point
 * bitmaps at the requested device pixel ratio, and each hotspot must land on an opaque, dark
 * pixel. Arrow and resize cursors must stay Qt's own shapes. A paint area inside a window must set
 * the fill tool's bitmap on hover and unset its own cursor for the text tool.
 */
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "canvas/widgets/ToolCursors.h"
#include "image/PaintOptions.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

TEST(ToolCursors, ToolsGetDrawnPicturesWithHotspotsOnInkAtScalesOneAndTwo)
{
    const CanvasCursor drawn[] = { CanvasCursor::Pen, CanvasCursor::Fill, CanvasCursor::Line,
        CanvasCursor::Rectangle, CanvasCursor::Ellipse, CanvasCursor::PickColor, CanvasCursor::Polyline };
    for (qreal ratio : { 1.0, 2.0 }) {
        for (CanvasCursor id : drawn) {
            SCOPED_TRACE(testing::Message() << "cursor " << int(id) << " at " << ratio);
            const QCursor cursor = ToolCursor(id, ratio);
            ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
            const QPixmap pixmap = cursor.pixmap();
            // The pixmap holds 32 logical points, so at ratio 2 it is 64 physical pixels wide.
            EXPECT_EQ(pixmap.width(), int(32 * ratio));
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
            const QPoint hot = cursor.hotSpot();
            // The hotspot is given in logical points, hence the 0 to 31 bounds at both ratios.
            ASSERT_TRUE(hot.x() >= 0 && hot.y() >= 0 && hot.x() < 32 && hot.y() < 32)
                << hot.x() << ", " << hot.y();
            const QImage image = pixmap.toImage();
            // Scaling the hotspot by the ratio finds the matching physical pixel. An opaque pixel
            // with grey below 0x40 means the click point sits on the picture's dark ink rather
            // than on a transparent gap or a light outline.
            const QRgb at = image.pixel(int(hot.x() * ratio), int(hot.y() * ratio));
            EXPECT_EQ(qAlpha(at), 255);
            EXPECT_LT(qGray(at), 0x40);
        }
    }
}

TEST(ToolCursors, ArrowsStayTheSystemShapes)
{
    const std::pair<CanvasCursor, Qt::CursorShape> table[]
        = { { CanvasCursor::Arrow, Qt::ArrowCursor }, { CanvasCursor::SizeNWSE, Qt::SizeFDiagCursor },
              { CanvasCursor::SizeNESW, Qt::SizeBDiagCursor }, { CanvasCursor::SizeNS, Qt::SizeVerCursor },
              { CanvasCursor::SizeWE, Qt::SizeHorCursor }, { CanvasCursor::SizeAll, Qt::SizeAllCursor } };
    for (const auto& [id, shape] : table)
        EXPECT_EQ(ToolCursor(id, 1.0).shape(), shape) << int(id);
}

TEST(ToolCursors, CanvasShowsTheToolsCursorAndDefaultUnsetsIt)
{
    ResetPaintingOptions();
    ResetCanvasGlobals();
    CPaintDib image;
    image.Create(8, 8, false);
    image.Fill(0xFFFFFFFF);
    CUndoHistory history;
    // Inside a window, as in the program: only a child goes back to its parent's cursor.
    QWidget window;
    CImagePaintAreaWidget widget(&window);
    widget.resize(200, 200);
    window.show();
    widget.Area().SetImage(&image, &history);
    widget.Area().SetZoom(10);
    const QPointF inside = widget.rect().center();
    auto hover = [&widget, inside] {
        QMouseEvent move(QEvent::MouseMove, inside, widget.mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
    };

    widget.Area().SetTool(TOOL_FILL);
    hover();
    // The expected cursor is built at the widget's own ratio, so hotspot and pixmap can be
    // compared exactly.
    const QCursor expected = ToolCursor(CanvasCursor::Fill, widget.devicePixelRatioF());
    ASSERT_TRUE(widget.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(widget.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(widget.cursor().hotSpot(), expected.hotSpot());
    EXPECT_EQ(widget.cursor().pixmap().toImage(), expected.pixmap().toImage());

    widget.Area().SetTool(TOOL_TEXT);
    hover();
    // With WA_SetCursor cleared, the widget has unset its cursor and shows its parent window's
    // instead.
    EXPECT_FALSE(widget.testAttribute(Qt::WA_SetCursor));
    ResetPaintingOptions();
}
