#include "ui/ScreenFit.h"

#include "platform/WindowPlacement.h"
#include "ui/GdiPaint.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace qn::ui {

QScreen* ScreenOfRect(const QRect& r)
{
    const QPoint centre = r.center();
    if (QScreen* holder = QGuiApplication::screenAt(centre))
        return holder;
    QScreen* nearest = nullptr;
    long long best = -1;
    for (QScreen* candidate : QGuiApplication::screens()) {
        const QRect a = candidate->availableGeometry();
        const long long dx = std::max({ a.left() - centre.x(), 0, centre.x() - a.right() });
        const long long dy = std::max({ a.top() - centre.y(), 0, centre.y() - a.bottom() });
        const long long d = dx * dx + dy * dy;
        if (best < 0 || d < best) {
            best = d;
            nearest = candidate;
        }
    }
    return nearest ? nearest : QGuiApplication::primaryScreen();
}

QRect AvailableAreaFor(const QRect& r)
{
    QScreen* screen = ScreenOfRect(r);
    if (!screen)
        return QRect();
    QRect area = screen->availableGeometry();
    // At a scale of a fraction the toolkit rounds the screen's size to whole units, up as often
    // as down, and a window's edges each to whole pixels: the area is taken a unit smaller than
    // the pixels it stands for, so that a window that fills it never passes the screen's edge.
    const qreal scale = screen->devicePixelRatio();
    if (scale != std::floor(scale)) {
        const auto units = [scale](int length) {
            return std::max(0, int(std::floor(std::floor(length * scale) / scale)) - 1);
        };
        area.setSize(QSize(units(area.width()), units(area.height())));
    }
    return area;
}

QRect FitOnScreen(const QRect& r, QSize minSize)
{
    const QSize least(std::max(minSize.width(), 1), std::max(minSize.height(), 1));
    const QRect area = AvailableAreaFor(r);
    if (area.isEmpty())
        return QRect(r.topLeft(), r.size().expandedTo(least));
    return ToQRect(FitToArea(ToRect(r), ToRect(area), SIZE { least.width(), least.height() }));
}

} // namespace qn::ui
