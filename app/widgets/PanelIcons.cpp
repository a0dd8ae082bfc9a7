// The pictures of the tool panels' buttons: the switches, the pin, help, the pen shapes,
// the corner link and the font.

#include "app/widgets/ProgramIcons.h"
#include "canvas/widgets/CanvasToolPanel.h"
#include "canvas/widgets/EnterTextDlg.h"
#include "canvas/widgets/ToolOptionPanels.h"
#include "ui/IconResources.h"

#include <QPainter>

namespace qn::app {
namespace {

// Drawn on the 16-unit square that Glyph scales to the icon size. When pushed, the head sits at
// the top and the needle below it; otherwise the head is on the right and the needle points left.
void Pin(QPainter& p, bool pushed)
{
    p.setPen(Pen(kInk, 1.4));
    if (pushed) {
        p.drawLine(QPointF(8, 10), QPointF(8, 15));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(4.5, 2.5, 7, 7.5), 1.5, 1.5);
    } else {
        p.drawLine(QPointF(1, 8), QPointF(6, 8));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(6, 4.5, 7.5, 7), 1.5, 1.5);
    }
}

// Two rounded links, one above the other. When joined, a bar runs from the middle of the upper
// link to the middle of the lower one, across the gap at y 7.5 to 8.5.
void Chain(QPainter& p, bool joined)
{
    p.setPen(Pen(kInk, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 1.5, 6, 6), 3, 3);
    p.drawRoundedRect(QRectF(5, 8.5, 6, 6), 3, 3);
    if (joined)
        p.drawLine(QPointF(8, 5), QPointF(8, 11));
}

} // namespace

void RegisterPanelIcons()
{
    using qn::ui::RegisterIconResource;
    RegisterIconResource(kIconSwitchOn, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1));
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        p.setPen(Pen(kPaper, 1.8));
        // A tick in paper colour over the green disc; the off picture is the same disc,
        // paper-filled and without the tick.
        p.drawPolyline(QPolygonF({ QPointF(5, 8.5), QPointF(7.2, 10.5), QPointF(11, 5.5) }));
    }));
    RegisterIconResource(kIconSwitchOff, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1));
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    }));
    RegisterIconResource(kIconPinOn, Glyph([](QPainter& p) { Pin(p, true); }));
    RegisterIconResource(kIconPinOff, Glyph([](QPainter& p) { Pin(p, false); }));
    // The panels' help button shows the main window's help picture.
    RegisterIconResource(kIconPanelHelp, qn::ui::LoadIconResource(kIconHelp));
    RegisterIconResource(kIconShapeSquare, Glyph([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRect(QRectF(4, 4, 8, 8));
    }));
    RegisterIconResource(kIconShapeRound, Glyph([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
    }));
    // The three line shapes are width-2 strokes through the centre (8, 8), each 8 to 10 units
    // long.
    RegisterIconResource(kIconShapeVertical, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 2));
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
    }));
    RegisterIconResource(kIconShapeHorizontal, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 2));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    }));
    RegisterIconResource(kIconShapeDiagonal, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 2));
        p.drawLine(QPointF(4, 12), QPointF(12, 4));
    }));
    RegisterIconResource(kIconLinkOn, Glyph([](QPainter& p) { Chain(p, true); }));
    RegisterIconResource(kIconLinkOff, Glyph([](QPainter& p) { Chain(p, false); }));
    // Two strokes meeting at the top at (8, 2), joined by a crossbar at y 10.
    RegisterIconResource(CEnterTextDlg::kIconFont, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1.8));
        p.drawPolyline(QPolygonF({ QPointF(3, 14), QPointF(8, 2), QPointF(13, 14) }));
        p.drawLine(QPointF(5, 10), QPointF(11, 10));
    }));
}

} // namespace qn::app
