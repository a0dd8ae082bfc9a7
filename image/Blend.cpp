/*
 * Implements CDib's alpha-blend methods on top of BlendColors and BlendColorsOpacity. The
 * whole-image variants need equal sizes and blend pixel by pixel over the flat buffers. The placed
 * variants share BlendPlaced, which cuts the source rectangle and its position to both images and
 * applies the chosen per-pixel operation row by row. CompositeOverColor flattens the image onto
 * one background colour.
 */
#include "image/Blend.h"

#include "image/Dib.h"

#include <algorithm>

namespace {

bool SameSize(const CDib& a, const CDib& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}

// One placed blend: the source rectangle [srcLeft, srcRight) x [srcTop, srcBottom)
// with its top-left corner at (x, y), cut to both images.
template <typename Op>
void BlendPlaced(
    CDib& dst, const CDib& src, int x, int y, int srcLeft, int srcTop, int srcRight, int srcBottom, Op op)
{
    if (!dst.GetPixels() || !src.GetPixels())
        return;
    // A source rectangle reaching outside src is cut to it, moving the placement
    // with it, so that nothing is read outside the source.
    int64_t px = x, py = y;
    // 64-bit arithmetic keeps sums such as px + w from overflowing at extreme positions.
    int64_t left = srcLeft, top = srcTop, right = std::min(srcRight, src.GetWidth()),
            bottom = std::min(srcBottom, src.GetHeight());
    if (left < 0) {
        px -= left;
        left = 0;
    }
    if (top < 0) {
        py -= top;
        top = 0;
    }
    const int64_t w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return;
    // Columns are cut first at the destination's right edge, then by the part lying left of zero.
    // For example, with x = -3, a 10-wide source and a 5-wide destination, 8 columns remain up to
    // the right edge; minus 3 gives 5, copied from source column 3 to destination column 0.
    int64_t columns = px + w < dst.GetWidth() ? w : dst.GetWidth() - px;
    if (px < 0)
        columns += px;
    int64_t rows = py + h < dst.GetHeight() ? h : dst.GetHeight() - py;
    if (py < 0)
        rows += py;
    if (columns < 1 || rows < 1)
        return;
    const int64_t dx = std::max<int64_t>(0, px), dy = std::max<int64_t>(0, py);
    // The source start moves right or down by as much as the placement hangs off the destination's
    // left or top edge.
    const int64_t sx = left + std::max<int64_t>(0, -px), sy = top + std::max<int64_t>(0, -py);
    for (int64_t j = 0; j < rows; ++j) {
        uint32_t* d = dst.GetPixels() + (dy + j) * dst.GetStride() + dx;
        const uint32_t* s = src.GetPixels() + (sy + j) * src.GetStride() + sx;
        for (int64_t i = 0; i < columns; ++i)
            d[i] = op(d[i], s[i]);
    }
}

} // namespace

void CDib::AlphaBlend(const CDib* src)
{
    if (!src || !HasPixels() || !src->GetPixels() || !SameSize(*this, *src))
        return;
    const uint32_t* s = src->GetPixels();
    const size_t count = size_t(m_stride) * size_t(m_height);
    for (size_t i = 0; i < count; ++i)
        m_pixels[i] = BlendColors(m_pixels[i], s[i]);
}

void CDib::AlphaBlendOpacity(const CDib* src, int opacity)
{
    if (!src || !HasPixels() || !src->GetPixels() || !SameSize(*this, *src))
        return;
    const uint32_t* s = src->GetPixels();
    const size_t count = size_t(m_stride) * size_t(m_height);
    for (size_t i = 0; i < count; ++i)
        m_pixels[i] = BlendColorsOpacity(m_pixels[i], s[i], opacity);
}

bool CDib::AlphaBlendMasked(const CDib* src, const CDib* mask)
{
    // Returns false without changing anything when any buffer is missing or the sizes differ.
    if (!src || !mask || !HasPixels() || !src->GetPixels() || !mask->GetPixels() || !SameSize(*this, *src)
        || !SameSize(*this, *mask))
        return false;
    const uint32_t* s = src->GetPixels();
    const uint32_t* m = mask->GetPixels();
    const size_t count = size_t(m_stride) * size_t(m_height);
    for (size_t i = 0; i < count; ++i)
        m_pixels[i] = BlendColorsOpacity(m_pixels[i], s[i], int(m[i] & 0xFF));
    return true;
}

void CDib::AlphaBlendAt(const CDib* src, int x, int y, int opacity)
{
    if (!src)
        return;
    BlendPlaced(*this, *src, x, y, 0, 0, src->GetWidth(), src->GetHeight(),
        [opacity](uint32_t d, uint32_t s) { return BlendColorsOpacity(d, s, opacity); });
}

void CDib::AlphaBlendRect(const CDib* src, int x, int y, int srcLeft, int srcTop, int srcRight, int srcBottom)
{
    if (!src)
        return;
    BlendPlaced(*this, *src, x, y, srcLeft, srcTop, srcRight, srcBottom, BlendColors);
}

void CDib::AlphaBlendRectOpacity(
    const CDib* src, int x, int y, int srcLeft, int srcTop, int srcRight, int srcBottom, int opacity)
{
    if (!src)
        return;
    BlendPlaced(*this, *src, x, y, srcLeft, srcTop, srcRight, srcBottom,
        [opacity](uint32_t d, uint32_t s) { return BlendColorsOpacity(d, s, opacity); });
}

void CDib::CompositeOverColor(uint32_t background, uint8_t alphaThreshold, bool clearBelow)
{
    if (!HasPixels())
        return;
    for (uint32_t& pixel : m_pixels) {
        // Pixels at or above the threshold are flattened: fully transparent ones (reachable only
        // with threshold 0) become the background, opaque ones stay, and the rest are blended over
        // it. Below the threshold, a pixel is cleared only when clearBelow is set; for example,
        // threshold 128 with alpha 100 and clearBelow false leaves the pixel as it is.
        const uint32_t a = pixel >> 24;
        if (a >= alphaThreshold) {
            if (a == 0)
                pixel = background;
            else if (a != 255)
                pixel = BlendColors(background, pixel);
        } else if (clearBelow) {
            pixel = 0;
        }
    }
}
