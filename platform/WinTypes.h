#pragma once

// Small value types shaped like the Win32 ones the program's logic is written
// against. Only the members the program uses; our own definitions.

#include <cstdint>

using COLORREF = uint32_t; // 0x00BBGGRR, reached from colour words only through SwapRedBlue

struct POINT
{
    int x = 0;
    int y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE
{
    int cx = 0;
    int cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

// Whether right and bottom belong to the rectangle is the caller's rule:
// fills and shapes take inclusive rectangles, clip and working rectangles are half-open.
struct RECT
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const RECT&, const RECT&) = default;
};

// Intersection of two half-open rectangles; empty (all zero) when they do not meet.
inline RECT IntersectRects(const RECT& a, const RECT& b)
{
    RECT r { a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
        a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom };
    if (r.IsEmpty())
        return RECT {};
    return r;
}

// A palette entry as bitmap and icon files store it.
struct RGBQUAD
{
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
    friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

inline bool PtInRect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
