#include "image/Dib.h"
#include "image/Quantizer.h"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

CDib Row(std::initializer_list<uint32_t> pixels)
{
    CDib dib;
    dib.Create(int(pixels.size()), 1, true);
    std::copy(pixels.begin(), pixels.end(), dib.GetPixels());
    return dib;
}

RGBQUAD Q(int r, int g, int b)
{
    return RGBQUAD { uint8_t(b), uint8_t(g), uint8_t(r), 0 };
}

constexpr RGBQUAD kGarbage { 0xAB, 0xAB, 0xAB, 0xAB };

} // namespace

TEST(Quantizer, ComputedPaletteHoldsExactlyTheColours)
{
    CDib dib = Row({ 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0x00FFFFFF });
    std::vector<uint8_t> indices(5);
    std::vector<RGBQUAD> palette(256, kGarbage);
    ASSERT_TRUE(dib.ConvertToIndexed(256, indices, palette, true, false, false));
    // Depth-first order: blue (child 1), green (child 2), red (child 4).
    EXPECT_EQ(palette[0], Q(0, 0, 255));
    EXPECT_EQ(palette[1], Q(0, 255, 0));
    EXPECT_EQ(palette[2], Q(255, 0, 0));
    for (size_t i = 3; i < palette.size(); ++i)
        ASSERT_EQ(palette[i], RGBQUAD {}) << i; // never left holding the caller's bytes
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 2);
    EXPECT_EQ(indices[3], 1);
}

TEST(Quantizer, TransparentIndexReservesEntryZero)
{
    CDib dib = Row({ 0x00123456, 0xFF0000FF, 0xFFFF0000, 0x80FF0000 });
    std::vector<uint8_t> indices(4, 99);
    std::vector<RGBQUAD> palette(256, kGarbage);
    ASSERT_TRUE(dib.ConvertToIndexed(256, indices, palette, true, true, false));
    EXPECT_EQ(palette[0], RGBQUAD {});
    EXPECT_EQ(palette[1], Q(255, 0, 0)); // the entry that was first moves to the end
    EXPECT_EQ(palette[2], Q(0, 0, 255));
    EXPECT_EQ(palette[3], RGBQUAD {});
    EXPECT_EQ(indices, (std::vector<uint8_t> { 0, 2, 1, 1 }));

    // The reserved entry takes one of the colours asked for: two colours in
    // two entries leave room for one, their average.
    CDib two = Row({ 0xFF000000, 0xFFFFFFFF });
    std::vector<uint8_t> twoIndices(2);
    std::vector<RGBQUAD> twoPalette(3, kGarbage);
    ASSERT_TRUE(two.ConvertToIndexed(2, twoIndices, twoPalette, true, true, false));
    EXPECT_EQ(twoPalette, (std::vector<RGBQUAD> { RGBQUAD {}, Q(127, 127, 127), RGBQUAD {} }));
    EXPECT_EQ(twoIndices, (std::vector<uint8_t> { 1, 1 }));

    std::array<RGBQUAD, 17> fixed;
    fixed.fill(kGarbage);
    CDib one = Row({ 0xFFFFFFFF });
    uint8_t index = 0;
    ASSERT_TRUE(one.ConvertToIndexed(16, std::span(&index, 1), fixed, false, true, false));
    EXPECT_EQ(fixed[0], RGBQUAD {});
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(fixed[size_t(i)], kFixedPalette16[i]) << i;
    EXPECT_EQ(fixed[16], Q(0, 0, 0));
    EXPECT_EQ(index, 15);
    EXPECT_EQ(kFixedPalette16[7], Q(192, 192, 192));
    EXPECT_EQ(kFixedPalette16[8], Q(128, 128, 128));
    EXPECT_EQ(kFixedPalette16[12], Q(255, 0, 0));
}

