/*
 * Copies pixels nearest-neighbour, mapping each visible destination pixel back to one source pixel
 * with integer arithmetic. The source columns are worked out once for the clipped width and reused
 * on every row. Rows and columns outside either buffer are skipped.
 */
#include "platform/Stretch.h"

#include <algorithm>
#include <vector>

namespace {

// Source coordinate of destination offset d: floor(d * srcSize / dstSize).
int SourceOffset(int64_t d, int64_t srcSize, int64_t dstSize)
{
    // d is never negative, so the division floors: with srcSize 3 and dstSize 6, d from 0 to 5
    // gives 0,0,1,1,2,2. The 64-bit product keeps d * srcSize from overflowing.
    return int(d * srcSize / dstSize);
}

} // namespace

int StretchPixels(ConstPixelBuffer src, const RECT& srcRect, PixelBuffer dst, const RECT& dstRect)
{
    if (!src.pixels || !dst.pixels || srcRect.IsEmpty() || dstRect.IsEmpty())
        return 0;
    const int64_t srcW = int64_t(srcRect.right) - srcRect.left;
    const int64_t srcH = int64_t(srcRect.bottom) - srcRect.top;
    const int64_t dstW = int64_t(dstRect.right) - dstRect.left;
    const int64_t dstH = int64_t(dstRect.bottom) - dstRect.top;

    // Offsets below are still measured from dstRect's own corner, so clipping does not shift the
    // mapping of the pixels that stay visible.
    RECT visible = IntersectRects(dstRect, RECT { 0, 0, dst.width, dst.height });
    if (visible.IsEmpty())
        return 0;

    std::vector<int> columns;
    columns.reserve(size_t(visible.Width()));
    for (int x = visible.left; x < visible.right; ++x)
        columns.push_back(srcRect.left + SourceOffset(int64_t(x) - dstRect.left, srcW, dstW));

    int rows = 0;
    for (int y = visible.top; y < visible.bottom; ++y) {
        int sy = srcRect.top + SourceOffset(int64_t(y) - dstRect.top, srcH, dstH);
        // A row whose source lies outside the source buffer is left as it was and is not counted.
        if (sy < 0 || sy >= src.height)
            continue;
        const uint32_t* srcRow = src.pixels + size_t(sy) * size_t(src.stride);
        uint32_t* dstRow = dst.pixels + size_t(y) * size_t(dst.stride);
        for (int i = 0; i < visible.Width(); ++i) {
            int sx = columns[size_t(i)];
            if (sx >= 0 && sx < src.width)
                dstRow[visible.left + i] = srcRow[sx];
        }
        ++rows;
    }
    return rows;
}
