// The about box's and the splash window's pictures, drawn by the program around its own icon,
// so that no artwork file has to travel with it.

#include "app/AboutScroll.h"
#include "app/Artwork.h"
#include "app/widgets/AboutDlg.h"
#include "ui/DibImage.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace qn::app;

namespace {

constexpr QColor kInk(0x1E, 0x1E, 0x1E);
constexpr int kLeastPixelSize = 8;

QImage Icon(int size)
{
    CPaintDib icon;
    DrawProgramIcon(icon, size);
    return qn::ui::DibImage(icon).copy();
}

void Background(QPainter& p, const QRect& r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
    sky.setColorAt(1, QColor(0xC9, 0xD6, 0xE6));
    p.fillRect(r, sky);
}

// The font of at most pixelSize pixels in which text fits room on one line.
QFont Fitted(QFont font, int pixelSize, const QString& text, const QSize& room)
{
    for (; pixelSize > kLeastPixelSize; --pixelSize) {
        font.setPixelSize(pixelSize);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height())
            break;
    }
    font.setPixelSize(pixelSize);
    return font;
}

// A rounded panel with a heading and a line under it; a clickable place of the splash picture.
// The texts are measured in the fonts they are drawn in, so that they stay inside the frame
// whatever face the system gives: a heading shrinks to fit, and a heading alone is centred
// on the panel's height.
void Panel(QPainter& p, const QRect& r, const QString& heading, const QString& line)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 8, 8);
    p.fillPath(path, QColor(255, 255, 255, 150));
    p.setPen(QColor(0x7A, 0x8C, 0xA3));
    p.drawPath(path);
    p.setPen(kInk);
    QFont font = p.font();
    font.setBold(true);
    const QRect headingRoom
        = line.isEmpty() ? r.adjusted(12, 4, -6, -4) : QRect(r.left() + 12, r.top() + 8, r.width() - 20, 22);
    p.setFont(Fitted(font, 16, heading, headingRoom.size()));
    p.drawText(headingRoom, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, heading);
    if (line.isEmpty())
        return;
    font.setPixelSize(12);
    font.setBold(false);
    p.setFont(font);
    p.drawText(r.adjusted(12, 32, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line);
}

} // namespace

QImage AboutPicture()
{
    QImage picture(600, 380, QImage::Format_ARGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    Background(p, picture.rect());
    // The icon stands at the right, clear of the text that rises at the left.
    p.drawImage(QRect(440, 110, 128, 128), Icon(128));
    QFont font = p.font();
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRect(380, 250, 220, 40), Qt::AlignCenter, QStringLiteral("Quindel Nemi"));
    return picture;
}

QImage SplashPicture()
{
    QImage picture(kSplashWidth, kSplashHeight, QImage::Format_ARGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    Background(p, picture.rect());
    // The top strip closes the window.
    p.fillRect(QRect(0, 0, kSplashWidth, 54), QColor(0x3C, 0x4E, 0x66));
    p.drawImage(QRect(kSplashWidth - 60, 7, 40, 40), Icon(40));
    QFont font = p.font();
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRect(50, 100, 385, 50), Qt::AlignCenter, QStringLiteral("Quindel Nemi"));
    font.setPixelSize(13);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(34, 151, 392, 30), Qt::AlignCenter, QStringLiteral("How to draw icons and cursors: open the help"));
    Panel(p, QRect(254, 198, 122, 36), QStringLiteral("Versions"), QString());
    Panel(p, QRect(395, 204, 65, 30), QStringLiteral("Close"), QString());
    const SSplashLinkArea stock = SplashLinkArea(1);
    Panel(p, QRect(stock.left, stock.top, stock.right - stock.left, stock.bottom - stock.top),
        QStringLiteral("Stock icons"), QStringLiteral("Ready-made icons for applications and web sites."));
    const SSplashLinkArea collections = SplashLinkArea(3);
    Panel(p, QRect(collections.left, collections.top, collections.right - collections.left, collections.bottom - collections.top),
        QStringLiteral("Icon collections"), QStringLiteral("Collections of icons drawn by others."));
    return picture;
}
