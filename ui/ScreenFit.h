#pragma once

// Where a window stored in the settings opens: on the screen that holds it (or the nearest one
// when it lies off every screen), wholly inside that screen's available area. Positions and
// sizes are the toolkit's, so they follow the screen's scale: a stored size larger than the
// screen never costs a window of that size.

#include <QRect>
#include <QSize>

class QScreen;

namespace qn::ui {

// The screen that holds r's centre, else the one nearest to it; none without a screen.
QScreen* ScreenOfRect(const QRect& r);
// The available area of the screen r opens on; an empty rectangle without a screen.
QRect AvailableAreaFor(const QRect& r);
// r no larger than that area, no smaller than minSize (at least 1 x 1), and moved into it; a
// window larger than the area takes its top-left corner. Without a screen, only the minimum.
QRect FitOnScreen(const QRect& r, QSize minSize = QSize(1, 1));

} // namespace qn::ui
