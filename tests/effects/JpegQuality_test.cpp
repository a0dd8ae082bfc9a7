/*
 * Tests the stored JPEG choice and JpegRoundTrip, which passes an image through a save at the
 * chosen quality and grey flag and back into a second image. LargestError compares colour bytes
 * only. Picture supplies a 32x32 opaque gradient with enough detail for compression to lose.
 */
#include "FakeEffectTarget.h"
#include "effects/JpegQuality.h"
#include "testutil/TempSettings.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// The largest difference of any colour byte between two images of one size.
int LargestError(const CDib& a, const CDib& b)
{
    // The shifts 0, 8 and 16 take the three low bytes, so alpha is never compared.
    int worst = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            for (int shift : { 0, 8, 16 })
                worst = std::max(worst,
                    std::abs(int(PixelAt(a, x, y) >> shift & 0xFF) - int(PixelAt(b, x, y) >> shift & 0xFF)));
    return worst;
}

CPaintDib Picture()
{
    CPaintDib image;
    image.Create(32, 32, true);
    PaintWith(image, [](int x, int y) {
        // For x and y in 0..31, x * 8 and (x ^ y) * 8 stay at or below 248, so no channel spills
        // into the next byte.
        return 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | uint32_t((x ^ y) * 8);
    });
    return image;
}

TEST(JpegQuality, TheChoiceIsKeptBetweenRuns)
{
    TempSettings settings;
    EXPECT_EQ(ReadJpegChoice().quality, 90);
    EXPECT_FALSE(ReadJpegChoice().grayscale);
    WriteJpegChoice({ 35, true });
    EXPECT_EQ(ReadJpegChoice().quality, 35);
    EXPECT_TRUE(ReadJpegChoice().grayscale);
    WriteJpegChoice({ 3, false });
    // A quality of 3 is raised to kJpegQualityMin.
    EXPECT_EQ(ReadJpegChoice().quality, kJpegQualityMin);
}

TEST(JpegQuality, TheRoundTripShowsWhatTheSaveKeeps)
{
    const CPaintDib picture = Picture();
    CPaintDib fine, coarse, grey;
    ASSERT_TRUE(JpegRoundTrip(picture, { 100, false }, fine));
    ASSERT_TRUE(JpegRoundTrip(picture, { 10, false }, coarse));
    ASSERT_TRUE(JpegRoundTrip(picture, { 90, true }, grey));
    ASSERT_EQ(fine.GetWidth(), 32);
    // Quality 100 must come back closer to the picture than quality 10.
    EXPECT_LT(LargestError(picture, fine), LargestError(picture, coarse));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = PixelAt(grey, x, y);
            // After a grey save, every pixel must be opaque with three equal colour bytes.
            ASSERT_TRUE((p >> 24) == 0xFF && (p & 0xFF) == (p >> 8 & 0xFF) && (p & 0xFF) == (p >> 16 & 0xFF))
                << x << ", " << y;
        }
    CPaintDib empty;
    // An empty image fails, and the output keeps the 32-pixel width left there by the earlier
    // round trip.
    EXPECT_FALSE(JpegRoundTrip(empty, {}, fine));
    EXPECT_EQ(fine.GetWidth(), 32);
}

} // namespace
