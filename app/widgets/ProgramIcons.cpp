/*
 * Draws the program's button, menu, message and cursor pictures with QPainter on a 16-unit square
 * and registers them under their resource ids. Glyph and FadedGlyph wrap a drawing function in an
 * icon for sizes 16 and 32, painted through PaintGlyph's scaling; FadedGlyph then turns the result
 * into half-transparent grey. Pen gives each stroke round caps and joins. RegisterProgramIcons
 * registers the main set and then calls RegisterColourArtwork and RegisterPanelIcons; since some
 * ids copy the help picture by reading kIconHelp back, it must be registered before them. The
 * message pictures, the faded paste pictures and the dropper cursors are registered as functions
 * rather than finished icons.
 */
#include "app/widgets/ProgramIcons.h"

#include "canvas/widgets/ColorToolbar.h"

#include "app/Artwork.h"
#include "app/DocumentPorts.h"
#include "ui/DibImage.h"
#include "ui/DrawnIcon.h"
#include "ui/IconResources.h"

#include <QCursor>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <functional>

namespace qn::app {

namespace {

// The picture's 16-unit square drawn over the whole of a device size pixels wide.
void PaintGlyph(QPaintDevice& device, int size, const std::function<void(QPainter&)>& draw)
{
    // At size 32 the scale is 2, so a point at (8, 8) lands at (16, 16). The painter ends when p
    // goes out of scope, before the caller uses the device.
    QPainter p(&device);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p);
}

} // namespace

QIcon Glyph(const std::function<void(QPainter&)>& draw)
{
    // The draw function is copied into the size callback, so whatever it captures must outlive the
    // icon. Each size paints on a fresh transparent pixmap.
    return qn::ui::DrawnIcon({ 16, 32 }, [draw](int size) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        PaintGlyph(pixmap, size, draw);
        return pixmap;
    });
}

QIcon FadedGlyph(const std::function<void(QPainter&)>& draw)
{
    return qn::ui::DrawnIcon({ 16, 32 }, [draw](int size) {
        // Non-premultiplied ARGB32, so the loop below can rewrite each pixel with qRgba without
        // rescaling by its alpha.
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        PaintGlyph(image, size, draw);
        // Grey, lightened toward the button's face and half as opaque.
        for (int y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size; ++x) {
                // Black (grey 0) becomes 96 and white (255) becomes 96 + 159 = 255, so every
                // result lies between 96 and 255; an alpha of 255 becomes 127.
                const int grey = 96 + qGray(row[x]) * 5 / 8;
                row[x] = qRgba(grey, grey, grey, qAlpha(row[x]) / 2);
            }
        }
        return QPixmap::fromImage(image);
    });
}

QPen Pen(const QColor& colour, double width)
{
    // Every stroke in the glyphs drawn here comes from this helper, so line ends and corners are
    // rounded.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

namespace {

void Arrow(QPainter& p, bool up)
{
    p.setPen(Pen(kBlue, 2.2));
    // Pointing up, the shaft runs from y 4 to 13 with the head's tip at 3 and its base at 9.
    // Pointing down mirrors it: the shaft runs from 12 to 3, the tip is at 13 and the base at 7.
    double tip = up ? 3 : 13, base = up ? 9 : 7;
    p.drawLine(QPointF(8, up ? 4 : 12), QPointF(8, up ? 13 : 3));
    p.drawPolyline(QPolygonF({ QPointF(3.5, base), QPointF(8, tip), QPointF(12.5, base) }));
}

void Board(QPainter& p)
{
    p.setPen(Pen(kInk, 1));
    // QColor::darker(130) divides the brightness by 1.3, so the board is a deeper shade of the
    // folder colour.
    p.setBrush(kFolder.darker(130));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12), 1, 1);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 4.5, 7, 8));
    p.setBrush(kInk);
    // The clip, drawn last and filled in ink, over the board's top edge.
    p.drawRect(QRectF(6, 1.5, 4, 2));
}

// Used for both the normal and the faded paste-as-new pictures, so they stay the same shape.
void BoardWithPlus(QPainter& p)
{
    Board(p);
    p.setPen(Pen(kGreen, 1.8));
    p.drawLine(QPointF(8, 6), QPointF(8, 11));
    p.drawLine(QPointF(5.5, 8.5), QPointF(10.5, 8.5));
}

// The colour is a parameter because the captioned help button draws the same mark in paper colour.
void QuestionMark(QPainter& p, const QColor& colour)
{
    p.setPen(Pen(colour, 1.8));
    QPainterPath hook;
    hook.moveTo(5, 6);
    hook.cubicTo(5, 2, 11, 2, 11, 6);
    hook.cubicTo(11, 8.5, 8, 8.5, 8, 10.5);
    p.drawPath(hook);
    // The dot below the hook; with the round cap, a point draws as a disc of the pen's width.
    p.drawPoint(QPointF(8, 13.5));
}

// A page outline with a dog-ear: the top-right corner is cut from (10, 1.5) to (12.5, 4).
void Page(QPainter& p)
{
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(12.5, 4);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(Pen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(page);
}

} // namespace

