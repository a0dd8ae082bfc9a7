/*
 * Paints colours and the global fill pattern into a CPaintDib through coverage masks, whose low
 * byte gives each pixel's coverage; the mask is read only inside its clip rectangle and bounds.
 * ApplyMask is the hub: it erases when the colour's alpha is 0; otherwise it paints at each
 * pixel's coverage. In transparent mode it paints straight into the image; otherwise it paints
 * into a scratch layer and merges that back with the colour's alpha as opacity. FillRect sends
 * patterned fills through it, and the pattern path reads the shared settings g_usePatternFill,
 * g_fillPattern and g_fitPatternToShape. The two Reduce methods average square blocks whose side
 * is the integer width ratio, and StorePixels and RestorePixels keep and rebuild pixel snapshots.
 */
#include "image/PaintDib.h"

#include "image/Blend.h"
#include "image/PaintOptions.h"

#include <algorithm>

namespace {

// The part of an image whose pixels may be read or written: its clip
// rectangle, cut to its bounds.
RECT UsableArea(const CDib& image)
{
    // Both rectangles are half-open, so the result can be empty; every loop over it then does
    // nothing.
    return IntersectRects(image.m_clipRect, RECT { 0, 0, image.GetWidth(), image.GetHeight() });
}

// The mask's low byte at (x, y); 0 outside its clip rectangle or its bounds.
class CoverageReader
{
public:
    // Captures the mask's pixel pointer and area once, so the mask must outlive the reader and
    // must not be re-created while it is in use.
    explicit CoverageReader(const CDib& mask)
        : m_pixels(mask.GetPixels())
        , m_stride(mask.GetStride())
        , m_area(UsableArea(mask))
    {
    }
    int operator()(int x, int y) const
    {
        // A mask with no pixels reads as zero coverage everywhere, so callers need no separate
        // check.
        if (!m_pixels || !PtInRect(m_area, POINT { x, y }))
            return 0;
        return int(m_pixels[size_t(y) * size_t(m_stride) + size_t(x)] & 0xFF);
    }

private:
    const uint32_t* m_pixels;
    int m_stride;
    RECT m_area;
};

// Returns the half-open box of the pixels whose byte at bit shift is nonzero, for example shift 24
// for alpha or 0 for mask coverage; {-1, -1, -1, -1} means no such pixel, no pixels at all, or a
// shift outside 0..31.
RECT BoundingBox(const CDib& image, int shift)
{
    RECT box { -1, -1, -1, -1 };
    if (!image.GetPixels() || shift < 0 || shift > 31)
        return box;
    const RECT area = UsableArea(image);
    const uint32_t* pixels = image.GetPixels();
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(image.GetStride());
        for (int x = area.left; x < area.right; ++x) {
            if (((row[x] >> shift) & 0xFF) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            // Rows are scanned top-down, so the last row with a hit is always the largest.
            bottom = y;
        }
    }
    if (right >= 0)
        box = RECT { left, top, right + 1, bottom + 1 };
    return box;
}

bool UsablePattern()
{
    return g_usePatternFill && g_fillPattern.GetPixels() != nullptr;
}

constexpr uint32_t WithAlpha(uint32_t color, uint32_t alpha)
{
    return (color & 0x00FFFFFF) | (alpha << 24);
}

void PaintPattern(const CDib& mask, CDib* dst, int x, int y)
{
    bool colourOnly = false;
    // An x at or past kColourOnlyOffset carries a flag, not a position: x = kColourOnlyOffset + 5
    // means colour-only painting at x = 5.
    if (x >= CPaintDib::kColourOnlyOffset) {
        colourOnly = true;
        x -= CPaintDib::kColourOnlyOffset;
    }
    if (!dst || !dst->GetPixels() || !mask.GetPixels() || !g_fillPattern.GetPixels())
        return;

    // The pattern is stretched over the mask's coverage box or over the whole destination, into an
    // image the mask's size, so mask and pattern share coordinates.
    const RECT patternRect
        = g_fitPatternToShape ? BoundingBox(mask, 0) : RECT { 0, 0, dst->GetWidth(), dst->GetHeight() };
    CDib pattern;
    if (!pattern.Create(mask.GetWidth(), mask.GetHeight(), false))
        return;
    g_fillPattern.Draw(&pattern, &patternRect);

    const CoverageReader coverage(mask);
    const uint32_t* patternPixels = pattern.GetPixels();
    // Starts and limits i and j so that x + i and y + j stay inside the destination; the mask's
    // own limits come from the coverage reader.
    const int64_t firstColumn = std::max<int64_t>(0, -int64_t(x)),
                  firstRow = std::max<int64_t>(0, -int64_t(y));
    const int64_t columns = std::min<int64_t>(mask.GetWidth(), int64_t(dst->GetWidth()) - x);
    const int64_t rows = std::min<int64_t>(mask.GetHeight(), int64_t(dst->GetHeight()) - y);
    for (int64_t j = firstRow; j < rows; ++j) {
        for (int64_t i = firstColumn; i < columns; ++i) {
            const int c = coverage(int(i), int(j));
            if (c == 0)
                continue;
            uint32_t p = patternPixels[size_t(j) * size_t(pattern.GetStride()) + size_t(i)];
            uint32_t alpha = p >> 24;
            if (c < 255) {
                const uint32_t scaled = (alpha * uint32_t(c)) / 255;
                // Partial coverage scales the pattern's alpha: alpha 200 at coverage 128 gives 200
                // * 128 / 255 = 100. A nonzero alpha never scales to 0, so faint pattern pixels
                // still show.
                alpha = scaled == 0 && alpha != 0 ? 1 : scaled;
                p = WithAlpha(p, alpha);
            }
            if (alpha == 0)
                continue;
            const int dx = int(x + i), dy = int(y + j);
            if (!colourOnly) {
                dst->BlendPixel(dx, dy, p);
                continue;
            }
            const uint32_t old = dst->GetPixels()[size_t(dy) * size_t(dst->GetStride()) + size_t(dx)];
            // Colour-only painting mixes the pattern over the old colour treated as opaque, and
            // then restores the old alpha, so transparency never changes.
            const uint32_t mixed = alpha == 255 ? p : BlendColors(old | 0xFF000000, p);
            dst->SetPixel(dx, dy, WithAlpha(mixed, old >> 24));
        }
    }
}

} // namespace

