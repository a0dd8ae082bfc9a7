/*
 * Checks the rectangle and point helpers on half-open RECTs, whose right and bottom edges lie
 * outside, and the 60-byte little-endian stored form of LOGFONT that FromStored reads back or
 * refuses.
 */
#include "platform/WinTypes.h"

#include <gtest/gtest.h>
#include <vector>

TEST(WinTypes, IntersectionOfHalfOpenRectangles)
{
    struct Case {
        RECT a, b, expected;
    };
    const Case cases[] = {
        { { 0, 0, 10, 10 }, { 5, 5, 20, 20 }, { 5, 5, 10, 10 } },
        { { 0, 0, 10, 10 }, { 10, 0, 20, 10 }, {} }, // touching edges do not overlap
        { { 0, 0, 10, 10 }, { -5, -5, 3, 4 }, { 0, 0, 3, 4 } },
        { { 0, 0, 0, 10 }, { 0, 0, 10, 10 }, {} },
    };
    // Each expected value takes the larger left and top and the smaller right and bottom, as
    // {0,0,3,4} in the third case; no overlap, or zero width as in the last case, gives the
    // value-initialised RECT.
    for (const auto& c : cases)
        EXPECT_EQ(IntersectRects(c.a, c.b), c.expected);
}

TEST(WinTypes, PointInRectExcludesRightAndBottom)
{
    RECT r { 1, 1, 3, 3 };
    EXPECT_TRUE(PtInRect(r, { 1, 1 }));
    EXPECT_TRUE(PtInRect(r, { 2, 2 }));
    EXPECT_FALSE(PtInRect(r, { 3, 2 }));
    EXPECT_FALSE(PtInRect(r, { 2, 3 }));
}

#include "platform/LogFont.h"

TEST(LogFont, StoredFormRoundTripsAndIsSixtyBytes)
{
    LOGFONT f;
    f.lfHeight = -24;
    f.lfWeight = 700;
    f.lfItalic = 1;
    f.lfQuality = NONANTIALIASED_QUALITY;
    f.SetFaceName("DejaVu Sans");
    auto stored = f.ToStored();
    static_assert(stored.size() == 60);
    EXPECT_EQ(stored[0], 0xE8); // -24 little-endian
    // Byte 3 is the sign-filled top byte of the 32-bit height, so the height fills bytes 0 to 3.
    EXPECT_EQ(stored[3], 0xFF);
    EXPECT_EQ(stored[28], 'D');
    auto back = LOGFONT::FromStored(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lfHeight, -24);
    EXPECT_EQ(back->lfWeight, 700);
    EXPECT_EQ(back->lfItalic, 1);
    EXPECT_EQ(back->lfQuality, NONANTIALIASED_QUALITY);
    EXPECT_EQ(back->FaceName(), "DejaVu Sans");
    EXPECT_FALSE(LOGFONT::FromStored(std::span<const uint8_t>(stored.data(), 59)));
    // Another size, or a face name that does not end inside the record, is not a stored font.
    std::vector<uint8_t> longer(stored.begin(), stored.end());
    longer.push_back(0);
    EXPECT_FALSE(LOGFONT::FromStored(longer));
    // With every byte from 28 to the end set to 'A', the face name has no terminating zero.
    std::fill(stored.begin() + 28, stored.end(), uint8_t('A'));
    EXPECT_FALSE(LOGFONT::FromStored(stored));
}
