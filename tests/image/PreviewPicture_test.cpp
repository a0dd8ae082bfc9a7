#include "image/PreviewPicture.h"

#include "image/Dib.h"

#include <gtest/gtest.h>

namespace {

uint32_t At(const CDib& image, int x, int y)
{
    return image.GetPixels()[y * image.GetStride() + x];
}

CDib Solid(int side, uint32_t color)
{
    CDib image;
    image.Create(side, side, true);
    image.Fill(color);
    return image;
}

} // namespace

TEST(PreviewPicture, ImageCentredWithFrameInsideSunkenBorder)
{
    const CDib image = Solid(16, 0xFF102030);
    SPreviewPicture p;
    p.image = &image;
    p.background = 0x808080;
    CDib out;
    DrawPreviewPicture(&out, 64, 64, p);
    EXPECT_EQ(At(out, 24, 24), 0xFF102030u);
    EXPECT_EQ(At(out, 39, 39), 0xFF102030u);
    EXPECT_EQ(At(out, 23, 23), 0xFF606060u); // frame: background darkened by 32
    EXPECT_EQ(At(out, 40, 40), 0xFF606060u);
    EXPECT_EQ(At(out, 41, 41), 0xFF808080u);
    EXPECT_EQ(At(out, 0, 10), 0xFF505050u); // border: darker top and left, lighter bottom and right
    EXPECT_EQ(At(out, 63, 10), 0xFFB0B0B0u);
    // Without a main window only the background and border show.
    p.mainWindow = false;
    DrawPreviewPicture(&out, 64, 64, p);
    EXPECT_EQ(At(out, 30, 30), 0xFF808080u);
}

TEST(PreviewPicture, LargeImageShowsItsCentre)
{
    CDib image;
    image.Create(256, 256, true);
    image.Fill(0xFF0000FF);
    image.SetPixel(96, 96, 0xFFFF0000);
    image.SetPixel(159, 159, 0xFF00FF00);
    SPreviewPicture p;
    p.image = &image;
    p.frame = false;
    CDib out;
    DrawPreviewPicture(&out, 64, 64, p);
    EXPECT_EQ(At(out, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(At(out, 0, 0), 0xFFCFCFCFu); // the border stays on top
    EXPECT_EQ(At(out, 62, 62), 0xFF0000FFu);
    // The visible part starts at pixel (96, 96) of the image, under the border.
    DrawPreviewPicture(&out, 66, 66, p);
    EXPECT_EQ(At(out, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(At(out, 64, 64), 0xFF00FF00u);
}

TEST(PreviewPicture, NavigatorShowsWhatTheSaveKeeps)
{
    CDib image;
    image.Create(2, 1, true);
    image.SetPixel(0, 0, 0x64FF0000); // alpha 100
    image.SetPixel(1, 0, 0xC8FF0000); // alpha 200
    SPreviewPicture p;
    p.image = &image;
    p.background = 0x00FF00; // green, as a GDI colour
    p.frame = false;
    p.navigator = true;
    p.currentDepth = 24;
    p.alphaLevel = 128;
    p.matteColor = 0xFFFFFFFF;
    CDib out;
    DrawPreviewPicture(&out, 10, 9, p);
    // Placed at (4, 4): the faint pixel is left transparent, the other laid on white.
    EXPECT_EQ(At(out, 4, 4), 0xFF00FF00u);
    EXPECT_EQ(At(out, 5, 4), 0xFFFF3737u);
    p.currentDepth = 4;
    DrawPreviewPicture(&out, 10, 9, p);
    EXPECT_EQ(At(out, 5, 4), 0xFFFF0000u);
    p.currentDepth = 32; // composited on the background as it is
    DrawPreviewPicture(&out, 10, 9, p);
    EXPECT_EQ(At(out, 4, 4), 0xFF649B00u);
    // Given no image, the background alone.
    p.image = nullptr;
    DrawPreviewPicture(&out, 10, 9, p);
    EXPECT_EQ(At(out, 5, 4), 0xFF00FF00u);
}

// A 16 x 16 image in a 64 x 64 button is drawn from (24, 24): the point is the pixel under it,
// held inside the image.
TEST(PreviewPicture, ClientPointsMapToThePixelUnderThem)
{
    struct SCase
    {
        int x, y;
        POINT pixel;
    };
    const SCase cases[] = {
        { 24, 24, { 0, 0 } }, // the first pixel drawn
        { 39, 39, { 15, 15 } }, // the last one
        { 32, 25, { 8, 1 } },
        { 0, 30, { 0, 6 } }, // left of the image: its left column
        { 33, 100, { 9, 15 } }, // below it: its bottom row
    };
    for (const SCase& c : cases)
        EXPECT_EQ(PreviewClientToImage(c.x, c.y, 64, 64, 16, 16), c.pixel) << c.x << ", " << c.y;
}
