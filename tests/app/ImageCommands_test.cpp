/*
 * Exercises the document's image commands: adding by command id, deleting after a confirmation,
 * moving, canvas and image resizing, colour-depth changes with their undo steps, animation rates
 * and sorting. MakeDocument rebuilds the fixture's document with exact sizes and depths. It tags
 * each image's pixels with its index so that Tag can follow reorderings. The fixture's host
 * supplies the confirmation answers and the custom size, set before the call that asks for them.
 * Most tests read m_bModified to tell whether an operation counted as a change.
 */
#include "app/CommandIds.h"
#include "app/FakeDocumentHost.h"
#include "canvas/FakeCanvasHost.h"
#include "canvas/ImagePaintArea.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qn::app;
using qn::test::DocumentFixture;

namespace {

// Size and colour depth of one image built by MakeDocument.
struct SSlot
{
    int w;
    int h;
    unsigned depth;
};

// The document holds exactly these slots; each image's pixels carry its index
// in the blue channel so that moves can be followed.
void MakeDocument(DocumentFixture& f, std::initializer_list<SSlot> slots, int current = 0)
{
    // Both counters are zeroed first, so the fixture's starting image is dropped and AddImage
    // fills from slot 0.
    f.doc.m_nImageCount = 0;
    f.doc.m_nCurrentImage = 0;
    int i = 0;
    for (const SSlot& s : slots) {
        ASSERT_TRUE(f.doc.AddImage(s.w, s.h, s.depth, nullptr, false));
        // Opaque, with the index in the lowest (blue) byte; Tag reads only that byte, so tags stay
        // distinct for up to 256 images.
        f.doc.GetImage(i)->Fill(0xFF000000u | uint32_t(i));
        ++i;
    }
    // -1 names no image, so the following SelectImage starts from a state where no slot is
    // current. The flag is cleared so tests see only their own changes.
    f.doc.m_nCurrentImage = -1;
    f.doc.SelectImage(current);
    f.doc.m_bModified = false;
}

uint32_t Tag(DocumentFixture& f, int index)
{
    // Reads the first pixel's low byte, the index MakeDocument wrote, to show where an image has
    // moved.
    return f.doc.GetImage(index)->GetPixels()[0] & 0xFF;
}

uint32_t PixelAt(const CDib& image, int x, int y)
{
    // Pixels are read as 32-bit words, with the stride used as the number of words per row.
    return image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)];
}

TEST(ImageCommandsTest, AddByCommandTable)
{
    struct Case
    {
        int command;
        int side;
        unsigned depth;
    } cases[] = {
        { 0, 48, 32 },
        { kCmdAdd16x16x32, 16, 32 },
        { kCmdAdd32x32x8, 32, 8 },
        { kCmdAdd48x48x4, 48, 4 },
        { kCmdAdd16x16x24, 16, 24 },
        { kCmdAdd256x256x32, 256, 32 },
        { kCmdAdd96x96x8, 96, 8 },
    };
    // With the fixture's starting document, command 0 adds a 48 by 48 32-bit image. Each listed
    // command adds one image after the first and makes it current.
    for (const Case& c : cases) {
        DocumentFixture f;
        ASSERT_TRUE(f.doc.AddImageByCommand(c.command)) << c.command;
        ASSERT_EQ(f.doc.GetImageCount(), 2);
        EXPECT_EQ(f.doc.GetCurrentIndex(), 1);
        EXPECT_EQ(f.doc.GetCurrentImage()->GetWidth(), c.side) << c.command;
        EXPECT_EQ(f.doc.GetImageDepth(1), c.depth) << c.command;
        EXPECT_TRUE(f.doc.m_bModified);
    }
    DocumentFixture f;
    // An unknown id returns false and adds nothing.
    EXPECT_FALSE(f.doc.AddImageByCommand(12345));
    EXPECT_EQ(f.doc.GetImageCount(), 1);
}

