// The main window's tool column and its Undo and Redo buttons: one toggle
// button per drawing tool, the anti-aliasing and transparent-mode switches and
// the four channel locks, with pictures drawn here. A click reaches the
// window's command routing by the button's identifier; the window keeps the
// pressed states in step with the canvas.

#include "app/widgets/ToolButtons.h"

#include "app/widgets/ProgramIcons.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/IconResources.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace qn::app {
namespace {

using Drawing = std::function<void(QPainter&)>;

// Fill colours for the filled tools, the blur, the eraser, the colour swap, the switches and the
// alpha lock.
constexpr QColor kPaint(70, 150, 210);
constexpr QColor kPink(236, 150, 170);
constexpr QColor kGrey(150, 156, 164);

// Draws one bold 12-pixel letter centred in the 16 by 16 cell that every picture shares; the font
// and pen set here stay on the painter after the call.
void Letter(QPainter& p, const QColor& colour, const QString& text)
{
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// One arrow serves both buttons: Undo draws it as it is, and Redo mirrors the 16-pixel cell so
// that x becomes 16 - x, putting the head on the right. save and restore keep the mirror, pen and
// brush from reaching the caller's painter.
void CurvedArrow(QPainter& p, bool back)
{
    p.save();
    if (!back) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(Pen(kBlue, 1.8));
    QPainterPath arc;
    arc.moveTo(4, 6);
    arc.cubicTo(8, 2.5, 14, 4, 13, 10);
    arc.lineTo(12, 13);
    p.drawPath(arc);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({ QPointF(2, 3), QPointF(2.5, 8.5), QPointF(7.5, 7) }));
    p.restore();
}

// An icon identifier and the drawing registered for it.
struct SButtonPicture
{
    unsigned icon;
    Drawing draw;
};

// Built on the first call and then kept. Every drawing works in a 16 by 16 cell, and half-pixel
// coordinates such as 2.5 put the edges of 1-pixel strokes on pixel boundaries.
const std::vector<SButtonPicture>& Pictures()
{
    static const std::vector<SButtonPicture> pictures = {
        { kIconUndo, [](QPainter& p) { CurvedArrow(p, true); } },
        { kIconRedo, [](QPainter& p) { CurvedArrow(p, false); } },
        { kIconToolSelect,
            [](QPainter& p) {
                // A dotted rectangle, 2 pixels on and 2 off, stands for the selection.
                QPen dashed = Pen(kInk, 1);
                dashed.setDashPattern({ 2, 2 });
                p.setPen(dashed);
                p.drawRect(QRectF(2.5, 3.5, 11, 9));
            } },
        { kIconToolPen,
            [](QPainter& p) {
                p.setPen(Pen(kInk, 1));
                p.setBrush(kFolder);
                p.drawPolygon(QPolygonF(
                    { QPointF(11, 2), QPointF(14, 5), QPointF(5, 14), QPointF(2, 14), QPointF(2, 11) }));
            } },
        { kIconToolLine,
            [](QPainter& p) {
                p.setPen(Pen(kInk, 1.6));
                p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
            } },
        { kIconToolRect,
            [](QPainter& p) {
                p.setPen(Pen(kInk, 1.2));
                p.drawRect(QRectF(2.5, 3.5, 11, 9));
            } },
        { kIconToolFilledRect,
            [](QPainter& p) {
                p.setPen(Pen(kInk, 1.2));
                p.setBrush(kPaint);
                p.drawRect(QRectF(2.5, 3.5, 11, 9));
            } },
        { kIconToolEllipse,
            [](QPainter& p) {
                p.setPen(Pen(kInk, 1.2));
                p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
            } },
        { kIconToolFilledEllipse,
            [](QPainter& p) {
                p.setPen(Pen(kInk, 1.2));
                p.setBrush(kPaint);
                p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
            } },
        { kIconToolPolyline,
            [](QPainter& p) {
                p.setPen(Pen(kInk, 1.4));
                p.drawPolyline(QPolygonF(
                    { QPointF(2, 13), QPointF(5, 4), QPointF(9, 11), QPointF(12, 3), QPointF(14, 8) }));
            } },
        { kIconToolPolygon,
            [](QPainter& p) {
                p.setPen(Pen(kInk, 1.2));
                p.setBrush(kPaint);
                p.drawPolygon(QPolygonF(
                    { QPointF(2, 12), QPointF(5, 3), QPointF(13, 5), QPointF(14, 13), QPointF(8, 9) }));
            } },
        { kIconToolFill,
            [](QPainter& p) {
                // A tilted square for the bucket and a drop beside it at the lower right.
                p.setPen(Pen(kInk, 1));
                p.setBrush(kPaper);
                p.drawPolygon(QPolygonF({ QPointF(2, 8), QPointF(8, 2), QPointF(13, 7), QPointF(7, 13) }));
                p.setBrush(kPaint);
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(11.5, 9.5, 3.5, 5));
            } },
        { kIconToolPickColor,
            [](QPainter& p) {
                p.setPen(Pen(kInk, 1.8));
                p.drawLine(QPointF(3, 13), QPointF(10, 6));
                p.setPen(Pen(kInk, 1));
                p.setBrush(kInk);
                p.drawEllipse(QRectF(9.5, 2, 4.5, 4.5));
            } },
        { kIconToolText, [](QPainter& p) { Letter(p, kInk, "A"); } },
        { kIconToolReplaceColors,
            [](QPainter& p) {
                p.setPen(Pen(kInk, 1));
                p.setBrush(kPink);
                p.drawRect(QRectF(1.5, 1.5, 8, 8));
                p.setBrush(kPaint);
                p.drawRect(QRectF(6.5, 6.5, 8, 8));
            } },
        { kIconToolEraser,
            [](QPainter& p) {
                // Two shapes share the edge from (4, 7) to (9, 12): the pink body and the
                // paper-coloured tip.
                p.setPen(Pen(kInk, 1));
                p.setBrush(kPink);
                p.drawPolygon(QPolygonF({ QPointF(9, 2), QPointF(14, 7), QPointF(9, 12), QPointF(4, 7) }));
                p.setBrush(kPaper);
                p.drawPolygon(QPolygonF({ QPointF(4, 7), QPointF(9, 12), QPointF(7, 14), QPointF(2, 9) }));
            } },
        { kIconToolBlur,
            [](QPainter& p) {
                // Paint fading from the centre to transparent at radius 7 gives a blurred spot.
                QRadialGradient soft(QPointF(8, 8), 7);
                soft.setColorAt(0, kPaint);
                soft.setColorAt(1, Qt::transparent);
                p.setPen(Qt::NoPen);
                p.setBrush(soft);
                p.drawEllipse(QPointF(8, 8), 7, 7);
            } },
        { kIconScreenCapture,
            [](QPainter& p) {
                // A screen with the pointer's cross over it.
                p.setPen(Pen(kInk, 1.2));
                p.setBrush(kPaper);
                p.drawRect(QRectF(1.5, 2.5, 13, 9));
                p.drawLine(QPointF(5.5, 14), QPointF(10.5, 14));
                p.setPen(Pen(kRed, 1.4));
                p.drawLine(QPointF(8, 4.5), QPointF(8, 9.5));
                p.drawLine(QPointF(5.5, 7), QPointF(10.5, 7));
            } },
        { kIconAntiAliasing,
            [](QPainter& p) {
                // A wide grey stroke under a thin ink one shows the line's smoothed edge.
                p.setPen(Pen(kGrey, 3));
                p.drawLine(QPointF(3, 13), QPointF(13, 3));
                p.setPen(Pen(kInk, 1.4));
                p.drawLine(QPointF(3, 13), QPointF(13, 3));
            } },
        { kIconTransparentMode,
            [](QPainter& p) {
                p.setPen(Qt::NoPen);
                // A 4 by 4 checkerboard of 3-pixel squares covering (2, 2) to (14, 14); (x + y) %
                // 2 alternates the colours, so (0, 0) is paper and (1, 0) is grey.
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) {
                        p.setBrush((x + y) % 2 ? kGrey : kPaper);
                        p.drawRect(QRectF(2 + 3 * x, 2 + 3 * y, 3, 3));
                    }
            } },
        { kIconLockRed, [](QPainter& p) { Letter(p, QColor(196, 40, 40), "R"); } },
        { kIconLockGreen, [](QPainter& p) { Letter(p, QColor(30, 140, 50), "G"); } },
        { kIconLockBlue, [](QPainter& p) { Letter(p, QColor(40, 80, 200), "B"); } },
        { kIconLockAlpha, [](QPainter& p) { Letter(p, kGrey.darker(140), "A"); } },
    };
    return pictures;
}

} // namespace

