/*
 * Checks how image blocks become CIconInfo thumbnails against a window colour, how clipped images
 * and failed decodes are handled, and how a thumbnail goes back into a CDib.
 */
#include "IconBytes.h"
#include "iconfiles/IconEncoders.h"
#include "iconfiles/IconInfo.h"
#include "image/Dib.h"

#include <gtest/gtest.h>

using namespace qn::test;

TEST(IconInfo, ThumbnailsKeepAlphaAndShowTheWindowBehindTransparency)
{
    std::vector<uint32_t> values(16 * 16, 0xFF112233);
    // Three pixels are fully transparent, pixel 17 is half transparent and the rest are opaque.
    values[0] = values[15] = values[255] = 0;
    values[17] = 0x80445566;
    const auto block = MakeDibBlock(16, 16, 32, {}, values, {});
    CIconInfo info;
    DecodeIconInfoImage(info, block, 0x00FFFFFF);
    ASSERT_TRUE(info.m_pPixels);
    EXPECT_EQ(info.m_nWidth, 16);
    EXPECT_EQ(info.m_nHeight, 16);
    EXPECT_EQ(info.m_nBitCount, 32);
    EXPECT_EQ(info.m_pPixels[0], 0x00E7E7E7u); // 231, 231, 231 with alpha 0
    EXPECT_EQ(info.m_pPixels[255], 0x00E7E7E7u);
    // Pixel 17's half alpha is kept, with its colour unblended.
    EXPECT_EQ(info.m_pPixels[17], 0x80445566u);
    EXPECT_EQ(info.m_pPixels[18], 0xFF112233u);

    // A dark window: channels stop at 0; red and blue change places.
    DecodeIconInfoImage(info, block, 0x00100040); // GDI colour: blue 0x10, red 0x40
    // Worked: 0xFF - 0x18 gave 0xE7 above; here red 0x40 - 0x18 = 0x28, while blue 0x10 and green
    // 0 stop at 0.
    EXPECT_EQ(info.m_pPixels[0], 0x00280000u);

    // Pixels outside the clip rectangle take the background too.
    CDib image;
    ASSERT_TRUE(image.Create(4, 4, true));
    image.Fill(0xFFABCDEF);
    // Columns 0 and 1 lie inside, so pixel 1 keeps its colour and pixel 2 takes the background.
    image.m_clipRect = { 0, 0, 2, 4 };
    info.m_nWidth = info.m_nHeight = 4;
    SetIconInfoPixels(info, image, 0x00FFFFFF);
    EXPECT_EQ(info.m_pPixels[1], 0xFFABCDEFu);
    EXPECT_EQ(info.m_pPixels[2], 0x00E7E7E7u);

    // And the thumbnail goes back into an image.
    CDib back;
    ASSERT_TRUE(back.Create(4, 4, true));
    IconInfoToDib(&back, &info);
    EXPECT_EQ(back.GetPixels()[1], 0xFFABCDEFu);
    EXPECT_EQ(back.GetPixels()[3], 0x00E7E7E7u);
}

TEST(IconInfo, UndecodableAndPngBlocks)
{
    CIconInfo info;
    // Set to 9 so the checks show that a failed decode resets them.
    info.m_nWidth = info.m_nHeight = info.m_nBitCount = 9;
    auto block = MakeDibBlock(4, 4, 32, {}, std::vector<uint32_t>(16, 0), {});
    // Offset 14 of the 40-byte header is the bit count; 16 bits does not decode.
    StoreU16(&block[14], 16);
    DecodeIconInfoImage(info, block, 0xFFFFFF);
    EXPECT_FALSE(info.m_pPixels);
    EXPECT_EQ(info.m_nWidth, 0);
    EXPECT_EQ(info.m_nHeight, 0);
    EXPECT_EQ(info.m_nBitCount, 0);

    CDib image;
    ASSERT_TRUE(image.Create(40, 24, true));
    image.Fill(0x80FF0000);
    std::vector<uint8_t> png;
    ASSERT_GT(WritePngIconImage(png, image, 32, {}), 0);
    DecodeIconInfoImage(info, png, 0xFFFFFF);
    EXPECT_EQ(info.m_nWidth, 40);
    EXPECT_EQ(info.m_nHeight, 24);
    EXPECT_EQ(info.m_nBitCount, 32);
    EXPECT_EQ(info.m_pPixels[0], 0x80FF0000u);
}