TEST(ImageCommandsTest, DefaultAddInAnAnimatedCursorDuplicatesWithRateAndHotspot)
{
    DocumentFixture f;
    f.doc.ApplyDocumentType(kDocumentAniCursor);
    // Current image 1 is 32 by 32 at 4 bits. The default add copies it into a new last slot that
    // becomes current, with its pixels (tag 1), its rate 7 and its hotspot (5, 6).
    MakeDocument(f, { { 24, 24, 8 }, { 32, 32, 4 } }, 1);
    f.doc.SetRate(7);
    f.doc.SetHotspot(5, 6);
    ASSERT_TRUE(f.doc.AddImageByCommand(0));
    ASSERT_EQ(f.doc.GetImageCount(), 3);
    EXPECT_EQ(f.doc.GetCurrentIndex(), 2);
    EXPECT_EQ(f.doc.GetImageDepth(2), 4u);
    EXPECT_EQ(Tag(f, 2), 1u);
    EXPECT_EQ(f.doc.GetRate(2), 7u);
    EXPECT_EQ(f.doc.GetImageHotspot(2).x, 5);
    EXPECT_EQ(f.doc.GetImageHotspot(2).y, 6);
}

TEST(ImageCommandsTest, DeleteRemovesCurrentThenSelectedAndKeepsOneImage)
{
    struct Case
    {
        int count;
        int current;
        std::vector<int> selected;
        int answer;
        std::vector<uint32_t> left;
        int newCurrent;
    } cases[] = {
        { 3, 2, { 0 }, IDYES, { 1 }, 0 },
        { 4, 1, {}, IDYES, { 0, 2, 3 }, 1 },
        { 4, 3, {}, IDYES, { 0, 1, 2 }, 2 },
        { 4, 0, { 3, 1 }, IDYES, { 2 }, 0 },
        { 3, 1, {}, IDNO, { 0, 1, 2 }, 1 },
    };
    // Each case lists the surviving tags in order. For example, 4 images with current 0 and
    // selected 3, 1 lose tags 0, 1 and 3, leaving tag 2 at index 0. Removing current 1 keeps index
    // 1, now tag 2, and removing the last image moves current to 2. IDNO leaves the images and the
    // flag alone, and the question is asked once either way.
    for (const Case& c : cases) {
        DocumentFixture f;
        std::vector<SSlot> slots(size_t(c.count), SSlot { 16, 16, 32 });
        f.doc.m_nImageCount = 0;
        for (int i = 0; i < c.count; ++i) {
            ASSERT_TRUE(f.doc.AddImage(16, 16, 32, nullptr, false));
            f.doc.GetImage(i)->Fill(0xFF000000u | uint32_t(i));
        }
        f.doc.m_nCurrentImage = -1;
        f.doc.SelectImage(c.current);
        f.doc.m_bModified = false;
        f.host.answers = { c.answer };
        f.doc.DeleteSelectedImages(c.selected);
        ASSERT_EQ(f.doc.GetImageCount(), int(c.left.size())) << c.count << "/" << c.current;
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(Tag(f, int(i)), c.left[i]);
        EXPECT_EQ(f.doc.GetCurrentIndex(), c.newCurrent);
        EXPECT_EQ(f.doc.m_bModified, c.answer == IDYES);
        ASSERT_EQ(f.host.messages.size(), 1u);
        EXPECT_EQ(f.host.messages[0].text, "Do you want remove selected frame(s)?");
    }
}

TEST(ImageCommandsTest, DeletingEveryImageLeavesOneNew32x32TrueColourImage)
{
    DocumentFixture f;
    // Current 0 plus selected 1 covers both images, so one new 32 by 32 32-bit image is left at
    // index 0.
    MakeDocument(f, { { 16, 16, 8 }, { 48, 48, 4 } });
    f.host.answers = { IDYES };
    f.doc.DeleteSelectedImages({ 1 });
    ASSERT_EQ(f.doc.GetImageCount(), 1);
    EXPECT_EQ(f.doc.GetCurrentIndex(), 0);
    EXPECT_EQ(f.doc.GetImage(0)->GetWidth(), 32);
    EXPECT_EQ(f.doc.GetImageDepth(0), 32u);
}