TEST(Quantizer, MergesTheNewestNodeOfTheDeepestLevel)
{
    // After A, B, C the fourth colour makes four leaves: the level-7 node shared
    // by C and D is the newest and is merged, not the older one of A and B.
    CDib dib = Row({ 0xFF000000, 0xFF000001, 0xFF000080, 0xFF000081 });
    std::vector<uint8_t> indices(4);
    std::vector<RGBQUAD> palette(3);
    ASSERT_TRUE(dib.ConvertToIndexed(3, indices, palette, true, false, false));
    EXPECT_EQ(palette, (std::vector<RGBQUAD> { Q(0, 0, 0), Q(0, 0, 1), Q(0, 0, 128) }));
    EXPECT_EQ(indices, (std::vector<uint8_t> { 0, 1, 2, 2 }));

    // Two colours sharing every bit but the last merge into their average.
    CQuantizer q(1, 8);
    CDib pair = Row({ 0xFF102030, 0xFF102031, 0xFF102031 });
    EXPECT_EQ(q.CountImage(&pair), 1u);
    RGBQUAD entry;
    q.FillPalette(std::span(&entry, 1));
    EXPECT_EQ(entry, Q(0x10, 0x20, 0x30)); // (0x30 + 2 * 0x31) / 3 truncated
}

// The leaf count is the number of palette entries the tree would give now: one per exact colour
// until the maximum is passed, then what the merges leave.
TEST(Quantizer, LeafCountFollowsInsertionsAndMerges)
{
    CQuantizer q(2, 8);
    EXPECT_EQ(q.LeafCount(), 0u);
    q.InsertColor(0, 0, 0);
    q.InsertColor(0, 0, 0);
    EXPECT_EQ(q.LeafCount(), 1u);
    q.InsertColor(0, 0, 1);
    EXPECT_EQ(q.LeafCount(), 2u);
    q.InsertColor(255, 255, 255); // past the maximum until the count merges
    EXPECT_EQ(q.LeafCount(), 3u);
    ASSERT_TRUE(q.MergeDeepest()); // the newest deepest node: white's own chain, one child
    EXPECT_EQ(q.LeafCount(), 3u);
    ASSERT_TRUE(q.MergeDeepest()); // the two blacks' node: two children become one leaf
    EXPECT_EQ(q.LeafCount(), 2u);
    CDib dib = Row({ 0xFF000000, 0xFF000001, 0xFFFFFFFF });
    CQuantizer counted(2, 8);
    const unsigned leaves = counted.CountImage(&dib);
    EXPECT_EQ(leaves, 2u);
    EXPECT_EQ(counted.LeafCount(), leaves);
    counted.FreeTree();
    EXPECT_EQ(counted.LeafCount(), 0u);
}

TEST(Quantizer, ClipRectangleAndInvisiblePixelsStayOutOfThePalette)
{
    CDib dib = Row({ 0xFFFF0000, 0x00FFFFFF, 0xFF00FF00 });
    dib.m_clipRect = RECT { 1, 0, 2, 1 };
    CQuantizer q(256, 8);
    EXPECT_EQ(q.CountImage(&dib), 0u);
    dib.m_clipRect = RECT { -50, -50, 50, 50 }; // larger than the image
    CQuantizer q2(256, 8);
    EXPECT_EQ(q2.CountImage(&dib), 2u);
}

TEST(Quantizer, ZeroMaximumKeepsOneLeaf)
{
    CDib dib = Row({ 0xFF000000, 0xFFFFFFFF, 0xFF808080 });
    CQuantizer q(0, 8);
    EXPECT_EQ(q.CountImage(&dib), 1u);
    std::vector<uint8_t> indices(3);
    std::vector<RGBQUAD> palette(2, kGarbage);
    ASSERT_TRUE(dib.ConvertToIndexed(1, indices, palette, true, true, false));
    EXPECT_EQ(palette[0], RGBQUAD {});
    EXPECT_EQ(palette[1], Q(0x7F, 0x7F, 0x7F)); // (0 + 255 + 128) / 3
    EXPECT_EQ(indices, (std::vector<uint8_t> { 1, 1, 1 }));
}