void CPaintDib::ApplyMask(const CDib* mask, uint32_t color, const RECT* limit)
{
    if (!HasPixels() || !mask || !mask->GetPixels())
        return;
    const uint32_t a = color >> 24;

    // An unset clip rectangle, marked by kUnsetRectLeft, means the whole image.
    RECT area = m_clipRect.left == kUnsetRectLeft ? RECT { 0, 0, m_width, m_height } : m_clipRect;
    if (limit)
        area = IntersectRects(area, *limit);
    area = IntersectRects(area, RECT { 0, 0, m_width, m_height });
    const CoverageReader coverage(*mask);

    if (a == 0) {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (const int c = coverage(x, y))
                    ErasePixel(x, y, c);
        return;
    }

    // Outside transparent mode the colour goes into a clear scratch layer at full strength per
    // coverage, and the colour's alpha is applied once when merging. This keeps overlapping
    // coverage from stacking opacity.
    CPaintDib scratch;
    CDib* target = this;
    if (!g_transparentMode) {
        if (!scratch.Create(m_width, m_height, false))
            return;
        target = &scratch;
    }
    if (!UsablePattern()) {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (const int c = coverage(x, y))
                    target->BlendPixel(x, y, WithAlpha(color, uint32_t(c)));
    } else {
        // The pattern is painted over the whole mask, not just over area; only the merge step
        // below is cut to area.
        PaintPattern(*mask, target, 0, 0);
    }
    if (g_transparentMode)
        return;

    const uint32_t* layer = scratch.GetPixels();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (const int c = coverage(x, y))
                MergePixel(x, y, layer[size_t(y) * size_t(m_stride) + size_t(x)], c, int(a));
}