TEST(ImageCommandsTest, MoveSwapsWithNeighbourAndStopsAtTheEnds)
{
    DocumentFixture f;
    f.doc.ApplyDocumentType(kDocumentAniCursor);
    MakeDocument(f, { { 16, 16, 8 }, { 32, 32, 4 }, { 24, 24, 32 } });
    // stripForgets counts how often the host is told to drop the strip's selection; only a move
    // that takes place counts.
    f.host.stripForgets = 0;
    f.doc.MoveImageUp();
    EXPECT_FALSE(f.doc.m_bModified);
    EXPECT_EQ(f.host.stripForgets, 0) << "nothing moved: the strip keeps its selection";
    // The rate marks slot 0 after the failed move, and the flag is cleared again so the next move
    // is seen alone.
    f.doc.SetRate(9);
    f.doc.m_bModified = false;
    // Image 0's history pointer is kept to show that the swap moves the whole slot: pixels, depth,
    // rate and history all end up at index 1.
    const CUndoHistory* history = f.doc.GetHistory(0);
    f.doc.MoveImageDown();
    EXPECT_TRUE(f.doc.m_bModified);
    EXPECT_EQ(f.host.stripForgets, 1);
    EXPECT_EQ(f.doc.GetCurrentIndex(), 1);
    EXPECT_EQ(Tag(f, 1), 0u);
    EXPECT_EQ(f.doc.GetImageDepth(1), 8u);
    EXPECT_EQ(f.doc.GetHistory(1), history) << "the undo history moves with its image";
    EXPECT_EQ(f.doc.GetRate(1), 9u);
    EXPECT_EQ(Tag(f, 0), 1u);
    EXPECT_EQ(f.doc.GetImageDepth(0), 4u);
    // This move reaches the bottom, index 2. The next one has no neighbour, so it changes nothing
    // and does not tell the host.
    f.doc.MoveImageDown();
    f.doc.m_bModified = false;
    f.doc.MoveImageDown();
    EXPECT_FALSE(f.doc.m_bModified);
    EXPECT_EQ(f.host.stripForgets, 2);
    EXPECT_EQ(f.doc.GetCurrentIndex(), 2);
}

TEST(ImageCommandsTest, ResizeCanvasCropsOrCentresWithoutScaling)
{
    struct Case
    {
        int w, h, newW, newH;
        RECT source;
        int offsetX, offsetY; // where old (0, 0) lands; negative: cut off
        int sourceX, sourceY; // old pixel that lands at new (0, 0) when offset is 0
    } cases[] = {
        { 32, 32, 16, 16, { -1, -1, -1, -1 }, 0, 0, 0, 0 },
        { 16, 16, 16, 16, { -1, -1, -1, -1 }, 0, 0, 0, 0 }, // its own size: every byte stays
        { 32, 32, 32, 32, { -1, -1, -1, -1 }, 0, 0, 0, 0 },
        { 16, 16, 32, 32, { -1, -1, -1, -1 }, 8, 8, 0, 0 },
        { 16, 16, 31, 31, { -1, -1, -1, -1 }, 7, 7, 0, 0 },
        { 32, 16, 24, 24, { -1, -1, -1, -1 }, 0, 4, 0, 0 },
        { 32, 32, 16, 8, { 4, 4, 20, 12 }, 0, 0, 4, 4 }, // a crop
        { 16, 16, 16, 12, { -4, -2, 12, 10 }, 4, 2, 0, 0 }, // a selection moved off the top-left
        { 16, 16, 16, 16, { 8, 8, 24, 24 }, 0, 0, 8, 8 }, // and off the bottom-right
    };
    // Opaque, half-transparent and transparent pixels, each with colour bytes of its own: the
    // kept pixels are copied word for word, the colour of a transparent one too.
    const auto pixel = [](int x, int y) {
        // Alpha cycles through 0, 0x7F and 0xFE as (x + y) % 3; red is 0x55, green is x and blue
        // is y, so each word names its source pixel.
        return uint32_t((x + y) % 3) * 0x7F000000u | 0x550000u | uint32_t(x) << 8 | uint32_t(y);
    };
    // Without a source rectangle ({-1,-1,-1,-1}) each axis is handled alone: a smaller size keeps
    // the top-left and a larger one centres with the offset rounded down. So 16 to 31 gives (31 -
    // 16) / 2 = 7, and 32x16 to 24x24 keeps x at 0 and moves y by 4. With a rectangle, its
    // top-left old pixel lands at new (0, 0).
    for (const Case& c : cases) {
        DocumentFixture f;
        // A depth-8 image checks that the depth survives while the 32-bit words are still copied
        // unchanged.
        MakeDocument(f, { { c.w, c.h, 8 } });
        CPaintDib* image = f.doc.GetImage(0);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                image->GetPixels()[size_t(y) * size_t(image->GetStride()) + size_t(x)] = pixel(x, y);
        f.doc.ResizeCanvas(0, c.newW, c.newH, c.source);
        ASSERT_EQ(image->GetWidth(), c.newW);
        ASSERT_EQ(image->GetHeight(), c.newH);
        EXPECT_EQ(f.doc.GetImageDepth(0), 8u);
        for (int y = 0; y < c.newH; ++y) {
            for (int x = 0; x < c.newW; ++x) {
                const int ox = x - c.offsetX + c.sourceX;
                const int oy = y - c.offsetY + c.sourceY;
                // A new pixel must be a copy only when it lies past the offset and maps inside the
                // old size; every other word must be 0, alpha included.
                const bool inside = x >= c.offsetX && y >= c.offsetY && ox < c.w && oy < c.h;
                const uint32_t expected = inside ? pixel(ox, oy) : 0u;
                ASSERT_EQ(PixelAt(*image, x, y), expected)
                    << c.w << "->" << c.newW << " at " << x << "," << y;
            }
        }
    }
}

