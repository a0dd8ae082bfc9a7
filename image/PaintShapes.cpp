#include "image/PaintDib.h"
#include "image/PaintOptions.h"
#include "platform/LineWalk.h"
#include "platform/MaskRasterizer.h"
#include "platform/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Mask coordinates are kept far inside int, so that scaling and the pen offsets never overflow.
constexpr long long kCoordLimit = 1 << 28;

int ClampCoord(long long v)
{
    return int(std::clamp(v, -kCoordLimit, kCoordLimit));
}

int Scaled(int v, int scale)
{
    return ClampCoord(static_cast<long long>(v) * scale);
}

// Truncates toward zero like a cast, but never on a value int cannot hold.
int TruncateCoord(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, double(-kCoordLimit), double(kCoordLimit)));
}

MaskSurface SurfaceOf(CDib& mask)
{
    return { mask.GetPixels(), mask.GetWidth(), mask.GetHeight(), mask.GetStride() };
}

// Draws one shape into a fresh mask (supersampled by the given scale), reduces it to
// the image's size when supersampled, and paints the colour through it.
template <class DrawShape>
void PaintThroughMask(CPaintDib& image, uint32_t color, const RECT* limit, int scale, DrawShape draw)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    if (width == 0 || height == 0)
        return;
    CPaintDib mask;
    if (!mask.Create(width * scale, height * scale, false))
        return;
    draw(SurfaceOf(mask), MaskCoverage(color));
    if (scale == 1) {
        image.ApplyMask(&mask, color, limit);
        return;
    }
    CPaintDib reduced;
    if (!reduced.Create(width, height, false))
        return;
    mask.ReduceMaskInto(&reduced, limit);
    image.ApplyMask(&reduced, color, limit);
}

std::vector<POINT> MaskPoints(const double* points, int count, int scale)
{
    std::vector<POINT> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double x = points[2 * i], y = points[2 * i + 1];
        // An integer coordinate lands on the centre of its block of the supersampled mask.
        out[size_t(i)] = scale == 1 ? POINT { TruncateCoord(x + 0.5), TruncateCoord(y + 0.5) }
                                    : POINT { TruncateCoord(scale * x + scale * 0.5 + 0.5),
                                          TruncateCoord(scale * y + scale * 0.5 + 0.5) };
    }
    return out;
}

} // namespace

void CPaintDib::FillEllipse(int left, int top, int right, int bottom, uint32_t color)
{
    const RECT limit { left, top, ClampCoord(right + 1LL), ClampCoord(bottom + 1LL) };
    if (!g_antiAliasing) {
        PaintThroughMask(*this, color, &limit, 1, [&](const MaskSurface& surface, uint32_t value) {
            MaskRasterizer paint(surface, value);
            paint.Ellipse(left, top, limit.right, limit.bottom, true);
        });
        return;
    }
    const int s = ClampedAntiAliasingLevel();
    // Pulled in by two mask pixels on every side, so the edge pixels are not fully covered.
    PaintThroughMask(*this, color, &limit, s, [&](const MaskSurface& surface, uint32_t value) {
        MaskRasterizer paint(surface, value);
        paint.Ellipse(Scaled(left, s) + 2, Scaled(top, s) + 2, Scaled(limit.right, s) - 2,
            Scaled(limit.bottom, s) - 2, true);
    });
}

void CPaintDib::DrawEllipse(int left, int top, int right, int bottom, uint32_t color, int penWidth)
{
    const RECT limit { left, top, ClampCoord(right + 1LL), ClampCoord(bottom + 1LL) };
    const int innerLeft = ClampCoord(left + static_cast<long long>(penWidth));
    const int innerTop = ClampCoord(top + static_cast<long long>(penWidth));
    const int innerRight = ClampCoord(right - static_cast<long long>(penWidth) + 1);
    const int innerBottom = ClampCoord(bottom - static_cast<long long>(penWidth) + 1);
    if (!g_antiAliasing) {
        PaintThroughMask(*this, color, &limit, 1, [&](const MaskSurface& surface, uint32_t value) {
            MaskRasterizer paint(surface, value), hole(surface, 0);
            paint.Ellipse(left, top, limit.right, limit.bottom, penWidth >= 2);
            if (penWidth >= 2)
                hole.Ellipse(innerLeft, innerTop, innerRight, innerBottom, true);
        });
        return;
    }
    const int s = ClampedAntiAliasingLevel();
    PaintThroughMask(*this, color, &limit, s, [&](const MaskSurface& surface, uint32_t value) {
        MaskRasterizer paint(surface, value), hole(surface, 0);
        paint.Ellipse(Scaled(left, s), Scaled(top, s), Scaled(limit.right, s), Scaled(limit.bottom, s), true);
        hole.Ellipse(
            Scaled(innerLeft, s), Scaled(innerTop, s), Scaled(innerRight, s), Scaled(innerBottom, s), true);
    });
}

