#include "Render3dTestUtil.h"
#include "effects/render3d/ColourBlend3d.h"
#include "effects/render3d/SmoothLine3d.h"

#include <algorithm>
#include <random>
#include <tuple>

using namespace render3d;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

struct Corner
{
    double x, y, depth = 10, s = 0, t = 0;
};

int AddQuad(ScreenScene& s, const Corner (&corners)[4])
{
    const int o = s.AddObject(kKindTexturedQuad, 0x7F000000);
    for (const Corner& c : corners)
        s.AddScreenNode(o, c.x, c.y, c.depth, c.s, c.t);
    EXPECT_TRUE(s.scene.AddRect(o, 0, 1, 2, 3));
    return o;
}

// A quad whose top lies lift rows above the picture, and the same quad moved down by lift into
// a picture tall enough to walk it from its top: the rows of the picture, drawn each way, must
// agree pixel for pixel. Corners sit on whole pixels (screen positions are rounded from x + 0.5).
// The answer says whether the quad reached into the picture.
bool ExpectSameAboveAndInside(
    ScreenScene& skipping, ScreenScene& walking, const Corner (&corners)[4], int lift, int width, int height)
{
    auto render = [&](ScreenScene& s, int shift) {
        s.scene.RemoveObject(0);
        const int o = s.AddObject(kKindTexturedQuad, 0x7F000000);
        for (const Corner& c : corners)
            s.AddScreenNode(o, c.x - 0.5, c.y + shift - 0.5, c.depth, c.s, c.t);
        EXPECT_TRUE(s.scene.AddRect(o, 0, 1, 2, 3));
        EXPECT_TRUE(s.scene.Render());
        const auto first = s.pixels.begin() + shift * width;
        return std::vector<uint32_t>(first, first + width * height);
    };
    const auto skipped = render(skipping, 0);
    const auto walked = render(walking, lift);
    const auto differs = std::mismatch(skipped.begin(), skipped.end(), walked.begin());
    EXPECT_TRUE(differs.first == skipped.end())
        << "first differing pixel (" << (differs.first - skipped.begin()) % width << ", "
        << (differs.first - skipped.begin()) / width << ")";
    return std::count(skipped.begin(), skipped.end(), 0u) < width * height;
}

struct LinePixel
{
    int64_t x, y, weight;
    friend bool operator==(const LinePixel&, const LinePixel&) = default;
    friend bool operator<(const LinePixel& a, const LinePixel& b)
    {
        return std::tie(a.x, a.y, a.weight) < std::tie(b.x, b.y, b.weight);
    }
};

std::vector<LinePixel> Walk(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t width, int64_t height)
{
    std::vector<LinePixel> pixels;
    WalkSmoothLine(x1, y1, x2, y2, width, height, [&](int64_t x, int64_t y, int64_t weight) {
        pixels.push_back({ x, y, weight });
    });
    return pixels;
}

} // namespace