QIcon ProgramIcon()
{
    // Each size is drawn once, when first shown: the supersampled shapes are the costliest
    // pictures of the start.
    static const QIcon icon = qn::ui::DrawnIcon({ 16, 24, 32, 48, 64 }, [](int size) {
        // DrawProgramIcon fills image at the requested size. copy() gives a QImage with its own
        // pixels, taken before image is destroyed at the end of the lambda.
        CPaintDib image;
        DrawProgramIcon(image, size);
        return QPixmap::fromImage(qn::ui::DibImage(image).copy());
    });
    // The static is built on the first call; every later call returns the same icon.
    return icon;
}

void RegisterProgramIcons()
{
    using qn::ui::RegisterIconResource;
    // The main and caption ids share the one program icon.
    QIcon program = ProgramIcon();
    RegisterIconResource(kIconMain, program);
    RegisterIconResource(kIconCaption, program);
    // The message box shows these beside its text; the desktop's own say what kind of message it is.
    // Looked up in the icon theme when a message first needs one, not at start.
    for (auto [id, pixmap] : { std::pair { kIconWarning, QStyle::SP_MessageBoxWarning },
             std::pair { kIconQuestion, QStyle::SP_MessageBoxQuestion },
             std::pair { kIconInformation, QStyle::SP_MessageBoxInformation },
             std::pair { kIconError, QStyle::SP_MessageBoxCritical } }) {
        // With no application style, the function gives an empty icon rather than a null
        // dereference.
        RegisterIconResource(id, [pixmap] {
            QStyle* style = QApplication::style();
            return style ? style->standardIcon(pixmap) : QIcon();
        });
    }
    RegisterIconResource(kIconOpen, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1));
        // The folder's back is drawn darker than the open front flap drawn over it.
        p.setBrush(kFolder.darker(115));
        p.drawRect(QRectF(1.5, 3.5, 11, 10));
        p.setBrush(kFolder);
        p.drawPolygon(QPolygonF({ QPointF(1.5, 13.5), QPointF(4, 7), QPointF(15, 7), QPointF(12.5, 13.5) }));
    }));
    RegisterIconResource(kIconSave, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(kPaper);
        // Two paper rectangles on the blue body: one against the top edge and one against the
        // bottom edge.
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
    }));
    RegisterIconResource(kIconNew, Glyph([](QPainter& p) {
        Page(p);
        p.setPen(Pen(kGreen, 1.8));
        p.drawLine(QPointF(8, 6), QPointF(8, 12));
        p.drawLine(QPointF(5, 9), QPointF(11, 9));
    }));
    RegisterIconResource(kIconCopy, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
    }));
    RegisterIconResource(kIconPaste, Glyph(Board));
    RegisterIconResource(kIconPasteAsNew, Glyph(BoardWithPlus));
    // The paste buttons are disabled whenever the clipboard holds no picture.
    RegisterIconResource(kIconPasteDisabled, [] { return FadedGlyph(Board); });
    RegisterIconResource(kIconPasteAsNewDisabled, [] { return FadedGlyph(BoardWithPlus); });
    RegisterIconResource(kIconSearch, Glyph([](QPainter& p) {
        // A magnifying glass over a page.
        Page(p);
        p.setPen(Pen(kInk, 2.2));
        p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
        p.setPen(Pen(kBlue, 1.4));
        p.setBrush(QColor(200, 225, 245));
        p.drawEllipse(QPointF(7.5, 7.5), 3.8, 3.8);
    }));
    RegisterIconResource(kIconCollections, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1));
        // Four squares in a 2 by 2 grid, 7 units apart: i % 2 picks the column and i / 2 the row,
        // so i = 3 sits at (8.5, 8.5).
        const QColor colours[] = { kBlue, kGreen, kRed, kFolder };
        for (int i = 0; i < 4; ++i) {
            p.setBrush(colours[i]);
            p.drawRoundedRect(QRectF(1.5 + (i % 2) * 7, 1.5 + (i / 2) * 7, 6, 6), 1, 1);
        }
    }));
    RegisterIconResource(kIconSupport, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1));
        p.setBrush(kPaper);
        // A speech bubble whose tail runs from (7, 10.5) down to (3.5, 14) and back up to (4,
        // 10.5).
        p.drawPolygon(QPolygonF({ QPointF(1.5, 2.5), QPointF(14.5, 2.5), QPointF(14.5, 10.5), QPointF(7, 10.5),
            QPointF(3.5, 14), QPointF(4, 10.5), QPointF(1.5, 10.5) }));
        p.setPen(Pen(kBlue, 1.4));
        for (double y : { 5.0, 8.0 })
            p.drawLine(QPointF(4, y), QPointF(12, y));
    }));
    RegisterIconResource(kIconAddImage, Glyph([](QPainter& p) {
        p.setPen(Pen(kGreen, 2.4));
        p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
        p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
    }));
    RegisterIconResource(kIconDeleteImage, Glyph([](QPainter& p) {
        p.setPen(Pen(kRed, 2.4));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    }));
    RegisterIconResource(kIconMoveUp, Glyph([](QPainter& p) { Arrow(p, true); }));
    RegisterIconResource(kIconMoveDown, Glyph([](QPainter& p) { Arrow(p, false); }));
    RegisterIconResource(kIconClose, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1.8));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }));
    RegisterIconResource(kIconMinimize, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1.8));
        p.drawLine(QPointF(4, 12), QPointF(12, 12));
    }));
    RegisterIconResource(kIconHelp, Glyph([](QPainter& p) { QuestionMark(p, kBlue); }));
    RegisterIconResource(kIconAniPreview, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({ QPointF(4, 2.5), QPointF(13, 8), QPointF(4, 13.5) }));
    }));
    RegisterIconResource(kIconMenuCheck, Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1.8));
        p.drawPolyline(QPolygonF({ QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5) }));
    }));
    // The same picture as kIconHelp, read back from the registry, so this line must stay after
    // that id's registration above.
    RegisterIconResource(qn::ui::kIconHelpButton, qn::ui::LoadIconResource(kIconHelp));
    // The captioned Help button: the question mark in white on a blue disc, to stand beside the
    // OK tick and the Cancel cross.
    RegisterIconResource(qn::ui::kIconHelpCaptionButton, Glyph([](QPainter& p) {
        p.setPen(Pen(kBlue.darker(130), 1));
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        // The brush is cleared so the question mark's path is only stroked; the blue brush would
        // otherwise fill the hook.
        p.setBrush(Qt::NoBrush);
        // The mark a little smaller, inside the disc.
        p.translate(8, 8);
        // Scales about the centre (8, 8), so a point at (5, 6) lands at (5.75, 6.5) and the pen's
        // width shrinks by the same factor.
        p.scale(0.75, 0.75);
        p.translate(-8, -8);
        QuestionMark(p, kPaper);
    }));
    RegisterIconResource(kIconMenuRadio, Glyph([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(8, 8), 3, 3);
    }));
    // These come last because both read kIconHelp, which is registered above.
    RegisterColourArtwork();
    RegisterPanelIcons();
}

