#pragma once

// An independent model of the owner-drawn face painter's steps: the fill's bands and the three
// rings of a button face in a state, fading between the normal and the hot rings. The looks
// tests compare rendered pixels with the colours it gives.

#include "platform/WinTypes.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qn::test {

inline int Channel(COLORREF c, int shift)
{
    return int((c >> shift) & 0xFF);
}

struct SFace
{
    RECT rect;
    COLORREF base;
    int fill;
    int state;
    double fade;
    SButtonStyle style;
};

inline bool OnFrame(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom
        && (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
}

// A 3D frame's colour at a pixel of its outline: the bottom and right edges (with the corners
// they reach) in the second colour, the rest in the first.
inline COLORREF FrameColour(const RECT& r, int x, int y, COLORREF topLeft, COLORREF bottomRight)
{
    return (x == r.right - 1 || y == r.bottom - 1) ? bottomRight : topLeft;
}

// The colour of face pixel (x, y); nothing where the painter leaves the pixel as it was.
inline std::optional<COLORREF> FaceAt(const SFace& f, int x, int y)
{
    const auto& own = f.style.states[size_t(f.state)].offsets;
    RECT fill { f.rect.left + 3, f.rect.top + 3, f.rect.right - 3, f.rect.bottom - 3 };
    int grow = own[4] != 0 ? 0 : own[2] != 0 ? 1 : own[0] != 0 ? 2 : 3;
    fill = { fill.left - grow, fill.top - grow, fill.right + grow, fill.bottom + grow };
    std::optional<COLORREF> colour;
    const int style = f.fill < 0 ? g_buttonsBackground : f.fill;
    if (x >= fill.left && x < fill.right && y >= fill.top && y < fill.bottom) {
        const COLORREF b = f.base;
        const int h = fill.bottom - fill.top, r = y - fill.top;
        if (style == 0) {
            colour = b;
        } else if (style >= 1 && style <= 10) {
            struct Row
            {
                int a, b, c, d, h1, h2;
            };
            const Row rows[] = {
                {},
                { 24, 0, 0, -16, h / 8, h - h / 8 },
                { 32, 0, 0, 32, h / 6, h - h / 6 },
                { -16, 0, 0, -24, h / 6, h - h / 6 },
                { 16, 0, 0, -8, h / 2, h - h / 2 },
                { -20, 24, -20, 8, 7 * h / 8, 7 * h / 8 },
                { -20, 0, 0, 24, h / 2, h - h / 2 },
                { 12, -24, -24, 24, h / 6, h / 6 },
                { 0, 0, 0, 16, h / 2, h - h / 2 },
                { 8, 0, -16, 8, h / 2 - 1, h / 2 },
                { 0, 24, -24, 0, h / 3, h / 3 },
            };
            const Row& t = rows[style];
            auto off = [&](int n) { return CButtonST::OffsetColor(b, n); };
            if (r == 0 || r == h - 1)
                colour = off(24);
            else if (r < t.h1)
                colour = CButtonST::BlendColor(off(t.a), off(t.b), 1.0 - double(r) / t.h1);
            else if (r < t.h2)
                colour = CButtonST::BlendColor(off(t.b), off(t.c), 1.0 - double(r - t.h1) / (t.h2 - t.h1));
            else
                colour = CButtonST::BlendColor(off(t.c), off(t.d), 1.0 - double(r - t.h2) / (h - t.h2));
        }
    }
    std::array<int32_t, 6> offsets = own;
    if (f.state == 1)
        for (size_t k = 0; k < 6; ++k)
            offsets[k] = int32_t(f.style.states[0].offsets[k] * (1.0 - f.fade) + own[k] * f.fade);
    for (int ring = 0; ring < 3; ++ring) {
        const RECT r { f.rect.left + ring, f.rect.top + ring, f.rect.right - ring, f.rect.bottom - ring };
        if (own[size_t(2 * ring)] == 0 || own[size_t(2 * ring)] == kRingKept || !OnFrame(r, x, y))
            continue;
        const COLORREF from = ring == 0 ? g_toolbarColor : f.base;
        colour = FrameColour(r, x, y, CButtonST::OffsetColor(from, offsets[size_t(2 * ring)]),
            CButtonST::OffsetColor(from, offsets[size_t(2 * ring + 1)]));
    }
    return colour;
}

} // namespace qn::test
