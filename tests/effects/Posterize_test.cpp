#include "FakeEffectTarget.h"
#include "effects/Posterize.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace qn::test;

namespace {

// Checks that PosterizeImage keeps every alpha and leaves visible pixels with no more distinct
// colours than the requested count, once that count is clamped to its range.
TEST(Posterize, AtMostTheCountOfColoursAndEveryAlphaKept)
{
    std::map<int, size_t> counts;
    for (int colours : { 1, 2, 16, 64, 500 }) {
        CPaintDib image = Pattern(16, 16, 5);
        PosterizeImage(image, colours);
        const CPaintDib before = Pattern(16, 16, 5);
        std::set<uint32_t> seen;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                EXPECT_EQ(PixelAt(image, x, y) >> 24, PixelAt(before, x, y) >> 24);
                // Only visible pixels are counted.
                if (PixelAt(before, x, y) >> 24)
                    seen.insert(PixelAt(image, x, y) & 0xFFFFFF);
            }
        // A request for 500 is clamped, so its bound is kPosterizeMax.
        EXPECT_LE(int(seen.size()), std::clamp(colours, kPosterizeMin, kPosterizeMax)) << colours;
        counts[colours] = seen.size();
    }
    // Asking for more colours must give strictly more distinct results.
    EXPECT_GT(counts[64], counts[16]);
    EXPECT_GT(counts[16], counts[2]);
}

} // namespace