void RegisterColourArtwork()
{
    using qn::ui::RegisterIconResource;
    // Two rows of small swatches: the recent colours in greys, the standard ones in colour.
    auto rows = [](bool standard) {
        return Glyph([standard](QPainter& p) {
            const QColor greys[] = { QColor(60, 60, 60), QColor(120, 120, 120), QColor(180, 180, 180) };
            const QColor colours[] = { kRed, kGreen, kBlue };
            p.setPen(Pen(kInk, 0.8));
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 3; ++column) {
                    // (row + column) % 3 shifts each row by one colour, so the standard rows read
                    // red, green, blue, then green, blue, red.
                    p.setBrush(standard ? colours[(row + column) % 3] : greys[(row + column) % 3]);
                    // Each swatch is 3.5 units wide on a 4.5-unit step, so row 1, column 2 sits at
                    // (10.5, 8.5).
                    p.drawRect(QRectF(1.5 + column * 4.5, 4 + row * 4.5, 3.5, 3.5));
                }
        });
    };
    RegisterIconResource(CColorToolbar::kIconHistoryRows, rows(false));
    RegisterIconResource(CColorToolbar::kIconStandardRows, rows(true));
    RegisterIconResource(CColorToolbar::kIconSmallHelp, qn::ui::LoadIconResource(kIconHelp));
    auto pin = [](bool pinned) {
        return Glyph([pinned](QPainter& p) {
            p.setPen(Pen(kInk, 1.4));
            p.setBrush(kRed);
            // When pinned, the head is at the top and the needle points down; when unpinned, the
            // head is at the left and the needle points right.
            if (pinned) {
                p.drawEllipse(QPointF(8, 5), 3, 3);
                p.drawLine(QPointF(8, 8), QPointF(8, 14));
            } else {
                p.drawEllipse(QPointF(5, 8), 3, 3);
                p.drawLine(QPointF(8, 8), QPointF(14, 8));
            }
        });
    };
    RegisterIconResource(CColorToolbar::kIconPinned, pin(true));
    RegisterIconResource(CColorToolbar::kIconUnpinned, pin(false));
    // Kept in a local so that the cursor function below can capture and reuse the same icon.
    const QIcon eyedropper = Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1.6));
        p.drawLine(QPointF(3, 13), QPointF(10, 6));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(11.5, 4.5), 2.5, 2.5);
    });
    RegisterIconResource(kIconEyedropper, eyedropper);
    // The point of the dropper is its hot spot; drawn when a cursor is first wanted, not at start.
    auto dropper = [eyedropper] { return QCursor(eyedropper.pixmap(32, 32), 6, 26); };
    // Both cursor ids share one function. At 32 pixels the glyph scale is 2, so the dropper's tip
    // at (3, 13) lands on the hot spot (6, 26).
    qn::ui::RegisterCursorResource(qn::ui::kCursorColourPicker, dropper);
    qn::ui::RegisterCursorResource(kCursorEyedropper, dropper);
}

} // namespace qn::app
