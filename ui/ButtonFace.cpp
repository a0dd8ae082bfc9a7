/*
 * Paints interface-coloured faces as a fill inside up to three nested one-pixel rings.
 * g_buttonsStyle gives, per state, six offsets: a pair for each ring, applied to the toolbar
 * colour for the outer ring and to the base colour for the two inner rings. The fill is flat or
 * one of the banded gradients built row by row by FillBanded. The colour helpers work on each
 * 8-bit channel and clamp to 0..255.
 */
#include "ui/ButtonFace.h"

#include "ui/ButtonStyle.h"
#include "ui/GdiPaint.h"

#include <algorithm>
#include <array>

namespace qn::ui {

namespace {

// Shifts 0, 8 and 16 give red, green and blue.
int Channel(COLORREF c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

struct Bands
{
    int a, b, c, d; // colour offsets from the base
    int h1, h2; // band ends, rows from the top
};

// The four colours and the two band ends of each banded fill style; fill rectangle height h.
Bands BandsFor(int style, int h)
{
    // E.g. style 1 with h = 16 gives ends 2 and 14: rows 0..1 blend a to b, rows 2..13 b to c,
    // rows 14..15 c to d. In styles 5, 7 and the default both ends are equal, so the middle band
    // is empty.
    switch (style) {
    case 1:
        return { 24, 0, 0, -16, h / 8, h - h / 8 };
    case 2:
        return { 32, 0, 0, 32, h / 6, h - h / 6 };
    case 3:
        return { -16, 0, 0, -24, h / 6, h - h / 6 };
    case 4:
        return { 16, 0, 0, -8, h / 2, h - h / 2 };
    case 5:
        return { -20, 24, -20, 8, (7 * h) / 8, (7 * h) / 8 };
    case 6:
        return { -20, 0, 0, 24, h / 2, h - h / 2 };
    case 7:
        return { 12, -24, -24, 24, h / 6, h / 6 };
    case 8:
        return { 0, 0, 0, 16, h / 2, h - h / 2 };
    case 9:
        return { 8, 0, -16, 8, h / 2 - 1, h / 2 };
    default:
        return { 0, 24, -24, 0, h / 3, h / 3 };
    }
}

void FillBanded(QPainter& dc, const RECT& r, COLORREF base, int style)
{
    int h = r.bottom - r.top;
    // An empty or inverted rectangle paints nothing.
    if (h <= 0 || r.right <= r.left)
        return;
    Bands bands = BandsFor(style, h);
    COLORREF a = OffsetColor(base, bands.a);
    COLORREF b = OffsetColor(base, bands.b);
    COLORREF c = OffsetColor(base, bands.c);
    COLORREF d = OffsetColor(base, bands.d);
    // Each band runs only over its own non-empty row range and divides by that range's length.
    auto band = [&](int from, int to, COLORREF first, COLORREF second) {
        // Clamping keeps rows inside the rectangle, e.g. style 9 with h = 1 gives an end of -1. An
        // empty range skips the loop, so its length is never divided by zero.
        from = std::max(from, 0);
        to = std::min(to, h);
        for (int row = from; row < to; ++row) {
            // t falls from 1 on the band's first row, so the band starts at first and its last row
            // is still 1/(to - from) short of second.
            double t = 1.0 - static_cast<double>(row - from) / (to - from);
            FillSolidRect(
                dc, RECT { r.left, r.top + row, r.right, r.top + row + 1 }, BlendColor(first, second, t));
        }
    };
    band(0, bands.h1, a, b);
    band(bands.h1, bands.h2, b, c);
    band(bands.h2, h, c, d);
    // After the bands, the top and bottom rows are overwritten with a colour 24 lighter.
    COLORREF edge = OffsetColor(base, 24);
    FillSolidRect(dc, RECT { r.left, r.top, r.right, r.top + 1 }, edge);
    FillSolidRect(dc, RECT { r.left, r.bottom - 1, r.right, r.bottom }, edge);
}

bool RingPainted(int32_t first)
{
    // Both 0 and kRingKept leave the ring unpainted.
    return first != 0 && first != kRingKept;
}

} // namespace

COLORREF OffsetColor(COLORREF colour, int delta)
{
    // E.g. a channel of 0xF0 with delta 32 gives 0xFF, and 0x10 with -32 gives 0.
    delta = std::clamp(delta, -255, 255);
    auto shift = [delta](int v) { return std::clamp(v + delta, 0, 255); };
    return Rgb(shift(Channel(colour, 0)), shift(Channel(colour, 8)), shift(Channel(colour, 16)));
}

COLORREF BlendColor(COLORREF c1, COLORREF c2, double t)
{
    // E.g. v1 = 255, v2 = 0 and t = 0.5 give 127.
    auto mix = [t](int v1, int v2) { return static_cast<int>(v2 * (1.0 - t) + v1 * t); };
    return Rgb(mix(Channel(c1, 0), Channel(c2, 0)), mix(Channel(c1, 8), Channel(c2, 8)),
        mix(Channel(c1, 16), Channel(c2, 16)));
}

void DrawButtonFace(QPainter& dc, const RECT& rect, COLORREF base, int fill, int state, double fade)
{
    // Out-of-range states fall to normal or pressed.
    state = std::clamp(state, 0, 2);
    if (fill < 0)
        fill = g_buttonsBackground;
    const std::array<int32_t, 6>& own = g_buttonsStyle.states[state].offsets;

    // The fill starts 3 pixels in, inside all three rings. Going outward, each ring whose first
    // offset is 0 gives its pixel to the fill, stopping at the first ring that has one.
    RECT fillRect = Deflated(rect, 3);
    if (own[4] == 0) {
        fillRect = Deflated(fillRect, -1);
        if (own[2] == 0) {
            fillRect = Deflated(fillRect, -1);
            if (own[0] == 0)
                fillRect = Deflated(fillRect, -1);
        }
    }
    // Fill styles outside 0..kFillLastBanded leave the inside unpainted.
    if (fill == kFillFlat)
        FillSolidRect(dc, fillRect, base);
    else if (fill > kFillFlat && fill <= kFillLastBanded)
        FillBanded(dc, fillRect, base, fill);

    std::array<int32_t, 6> offsets = own;
    // A hot face mixes each offset from the normal state toward the hot one; e.g. normal 0, hot 20
    // and fade 0.25 give 5. Whether a ring is painted still follows the hot state's own offsets.
    if (state == 1) {
        const std::array<int32_t, 6>& normal = g_buttonsStyle.states[0].offsets;
        for (size_t k = 0; k < offsets.size(); ++k)
            offsets[k] = static_cast<int32_t>(normal[k] * (1.0 - fade) + own[k] * fade);
    }

    // The outer ring lies on the rectangle's edge; each inner ring steps one pixel further in.
    RECT ring = rect;
    if (RingPainted(own[0]))
        Draw3dRect(
            dc, ring, OffsetColor(g_toolbarColor, offsets[0]), OffsetColor(g_toolbarColor, offsets[1]));
    ring = Deflated(ring, 1);
    if (RingPainted(own[2]))
        Draw3dRect(dc, ring, OffsetColor(base, offsets[2]), OffsetColor(base, offsets[3]));
    ring = Deflated(ring, 1);
    if (RingPainted(own[4]))
        Draw3dRect(dc, ring, OffsetColor(base, offsets[4]), OffsetColor(base, offsets[5]));
}

} // namespace qn::ui
