/*
 * Flood fill for CPaintDib within the intersection of the clip rectangle and the image. FillRegion
 * gathers the 4-connected region from a start pixel into a mark map before any pixel is written.
 * FloodFillSolid then paints the marked pixels directly. FloodFill chooses between that and a
 * pattern path, which depends on the globals g_usePatternFill and g_fillPattern: it copies the
 * image to a work image, has FloodFillMask write a marker word into a mask over the region, and
 * lets the mask paint the pattern onto this image.
 */
#include "image/Blend.h"
#include "image/PaintDib.h"
#include "image/PaintOptions.h"

#include <vector>

namespace {

bool Visible(uint32_t pixel)
{
    return (pixel >> 24) != 0;
}

// The 4-connected region of a start pixel: visible pixels of the start pixel's exact
// colour bytes, or transparent pixels whatever their colour bytes. Membership is read
// from the pixels as they were before anything is painted, and visited pixels are
// marked in a map of their own, so every pixel of the region is found exactly once,
// whatever the fill then writes. Spans are walked from an explicit stack of seeds.
class FillRegion
{
public:
    // Precondition: (x, y) lies inside clip, as every caller checks with PtInRect. The mark map
    // covers only the clip rectangle and is indexed relative to it.
    FillRegion(const uint32_t* pixels, int stride, const RECT& clip, int x, int y)
        : m_pixels(pixels)
        , m_stride(stride)
        , m_clip(clip)
        , m_marks(size_t(clip.Width()) * size_t(clip.Height()), 0)
        , m_target(pixels[size_t(y) * size_t(stride) + size_t(x)])
        , m_visible(Visible(m_target))
    {
        m_bounds = { x, y, x + 1, y + 1 };
        std::vector<POINT> seeds { { x, y } };
        while (!seeds.empty()) {
            const POINT seed = seeds.back();
            seeds.pop_back();
            // A seed can be queued more than once or be covered by an earlier span, so a marked
            // seed is skipped.
            if (Marked(seed.x, seed.y) || !Member(seed.x, seed.y))
                continue;
            // The span grows left and right inside the clip, stopping at a marked pixel or a
            // non-member.
            int left = seed.x, right = seed.x;
            while (left > clip.left && !Marked(left - 1, seed.y) && Member(left - 1, seed.y))
                --left;
            while (right + 1 < clip.right && !Marked(right + 1, seed.y) && Member(right + 1, seed.y))
                ++right;
            for (int i = left; i <= right; ++i)
                m_marks[Index(i, seed.y)] = 1;
            // m_bounds stays half-open, so ForEach need only scan the rectangle the region
            // touched.
            m_bounds = { std::min(m_bounds.left, left), std::min(m_bounds.top, seed.y),
                std::max(m_bounds.right, right + 1), std::max(m_bounds.bottom, seed.y + 1) };
            for (int row : { seed.y - 1, seed.y + 1 }) {
                if (row < clip.top || row >= clip.bottom)
                    continue;
                bool inRun = false;
                // One seed is pushed per run of open pixels in the rows above and below. For
                // example, open pixels at 3, 4, 5 and 8 give seeds at 3 and 8; a run that reaches
                // past left or right is widened when its seed's span is walked.
                for (int i = left; i <= right; ++i) {
                    const bool open = !Marked(i, row) && Member(i, row);
                    if (open && !inRun)
                        seeds.push_back({ i, row });
                    inRun = open;
                }
            }
        }
    }

    bool StartVisible() const { return m_visible; }

    template <class Visit> void ForEach(Visit visit) const
    {
        for (int y = m_bounds.top; y < m_bounds.bottom; ++y)
            for (int x = m_bounds.left; x < m_bounds.right; ++x)
                if (Marked(x, y))
                    visit(x, y);
    }

private:
    size_t Index(int x, int y) const
    {
        return size_t(y - m_clip.top) * size_t(m_clip.Width()) + size_t(x - m_clip.left);
    }
    bool Marked(int x, int y) const { return m_marks[Index(x, y)] != 0; }
    bool Member(int x, int y) const
    {
        const uint32_t p = m_pixels[size_t(y) * size_t(m_stride) + size_t(x)];
        // A visible start matches any visible pixel with the same three colour bytes, whatever its
        // alpha. A transparent start matches every transparent pixel.
        return m_visible ? Visible(p) && ((p ^ m_target) & 0x00FFFFFF) == 0 : !Visible(p);
    }

