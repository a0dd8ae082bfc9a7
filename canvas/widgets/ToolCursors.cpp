#include "canvas/widgets/ToolCursors.h"

#include "canvas/ToolCursorArt.h"
#include "ui/DibImage.h"

#include <QCoreApplication>
#include <QPixmap>
#include <cmath>
#include <map>
#include <utility>

namespace {

QCursor DrawnCursor(CanvasCursor cursor, qreal ratio)
{
    ToolCursorPicture picture;
    const int side = int(std::lround(kToolCursorSide * ratio));
    if (!DrawToolCursor(cursor, side, picture))
        return QCursor(Qt::ArrowCursor);
    QPixmap pixmap = QPixmap::fromImage(qn::ui::DibImage(picture.image).copy());
    pixmap.setDevicePixelRatio(ratio);
    // Qt takes the hotspot in logical pixels of the scaled picture.
    return QCursor(pixmap, int(picture.hotspot.x / ratio), int(picture.hotspot.y / ratio));
}

} // namespace

QCursor ToolCursor(CanvasCursor cursor, qreal devicePixelRatio)
{
    switch (cursor) {
    case CanvasCursor::Default:
    case CanvasCursor::Arrow:
        return QCursor(Qt::ArrowCursor);
    case CanvasCursor::SizeNWSE:
        return QCursor(Qt::SizeFDiagCursor);
    case CanvasCursor::SizeNESW:
        return QCursor(Qt::SizeBDiagCursor);
    case CanvasCursor::SizeNS:
        return QCursor(Qt::SizeVerCursor);
    case CanvasCursor::SizeWE:
        return QCursor(Qt::SizeHorCursor);
    case CanvasCursor::SizeAll:
        return QCursor(Qt::SizeAllCursor);
    default:
        break;
    }
    // Drawn once per scale: a mouse move asks for the cursor every time, and a new picture
    // each time would be a new cursor for the window system each time. The pictures go
    // before the application does.
    static std::map<std::pair<int, qreal>, QCursor> drawn;
    static const bool clearedAtExit = (qAddPostRoutine([] { drawn.clear(); }), true);
    (void)clearedAtExit;
    const auto key = std::make_pair(int(cursor), devicePixelRatio);
    auto it = drawn.find(key);
    if (it == drawn.end())
        it = drawn.emplace(key, DrawnCursor(cursor, devicePixelRatio)).first;
    return it->second;
}
