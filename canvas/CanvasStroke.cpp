// The step of a brush stroke between two pointer events. A hand moves the pointer over
// several image pixels between events at any zoom that shows the whole image, so the
// brush is laid on every pixel of the line between them, not only where the events fell.

#include "canvas/ImagePaintArea.h"
#include "platform/LineWalk.h"

#include <algorithm>
#include <cstdlib>

namespace {

// How far a painted pixel moved from what it was: the larger, the stronger the dab there.
int Change(uint32_t before, uint32_t after)
{
    int sum = 0;
    for (int shift = 0; shift < 32; shift += 8)
        sum += std::abs(int((before >> shift) & 0xFF) - int((after >> shift) & 0xFF));
    return sum;
}

} // namespace

std::vector<POINT> CImagePaintArea::SegmentPoints(POINT from, POINT to) const
{
    std::vector<POINT> points;
    if (!m_image)
        return points;
    const RECT image { 0, 0, m_image->GetWidth(), m_image->GetHeight() };
    LineWalk walk(from.x, from.y, to.x, to.y);
    walk.Seek(1);
    for (long long i = 1; i <= walk.MajorDelta(); ++i, walk.Next()) {
        const POINT p { int(walk.X()), int(walk.Y()) };
        const Dab d = DabAt(p.x, p.y, m_paint.penSize);
        if (!IntersectRects(RECT { d.left, d.top, d.right + 1, d.bottom + 1 }, image).IsEmpty())
            points.push_back(p);
    }
    return points;
}

void CImagePaintArea::PaintSegment(POINT from, POINT to, const std::function<void(CPaintDib&, POINT)>& dab)
{
    const std::vector<POINT> points = SegmentPoints(from, to);
    if (points.size() <= 1) {
        for (const POINT p : points)
            dab(*m_image, p);
        return;
    }
    // Blending, erasing and blurring twice differ from once: every dab starts from the image
    // as it was before this step.
    CPaintDib before, result, single;
    if (!m_image->CopyTo(&before) || !m_image->CopyTo(&result))
        return;
    const int width = m_image->GetWidth(), height = m_image->GetHeight();
    const size_t stride = size_t(m_image->GetStride());
    for (const POINT p : points) {
        m_image->CopyTo(&single);
        single.m_clipRect = m_image->m_clipRect;
        dab(single, p);
        // A smoothed line of the dab's shape may touch the pixels just beside its box.
        const Dab d = DabAt(p.x, p.y, m_paint.penSize);
        const RECT area = IntersectRects(
            RECT { d.left - 1, d.top - 1, d.right + 2, d.bottom + 2 }, RECT { 0, 0, width, height });
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const size_t i = size_t(y) * stride + size_t(x);
                const uint32_t old = before.GetPixels()[i], now = single.GetPixels()[i];
                uint32_t& kept = result.GetPixels()[i];
                if (Change(old, now) > Change(old, kept))
                    kept = now;
            }
    }
    result.CopyTo(m_image);
}