    const uint32_t* m_pixels;
    int m_stride;
    RECT m_clip;
    std::vector<uint8_t> m_marks;
    uint32_t m_target;
    bool m_visible;
    RECT m_bounds;
};

} // namespace

void CPaintDib::FloodFill(int x, int y, uint32_t color)
{
    if (!HasPixels())
        return;
    const RECT clip = IntersectRects(m_clipRect, { 0, 0, m_width, m_height });
    if (!PtInRect(clip, { x, y }))
        return;
    const uint32_t alpha = color >> 24;
    const bool usePattern = g_usePatternFill && g_fillPattern.GetWidth() > 0 && alpha != 0;
    const uint32_t start = m_pixels[size_t(y) * size_t(m_stride) + size_t(x)];
    const bool startVisible = Visible(start);
    // Painting the start's own colour bytes onto a visible region without a pattern would change
    // nothing, so it returns early.
    if (startVisible && alpha != 0 && !usePattern && ((start ^ color) & 0x00FFFFFF) == 0)
        return;
    // A transparent region filled with an alpha-0 colour would also change nothing.
    if (!startVisible && alpha == 0)
        return;
    if (!usePattern) {
        FloodFillSolid(x, y, color);
        return;
    }
    CPaintDib work;
    if (!CopyTo(&work))
        return;
    // The marker carries the fill alpha in its top, red and blue bytes. If the start pixel's
    // colour bytes already equal that, the marker uses alpha in all four bytes instead; for
    // example, alpha 128 gives 0x80800080, or else 0x80808080.
    uint32_t marker = (alpha << 24) | (alpha << 16) | alpha;
    if ((work.GetPixels()[size_t(y) * size_t(m_stride) + size_t(x)] & 0x00FFFFFF) == (marker & 0x00FFFFFF))
        marker = alpha * 0x01010101u;
    CPaintDib mask;
    if (!mask.Create(m_width, m_height, false))
        return;
    // The mask takes this image's clip rectangle, so its SetPixel accepts the same pixels the
    // region can reach.
    mask.m_clipRect = m_clipRect;
    FloodFillMask(x, y, marker, &mask, &work);
    mask.PaintPatternThroughMask(this, startVisible ? kColourOnlyOffset : 0, 0);
}

void CPaintDib::FloodFillSolid(int x, int y, uint32_t color)
{
    if (!HasPixels())
        return;
    const RECT clip = IntersectRects(m_clipRect, { 0, 0, m_width, m_height });
    if (!PtInRect(clip, { x, y }))
        return;
    // The whole region is gathered before the lambda writes anything.
    const FillRegion region(m_pixels.data(), m_stride, clip, x, y);
    const uint32_t alpha = color >> 24;
    const bool visible = region.StartVisible();
    region.ForEach([&](int px, int py) {
        uint32_t& p = m_pixels[size_t(py) * size_t(m_stride) + size_t(px)];
        // A transparent region or an alpha-0 colour stores the whole word. An opaque colour
        // replaces the colour bytes and keeps the pixel's alpha. A partial alpha blends over the
        // pixel as if it were opaque, then restores the pixel's alpha.
        if (!visible || alpha == 0)
            p = color;
        else if (alpha == 255)
            p = (color & 0x00FFFFFF) | (p & 0xFF000000);
        else
            p = (BlendColors(p | 0xFF000000, color) & 0x00FFFFFF) | (p & 0xFF000000);
    });
}

// Every pixel of the region takes the marker, so the pattern goes through it at the
// fill's own coverage (the marker's low byte), whatever colour the region had.
void CPaintDib::FloodFillMask(int x, int y, uint32_t marker, CPaintDib* mask, CDib* work)
{
    // work and mask must both match this image's size, because the region's coordinates index all
    // three images.
    if (!HasPixels() || !mask || !work || work->GetWidth() != m_width || work->GetHeight() != m_height
        || mask->GetWidth() != m_width || mask->GetHeight() != m_height)
        return;
    const RECT clip = IntersectRects(m_clipRect, { 0, 0, m_width, m_height });
    if (!PtInRect(clip, { x, y }))
        return;
    uint32_t* workPixels = work->GetPixels();
    const int workStride = work->GetStride();
    // The region is read from work, not from this image; this image supplies only the clip
    // rectangle.
    const FillRegion region(workPixels, workStride, clip, x, y);
    region.ForEach([&](int px, int py) {
        // work's own pixels in the region are overwritten with the marker as well as the mask's.
        workPixels[size_t(py) * size_t(workStride) + size_t(px)] = marker;
        mask->SetPixel(px, py, marker);
    });
}
