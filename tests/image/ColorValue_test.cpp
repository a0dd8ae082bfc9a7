/*
 * Tests the colour-word helpers and CColorValue, which holds a colour both as a COLORREF (red in
 * the low byte, plus a fourth byte) and as hue, saturation and lightness, bringing one side up to
 * date from the other when needed. Cases pin exact bytes and doubles for known colours, the
 * normalisation of out-of-range HSL input, an RGB to HSL to RGB round trip over a grid, luma
 * weights, and hex parsing.
 */
#include "image/ColorValue.h"

#include <gtest/gtest.h>

namespace {

COLORREF Ref(int red, int green, int blue)
{
    // Red in the low byte, green next, blue in bits 16-23; the top byte stays zero.
    return COLORREF(red | (green << 8) | (blue << 16));
}

} // namespace

TEST(ColorWords, SwapInvertNudge)
{
    // Besides red and blue trading places, the top byte is dropped.
    EXPECT_EQ(SwapRedBlue(0x80112233u), 0x00332211u);
    EXPECT_EQ(SwapRedBlue(SwapRedBlue(0x80112233u)), 0x00112233u);
    // Every byte, alpha included, becomes 255 minus itself.
    EXPECT_EQ(InvertColor(0xFF102030u), 0x00EFDFCFu);

    struct Case
    {
        uint32_t color;
        bool up;
        uint32_t expected;
    };
    // Green moves by one in the asked direction, but from 255 it steps down and from 0 it steps
    // up, so the colour changes even at the ends; the top byte is cleared.
    const Case cases[] = {
        { 0xFF11FF33, true, 0x0011FE33 },
        { 0xFF110033, false, 0x00110133 },
        { 0x00118033, true, 0x00118133 },
        { 0x00118033, false, 0x00117F33 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NudgeGreen(c.color, c.up), c.expected) << std::hex << c.color << " " << c.up;
}

TEST(ColorWords, MixColorsWeightsAndBias)
{
    const uint32_t white = 0xFFFFFFFF, black = 0xFF000000;
    struct Case
    {
        double t, bias;
        uint32_t expected;
    };
    // Each channel comes out as c0 * t' + c1 * (1 - t'), truncated, and the top byte is 0 although
    // both inputs are opaque.
    const Case cases[] = {
        { 1.0, 0, 0x00FFFFFF }, // t = 1 gives c0
        { 0.0, 0, 0x00000000 }, // t = 0 gives c1
        { 0.5, 0, 0x007F7F7F }, // 127.5 truncated
        { 0.5, 0.5, 0x00BFBFBF }, // t' = 0.75: 191.25
        { 0.5, -0.5, 0x003F3F3F }, // t' = 0.25: 63.75
        { 0.25, 0.5, 0x005F5F5F }, // t' = 0.25 + 0.5 * 0.25 = 0.375: 95.625
        { 0.8, -0.5, 0x00B2B2B2 }, // t' = 0.8 - 0.5 * 0.2 = 0.7: 178.5
        { 0.9, 1.0, 0x00FFFFFF }, // clamped to 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixColors(white, black, c.t, c.bias), c.expected) << c.t << " " << c.bias;
    // Channels mix independently.
    EXPECT_EQ(MixColors(0x00FF0000, 0x000000FF, 0.5, 0), 0x007F007Fu);
}

TEST(ColorValue, RgbToHsl)
{
    struct Case
    {
        int r, g, b;
        double hue, saturation, lightness;
    };
    // Lightness is (max + min) / 510, and pink (255, 128, 128) has saturation 127 / (510 - 383) =
    // 1. Hue stays below 360, so red with a trace of blue gives 360 - 60 / 255 = 359.7647.
    const Case cases[] = {
        { 128, 128, 128, 0, 0, 256.0 / 510 },
        { 255, 0, 0, 0, 1, 0.5 },
        { 0, 255, 0, 120, 1, 0.5 },
        { 0, 0, 255, 240, 1, 0.5 },
        { 255, 255, 0, 60, 1, 0.5 }, // the green test wins over the red test
        { 255, 0, 255, 300, 1, 0.5 }, // blue wins over red
        { 255, 128, 128, 0, 1, 383.0 / 510 },
        { 255, 0, 1, 359.76470588235293, 1, 0.5 },
    };
    for (const auto& c : cases) {
        CColorValue v(Ref(c.r, c.g, c.b));
        EXPECT_NEAR(v.GetHue(), c.hue, 1e-9) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(v.GetSaturation(), c.saturation, 1e-9);
        EXPECT_NEAR(v.GetLightness(), c.lightness, 1e-12);
    }
}

TEST(ColorValue, HslToRgbAndNormalisation)
{
    CColorValue v;
    // SetHls takes hue, then lightness, then saturation.
    v.SetHls(0, 0.5, 1);
    EXPECT_EQ(v.GetColorRef(), Ref(255, 0, 0));
    v.SetHls(120, 0.5, 1);
    EXPECT_EQ(v.GetColorRef(), Ref(0, 255, 0));
    v.SetHls(240, 0.25, 1);
    EXPECT_EQ(v.GetColorRef(), Ref(0, 0, 128)); // 127.5 rounds away from zero
    // With saturation 0 the hue plays no part: lightness 0.5 gives mid grey.
    v.SetHls(33, 0.5, 0);
    EXPECT_EQ(v.GetColorRef(), Ref(128, 128, 128));

    struct Case
    {
        double in, out;
    };
    // A hue moves by one turn of 360 at most: 780 becomes 420 and -30 becomes 330, while -400,
    // still negative after one turn, becomes 0.
    const Case hues[] = { { 780, 420 }, { -400, 0 }, { -30, 330 }, { 360, 0 }, { 359.5, 359.5 } };
    for (const auto& c : hues) {
        v.SetHls(c.in, 0.5, 0.5);
        EXPECT_DOUBLE_EQ(v.GetHue(), c.out) << c.in;
    }
    // Lightness is clamped to 1 and saturation to 0.
    v.SetHls(10, 2, -1);
    EXPECT_DOUBLE_EQ(v.GetLightness(), 1);
    EXPECT_DOUBLE_EQ(v.GetSaturation(), 0);
}

TEST(ColorValue, RoundTripsEveryHueOfOpaqueColours)
{
    // 18 red, 16 green and 6 blue steps: 1728 colours, each of which must come back to exactly the
    // same bytes.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51) {
                CColorValue v(Ref(r, g, b));
                double h = v.GetHue(), s = v.GetSaturation(), l = v.GetLightness();
                CColorValue w;
                w.SetHls(h, l, s);
                ASSERT_EQ(w.GetColorRef(), Ref(r, g, b)) << r << "," << g << "," << b;
            }
}

TEST(ColorValue, LazySidesAndFourthByte)
{
    CColorValue v(0xAB000000 | Ref(255, 0, 0));
    v.SetLightness(0.25); // HSL side becomes the truth
    // Lightness 0.25 halves full red: 127.5 rounds to 128.
    EXPECT_EQ(v.GetRed(), 128);
    EXPECT_EQ(v.GetColorRef() >> 24, 0xABu); // the fourth byte rides along
    v.SetRgb(300, -5, 7); // clamped, fourth byte untouched
    EXPECT_EQ(v.GetColorRef(), 0xAB000000 | Ref(255, 0, 7));
    // Red is the maximum and blue exceeds green, so the hue wraps: 360 - 60 * 7 / 255 = (5 + 248 /
    // 255) * 60.
    EXPECT_DOUBLE_EQ(v.GetHue(), (5 + 248.0 / 255) * 60);
    v.SetGreen(20);
    // GetRgbValue puts red in bits 16-23 and blue lowest, the reverse of a COLORREF, with the top
    // byte zero.
    EXPECT_EQ(v.GetRgbValue(), 0x00FF1407u);
    v.SetHls(0, 0.5, 1); // pure red, with the colour bytes stale
    v.SetBlue(300); // brings the bytes up to date before storing the clamped one
    EXPECT_EQ(v.GetRgbValue(), 0x00FF00FFu);
    v.SetRed(-3);
    // With red clamped to 0, only blue is left, whose hue is 240.
    EXPECT_EQ(v.GetRgbValue(), 0x000000FFu);
    EXPECT_DOUBLE_EQ(v.GetHue(), 240);
    // SetColorRef takes all four bytes as they are.
    v.SetColorRef(0x12345678);
    EXPECT_EQ(v.GetColorRef(), 0x12345678u);
}

TEST(ColorValue, Luma)
{
    struct Case
    {
        COLORREF color;
        int luma;
    };
    // Full green weighs 182, full red 54 and full blue 18.
    const Case cases[] = { { Ref(255, 255, 255), 255 }, { Ref(0, 0, 0), 0 }, { Ref(0, 255, 0), 182 },
        { Ref(255, 0, 0), 54 }, { Ref(0, 0, 255), 18 } };
    for (const auto& c : cases)
        EXPECT_EQ(CColorValue(c.color).GetLuma(), c.luma) << std::hex << c.color;
}

TEST(ColorValue, HexStrings)
{
    // The hex string writes red first and uses upper case, whatever the COLORREF byte order.
    EXPECT_EQ(CColorValue(Ref(0x12, 0x34, 0x56)).ToHexString(), "123456");
    EXPECT_EQ(CColorValue(Ref(0xAB, 0x0C, 0xFF)).ToHexString(), "AB0CFF");

    CColorValue v(Ref(1, 2, 3));
    EXPECT_TRUE(v.FromHexString("FF8000"));
    EXPECT_EQ(v.GetColorRef(), Ref(255, 128, 0));
    // Five digits are read as ff, 80 and a single a, giving blue 10; lower case is accepted.
    EXPECT_TRUE(v.FromHexString("ff80a"));
    EXPECT_EQ(v.GetColorRef(), Ref(255, 128, 10));

    // A refused string still clears the colour bytes, while the fourth byte 0x7F is kept.
    for (const char* bad : { "FF80", "", "zz0000", "12" }) {
        CColorValue w(0x7F000000 | Ref(9, 9, 9));
        EXPECT_FALSE(w.FromHexString(bad)) << bad;
        EXPECT_EQ(w.GetColorRef(), 0x7F000000u) << bad;
    }
}