TEST(ImageCommandsTest, SizeCommands)
{
    struct Case
    {
        int command;
        int side;
    } cases[] = { { kCmdSize16, 16 }, { kCmdSize24, 24 }, { kCmdSize32, 32 }, { kCmdSizeShiftF3, 48 },
        { kCmdSizeShiftF4, 48 }, { kCmdSizeCustom, 20 } };
    for (const Case& c : cases) {
        DocumentFixture f;
        MakeDocument(f, { { 48, 48, 32 } });
        // Only kCmdSizeCustom takes its width, 20, from the host's custom size.
        f.host.customSize = { 20, 20 };
        f.doc.ResizeImage(c.command);
        EXPECT_EQ(f.doc.GetCurrentImage()->GetWidth(), c.side) << c.command;
    }
    DocumentFixture f;
    MakeDocument(f, { { 48, 48, 32 } });
    // With no custom size set on the host, the custom command leaves the 48-pixel image as it is.
    f.doc.ResizeImage(kCmdSizeCustom);
    EXPECT_EQ(f.doc.GetCurrentImage()->GetWidth(), 48);
}

TEST(ImageCommandsTest, ColourDepthCommands)
{
    struct Case
    {
        int command;
        unsigned depth;
        bool pixelsChange; // a one-colour image keeps its colour at 256 colours
    } cases[] = { { kCmdDepth32, 32, false }, { kCmdDepth24, 24, false }, { kCmdDepth8, 8, false },
        { kCmdDepth1, 1, true } };
    for (const Case& c : cases) {
        DocumentFixture f;
        MakeDocument(f, { { 16, 16, 8 }, { 16, 16, 8 }, { 16, 16, 8 } });
        for (int i = 0; i < 3; ++i) {
            CPaintDib* image = f.doc.GetImage(i);
            // GetImageSize is divided by 4 to count 32-bit words.
            std::fill_n(image->GetPixels(), image->GetImageSize() / 4, 0x80123456u);
        }
        // The command changes the current image 0 and the listed image 2 but not image 1. The one
        // colour 0x80123456 survives 32, 24 and 8 bits, and only 1 bit alters it. Alpha 0x80 stays
        // in every case, and image 2 gets an undo step only for depths below 24.
        f.doc.SetColorDepth(c.command, { 2 });
        EXPECT_EQ(f.doc.GetImageDepth(0), c.depth);
        EXPECT_EQ(f.doc.GetImageDepth(1), 8u);
        EXPECT_EQ(f.doc.GetImageDepth(2), c.depth);
        EXPECT_EQ(f.doc.GetImage(1)->GetPixels()[0], 0x80123456u);
        const uint32_t after = f.doc.GetImage(2)->GetPixels()[0];
        EXPECT_EQ(after >> 24, 0x80u) << "alpha kept";
        EXPECT_EQ(after != 0x80123456u, c.pixelsChange) << c.command;
        const bool pixelsMayChange = c.depth < 24;
        EXPECT_EQ(f.doc.GetHistory(2)->CanUndo(), pixelsMayChange) << "a selected image's step is kept";
        EXPECT_FALSE(f.doc.GetHistory(1)->CanUndo());
    }
}