// The right and bottom values reach the rounded box without + 1, so the inclusive
// rectangle's last column and row stay outside the figure.
void CPaintDib::FillRoundRect(
    int left, int top, int right, int bottom, int cornerWidth, int cornerHeight, uint32_t color)
{
    const RECT limit { left, top, ClampCoord(right + 1LL), ClampCoord(bottom + 1LL) };
    const int s = g_antiAliasing ? ClampedAntiAliasingLevel() : 1;
    PaintThroughMask(*this, color, &limit, s, [&](const MaskSurface& surface, uint32_t value) {
        MaskRasterizer paint(surface, value);
        paint.RoundRect(Scaled(left, s), Scaled(top, s), Scaled(right, s), Scaled(bottom, s),
            Scaled(cornerWidth, s), Scaled(cornerHeight, s), true);
    });
}

void CPaintDib::DrawRoundRect(
    int left, int top, int right, int bottom, int cornerWidth, int cornerHeight, uint32_t color, int penWidth)
{
    const RECT limit { left, top, ClampCoord(right + 1LL), ClampCoord(bottom + 1LL) };
    const int s = g_antiAliasing ? ClampedAntiAliasingLevel() : 1;
    // Supersampled, the inner corners shrink a little so the ring keeps its width around them.
    const int dw = g_antiAliasing ? std::min(cornerWidth, 2) : 0;
    const int dh = g_antiAliasing ? std::min(cornerHeight, 2) : 0;
    const long long pw = penWidth;
    PaintThroughMask(*this, color, &limit, s, [&](const MaskSurface& surface, uint32_t value) {
        MaskRasterizer paint(surface, value), hole(surface, 0);
        paint.RoundRect(Scaled(left, s), Scaled(top, s), Scaled(right, s), Scaled(bottom, s),
            Scaled(cornerWidth, s), Scaled(cornerHeight, s), true);
        hole.RoundRect(Scaled(ClampCoord(left + pw), s), Scaled(ClampCoord(top + pw), s),
            Scaled(ClampCoord(right - pw), s), Scaled(ClampCoord(bottom - pw), s),
            Scaled(ClampCoord(cornerWidth - static_cast<long long>(dw)), s),
            Scaled(ClampCoord(cornerHeight - static_cast<long long>(dh)), s), true);
    });
}

void CPaintDib::DrawRectangle(int left, int top, int right, int bottom, uint32_t color, int penWidth)
{
    const long long pw = penWidth;
    PaintThroughMask(*this, color, nullptr, 1, [&](const MaskSurface& surface, uint32_t value) {
        MaskRasterizer paint(surface, value), hole(surface, 0);
        paint.Rectangle(left, top, right, bottom, true);
        hole.Rectangle(ClampCoord(left + pw), ClampCoord(top + pw), ClampCoord(right - pw),
            ClampCoord(bottom - pw), true);
    });
}

std::vector<double> ReplicateRotated(int count, const double* points, uint32_t symmetry)
{
    const int copies = int(symmetry & 0xFFFF);
    const int aspect = int(int16_t(uint16_t(symmetry >> 16)));
    // Without copies or without a point around the centre there is no figure at all
    // (and no first point that the closing point could repeat).
    if (copies == 0 || count < 2 || !points)
        return {};
    double sx = 1, sy = 1;
    if (aspect < 0)
        sx = (aspect + 100) / 100.0;
    else if (aspect > 0)
        sy = (100 - aspect) / 100.0;
    const double x0 = points[0], y0 = points[1];
    std::vector<double> out;
    out.reserve(size_t(count - 1) * size_t(copies) * 2 + 2);
    for (int k = 0; k < copies; ++k) {
        const double angle = k * 2 * std::numbers::pi / copies;
        const double c = std::cos(angle), s = std::sin(angle);
        for (int i = 1; i < count; ++i) {
            const double dx = points[2 * i] - x0, dy = points[2 * i + 1] - y0;
            out.push_back((c * dx - s * dy) * sx + x0);
            out.push_back((s * dx + c * dy) * sy + y0);
        }
    }
    out.push_back(out[0]);
    out.push_back(out[1]);
    return out;
}

namespace {

// Paints a figure of count points through a mask at the anti-aliasing level: the symmetric
// figure when a symmetry is given, else the points as they are. draw(paint, maskPoints, scale)
// fills or strokes it.
template <class Draw>
void PaintFigure(
    CPaintDib& image, int count, const double* points, uint32_t color, uint32_t symmetry, Draw draw)
{
    std::vector<double> storage;
    const double* figure = points;
    int n = points ? std::max(count, 0) : 0;
    if (symmetry != 0) {
        storage = ReplicateRotated(count, points, symmetry);
        figure = storage.data();
        n = int(storage.size() / 2);
    }
    if (n <= 0)
        return;
    const int s = g_antiAliasing ? ClampedAntiAliasingLevel() : 1;
    const std::vector<POINT> maskPoints = MaskPoints(figure, n, s);
    PaintThroughMask(image, color, nullptr, s, [&](const MaskSurface& surface, uint32_t value) {
        MaskRasterizer paint(surface, value);
        draw(paint, maskPoints, s);
    });
}

} // namespace