TEST(Render3dQuad, ClockwiseCornersCoverTheirRowsAndColumnsCounterClockwiseNothing)
{
    ScreenScene s(16, 16);
    ASSERT_TRUE(s.scene.AddTexture(1, 1, &kWhite, 1));
    AddQuad(s, { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    EXPECT_TRUE(s.scene.Render());
    for (int y = 0; y <= 10; ++y)
        EXPECT_EQ(s.DrawnColumns(y), Range(0, 10)) << y;
    EXPECT_TRUE(s.DrawnColumns(11).empty());
    EXPECT_EQ(s.At(5, 5), kWhite);

    s.scene.RemoveObject(0);
    AddQuad(s, { { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 0 } });
    EXPECT_TRUE(s.scene.Render());
    for (int y = 0; y < 16; ++y)
        ASSERT_TRUE(s.DrawnColumns(y).empty()) << y;
}

TEST(Render3dQuad, RowsStopAtTheFirstPixelAtDepthFiveOrNearer)
{
    ScreenScene s(16, 16);
    ASSERT_TRUE(s.scene.AddTexture(1, 1, &kWhite, 1));
    AddQuad(s, { { 0, 0, 20 }, { 12, 0, 2 }, { 12, 10, 2 }, { 0, 10, 20 } });
    EXPECT_TRUE(s.scene.Render());
    EXPECT_EQ(s.DrawnColumns(5), Range(0, 3)); // 1/depth reaches 1/5 at column 4

    s.scene.RemoveObject(0);
    AddQuad(s, { { 0, 0, 1 }, { 10, 0, 1 }, { 10, 10, 1 }, { 0, 10, 1 } });
    EXPECT_TRUE(s.scene.Render());
    for (int y = 0; y < 16; ++y)
        ASSERT_TRUE(s.DrawnColumns(y).empty()) << y;
}

TEST(Render3dQuad, TextureCoordinatesBeyondOneClampToTheLastTexel)
{
    ScreenScene s(16, 16);
    const uint32_t texels[4] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, kWhite };
    ASSERT_TRUE(s.scene.AddTexture(2, 2, texels, 2));
    AddQuad(s, { { 0, 0, 10, 0, 0 }, { 16, 0, 10, 3, 0 }, { 16, 16, 10, 3, 3 }, { 0, 16, 10, 0, 3 } });
    EXPECT_TRUE(s.scene.Render());
    EXPECT_EQ(s.At(0, 0), 0xFFFF0000u);
    for (int x = 8; x < 16; ++x) {
        EXPECT_EQ(s.At(x, 0), 0xFF00FF00u) << x;
        EXPECT_EQ(s.At(x, 12), kWhite) << x;
    }
}

TEST(Render3dQuad, CornersFarAboveAndTwistedOutlinesStayInsideTheQuad)
{
    ScreenScene s(32, 32);
    ASSERT_TRUE(s.scene.AddTexture(1, 1, &kWhite, 1));
    AddQuad(s, { { 0, -1e12 }, { 20, -1e12 }, { 20, 10 }, { 0, 10 } });
    EXPECT_TRUE(s.scene.Render());
    EXPECT_EQ(s.DrawnColumns(0), Range(0, 20));
    EXPECT_EQ(s.DrawnColumns(10), Range(0, 20));
    EXPECT_TRUE(s.DrawnColumns(11).empty());

    // Corners crossing over each other: the edges walked past the lowest
    // corner would lie outside the face.
    s.scene.RemoveObject(0);
    AddQuad(s, { { 0, 0 }, { 10, 10 }, { 10, 0 }, { 0, 10 } });
    EXPECT_TRUE(s.scene.Render());
    EXPECT_FALSE(s.DrawnColumns(10).empty());
    EXPECT_TRUE(s.DrawnColumns(11).empty());
}

TEST(Render3dQuad, RowsAboveThePictureStopWhereRowByRowWalkingStops)
{
    // Random quads, many of them twisted, whose top lies above the picture,
    // each beside the same quad moved down into a picture tall enough to walk
    // it from its top row by row. Edge heights are powers of two and the depth
    // is constant, so every value is exact either way and the two must agree
    // pixel for pixel.
    constexpr int kWidth = 48, kHeight = 24, kMaxEdge = 8;
    ScreenScene skipping(kWidth, kHeight), walking(kWidth, kHeight + 2 * kMaxEdge);
    for (ScreenScene* s : { &skipping, &walking })
        ASSERT_TRUE(s->scene.AddTexture(1, 1, &kWhite, 1));
    std::mt19937 random(21);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    int drawn = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        const int p = 1 << pick(0, 3), q = 1 << pick(0, 3);
        int steps[4] = { p, -p, q, -q };
        std::shuffle(std::begin(steps), std::end(steps), random);
        int y[4] = { 0 };
        for (int i = 1; i < 4; ++i)
            y[i] = y[i - 1] + steps[i - 1];
        const int top = *std::min_element(std::begin(y), std::end(y));
        const int bottom = *std::max_element(std::begin(y), std::end(y));
        const int lift = pick(1, bottom - top);
        Corner c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = { double(pick(-kWidth, 2 * kWidth)), double(y[i] - lift - top) };
        ::testing::Message corners;
        for (const Corner& k : c)
            corners << " (" << k.x << ", " << k.y << ")";
        SCOPED_TRACE(corners);
        drawn += ExpectSameAboveAndInside(skipping, walking, c, lift, kWidth, kHeight);
        if (HasFailure())
            return;
    }
    EXPECT_GT(drawn, 400); // the walks reach into the picture often enough to compare
}