// Undo of a colour-format change brings the depth back with the pixels, for the current image
// and for the selected ones, so a save does not reduce the restored colours again; redo
// takes the new depth again.
TEST(ImageCommandsTest, UndoOfAColourDepthChangeBringsTheDepthBack)
{
    DocumentFixture f;
    MakeDocument(f, { { 16, 16, 32 }, { 16, 16, 8 } });
    for (int i = 0; i < 2; ++i)
        f.doc.GetImage(i)->Fill(0xFF2080C0u);
    // The canvas gets a host and a view size so the current image can be put on it and its Undo
    // and Redo restore the steps.
    qn::test::FakeCanvasHost host;
    CImagePaintArea canvas(&host);
    canvas.SetViewSize(40, 40);
    f.doc.SetCanvas(&canvas);
    f.doc.PutCurrentImageOnCanvas();

    // Image 0 goes from 32 to 1 bit and the selected image 1 from 8 to 1, each with its own undo
    // step.
    f.doc.SetColorDepth(kCmdDepth1, { 1 });
    ASSERT_EQ(f.doc.GetImageDepth(0), 1u);
    ASSERT_NE(f.doc.GetImage(0)->GetPixels()[0], 0xFF2080C0u);
    // After the changed image is put on the canvas again, Undo brings back both the pixels and the
    // 32-bit depth, and Redo sets depth 1 again.
    f.doc.PutCurrentImageOnCanvas();
    canvas.Undo(false, false);
    EXPECT_EQ(f.doc.GetImage(0)->GetPixels()[0], 0xFF2080C0u);
    EXPECT_EQ(f.doc.GetImageDepth(0), 32u);
    canvas.Redo(false);
    EXPECT_EQ(f.doc.GetImageDepth(0), 1u);

    // Image 1 is made current and put on the canvas before its undo, which returns it to 8 bits.
    f.doc.SelectImage(1);
    f.doc.PutCurrentImageOnCanvas();
    ASSERT_EQ(f.doc.GetImageDepth(1), 1u);
    canvas.Undo(false, false);
    EXPECT_EQ(f.doc.GetImage(1)->GetPixels()[0], 0xFF2080C0u);
    EXPECT_EQ(f.doc.GetImageDepth(1), 8u);
}

TEST(ImageCommandsTest, SpeedSliderScalesFromTheSavedRates)
{
    DocumentFixture f;
    f.doc.ApplyDocumentType(kDocumentAniCursor);
    MakeDocument(f, { { 16, 16, 32 }, { 16, 16, 32 } });
    // Rate 10 goes to the current image 0 and the selected image 1, then image 1 alone is set to
    // 3, so the saved rates are 10 and 3.
    f.doc.SetRate(10, { 1 });
    f.doc.SelectImage(1);
    f.doc.SetRate(3);
    struct Case
    {
        int speed;
        unsigned rate0, rate1;
    } cases[] = { { 10, 20, 6 }, { 30, 40, 12 }, { -30, 3, 1 }, { 0, 10, 3 }, { -15, 6, 2 } };
    // Each case scales the saved rates 10 and 3, not the previous result. Speed 10 doubles them,
    // 30 multiplies them by 4, and 0 restores them. -30 divides by 4 with halves rounded up: 2.5
    // becomes 3 and 0.75 becomes 1.
    for (const Case& c : cases) {
        f.doc.ScaleRates(c.speed);
        EXPECT_EQ(f.doc.GetRate(0), c.rate0) << c.speed;
        EXPECT_EQ(f.doc.GetRate(1), c.rate1) << c.speed;
    }
    // After scaling to 20 and 6, setting image 1 to 50 makes the scaled 20 image 0's saved rate.
    f.doc.ScaleRates(10);
    f.doc.SetRate(50);
    EXPECT_EQ(f.doc.m_slots[0].savedRate, 20u);
    EXPECT_EQ(f.doc.m_slots[1].savedRate, 50u);
    EXPECT_EQ(RateSliderPosition(50), 0);
    EXPECT_EQ(RateSliderPosition(40), 40);
}