TEST(Quantizer, ColourSumsDoNotOverflowOnLargePictures)
{
    // With colour bits 0 the root is the only leaf; 2^32 / 255 + 1 white pixels
    // sum past 32 bits.
    CQuantizer q(1, 0);
    const uint32_t count = 0xFFFFFFFFu / 255 + 2;
    for (uint32_t i = 0; i < count; ++i)
        q.InsertColor(255, 255, 255);
    RGBQUAD entry {};
    q.FillPalette(std::span(&entry, 1));
    EXPECT_EQ(entry, Q(255, 255, 255));
}

TEST(Quantizer, RefusesBuffersThatDoNotFit)
{
    CDib dib = Row({ 0xFF000000, 0xFFFFFFFF });
    std::vector<uint8_t> indices(2), shortIndices(1);
    std::vector<RGBQUAD> palette(256), small(1), sixteen(16);
    EXPECT_FALSE(dib.ConvertToIndexed(256, shortIndices, palette, true, false, false));
    EXPECT_FALSE(dib.ConvertToIndexed(256, indices, small, true, false, false)); // 2 colours found
    EXPECT_FALSE(dib.ConvertToIndexed(257, indices, palette, true, false, false));
    EXPECT_FALSE(dib.ConvertToIndexed(-1, indices, palette, true, false, false));
    EXPECT_FALSE(dib.ConvertToIndexed(16, indices, sixteen, false, true, false)); // needs 17
    EXPECT_FALSE(dib.ConvertToIndexed(256, indices, palette, false, true, false)); // index 256
    EXPECT_FALSE(dib.ConvertToIndexed(0, indices, palette, false, false, false));
    EXPECT_TRUE(dib.ConvertToIndexed(16, indices, sixteen, false, false, false));
    EXPECT_EQ(indices, (std::vector<uint8_t> { 0, 15 }));

    // The caller's own palette is used as it is.
    std::vector<RGBQUAD> own { Q(255, 255, 255), Q(0, 0, 0), kGarbage };
    EXPECT_TRUE(dib.ConvertToIndexed(2, indices, own, false, false, false));
    EXPECT_EQ(indices, (std::vector<uint8_t> { 1, 0 }));
    EXPECT_EQ(own[2], kGarbage);
}

TEST(NearestPalette, LinearRuleAndFastSearchAgree)
{
    std::vector<RGBQUAD> palette { Q(0, 0, 0), Q(0, 0, 2), Q(10, 10, 10), Q(0, 0, 2) };
    EXPECT_EQ(NearestPaletteIndex(0xFF000001, palette, 0, 4), 0); // halfway: the lower index
    EXPECT_EQ(NearestPaletteIndex(0xFF000002, palette, 0, 4), 1); // first exact match
    EXPECT_EQ(NearestPaletteIndex(0xFF000002, palette, 2, 4), 3);
    EXPECT_EQ(NearestPaletteIndex(0xFF000002, palette, 3, 3), 0); // empty range
    EXPECT_EQ(NearestPaletteIndex(0xFF0A0A0A, palette, 0, 1000), 2); // end cut to the palette

    // ConvertToIndexed must pick what NearestPaletteIndex picks, pixel for pixel,
    // also with duplicate entries and many ties, on an image large enough for
    // its faster search.
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        std::vector<RGBQUAD> own(round == 3 ? 256 : 40 + round * 60);
        for (auto& e : own)
            e = round == 2 ? Q(int(random() % 4) * 85, int(random() % 4) * 85, int(random() % 4) * 85)
                           : Q(int(random() % 256), int(random() % 256), int(random() % 256));
        CDib dib;
        dib.Create(96, 96, true);
        for (int i = 0; i < 96 * 96; ++i)
            dib.GetPixels()[i] = 0xFF000000 | (random() & 0xFFFFFF);
        std::vector<uint8_t> indices(96 * 96);
        ASSERT_TRUE(dib.ConvertToIndexed(int(own.size()), indices, own, false, false, false));
        for (int i = 0; i < 96 * 96; ++i)
            ASSERT_EQ(indices[size_t(i)], NearestPaletteIndex(dib.GetPixels()[i], own, 0, int(own.size())))
                << "round " << round << " pixel " << i;
    }
}