void CPaintDib::MergePixel(int x, int y, uint32_t scratchPixel, int coverage, int opacity)
{
    // Opacity must be 1..255, which also keeps the division by a below from being a division by
    // zero.
    if (!Writable(x, y) || opacity <= 0 || opacity > 255)
        return;
    const int a = opacity;
    // Coverage above the opacity is cut to it, so c / a stays within 0..1.
    const int c = std::clamp(coverage, 0, a);
    uint32_t& pixel = m_pixels[size_t(y) * size_t(m_stride) + size_t(x)];
    const int dA = int(pixel >> 24), sA = int(scratchPixel >> 24);
    // Alpha is the old alpha kept by the uncovered share plus the layer's alpha. With a = 128, c =
    // 128, dA = 0 and sA = 128, the result is (0 + 128 * 128) / 128 = 128.
    int newAlpha = std::min(((a - c) * dA + sA * a) / a, 255);
    // The layer colour is blended at alpha c * 255 / a, so full coverage (c = a) gives 255 and
    // takes the layer colour outright.
    const uint32_t color = BlendColors(pixel, WithAlpha(scratchPixel, uint32_t(c * 255 / a)));
    // With any locked channel, merging may lower the alpha but never raise it.
    if (g_lockedChannels != 0 && newAlpha > dA)
        newAlpha = dA;
    pixel = WithAlpha(color, uint32_t(newAlpha));
}

void CPaintDib::ErasePixel(int x, int y, int coverage)
{
    if (!Writable(x, y))
        return;
    const uint32_t c = uint32_t(std::clamp(coverage, 0, 255));
    uint32_t& pixel = m_pixels[size_t(y) * size_t(m_stride) + size_t(x)];
    // Erasing scales alpha by the uncovered share and keeps the colour: alpha 200 at coverage 100
    // gives 200 * 155 / 255 = 121. Full coverage clears the alpha exactly.
    const uint32_t alpha = c == 255 ? 0 : ((pixel >> 24) * (255 - c)) / 255;
    pixel = WithAlpha(pixel, alpha);
}

void CPaintDib::PaintPatternThroughMask(CDib* dst, int x, int y) const
{
    // This image serves as the mask, and x can carry the colour-only flag that PaintPattern
    // decodes.
    PaintPattern(*this, dst, x, y);
}

RECT* CPaintDib::GetBoundingBox(RECT* box, int shift) const
{
    if (box)
        *box = BoundingBox(*this, shift);
    return box;
}

void CPaintDib::ReduceMaskInto(CDib* dst, const RECT* limit) const
{
    if (!dst || !dst->GetPixels() || !HasPixels())
        return;
    // Integer ratio of widths: a 10-pixel-wide image into 3 gives factor 3, and the leftover
    // column is never read.
    const int factor = m_width / dst->GetWidth();
    RECT area = dst->m_clipRect.left == kUnsetRectLeft ? RECT { 0, 0, dst->GetWidth(), dst->GetHeight() }
                                                       : dst->m_clipRect;
    if (limit)
        area = IntersectRects(area, *limit);
    area = IntersectRects(area, RECT { 0, 0, dst->GetWidth(), dst->GetHeight() });
    const RECT readable = UsableArea(*this);
    for (int y = area.top; y < area.bottom; ++y) {
        const int rowStart = std::max(y * factor, int(readable.top));
        const int rowEnd = std::min(y * factor + factor, int(readable.bottom));
        for (int x = area.left; x < area.right; ++x) {
            const int columnStart = std::max(x * factor, int(readable.left));
            const int columnEnd = std::min(x * factor + factor, int(readable.right));
            uint32_t sum = 0;
            for (int j = rowStart; j < rowEnd; ++j) {
                const uint32_t* row = m_pixels.data() + size_t(j) * size_t(m_stride);
                for (int i = columnStart; i < columnEnd; ++i)
                    sum += row[i] & 0xFF;
            }
            // Pixels outside the readable area still count in the divisor, so blocks at the edge
            // come out darker. For example, factor 2 with low bytes 255, 255, 0, 0 gives 510 / 4 =
            // 127, which is stored as the opaque grey 0xFF7F7F7F.
            if (sum != 0)
                sum /= uint32_t(factor * factor);
            dst->SetPixel(x, y, 0xFF000000 | (sum * 0x010101));
        }
    }
}

