/*
 * Checks C2PassScale's weight tables and CDib::ResampleTo and ResampleRectTo across filter kinds
 * and widths. make builds a source picture from a pixel list, and pixelsOf reads a picture back as
 * width * height words, so results compare as whole vectors. The cases cover copies at the same
 * size, shrinking, enlarging, transparent pixels, alpha-only resampling and rectangles that reach
 * outside the images.
 */
#include "image/CodecTestUtil.h"
#include "image/Dib.h"
#include "image/TwoPassScale.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// pixels must hold no more than w * h words; a shorter list leaves the rest of the picture as
// Create made it.
CDib make(int w, int h, bool memoryOnly, const std::vector<uint32_t>& pixels)
{
    CDib dib;
    EXPECT_TRUE(dib.Create(w, h, memoryOnly));
    std::copy(pixels.begin(), pixels.end(), dib.GetPixels());
    return dib;
}

std::vector<uint32_t> pixelsOf(const CDib& dib)
{
    // Reads width * height consecutive words from GetPixels, taking the rows as stored back to
    // back.
    return std::vector<uint32_t>(dib.GetPixels(), dib.GetPixels() + size_t(dib.GetWidth()) * dib.GetHeight());
}

} // namespace

TEST(TwoPassScale, WeightTables)
{
    // At the same size with width 0.7, each destination pixel takes all its weight from its own
    // source pixel, the middle of a three-wide window.
    const auto same = C2PassScale<CBilinearFilter, CDataPaintLib32>(0.7).CalcWeights(5, 5, 1.0);
    EXPECT_EQ(same.windowSize, 3);
    EXPECT_EQ(same.lists[2].first, 1);
    EXPECT_EQ(same.lists[2].weights, (std::vector<double> { 0, 1, 0 }));

    // A tent reaching 1.5 pixels to each side weighs distances 1, 0 and 1 as 1/3, 1 and 1/3; these
    // sum to 5/3 and normalise to 0.2, 0.6 and 0.2.
    const auto wide = C2PassScale<CBilinearFilter, CDataPaintLib32>(1.5).CalcWeights(9, 9, 1.0);
    ASSERT_EQ(wide.lists[4].weights.size(), 5u);
    EXPECT_NEAR(wide.lists[4].weights[1], 0.2, 1e-12);
    EXPECT_NEAR(wide.lists[4].weights[2], 0.6, 1e-12);
    EXPECT_NEAR(wide.lists[4].weights[3], 0.2, 1e-12);

    // 32 to 16: support 0.7 / 0.5 = 1.4, a window of 5, centres 31/15 apart.
    const auto shrink = C2PassScale<CBilinearFilter, CDataPaintLib32>(0.0).CalcWeights(16, 32, 0.5);
    EXPECT_EQ(shrink.windowSize, 5);
    EXPECT_EQ(shrink.lists[0].first, 0);
    EXPECT_EQ(shrink.lists[15].last, 31);
    // Destination 1 centres on source 31/15, about 2.07, and its window starts 1.4 before that, at
    // floor(0.67) = 0.
    EXPECT_EQ(shrink.lists[1].first, int(std::floor(31.0 / 15 - 1.4)));
    for (const auto& list : shrink.lists)
        EXPECT_LE(list.last - list.first + 1, 5);

    // One destination pixel sits in the middle of the source.
    const auto one = C2PassScale<CBoxFilter, CDataPaintLib32>(0.0).CalcWeights(1, 9, 1.0 / 9);
    // The weighted mean of the source positions must be 4, the middle of 0 to 8, so the single
    // pixel is not pulled towards an edge.
    double centre = 0;
    for (size_t i = 0; i < one.lists[0].weights.size(); ++i)
        centre += one.lists[0].weights[i] * double(one.lists[0].first + int(i));
    EXPECT_NEAR(centre, 4.0, 1e-9);
}

TEST(TwoPassScale, CopiesAtTheSameSizeAndClearsTransparentPixels)
{
    auto pixels = TestPattern(7, 5, true);
    const CDib src = make(7, 5, true, pixels);
    CDib dst;
    // dst was never created, yet it comes out 7 wide, the source's size.
    src.ResampleTo(&dst, 0.7, -1, -1, -1, -1, false, kResampleBilinear);
    ASSERT_EQ(dst.GetWidth(), 7);
    // Filtering at the same size clears the colour of fully transparent pixels, so the expected
    // list zeroes them.
    for (auto& p : pixels)
        if ((p >> 24) == 0)
            p = 0;
    EXPECT_EQ(pixelsOf(dst), pixels);

    CDib viaHalf;
    src.ResampleTo(&viaHalf, 0.5, -1, -1, -1, -1, false, kResampleBilinear); // 0.5: the filter's own width
    EXPECT_EQ(pixelsOf(viaHalf), pixels);
}

