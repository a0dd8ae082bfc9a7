#pragma once

#include "platform/WinTypes.h"

class QPainter;

// The one painter of every interface-coloured face (buttons, slider thumbs, menu items,
// captions) and its two colour functions. Colours are COLORREF values; results have a zero top
// byte. The owner-drawn button class offers these under its own name.
namespace qn::ui {

COLORREF OffsetColor(COLORREF colour, int delta);
// Per channel c2 * (1 - t) + c1 * t, truncated: t = 1 gives c1, t = 0 gives c2.
COLORREF BlendColor(COLORREF c1, COLORREF c2, double t);

// fill: a fill style (0 flat, 1..10 banded, others no fill) or negative for g_buttonsBackground;
// state: 0 normal, 1 hot, 2 pressed; fade: how far a hot face has moved from the normal ring
// offsets to the hot ones (read for state 1 only).
void DrawButtonFace(QPainter& dc, const RECT& rect, COLORREF base, int fill, int state, double fade);

} // namespace qn::ui