void CPaintDib::ReduceInto(CDib* dst) const
{
    if (!dst || !dst->GetPixels() || !HasPixels())
        return;
    const int factor = m_width / dst->GetWidth();
    // A destination wider than this image would make blocks of no pixels.
    if (factor < 1)
        return;
    const RECT readable = UsableArea(*this);
    for (int y = 0; y < dst->GetHeight(); ++y) {
        const int rowStart = std::max(y * factor, int(readable.top));
        const int rowEnd = std::min(y * factor + factor, int(readable.bottom));
        for (int x = 0; x < dst->GetWidth(); ++x) {
            const int columnStart = std::max(x * factor, int(readable.left));
            const int columnEnd = std::min(x * factor + factor, int(readable.right));
            uint32_t count = 0, alphaSum = 0, redSum = 0, greenSum = 0, blueSum = 0;
            for (int j = rowStart; j < rowEnd; ++j) {
                const uint32_t* row = m_pixels.data() + size_t(j) * size_t(m_stride);
                for (int i = columnStart; i < columnEnd; ++i) {
                    const uint32_t p = row[i];
                    // Alpha 0 (any value below 0x01000000) adds neither colour nor count, so clear
                    // pixels do not pull the average colour toward their hidden RGB.
                    if (p < 0x01000000)
                        continue;
                    ++count;
                    alphaSum += p >> 24;
                    redSum += (p >> 16) & 0xFF;
                    greenSum += (p >> 8) & 0xFF;
                    blueSum += p & 0xFF;
                }
            }
            uint32_t color = 0;
            if (count)
                color = ((redSum / count) << 16) | ((greenSum / count) << 8) | (blueSum / count);
            // Alpha, unlike colour, is divided by the full block. With factor 2, one opaque red
            // pixel and three clear ones give red at alpha 255 / 4 = 63.
            const uint32_t alpha = alphaSum / uint32_t(factor * factor);
            dst->BlendPixel(x, y, WithAlpha(color, alpha));
        }
    }
}

void CPaintDib::StorePixels(const CDib* src)
{
    // On any failure the snapshot is left empty; width, height and stride are set only after the
    // copy succeeds.
    Destroy();
    if (!src || !src->GetPixels())
        return;
    try {
        m_pixels.assign(
            src->GetPixels(), src->GetPixels() + size_t(src->GetStride()) * size_t(src->GetHeight()));
    } catch (const std::bad_alloc&) {
        Destroy();
        return;
    }
    m_width = src->GetWidth();
    m_height = src->GetHeight();
    m_stride = src->GetStride();
}

void CPaintDib::RestorePixels(CDib* dst) const
{
    if (!dst || m_pixels.empty())
        return;
    // Create would discard this object's own pixels, so they are copied out before the image is
    // rebuilt.
    if (dst == this) {
        // Restoring a snapshot into itself: keep the pixels while it is rebuilt.
        std::vector<uint32_t> pixels = m_pixels;
        const int width = m_width, height = m_height;
        if (dst->Create(width, height, false))
            std::copy(pixels.begin(), pixels.end(), dst->GetPixels());
        return;
    }
    if (dst->Create(m_width, m_height, false))
        std::copy(m_pixels.begin(), m_pixels.end(), dst->GetPixels());
}

uint32_t CPaintDib::GetPixel(int x, int y) const
{
    // Reads outside the writable part return 0, which is a fully transparent black.
    return Writable(x, y) ? m_pixels[size_t(y) * size_t(m_stride) + size_t(x)] : 0;
}

void CPaintDib::FillRect(int left, int top, int right, int bottom, uint32_t color)
{
    // A selection kept while another tool paints limits every primitive, a
    // plain rectangle (the pen's square dab) as much as a patterned one.
    const RECT area = UsableArea(*this);
    // Right and bottom are inclusive here, hence the - 1 on the half-open area's edges.
    left = std::max(left, area.left);
    top = std::max(top, area.top);
    right = std::min(right, area.right - 1);
    bottom = std::min(bottom, area.bottom - 1);
    if (!ClipRectToImage(&left, &top, &right, &bottom))
        return;
    if (!UsablePattern()) {
        CDib::FillRect(left, top, right, bottom, color);
        return;
    }
    // A patterned fill becomes a mask of the rectangle, so it goes through the same pattern,
    // opacity and transparent-mode handling as other masked painting.
    CPaintDib mask;
    if (!mask.Create(m_width, m_height, false))
        return;
    mask.FillRectSolid(left, top, right, bottom, MaskCoverage(color));
    ApplyMask(&mask, color, nullptr);
}