TEST(TwoPassScale, TransparentNeighboursGiveNoColour)
{
    const CDib src = make(2, 1, true, { 0x00FFFFFF, 0xFF000000 });
    CDib dst;
    ASSERT_TRUE(dst.Create(3, 1, true));
    src.ResampleTo(&dst, 0.0, -1, -1, -1, -1, false, kResampleBilinear);
    // The transparent white neighbour lends no colour, so the middle pixel is black at about half
    // alpha, not half-grey.
    EXPECT_EQ(dst.GetPixels()[1] & 0xFFFFFF, 0u); // black, not grey
    EXPECT_NEAR(double(dst.GetPixels()[1] >> 24), 128.0, 1.0);
}

TEST(TwoPassScale, FilterChoiceAndWidths)
{
    const auto pixels = TestPattern(24, 18, false);
    const CDib src = make(24, 18, true, pixels);
    auto run = [&](double width, int filter) {
        CDib dst;
        dst.Create(24, 18, true);
        src.ResampleTo(&dst, width, -1, -1, -1, -1, false, filter);
        return pixelsOf(dst);
    };
    EXPECT_EQ(run(-3.0, kResampleBilinear), run(3.0, kResampleGaussian)); // negative: Gaussian
    EXPECT_NE(run(3.0, kResampleGaussian), pixels); // blurred in place
    for (int filter : { int(kResampleBox), int(kResampleBicubic), int(kResampleLanczos3), 9 }) {
        // Shrinking a flat picture keeps it flat whatever the filter.
        const CDib flat = make(40, 30, true, std::vector<uint32_t>(1200, 0xFF336699));
        CDib small;
        small.Create(7, 5, true);
        // Every result pixel must equal the flat colour exactly, so rounding in neither pass may
        // drift by a step.
        flat.ResampleTo(&small, 0.0, -1, -1, -1, -1, false, filter);
        for (uint32_t p : pixelsOf(small))
            ASSERT_EQ(p, 0xFF336699u) << filter;
    }
}

TEST(TwoPassScale, AlphaOnlyKeepsTheColourBytes)
{
    const CDib src = make(2, 1, true, { 0x00000000, 0xFF000000 });
    CDib dst;
    ASSERT_TRUE(dst.Create(3, 1, true));
    dst.Fill(0x00123456);
    // With alpha only set, only the alpha byte is resampled: the colour bytes keep the
    // destination's 0x123456, while alpha runs 0, about 128, then 255.
    src.ResampleTo(&dst, 0.0, -1, -1, -1, -1, true, kResampleBilinear);
    EXPECT_EQ(pixelsOf(dst)[0], 0x00123456u);
    EXPECT_EQ(pixelsOf(dst)[1] & 0xFFFFFF, 0x123456u);
    EXPECT_NEAR(double(pixelsOf(dst)[1] >> 24), 128.0, 1.0);
    EXPECT_EQ(pixelsOf(dst)[2], 0xFF123456u);
}

TEST(TwoPassScale, UnfilteredCopyAndRectanglesOutsideTheImages)
{
    const auto pixels = TestPattern(6, 4, true);
    const CDib src = make(6, 4, false, pixels);
    CDib dst;
    ASSERT_TRUE(dst.Create(6, 4, false));
    src.ResampleTo(&dst, 0.0, -1, -1, -1, -1, false, kResampleNone);
    EXPECT_EQ(pixelsOf(dst), pixels); // exact, transparent colours included

    CDib big;
    ASSERT_TRUE(big.Create(12, 8, false));
    // Doubling 6 by 4 to 12 by 8 without a filter repeats each source pixel, so destination pixels
    // 0 and 1 both copy source pixel 0.
    src.ResampleTo(&big, 0.0, -1, -1, -1, -1, false, kResampleNone);
    EXPECT_EQ(big.GetPixels()[0], pixels[0]);
    EXPECT_EQ(big.GetPixels()[1], pixels[0]); // nearest neighbour, whole words
    // Rectangles that leave their images are cut to them.
    src.ResampleRectTo(&dst, -5, -5, 50, 50, 0.7, 3, 3, 60, 60, false, kResampleBilinear);
    src.ResampleRectTo(&dst, -5, -5, 50, 50, 0.0, -10, 2, 60, 60, false, kResampleNone);
    src.ResampleRectTo(&dst, 10, 10, 20, 20, 0.7, 0, 0, 3, 3, false, kResampleLanczos3);
}
