/*
 * Draws the small icons for the library window's commands and its collapse button. Each glyph is a
 * painting routine in a 16-unit square, and Glyph wraps it into a DrawnIcon for the sizes 16 and
 * 32. The shared pieces Book, Badge and Disk combine into several of the glyphs.
 */
#include "iconfiles/widgets/LibraryGlyphs.h"

#include "ui/DrawnIcon.h"

#include <QPainter>
#include <QPixmap>
#include <functional>

namespace {

const QColor kInk(40, 52, 64);
const QColor kPaper(250, 250, 246);
const QColor kBook(46, 110, 170);
const QColor kGreen(52, 150, 70);
const QColor kRed(196, 58, 48);
const QColor kFolder(232, 184, 72);

QIcon Glyph(const std::function<void(QPainter&)>& draw)
{
    // The routine is captured by copy, so it outlives this call for as long as the icon draws.
    return qn::ui::DrawnIcon({ 16, 32 }, [draw](int size) {
        QPixmap pixmap(size, size);
        // Cleared to transparent so everything outside the shapes stays see-through.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Scaling lets every routine use 16-unit coordinates; at size 32 each unit is 2 pixels.
        // The .5 coordinates centre 1-unit strokes on pixels.
        p.scale(size / 16.0, size / 16.0);
        p.setPen(QPen(kInk, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(p);
        return pixmap;
    });
}

// A closed book: the library.
void Book(QPainter& p)
{
    p.setBrush(kBook);
    p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 1, 1);
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 3.5, 5, 3));
}

void Badge(QPainter& p, const QColor& colour, bool plus)
{
    p.setBrush(colour);
    // The badge sits over the book's lower right corner and spans 8 to 15 on both axes.
    p.drawEllipse(QPointF(11.5, 11.5), 3.5, 3.5);
    // The white pen is not restored afterwards, so Badge is the last piece each glyph draws.
    p.setPen(QPen(Qt::white, 1.4));
    p.drawLine(QPointF(9.8, 11.5), QPointF(13.2, 11.5));
    // The vertical bar turns the minus into a plus.
    if (plus)
        p.drawLine(QPointF(11.5, 9.8), QPointF(11.5, 13.2));
}

void Disk(QPainter& p, const QRectF& r)
{
    p.setBrush(kBook);
    p.drawRoundedRect(r, 1, 1);
    p.setBrush(kPaper);
    // The label strip covers the top 36% of the disk, inset 2 units on each side.
    p.drawRect(QRectF(r.left() + 2, r.top(), r.width() - 4, r.height() * 0.36));
}

} // namespace

QIcon LibraryGlyph(ELibraryGlyph glyph)
{
    switch (glyph) {
    case ELibraryGlyph::New:
        return Glyph([](QPainter& p) {
            Book(p);
            Badge(p, kGreen, true);
        });
    case ELibraryGlyph::Open:
        return Glyph([](QPainter& p) {
            p.setBrush(kFolder);
            p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1, 1);
            p.drawLine(QPointF(1.5, 6.5), QPointF(6.5, 6.5));
        });
    case ELibraryGlyph::Save:
        return Glyph([](QPainter& p) { Disk(p, QRectF(2.5, 2.5, 11, 11)); });
    case ELibraryGlyph::SaveAs:
        return Glyph([](QPainter& p) {
            Disk(p, QRectF(1.5, 2.5, 10, 10));
            p.setPen(QPen(kInk, 1.6));
            p.drawLine(QPointF(9, 14), QPointF(14.5, 8.5));
        });
    case ELibraryGlyph::AddIcon:
        return Glyph([](QPainter& p) {
            Book(p);
            Badge(p, kBook.darker(130), true);
        });
    case ELibraryGlyph::DeleteIcon:
        return Glyph([](QPainter& p) {
            Book(p);
            Badge(p, kRed, false);
        });
    case ELibraryGlyph::Minimized:
        return Glyph([](QPainter& p) {
            p.setPen(QPen(kInk, 1.8));
            p.drawPolyline(QPolygonF({ QPointF(4, 6), QPointF(8, 10), QPointF(12, 6) }));
        });
    case ELibraryGlyph::Restored:
        return Glyph([](QPainter& p) {
            p.setPen(QPen(kInk, 1.8));
            p.drawLine(QPointF(4, 12), QPointF(12, 12));
        });
    }
    // Reached only for a value outside the enumerators; it gives a null icon.
    return {};
}
