#pragma once

#include "platform/WinTypes.h"

#include <QColor>
#include <QRect>

class QPainter;
class QPixmap;

// The few device-context drawing operations the painters are written against, with GDI's
// pixel rules: rectangles are half-open (right column and bottom row excluded).
namespace qn::ui {

inline QColor ToQColor(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline COLORREF ToColorRef(const QColor& c)
{
    return static_cast<COLORREF>(c.red()) | (static_cast<COLORREF>(c.green()) << 8)
        | (static_cast<COLORREF>(c.blue()) << 16);
}
inline COLORREF Rgb(int r, int g, int b)
{
    return static_cast<COLORREF>(r & 0xFF) | (static_cast<COLORREF>(g & 0xFF) << 8)
        | (static_cast<COLORREF>(b & 0xFF) << 16);
}

inline QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline RECT ToRect(const QRect& r)
{
    return RECT { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
}
inline RECT Deflated(const RECT& r, int d)
{
    return RECT { r.left + d, r.top + d, r.right - d, r.bottom - d };
}

// A solid fill of the half-open rectangle; nothing for an empty one.
void FillSolidRect(QPainter& dc, const RECT& r, COLORREF colour);

// A one-pixel frame: top row and left column in topLeft, right column and bottom row in
// bottomRight (the top-right and bottom-left corner pixels belong to bottomRight).
void Draw3dRect(QPainter& dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight);

// Text drawn nine times around its place in outline, then once in place in face: the look of
// a selected caption.
void DrawOutlinedText(
    QPainter& dc, const QRect& r, int flags, const QString& text, COLORREF outline, COLORREF face);

// The image as a one-colour shape: its opaque pixels in the colour, at the point.
void DrawShape(QPainter& dc, const QPoint& at, const QPixmap& image, COLORREF colour);

} // namespace qn::ui
