/*
 * Draws GDI-style primitives with a QPainter: solid fills, one-pixel bevel frames, outlined text
 * and single-colour shapes, each taking COLORREF colours converted through ToQColor.
 */
#include "ui/GdiPaint.h"

#include <QPainter>
#include <QPixmap>

namespace qn::ui {

void FillSolidRect(QPainter& dc, const RECT& r, COLORREF colour)
{
    if (r.IsEmpty())
        return;
    dc.fillRect(ToQRect(r), ToQColor(colour));
}

void Draw3dRect(QPainter& dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    int cx = r.right - r.left;
    int cy = r.bottom - r.top;
    // A zero or inverted rectangle draws nothing; this also keeps the cx - 1 and cy - 1 lengths
    // below from going negative.
    if (cx <= 0 || cy <= 0)
        return;
    QColor tl = ToQColor(topLeft);
    QColor br = ToQColor(bottomRight);
    // The top row stops one pixel short of the right and the left column one short of the bottom,
    // leaving both far corners to bottomRight; a 10 by 4 rectangle gets a top row of 9 pixels,
    // left column 3, right column 4, bottom row 10.
    dc.fillRect(QRect(r.left, r.top, cx - 1, 1), tl);
    dc.fillRect(QRect(r.left, r.top, 1, cy - 1), tl);
    dc.fillRect(QRect(r.right - 1, r.top, 1, cy), br);
    dc.fillRect(QRect(r.left, r.bottom - 1, cx, 1), br);
}

void DrawOutlinedText(
    QPainter& dc, const QRect& r, int flags, const QString& text, COLORREF outline, COLORREF face)
{
    dc.setPen(ToQColor(outline));
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            dc.drawText(r.translated(dx, dy), flags, text);
    }
    dc.setPen(ToQColor(face));
    dc.drawText(r, flags, text);
}

void DrawShape(QPainter& dc, const QPoint& at, const QPixmap& image, COLORREF colour)
{
    QPixmap shape(image.size());
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.drawPixmap(0, 0, image);
        // SourceIn paints the fill only where the copied image has coverage, keeping its alpha and
        // replacing its colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shape.rect(), ToQColor(colour));
    }
    dc.drawPixmap(at, shape);
}

} // namespace qn::ui
