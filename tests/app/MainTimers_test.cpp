#include "app/MainTimers.h"
#include "image/Dib.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qn::app;

namespace {

TEST(AniPreview, FramesOfRateZeroAreSkippedAndLateTicksCatchUp)
{
    EXPECT_EQ(FrameTimeMs(10), 162u);
    const std::vector<uint32_t> rates = { 10, 0, 10 };
    CAniPreview preview;
    preview.Start(1000);
    EXPECT_EQ(preview.Tick(1000 + 162, rates), -1) << "the first frame lasts its whole time";
    EXPECT_EQ(preview.Tick(1000 + 163, rates), 2) << "slot 1 has no rate";
    EXPECT_EQ(preview.Tick(1000 + 324, rates), -1);
    EXPECT_EQ(preview.Tick(1000 + 325, rates), 0) << "wraps to the first slot";
    // A tick three frame times late lands where the clock says, not one frame further.
    EXPECT_EQ(preview.Tick(1000 + 324 + 3 * 162 + 1, rates), 2);
}

// The images can change under a running preview; a tick never looks past those there are.
TEST(AniPreview, FewerImagesThanTheShownFrameStartAgainWithinThem)
{
    const std::vector<uint32_t> three = { 10, 10, 10 };
    struct Case
    {
        std::vector<uint32_t> rates;
        int shown;
    } cases[] = {
        { { 0 }, -2 }, // one image without a rate: nothing to play
        { { 10 }, 0 },
        { { 0, 10 }, 1 },
    };
    for (const Case& c : cases) {
        CAniPreview preview;
        preview.Start(1000);
        ASSERT_EQ(preview.Tick(1000 + 2 * 162 + 1, three), 2);
        EXPECT_EQ(preview.Tick(1000 + 3 * 162 + 2, c.rates), c.shown);
        EXPECT_LT(preview.Frame(), int(c.rates.size()));
    }
}

// Rates reach 2^32 - 1 jiffies; their frame times stay within the 32-bit tick, and such a
// frame holds the preview where it is.
TEST(AniPreview, FrameTimesOfTheLargestRatesStayInRange)
{
    struct Case
    {
        uint32_t rate;
        uint32_t ms;
    } cases[] = {
        { 0, 0 },
        { 1, 16 },
        { 5, 81 },
        { 265121437, 4294967279u }, // the largest that fits
        { 265121438, UINT32_MAX },
        { UINT32_MAX, UINT32_MAX },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameTimeMs(c.rate), c.ms) << c.rate;

    const std::vector<uint32_t> rates = { 10, UINT32_MAX, 10 };
    CAniPreview preview;
    preview.Start(1);
    EXPECT_EQ(preview.Tick(1 + 163, rates), 1);
    EXPECT_EQ(preview.Tick(1 + 163 + 4000000000u, rates), -1) << "the long frame stays";
    EXPECT_TRUE(preview.Running());
}

TEST(AniPreview, StopsWhenNoFrameHasARate)
{
    const std::vector<uint32_t> rates = { 0, 0 };
    CAniPreview preview;
    preview.Start(5);
    EXPECT_EQ(preview.Tick(6, rates), -2);
    EXPECT_FALSE(preview.Running());
}

TEST(MainTimers, PasteButtonsAndCaptureRectangle)
{
    EXPECT_FALSE(WatchClipboard(false, true).paste);
    EXPECT_FALSE(WatchClipboard(false, true).pasteAsNewImage);
    EXPECT_TRUE(WatchClipboard(true, false).paste);
    EXPECT_FALSE(WatchClipboard(true, false).pasteAsNewImage);
    EXPECT_TRUE(WatchClipboard(true, true).pasteAsNewImage);

    const POINT corner = CaptureOrigin({ 1900, 1070 }, 256, 256, 1920, 1080);
    EXPECT_EQ(corner.x, 1664);
    EXPECT_EQ(corner.y, 824);
    const POINT origin = CaptureOrigin({ 5, 3 }, 32, 32, 1920, 1080);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
}

// A capture changes only the pixels inside the target's clip rectangle, and makes them opaque.
TEST(ScreenCapture, StoresInsideTheClipRectangleOnlyAndOpaque)
{
    CDib target;
    ASSERT_TRUE(target.Create(4, 3, true));
    target.Fill(0x11223344);
    target.m_clipRect = RECT { 1, 1, 3, 3 };
    std::vector<uint32_t> screen(4 * 3);
    for (size_t i = 0; i < screen.size(); ++i)
        screen[i] = 0x00ABCD00u + uint32_t(i);
    StoreCapture(target, screen.data(), 4);
    const uint32_t* p = target.GetPixels();
    const int stride = target.GetStride();
    EXPECT_EQ(p[0], 0x11223344u);
    EXPECT_EQ(p[stride + 1], 0xFFABCD05u);
    EXPECT_EQ(p[2 * stride + 2], 0xFFABCD0Au);
    EXPECT_EQ(p[stride + 3], 0x11223344u);
    EXPECT_EQ(p[3], 0x11223344u);
}

} // namespace