TEST(Render3dQuad, RowsAboveThePictureAreWalkedOneByOne)
{
    // As above, with edges of any height and corners at several depths and
    // texture positions, so that every row's step is rounded: a quad walked
    // from a top above the picture must lay the same pixels as the same quad
    // walked from inside a taller picture, rounding and all.
    constexpr int kWidth = 48, kHeight = 24, kMaxEdge = 120;
    ScreenScene skipping(kWidth, kHeight), walking(kWidth, kHeight + 2 * kMaxEdge);
    uint32_t texels[16];
    std::mt19937 random(7);
    for (uint32_t& t : texels)
        t = 0xFF000000 | (random() & 0xFFFFFF);
    for (ScreenScene* s : { &skipping, &walking })
        ASSERT_TRUE(s->scene.AddTexture(4, 4, texels, 4));
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    // Depths at which a corner's projection comes back to its own pixel exactly.
    const double depths[] = { 10, 20, 40, 80 };
    int drawn = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        int y[4];
        for (int& v : y)
            v = pick(0, kMaxEdge);
        const int top = *std::min_element(std::begin(y), std::end(y));
        const int bottom = *std::max_element(std::begin(y), std::end(y));
        if (bottom == top)
            continue;
        const int lift = pick(1, bottom - top);
        Corner c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = { double(pick(-kWidth, 2 * kWidth)), double(y[i] - lift - top), depths[pick(0, 3)],
                pick(0, 1000) / 1000.0, pick(0, 1000) / 1000.0 };
        ::testing::Message corners;
        for (const Corner& k : c)
            corners << " (" << k.x << ", " << k.y << ", " << k.depth << ")";
        SCOPED_TRACE(corners);
        drawn += ExpectSameAboveAndInside(skipping, walking, c, lift, kWidth, kHeight);
        if (HasFailure())
            return;
    }
    EXPECT_GT(drawn, 800); // the walks reach into the picture often enough to compare
}

TEST(Render3dQuad, BlendOverAndLerpColourAtKnownPoints)
{
    EXPECT_EQ(BlendOver(0xFF102030, 0xFFABCDEF), 0xFFABCDEFu);
    EXPECT_EQ(BlendOver(0xFF102030, 0x00ABCDEF), 0xFF102030u);
    EXPECT_EQ(BlendOver(0xFF000000, 0x80FFFFFF) >> 24, 255u);
    EXPECT_EQ(LerpColour(0xFF112233, 0xFF445566, 1.0), 0xFF112233u);
    EXPECT_EQ(LerpColour(0xFF112233, 0xFF445566, 0.0), 0xFF445566u);
    EXPECT_EQ(LerpColour(0x00112233, 0xFF00FF00, 0.5), 0x8000FF00u); // a transparent texel lends no colour
    EXPECT_EQ(LerpColour(0xFF00FF00, 0x00112233, 0.5), 0x8000FF00u);
    const uint32_t mixed = LerpColour(0xFFFF0000, 0x400000FF, 0.5); // the opaque one weighs more
    EXPECT_GT(mixed >> 16 & 0xFF, 150u);
    EXPECT_LT(mixed & 0xFF, 105u);
}