TEST(Dithering, SpreadsErrorOnACopyAndNotFromTheLastRow)
{
    const std::vector<RGBQUAD> blackWhite { Q(0, 0, 0), Q(255, 255, 255) };
    struct Case
    {
        int width, height;
        uint32_t grey;
        bool dither;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        // (0,0) 120 -> black, error +120: right 172, below 150, below-right 127.
        // (1,0) 172 -> white, error -83: below-left 150 - 10 = 140, below 127 - 20 = 107.
        { 2, 2, 120, true, { 0, 1, 1, 0 } },
        { 2, 2, 120, false, { 0, 0, 0, 0 } },
        // A single row is the last row: it passes on no error, not even to the right.
        { 2, 1, 120, true, { 0, 0 } },
    };
    for (const auto& c : cases) {
        CDib dib;
        dib.Create(c.width, c.height, true);
        dib.Fill(0xFF000000 | c.grey * 0x010101);
        std::vector<uint8_t> indices(size_t(c.width * c.height));
        std::vector<RGBQUAD> palette = blackWhite;
        ASSERT_TRUE(dib.ConvertToIndexed(2, indices, palette, false, false, c.dither));
        EXPECT_EQ(indices, c.expected) << c.width << "x" << c.height << " dither " << c.dither;
        for (int i = 0; i < c.width * c.height; ++i)
            ASSERT_EQ(dib.GetPixels()[i], 0xFF000000 | c.grey * 0x010101); // source unchanged
    }
}

TEST(ReduceColors, KeepsAlphaAndClipAndCopiesThePalette)
{
    CDib dib = Row({ 0xFF000000, 0x00000001, 0x80FFFFFF, 0xFFFFFFFE });
    dib.m_clipRect = RECT { 0, 0, 3, 1 };
    std::vector<RGBQUAD> out(256, kGarbage);
    dib.ReduceColors(2, out);
    EXPECT_EQ(out[0], Q(0, 0, 0));
    EXPECT_EQ(out[1], Q(255, 255, 255)); // the last pixel lies outside the clip rectangle
    EXPECT_EQ(out[2], RGBQUAD {});
    EXPECT_EQ(out[255], RGBQUAD {});
    EXPECT_EQ(dib.GetPixels()[0], 0xFF000000u);
    EXPECT_EQ(dib.GetPixels()[1], 0x00000000u); // transparent pixels take a colour, stay transparent
    EXPECT_EQ(dib.GetPixels()[2], 0x80FFFFFFu);
    EXPECT_EQ(dib.GetPixels()[3], 0xFFFFFFFEu); // outside the clip rectangle: unchanged
}

TEST(IndexedPixels, ReadPackedRows)
{
    const std::vector<uint8_t> bits { 0xA5, 0x3C, 0xFF, 0x01 }; // two rows of two bytes
    struct Case
    {
        int x, y, bitCount;
        uint8_t expected;
    };
    const Case cases[] = {
        { 0, 0, 8, 0xA5 },
        { 1, 1, 8, 0x01 },
        { 0, 0, 4, 0xA },
        { 1, 0, 4, 0x5 },
        { 3, 1, 4, 0x1 },
        { 0, 0, 1, 1 },
        { 1, 0, 1, 0 },
        { 15, 1, 1, 1 },
        { 14, 1, 1, 0 },
        { 0, 0, 24, 0 },
        { 2, 1, 8, 0 }, // past the data
        { -1, 0, 8, 0 },
        { 0, 5, 4, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIndexedPixel(c.x, c.y, c.bitCount, 2, bits), c.expected)
            << c.x << "," << c.y << " " << c.bitCount;
}
