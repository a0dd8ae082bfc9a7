/*
 * Replaces the platform style's toolbar extension icons with chevrons drawn in code, and passes
 * every other standard icon to the proxied style. DrawnIcon gets the sizes 16 and 32 and a
 * callback that draws the chevrons for a given side.
 */
#include "ui/ProgramStyle.h"

#include "ui/DrawnIcon.h"

#include <QApplication>
#include <QPainter>

namespace qn::ui {

namespace {

// Two chevrons pointing the way the hidden items lie.
QPixmap DrawExtensionChevrons(int side, bool horizontal)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter dc(&pixmap);
    dc.setRenderHint(QPainter::Antialiasing);
    dc.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), std::max(1.0, side / 10.0)));
    // The side is cut into eighths: at side 16 the unit is 2, so the chevrons start at x 4 and 9
    // and each runs from y 4 to y 12, with its tip 3 pixels further right at y 8.
    const double unit = side / 8.0;
    for (double offset : { 2 * unit, 4.5 * unit }) {
        const QPointF points[] = { { offset, 2 * unit }, { offset + 1.5 * unit, 4 * unit }, { offset, 6 * unit } };
        if (horizontal)
            dc.drawPolyline(points, 3);
        else {
            // Swapping x and y mirrors each chevron over the diagonal, so it points down instead
            // of right.
            const QPointF turned[] = { { points[0].y(), points[0].x() }, { points[1].y(), points[1].x() },
                { points[2].y(), points[2].x() } };
            dc.drawPolyline(turned, 3);
        }
    }
    return pixmap;
}

} // namespace

QIcon CProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        const bool horizontal = icon == SP_ToolBarHorizontalExtensionButton;
        return DrawnIcon({ 16, 32 }, [horizontal](int side) { return DrawExtensionChevrons(side, horizontal); });
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

void InstallProgramStyle()
{
    // QApplication takes ownership of the style it is given.
    QApplication::setStyle(new CProgramStyle);
}

} // namespace qn::ui
