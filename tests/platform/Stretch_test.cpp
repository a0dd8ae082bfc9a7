/*
 * Tests StretchPixels, which copies a source rectangle into a destination rectangle by nearest
 * neighbour and returns the number of destination rows it wrote. Pixels that fall outside either
 * buffer are skipped, not wrapped or clamped.
 */
#include "platform/Stretch.h"

#include <gtest/gtest.h>
#include <vector>

TEST(StretchPixels, NearestNeighbourWithinBothBuffers)
{
    std::vector<uint32_t> src { 1, 2, 3, 4, 5, 6 }; // 3 x 2
    ConstPixelBuffer in { src.data(), 3, 2, 3 };

    struct Case
    {
        RECT srcRect, dstRect;
        std::vector<uint32_t> expected; // 4 x 2 destination, 0 untouched
        int rows;
    };
    // Destination indices are row-major in a 4 x 2 buffer. Case three clips {2,1,5,3} to columns 2
    // and 3 of row 1, so 1 and 2 land at indices 6 and 7. In case five the destination pixel
    // mapped from source x of -1 stays 0. A destination fully outside the buffer or an empty
    // source writes 0 rows.
    const Case cases[] = {
        { { 0, 0, 2, 1 }, { 0, 0, 4, 2 }, { 1, 1, 2, 2, 1, 1, 2, 2 }, 2 }, // enlarge
        { { 0, 0, 3, 2 }, { 0, 0, 1, 1 }, { 1, 0, 0, 0, 0, 0, 0, 0 }, 1 }, // shrink keeps the first
        { { 0, 0, 3, 2 }, { 2, 1, 5, 3 }, { 0, 0, 0, 0, 0, 0, 1, 2 }, 1 }, // cut to the destination
        { { 2, 1, 4, 2 }, { 0, 0, 2, 1 }, { 6, 0, 0, 0, 0, 0, 0, 0 }, 1 }, // source outside left alone
        { { -1, 0, 1, 1 }, { 0, 0, 2, 1 }, { 0, 1, 0, 0, 0, 0, 0, 0 }, 1 },
        { { 0, 0, 3, 2 }, { 4, 0, 8, 2 }, { 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
        { { 0, 0, 0, 2 }, { 0, 0, 4, 2 }, { 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> dst(8, 0);
        int rows = StretchPixels(in, c.srcRect, PixelBuffer { dst.data(), 4, 2, 4 }, c.dstRect);
        EXPECT_EQ(dst, c.expected) << c.srcRect.left << "," << c.dstRect.left << "," << c.dstRect.top;
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(StretchPixels, CopiesAlphaWithoutBlending)
{
    // Alpha bytes are copied as they are, including a fully transparent one, over an opaque
    // destination.
    std::vector<uint32_t> src { 0x00FFFFFF, 0x80123456 };
    std::vector<uint32_t> dst(2, 0xFF000000);
    StretchPixels(ConstPixelBuffer { src.data(), 2, 1, 2 }, RECT { 0, 0, 2, 1 },
        PixelBuffer { dst.data(), 2, 1, 2 }, RECT { 0, 0, 2, 1 });
    EXPECT_EQ(dst, src);
}
