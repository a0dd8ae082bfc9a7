#include "platform/MaskRasterizer.h"

#include "platform/LineWalk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Absorbs the rounding of sqrt where a pixel centre lies exactly on a curved edge, so
// that such a pixel counts as inside, the same way on every side of the figure.
constexpr double kCurveTolerance = 1e-9;

// Wide strokes are sampled a little right of and below each pixel centre, so a centre that
// lies exactly on the stroke's edge belongs to it only where that edge faces up or left.
constexpr double kSampleOffset = 1.0 / 1024;

} // namespace

void MaskRasterizer::Plot(long long x, long long y)
{
    if (x >= 0 && y >= 0 && x < m_surface.width && y < m_surface.height)
        m_surface.pixels[size_t(y) * size_t(m_surface.stride) + size_t(x)] = m_value;
}

void MaskRasterizer::FillSpan(int y, long long x0, long long x1)
{
    if (y < 0 || y >= m_surface.height)
        return;
    x0 = std::max<long long>(x0, 0);
    x1 = std::min<long long>(x1, m_surface.width - 1);
    if (x0 > x1)
        return;
    std::fill_n(
        m_surface.pixels + size_t(y) * size_t(m_surface.stride) + size_t(x0), size_t(x1 - x0 + 1), m_value);
}

void MaskRasterizer::Ellipse(int left, int top, int right, int bottom, bool filled)
{
    RoundedBox(left, top, right, bottom, static_cast<long long>(right) - left,
        static_cast<long long>(bottom) - top, filled);
}

void MaskRasterizer::RoundRect(
    int left, int top, int right, int bottom, int cornerWidth, int cornerHeight, bool filled)
{
    RoundedBox(left, top, right, bottom, cornerWidth, cornerHeight, filled);
}

void MaskRasterizer::Rectangle(int left, int top, int right, int bottom, bool filled)
{
    RoundedBox(left, top, right, bottom, 0, 0, filled);
}

// A box with quarter-elliptic corners of the given full width and height; an ellipse is
// the box whose corners are as large as the box itself. Distances are kept doubled so
// that pixel centres (x + 0.5) stay integers and mirrored rows give identical spans.
void MaskRasterizer::RoundedBox(
    int left, int top, int right, int bottom, long long cornerWidth, long long cornerHeight, bool filled)
{
    if (!m_surface.pixels || right <= left || bottom <= top)
        return;
    const long long l = left, t = top, r = right, b = bottom;
    const long long h = b - t;
    const double cornerW = double(std::min(std::llabs(cornerWidth), r - l));
    const double cornerH = double(std::min(std::llabs(cornerHeight), h));

    auto rowSpan = [&](long long y, long long& x0, long long& x1) {
        if (y < t || y >= b)
            return false;
        const long long fromTop = 2 * (y - t) + 1;
        const long long fromEdge = std::min(fromTop, 2 * h - fromTop);
        double inset = 0;
        if (cornerH > 0 && double(fromEdge) < cornerH) {
            const double ratio = (cornerH - double(fromEdge)) / cornerH;
            inset = cornerW * (1 - std::sqrt(1 - ratio * ratio)) - kCurveTolerance;
        }
        // Column x is inside when its doubled centre distance 2 (x - l) + 1 reaches the inset.
        const long long skip = std::max(0LL, static_cast<long long>(std::ceil((inset - 1) / 2)));
        x0 = l + skip;
        x1 = r - 1 - skip;
        return x0 <= x1;
    };

    const long long yFirst = std::max<long long>(t, 0);
    const long long yEnd = std::min<long long>(b, m_surface.height);
    for (long long y = yFirst; y < yEnd; ++y) {
        long long x0, x1;
        if (!rowSpan(y, x0, x1))
            continue;
        if (filled) {
            FillSpan(int(y), x0, x1);
            continue;
        }
        long long innerFirst = x1 + 1, innerLast = x1;
        long long ax0, ax1, bx0, bx1;
        if (rowSpan(y - 1, ax0, ax1) && rowSpan(y + 1, bx0, bx1)) {
            innerFirst = std::max({ x0 + 1, ax0, bx0 });
            innerLast = std::min({ x1 - 1, ax1, bx1 });
        }
        if (innerFirst > innerLast) {
            FillSpan(int(y), x0, x1);
        } else {
            FillSpan(int(y), x0, innerFirst - 1);
            FillSpan(int(y), innerLast + 1, x1);
        }
    }
}