void RegisterToolButtonIcons()
{
    // Every picture in the table is registered under its icon, Undo and Redo among them; the
    // disabled forms reuse the same arrow drawings through FadedGlyph instead of having drawings
    // of their own.
    for (const SButtonPicture& picture : Pictures())
        qn::ui::RegisterIconResource(picture.icon, Glyph(picture.draw));
    // Undo and Redo are disabled whenever the image has nothing to undo or redo.
    qn::ui::RegisterIconResource(
        kIconUndoDisabled, [] { return FadedGlyph([](QPainter& p) { CurvedArrow(p, true); }); });
    qn::ui::RegisterIconResource(
        kIconRedoDisabled, [] { return FadedGlyph([](QPainter& p) { CurvedArrow(p, false); }); });
}

const std::vector<SToolColumnButton>& ToolColumnButtons()
{
    // Two buttons a row: the tools, then, past a gap, the painting switches and the locks.
    static const std::vector<SToolColumnButton> buttons = [] {
        std::vector<SToolColumnButton> list;
        // place counts only the tools that have a button, so a tool without one leaves no gap;
        // place / 2 gives the row and place % 2 the column, so the fifth button (place 4) lands in
        // row 2, column 0.
        int place = 0;
        for (const STool& t : kTools)
            if (t.button != 0) {
                list.push_back({ t.button, t.icon, place / 2, place % 2 });
                ++place;
            }
        // The screen capture button takes the place after the last tool button.
        list.push_back({ kIdScreenCaptureButton, kIconScreenCapture, place / 2, place % 2 });
        // The switches and the locks sit at fixed rows 8 to 10, two to a row, whatever the number
        // of tools.
        const SToolColumnButton switches[] = {
            { kIdAntiAliasingButton, kIconAntiAliasing, 8, 0 },
            { kIdTransparentModeButton, kIconTransparentMode, 8, 1 },
            { kIdLockRed, kIconLockRed, 9, 0 },
            { kIdLockGreen, kIconLockGreen, 9, 1 },
            { kIdLockBlue, kIconLockBlue, 10, 0 },
            { kIdLockAlpha, kIconLockAlpha, 10, 1 },
        };
        list.insert(list.end(), std::begin(switches), std::end(switches));
        return list;
    }();
    return buttons;
}

int ToolButtonOf(int tool)
{
    // IsTool keeps the index inside kTools; a value outside it gives 0, as does a tool whose
    // button field is 0.
    return IsTool(tool) ? kTools[size_t(tool)].button : 0;
}

} // namespace qn::app