void CPaintDib::FillPolygon(int count, const double* points, uint32_t color, uint32_t symmetry)
{
    PaintFigure(*this, count, points, color, symmetry,
        [](MaskRasterizer& paint, const std::vector<POINT>& maskPoints, int s) {
            // Supersampled, the outline pen is half a pixel wide, so thin spikes keep some coverage.
            paint.Polygon(maskPoints, s == 1 ? 1 : s / 2);
        });
}

void CPaintDib::DrawPolyline(int count, const double* points, uint32_t color, int penWidth, uint32_t symmetry)
{
    PaintFigure(*this, count, points, color, symmetry,
        [&](MaskRasterizer& paint, const std::vector<POINT>& maskPoints, int s) {
            paint.Polyline(
                maskPoints, s == 1 ? penWidth : ClampCoord(static_cast<long long>(penWidth) * s - 1));
        });
}

// Smoothed by the Bresenham decision value instead of supersampling: the pixels beside
// the span share the coverage by how far the true line lies toward them.
void CPaintDib::DrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width)
{
    const int imageWidth = GetWidth(), imageHeight = GetHeight();
    if (imageWidth == 0 || imageHeight == 0)
        return;
    CPaintDib mask;
    if (!mask.Create(imageWidth, imageHeight, false))
        return;
    const long long value = MaskCoverage(color);
    width = std::max(width, 1);
    const long long h1 = (width - 1) / 2, h2 = width / 2;
    LineWalk walk(x1, y1, x2, y2);
    const bool alongY = walk.AlongY();
    const long long dMajor = walk.MajorDelta(), dMinor = walk.MinorDelta();
    const bool smooth = g_antiAliasing && dMinor != 0;
    const long long majorLimit = alongY ? imageHeight : imageWidth;
    const long long minorLimit = alongY ? imageWidth : imageHeight;

    auto put = [&](long long along, long long across, long long v) {
        if (across >= 0 && across < minorLimit && along >= 0 && along < majorLimit)
            mask.SetPixel(int(alongY ? across : along), int(alongY ? along : across), uint32_t(v));
    };

    // Only the positions whose span can reach the image are walked.
    long long first = 0, last = -1;
    walk.MajorRange(majorLimit, dMajor, first, last);
    if (first <= last)
        walk.Seek(first);
    for (long long i = first; i <= last; ++i, walk.Next()) {
        const long long major = walk.Major(), minor = walk.Minor();
        const long long from = std::max(minor - h1, 0LL), to = std::min(minor + h2, minorLimit - 1);
        for (long long m = from; m <= to; ++m)
            put(major, m, value);
        if (!smooth)
            continue;
        long long t = (180 * (walk.Decision() + 2 * dMajor - 2 * dMinor)) / (2 * dMajor);
        if (t == 0)
            t = 1;
        long long other = 180 - t;
        if (other == 0)
            other = 1;
        const long long ahead = walk.MinorStep() > 0 ? minor + h2 + 1 : minor - h1 - 1;
        const long long behind = walk.MinorStep() > 0 ? minor - h1 - 1 : minor + h2 + 1;
        put(major, ahead, t * value / 255);
        put(major, behind, other * value / 255);
        if (width < 2) {
            long long centre = 255 - std::llabs(t - 90) * 76 / 90;
            if (centre == 0)
                centre = 1;
            put(major, minor, centre * value / 255);
        }
    }
    ApplyMask(&mask, color, nullptr);
}

void CPaintDib::DrawText(int x, int y, const std::string& text, const LOGFONT* font, uint32_t color)
{
    if (!font || GetWidth() == 0)
        return;
    constexpr int kAlignedTextOffset = 0xFFFFFF;
    TextAnchor anchor = TextAnchor::TopLeft;
    if (x > kAlignedTextOffset) {
        x -= kAlignedTextOffset;
        anchor = TextAnchor::BottomRight;
    }
    const int s = g_antiAliasing ? ClampedAntiAliasingLevel() : 1;
    LOGFONT scaled = *font;
    // The default height is resolved first, so a default-sized font grows with the mask too.
    scaled.lfHeight = Scaled(ResolveFontHeight(font->lfHeight), s);
    scaled.lfWidth = Scaled(font->lfWidth, s);
    PaintThroughMask(*this, color, nullptr, s, [&](const MaskSurface& surface, uint32_t value) {
        DrawTextIntoSurface(surface, x, y, text, scaled, value * 0x010101u, anchor);
    });
}