void MaskRasterizer::Polygon(std::span<const POINT> points, int penWidth)
{
    if (!m_surface.pixels || points.size() < 2)
        return;
    long long yMin = points[0].y, yMax = points[0].y;
    for (const POINT& p : points) {
        yMin = std::min<long long>(yMin, p.y);
        yMax = std::max<long long>(yMax, p.y);
    }
    yMin = std::max<long long>(yMin, 0);
    yMax = std::min<long long>(yMax, m_surface.height);
    const size_t n = points.size();
    for (long long y = yMin; y < yMax; ++y) {
        m_crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const POINT a = points[i];
            const POINT b = points[(i + 1) % n];
            if (a.y == b.y)
                continue;
            // Half-open in y, so a vertex shared by two edges is counted once.
            if (y >= std::min(a.y, b.y) && y < std::max(a.y, b.y))
                m_crossings.push_back(double(a.x) + double(y - a.y) * double(b.x - a.x) / double(b.y - a.y));
        }
        std::sort(m_crossings.begin(), m_crossings.end());
        for (size_t i = 0; i + 1 < m_crossings.size(); i += 2) {
            const auto x0 = static_cast<long long>(std::ceil(m_crossings[i]));
            const auto x1 = static_cast<long long>(std::ceil(m_crossings[i + 1])) - 1;
            FillSpan(int(y), x0, x1);
        }
    }
    Stroke(points, true, penWidth);
}

void MaskRasterizer::Polyline(std::span<const POINT> points, int penWidth)
{
    if (m_surface.pixels)
        Stroke(points, false, penWidth);
}

void MaskRasterizer::Stroke(std::span<const POINT> points, bool closed, int penWidth)
{
    const size_t n = points.size();
    if (n < 2)
        return;
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const POINT a = points[i];
        const POINT b = points[(i + 1) % n];
        if (penWidth <= 1)
            CosmeticSegment(a, b);
        else
            WideSegment(a, b, penWidth / 2.0);
    }
}

void MaskRasterizer::CosmeticSegment(POINT from, POINT to)
{
    LineWalk walk(from.x, from.y, to.x, to.y);
    // A cosmetic segment leaves out its last pixel, so a zero-length one draws nothing.
    const long long last = walk.MajorDelta() - 1;
    long long first = 0, lastInside = -1;
    walk.MajorRange(walk.AlongY() ? m_surface.height : m_surface.width, last, first, lastInside);
    if (first > lastInside)
        return;
    walk.Seek(first);
    for (long long i = first; i <= lastInside; ++i, walk.Next())
        Plot(walk.X(), walk.Y());
}

// One segment of a wide pen: the capsule of the given radius around it. The capsule is
// convex, so each row meets it in one interval: the hull of where the row meets the two
// end discs and the rectangle between them.
void MaskRasterizer::WideSegment(POINT from, POINT to, double radius)
{
    const double px = from.x, py = from.y, qx = to.x, qy = to.y;
    const double yTop = std::min(py, qy) - radius;
    const double yBottom = std::max(py, qy) + radius;
    const double yFirst = std::max(std::ceil(yTop - kSampleOffset), 0.0);
    const double yLast = std::min(std::floor(yBottom - kSampleOffset), double(m_surface.height - 1));
    if (yFirst > yLast)
        return;
    const double length = std::hypot(qx - px, qy - py);
    double quad[4][2] = {};
    if (length > 0) {
        const double nx = -(qy - py) / length * radius;
        const double ny = (qx - px) / length * radius;
        const double corners[4][2]
            = { { px + nx, py + ny }, { qx + nx, qy + ny }, { qx - nx, qy - ny }, { px - nx, py - ny } };
        std::copy(&corners[0][0], &corners[0][0] + 8, &quad[0][0]);
    }
    for (int y = int(yFirst); y <= int(yLast); ++y) {
        const double sampleY = y + kSampleOffset;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        auto takeDisc = [&](double cx, double cy) {
            const double off = sampleY - cy;
            if (std::abs(off) <= radius) {
                const double half = std::sqrt(radius * radius - off * off);
                lo = std::min(lo, cx - half);
                hi = std::max(hi, cx + half);
            }
        };
        takeDisc(px, py);
        takeDisc(qx, qy);
        if (length > 0) {
            for (int i = 0; i < 4; ++i) {
                const double* a = quad[i];
                const double* b = quad[(i + 1) % 4];
                if (a[1] == b[1] || sampleY < std::min(a[1], b[1]) || sampleY > std::max(a[1], b[1]))
                    continue;
                const double x = a[0] + (sampleY - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
        if (lo <= hi)
            FillSpan(y, static_cast<long long>(std::ceil(lo - kSampleOffset)),
                static_cast<long long>(std::floor(hi - kSampleOffset)));
    }
}