// A file's rates reach 2^32 - 1 jiffies: a faster speed keeps them at the largest rate a file
// holds, a slower one scales them down.
TEST(ImageCommandsTest, SpeedSliderKeepsTheLargestRatesInRange)
{
    DocumentFixture f;
    f.doc.ApplyDocumentType(kDocumentAniCursor);
    MakeDocument(f, { { 16, 16, 32 }, { 16, 16, 32 } });
    // Saved rates are written directly. Multiplied, UINT32_MAX stays UINT32_MAX, and 2,000,000,000
    // doubled gives 4,000,000,000, which still fits. Divided by 4, they give 1,073,741,823.75
    // rounded to 1,073,741,824, and 500,000,000.
    f.doc.m_slots[0].savedRate = UINT32_MAX;
    f.doc.m_slots[1].savedRate = 2000000000u;
    struct Case
    {
        int speed;
        unsigned rate0, rate1;
    } cases[] = { { 30, UINT32_MAX, UINT32_MAX }, { 10, UINT32_MAX, 4000000000u },
        { -30, 1073741824u, 500000000u } };
    for (const Case& c : cases) {
        f.doc.ScaleRates(c.speed);
        EXPECT_EQ(f.doc.GetRate(0), c.rate0) << c.speed;
        EXPECT_EQ(f.doc.GetRate(1), c.rate1) << c.speed;
    }
}

// Rates set or scaled to what they already are leave the document unmodified; a real
// change marks it.
TEST(ImageCommandsTest, OnlyRatesThatChangeModifyTheDocument)
{
    DocumentFixture f;
    f.doc.ApplyDocumentType(kDocumentAniCursor);
    MakeDocument(f, { { 16, 16, 32 }, { 16, 16, 32 } });
    f.doc.m_bModified = false;
    // Setting rate 0 on both images, then scaling those zeros by 0 and by 30, leaves the rates as
    // they were; only 4 doubled to 8 at speed 10 counts as a change.
    f.doc.SetRate(0, { 1 });
    f.doc.ScaleRates(0);
    f.doc.ScaleRates(30);
    EXPECT_FALSE(f.doc.m_bModified);
    f.doc.SetRate(4, { 1 });
    EXPECT_TRUE(f.doc.m_bModified);
    f.doc.m_bModified = false;
    f.doc.ScaleRates(10);
    EXPECT_TRUE(f.doc.m_bModified);
}

TEST(ImageCommandsTest, SortForWindowsXPOrdersByDepthThenWidthDescending)
{
    DocumentFixture f;
    // Tags 0 to 3 are 16x16x32, 32x32x8, 48x48x8 and 16x16x8. The 8-bit images come first, widest
    // first, then the 32-bit one, giving 2, 1, 3, 0. Current image 0 ends at index 3.
    MakeDocument(f, { { 16, 16, 32 }, { 32, 32, 8 }, { 48, 48, 8 }, { 16, 16, 8 } }, 0);
    f.doc.SortForWindowsXP();
    const uint32_t expected[] = { 2, 1, 3, 0 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Tag(f, i), expected[i]);
    EXPECT_EQ(f.doc.GetCurrentIndex(), 3) << "the current image is followed";
}

} // namespace
