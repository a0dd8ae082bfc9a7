#pragma once

// Figures drawn into 32-bit pixel buffers with the pixel rules of the GDI calls
// the painting code is written against. A coverage mask keeps its coverage in a
// pixel's low byte, so shapes are drawn with a word whose low byte is the
// coverage, and holes are drawn with 0.

#include "platform/WinTypes.h"

#include <cstdint>
#include <span>
#include <vector>

// A view of 32-bit pixels, rows top-down, stride in pixels. Drawing is clipped to it.
struct MaskSurface
{
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Every call writes one word (the value) into each pixel it covers; nothing is blended.
//
// Ellipse, RoundRect and Rectangle take a bounding box whose right and bottom edges are
// exclusive, so the figure lies in [left, right - 1] x [top, bottom - 1]. Filled, a figure
// covers the pixels whose centres lie inside it; unfilled, only its one-pixel outline (the
// pixels of the filled figure that have a side neighbour outside it), which is what a pen of
// width 1 draws. A box with no width or height, or given right-to-left, draws nothing.
//
// Polygon and Polyline take points at pixel centres. Polygon fills with the alternate
// (even-odd) rule, including left and top edges and excluding right and bottom ones, then
// strokes its closed outline with the pen. A pen of width 1 or less is cosmetic: every
// segment is a Bresenham line without its last pixel. A wider pen covers every pixel whose
// centre lies within half the width of the path, with round caps and round joins; on the
// stroke's own edge a pixel belongs to it when the edge faces up or left.
class MaskRasterizer
{
public:
    MaskRasterizer(MaskSurface surface, uint32_t value)
        : m_surface(surface)
        , m_value(value)
    {
    }

    void Ellipse(int left, int top, int right, int bottom, bool filled);
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight, bool filled);
    void Rectangle(int left, int top, int right, int bottom, bool filled);
    void Polygon(std::span<const POINT> points, int penWidth);
    void Polyline(std::span<const POINT> points, int penWidth);

private:
    void RoundedBox(
        int left, int top, int right, int bottom, long long cornerWidth, long long cornerHeight, bool filled);
    void Stroke(std::span<const POINT> points, bool closed, int penWidth);
    void CosmeticSegment(POINT from, POINT to);
    void WideSegment(POINT from, POINT to, double radius);
    void FillSpan(int y, long long x0, long long x1);
    void Plot(long long x, long long y);

    MaskSurface m_surface;
    uint32_t m_value;
    std::vector<double> m_crossings;
};
