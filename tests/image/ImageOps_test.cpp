#include "image/ImageOps.h"

#include <gtest/gtest.h>

namespace {

CPaintDib Image(int w, int h, uint32_t fill)
{
    CPaintDib dib;
    dib.Create(w, h, false);
    dib.Fill(fill);
    return dib;
}

uint32_t Px(const CDib& dib, int x, int y)
{
    return dib.GetPixels()[size_t(y) * size_t(dib.GetStride()) + size_t(x)];
}

} // namespace

TEST(ImageOps, InvertKeepsAlphaEvenOfTransparentPixels)
{
    CPaintDib dib = Image(3, 2, 0x80102030);
    dib.GetPixels()[0] = 0x00123456;
    InvertRect(&dib, RECT { 0, 0, 2, 9 });
    EXPECT_EQ(Px(dib, 0, 0), 0x00EDCBA9u);
    EXPECT_EQ(Px(dib, 1, 1), 0x80EFDFCFu);
    EXPECT_EQ(Px(dib, 2, 0), 0x80102030u); // outside the area
}

TEST(ImageOps, ShadowAlphaFollowsTheShapeAndTheColour)
{
    // Shape alpha 255 gives the colour word unchanged; other alphas scale the
    // colour's alpha, never down to nothing.
    struct Case
    {
        uint32_t shape, color, shadow;
    } cases[] = {
        { 0xFFFFFFFF, 0x80FF0000, 0x80FF0000 }, { 0x64FFFFFF, 0x80FF0000, 0x32FF0000 },
        { 0x01FFFFFF, 0x80FF0000, 0x01FF0000 },
        { 0x01FFFFFF, 0x00FF0000, 0x00FF0000 }, // a clear colour keeps its own bytes
    };
    for (const Case& c : cases) {
        CPaintDib dib = Image(3, 3, 0);
        dib.SetPixel(0, 0, c.shape);
        DropShadow(&dib, 0, 1, 1, c.color, false);
        EXPECT_EQ(Px(dib, 1, 1), c.shadow) << std::hex << c.shape << " " << c.color;
        EXPECT_EQ(Px(dib, 2, 2), 0u);
    }
}

TEST(ImageOps, InnerShadowDarkensTheInsideAlongTheShiftedEdge)
{
    CPaintDib dib = Image(5, 5, 0);
    dib.FillRect(1, 1, 3, 3, 0xFFFFFFFF);
    DropShadow(&dib, 0, 1, 1, 0xFF000000, true);
    EXPECT_EQ(Px(dib, 1, 1), 0xFF000000u); // under the uncovered edge
    EXPECT_EQ(Px(dib, 3, 1), 0xFF000000u);
    EXPECT_EQ(Px(dib, 2, 2), 0xFFFFFFFFu); // covered by the shifted shape
    EXPECT_EQ(Px(dib, 0, 0), 0u); // outside the shape, alpha kept
}

TEST(ImageOps, ShadowSoftensWithTheKernelOrTheGaussian)
{
    for (int blur : { 0, 5, 20 }) {
        CPaintDib dib = Image(12, 12, 0);
        dib.FillRect(4, 4, 6, 6, 0xFFFFFFFF);
        DropShadow(&dib, blur, 0, 0, 0xFF000000, false);
        EXPECT_EQ(Px(dib, 5, 5), 0xFFFFFFFFu) << blur;
        // The shadow reaches two pixels past the shape only when it is softened.
        EXPECT_EQ((Px(dib, 3, 5) >> 24) != 0, blur > 0) << blur;
        EXPECT_EQ(Px(dib, 0, 0) >> 24, 0u) << blur;
    }
}

// The kernel's softening weighs only the shadow's alpha: it must give what the general
// convolution gives for the shifted shape drawn in the shadow's colour, then laid under the shape.
TEST(ImageOps, KernelShadowIsTheConvolutionOfTheShiftedShape)
{
    constexpr uint32_t kColor = 0xFF3080C0;
    CPaintDib patterned = Image(9, 7, 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            patterned.SetPixel(x, y, uint32_t((x * 37 + y * 91) % 256) << 24 | 0x00102030u * uint32_t(x % 3));
    // Alphas 4 and 69 side by side: at blur -51 the centre weighs 1725 and that neighbour -100,
    // so the weighted alphas cancel out while the visible neighbours still weigh.
    CPaintDib cancelling = Image(9, 7, 0);
    cancelling.SetPixel(3, 3, 0x04FFFFFF);
    cancelling.SetPixel(4, 3, 0x45FFFFFF);
    const struct
    {
        const CPaintDib* shape;
        int blur;
    } cases[] = { { &patterned, -2 }, { &patterned, 0 }, { &patterned, 3 }, { &patterned, 10 },
        { &cancelling, -51 } };
    for (const auto& c : cases) {
        const CPaintDib& shape = *c.shape;
        CPaintDib expected = Image(9, 7, 0);
        for (int y = 0; y + 1 < 7; ++y) {
            for (int x = 0; x + 1 < 9; ++x) {
                const uint32_t alpha = Px(shape, x, y) >> 24;
                expected.SetPixel(x + 1, y + 1, alpha == 0 ? 0 : alpha << 24 | (kColor & 0x00FFFFFF));
            }
        }
        expected.Convolve(kShadowKernel, kShadowKernelSize, c.blur * 20, false);
        expected.AlphaBlendAt(&shape, 0, 0, 255);
        CPaintDib softened = Image(9, 7, 0);
        shape.CopyTo(&softened);
        DropShadow(&softened, c.blur, 1, 1, kColor, false);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(Px(softened, x, y), Px(expected, x, y))
                    << "blur " << c.blur << " at " << x << "," << y;
    }
}

TEST(ImageOps, SmartBlurSmoothsNoiseButKeepsEdges)
{
    CPaintDib dib = Image(10, 6, 0xFF000000);
    dib.FillRect(5, 0, 9, 5, 0xFFFFFFFF);
    dib.SetPixel(2, 2, 0xFF101010);
    CPaintDib untouched = Image(10, 6, 0);
    dib.CopyTo(&untouched);

    SmartBlurRect(&dib, RECT { 0, 0, 10, 6 }, 0, 20);
    EXPECT_EQ(Px(dib, 2, 2), 0xFF101010u); // strength 0 keeps every pixel

    SmartBlurRect(&dib, RECT { 0, 0, 10, 6 }, 100, 20);
    EXPECT_EQ(Px(dib, 2, 2), 0xFF010101u);
    EXPECT_EQ(Px(dib, 4, 5), 0xFF000000u); // beside the edge: the white side is too far
    EXPECT_EQ(Px(dib, 5, 5), 0xFFFFFFFFu);

    // Only the area changes.
    untouched.SetPixel(2, 2, 0xFF101010);
    SmartBlurRect(&untouched, RECT { 4, 0, 10, 6 }, 100, 20);
    EXPECT_EQ(Px(untouched, 2, 2), 0xFF101010u);
}

TEST(ImageOps, FreeTurnOfATinyImageKeepsAPixel)
{
    CPaintDib dot = Image(1, 1, 0xFF00FF00);
    CPaintDib out;
    ASSERT_TRUE(RotateFree(dot, 1.0, &out));
    EXPECT_EQ(out.GetWidth(), 1);
    EXPECT_EQ(Px(out, 0, 0), 0xFF00FF00u);
    ASSERT_TRUE(RotateFreeSmooth(dot, 1.0, 0, &out));
    EXPECT_EQ(out.GetWidth(), 1);
    EXPECT_FALSE(RotateFree(CPaintDib {}, 30.0, &out));
}
