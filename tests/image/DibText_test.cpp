/*
 * Tests CDib::DrawText with a 20-pixel font: the text colour goes into the colour bytes while each
 * pixel keeps its own alpha, large coordinates place the text by its right edge, and memory-only
 * images take no text. InkBox finds the box of pixels that differ from the background, so
 * placement is checked without knowing glyph shapes.
 */
#include "image/Dib.h"

#include <gtest/gtest.h>

namespace {

LOGFONT TestFont()
{
    LOGFONT f;
    f.lfHeight = -20;
    f.SetFaceName("DejaVu Sans");
    return f;
}

RECT InkBox(const CDib& dib, uint32_t background)
{
    // The box starts inverted, so an image with no ink returns right = -1.
    RECT box { dib.GetWidth(), dib.GetHeight(), -1, -1 };
    const uint32_t* p = dib.GetPixels();
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x)
            if (p[y * dib.GetStride() + x] != background)
                box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                    std::max(box.bottom, y + 1) };
    return box;
}

TEST(DibText, BlendsTheColourAndKeepsAlpha)
{
    CDib dib;
    ASSERT_TRUE(dib.Create(64, 40, false));
    dib.Fill(0x40112233);
    const LOGFONT font = TestFont();
    dib.DrawText(4, 4, "HW", &font, 0x7FA0B0C0);
    bool full = false;
    for (int i = 0; i < 64 * 40; ++i) {
        const uint32_t p = dib.GetPixels()[i];
        // Every pixel keeps alpha 0x40, although the text colour has alpha 0x7F.
        ASSERT_EQ(p >> 24, 0x40u);
        // At least one fully inked pixel carries the text's colour bytes exactly.
        full |= p == 0x40A0B0C0;
    }
    EXPECT_TRUE(full);
    const RECT ink = InkBox(dib, 0x40112233);
    EXPECT_GE(ink.left, 4);
    EXPECT_GT(ink.top, 4);
}

TEST(DibText, LargePositionsAlignRightAndBottom)
{
    CDib dib;
    ASSERT_TRUE(dib.Create(160, 60, false));
    const LOGFONT font = TestFont();
    // The part above 0xFFFFFF, 100, becomes the right edge of the text, so the ink must end within
    // three pixels of column 100.
    dib.DrawText(0xFFFFFF + 100, 50, "Hx", &font, 0xFFFFFFFF);
    const RECT ink = InkBox(dib, 0);
    EXPECT_LE(ink.right, 100);
    EXPECT_GE(ink.right, 97);
    EXPECT_LE(ink.bottom, 50);
    EXPECT_GE(ink.bottom, 50 - 6); // 'H' stands on the baseline, one descent above the cell bottom
}

TEST(DibText, MemoryOnlyImagesDrawNoText)
{
    CDib dib;
    ASSERT_TRUE(dib.Create(40, 30, true));
    const LOGFONT font = TestFont();
    dib.DrawText(2, 2, "H", &font, 0xFFFFFFFF);
    // Right still -1 means no pixel changed.
    EXPECT_EQ(InkBox(dib, 0).right, -1);
}

} // namespace