TEST(Render3dOutline, SmoothLineWeights)
{
    const auto flat = Walk(0, 0, 10, 0, 16, 16);
    ASSERT_EQ(flat.size(), 11u);
    for (size_t i = 0; i < flat.size(); ++i)
        EXPECT_EQ(flat[i], (LinePixel { int64_t(i), 0, 255 }));

    const std::vector<LinePixel> slope = {
        { 5, 6, 90 },
        { 5, 4, 90 },
        { 5, 5, 255 }, //
        { 6, 7, 1 },
        { 6, 5, 179 },
        { 6, 6, 180 }, //
        { 7, 7, 90 },
        { 7, 5, 90 },
        { 7, 6, 255 }, //
        { 8, 8, 1 },
        { 8, 6, 179 },
        { 8, 7, 180 }, //
        { 9, 8, 90 },
        { 9, 6, 90 },
        { 9, 7, 255 },
    };
    EXPECT_EQ(Walk(5, 5, 9, 7, 16, 16), slope);
    std::vector<LinePixel> steep; // the same line with x and y exchanged
    for (const LinePixel& p : slope)
        steep.push_back({ p.y, p.x, p.weight });
    EXPECT_EQ(Walk(5, 5, 7, 9, 16, 16), steep);
}

TEST(Render3dOutline, LinesReachingFarOffThePictureLayTheSamePixelsInIt)
{
    // Each line beside a walk that lays the same pixels inside the picture:
    // the line itself shifted so that it starts inside, or, for a diagonal
    // too long to walk, a short piece of it (a diagonal's steps are all alike).
    const int64_t big = int64_t(1) << 31;
    struct Case
    {
        int64_t line[4];
        int64_t reference[4];
    };
    const Case cases[] = {
        { { -20000, -568, 20000, 632 }, { -20000, -568, 20000, 632 } },
        { { 20000, 632, -20000, -568 }, { 20000, 632, -20000, -568 } },
        { { 30, -40000, 10, 50000 }, { 30, -40000, 10, 50000 } },
        { { -7, 70, 70, -7 }, { -7, 70, 70, -7 } },
        { { 536870000, -536869936, -536870000, 536870064 },
            { 100 + big / 2, -36 + big / 2, -100 + big / 2, 164 + big / 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line[0]);
        const int64_t shift = c.reference[0] == c.line[0] ? big / 2 : 0;
        const int64_t* r = c.reference;
        std::vector<LinePixel> reference;
        for (LinePixel p : Walk(r[0] + shift, r[1] + shift, r[2] + shift, r[3] + shift, big, big)) {
            p.x -= big / 2;
            p.y -= big / 2;
            if (p.x >= 0 && p.x < 64 && p.y >= 0 && p.y < 64)
                reference.push_back(p);
        }
        std::vector<LinePixel> clipped;
        for (const LinePixel& p : Walk(c.line[0], c.line[1], c.line[2], c.line[3], 64, 64))
            if (p.x >= 0 && p.x < 64 && p.y >= 0 && p.y < 64)
                clipped.push_back(p);
        EXPECT_GT(clipped.size(), 64u); // every line crosses the picture
        EXPECT_EQ(clipped, reference);
    }
}

TEST(Render3dOutline, OutlinesAreBlackAndLaidWithTheColoursAlpha)
{
    ScreenScene s(16, 16);
    const int o = s.AddObject(kKindOutline, 0x00FFFFFF); // alpha 0 counts as opaque
    s.AddScreenNode(o, 0, 5);
    s.AddScreenNode(o, 10, 5);
    ASSERT_TRUE(s.scene.AddTriangle(o, 0, 1, 1));
    const int half = s.AddObject(kKindOutline, 0x80FFFFFF);
    s.AddScreenNode(half, 0, 9);
    s.AddScreenNode(half, 12, 9);
    ASSERT_TRUE(s.scene.AddRect(half, 0, 1, 1, 1));
    EXPECT_TRUE(s.scene.Render());
    EXPECT_EQ(s.DrawnColumns(5), Range(0, 10));
    EXPECT_EQ(s.At(4, 5), 0xFF000000u);
    EXPECT_TRUE(s.DrawnColumns(4).empty());
    EXPECT_TRUE(s.DrawnColumns(6).empty());
    EXPECT_EQ(s.DrawnColumns(9), Range(0, 12));
    EXPECT_EQ(s.At(4, 9) & 0x00FFFFFF, 0u);
    EXPECT_GE(s.At(4, 9) >> 24, 128u);
}
