/*
 * Tests how the document adds images: the commands that fill in missing sizes and depths,
 * resampling a source at a given depth, the colour reductions, the paste modes and copying icon
 * pixels into a bitmap. Each test builds a fresh DocumentFixture and sets a known state with
 * StartWith or AddImage. It then runs one command and checks either the image list, read back as
 * width, height and depth in document order, or single pixels. Pixels are 32-bit with alpha in the
 * top byte.
 */
#include "app/CommandIds.h"
#include "app/FakeDocumentHost.h"
#include "canvas/FakeCanvasHost.h"
#include "canvas/ImagePaintArea.h"
#include "iconfiles/IconInfo.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

using namespace qn::app;
using qn::test::DocumentFixture;

namespace {

using Format = std::tuple<int, int, unsigned>; // width, height, depth

// Lists every image in document order, so a comparison checks the order of the images as well as
// which ones exist.
std::vector<Format> Formats(DocumentFixture& f)
{
    std::vector<Format> formats;
    for (int i = 0; i < f.doc.GetImageCount(); ++i)
        formats.emplace_back(
            f.doc.GetImage(i)->GetWidth(), f.doc.GetImage(i)->GetHeight(), f.doc.GetImageDepth(i));
    return formats;
}

// Empties the document and leaves exactly one image of the given size and depth, selected as image
// 0.
void StartWith(DocumentFixture& f, int w, int h, unsigned depth)
{
    f.doc.m_nImageCount = 0;
    f.doc.m_nCurrentImage = 0;
    ASSERT_TRUE(f.doc.AddImage(w, h, depth, nullptr, false));
    // The current index is set to -1 so that SelectImage(0) starts from no selected image.
    f.doc.m_nCurrentImage = -1;
    f.doc.SelectImage(0);
}

// Fills an image with opaque pixels whose red is x*8, green y*8 and blue x*y masked to a byte;
// pixel (2, 3) becomes 0xFF101806. Rows are GetStride() pixels apart.
void Gradient(CDib& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)]
                = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | uint32_t((x * y) & 0xFF);
}

// Alpha is masked off, so pixels that differ only in transparency count as one colour.
size_t DistinctColours(const CDib& image)
{
    std::set<uint32_t> colours;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            colours.insert(image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)] & 0xFFFFFF);
    return colours.size();
}

TEST(NewImagesTest, FormatSetsAddOnlyMissingFormatsNoLargerAndNoDeeper)
{
    // Each case gives the single starting image, the command run on it and the full list expected
    // afterwards. A command adds only sizes no larger and depths no deeper than the start: 16x16
    // at 8 bits gains only 16x16 at 4 bits, and a 24-bit image gains nothing from
    // Create32BitFormats.
    struct Case
    {
        int w, h;
        unsigned depth;
        void (CQuindelDlg::*operation)();
        std::vector<Format> expected;
    } cases[] = {
        { 32, 32, 32, &CQuindelDlg::CreateStandardFormats,
            { { 32, 32, 4 }, { 16, 16, 4 }, { 32, 32, 8 }, { 16, 16, 8 }, { 32, 32, 32 }, { 16, 16, 32 } } },
        { 16, 16, 8, &CQuindelDlg::CreateStandardFormats, { { 16, 16, 4 }, { 16, 16, 8 } } },
        { 48, 16, 32, &CQuindelDlg::Create8BitFormats,
            { { 48, 16, 32 }, { 48, 48, 8 }, { 32, 32, 8 }, { 24, 24, 8 }, { 16, 16, 8 } } },
        { 24, 24, 24, &CQuindelDlg::Create32BitFormats, { { 24, 24, 24 } } },
        { 64, 64, 32, &CQuindelDlg::Create32BitFormats,
            { { 64, 64, 32 }, { 48, 48, 32 }, { 32, 32, 32 }, { 24, 24, 32 }, { 16, 16, 32 } } },
    };
    for (const Case& c : cases) {
        DocumentFixture f;
        StartWith(f, c.w, c.h, c.depth);
        (f.doc.*c.operation)();
        EXPECT_EQ(Formats(f), c.expected) << c.w << "x" << c.h << "/" << c.depth;
        // The list after the first run is kept so that a second run can be checked to leave it
        // unchanged.
        const std::vector<Format> once = Formats(f);
        (f.doc.*c.operation)();
        EXPECT_EQ(Formats(f), once) << "a second run adds nothing";
    }
}

TEST(NewImagesTest, CompleteStandardFormatsAddsAn8BitCopyOfEach32BitStandardSize)
{
    DocumentFixture f;
    StartWith(f, 48, 48, 32);
    ASSERT_TRUE(f.doc.AddImage(16, 16, 32, nullptr, false));
    ASSERT_TRUE(f.doc.AddImage(20, 20, 32, nullptr, false));
    Gradient(*f.doc.GetImage(0));
    // Of the three 32-bit images, only the 48 and 16 sizes get an 8-bit copy and 20x20 gets none.
    // The copies come first, and the 48x48 copy of the gradient holds at most 256 colours.
    f.doc.CompleteStandardFormats();
    const std::vector<Format> expected { { 48, 48, 8 }, { 16, 16, 8 }, { 48, 48, 32 }, { 20, 20, 32 },
        { 16, 16, 32 } };
    EXPECT_EQ(Formats(f), expected);
    EXPECT_LE(DistinctColours(*f.doc.GetImage(0)), 256u);
    // Unlike the format-set commands, a second run adds the two copies again, so five images
    // become seven.
    f.doc.CompleteStandardFormats();
    EXPECT_EQ(f.doc.GetImageCount(), 7) << "the copies are added again";
}

TEST(NewImagesTest, AddImageFromASourceResamplesAndReducesByDepth)
{
    DocumentFixture f;
    CPaintDib source;
    source.Create(64, 64, false);
    Gradient(source);
    // The 64x64 gradient is resampled to 40x40 at each depth. At 1, 4 and 8 bits the colours are
    // capped at 2, 16 and 256, while 24 and 32 bits keep more than 256.
    for (unsigned depth : { 1u, 4u, 8u, 24u, 32u }) {
        ASSERT_TRUE(f.doc.AddImage(40, 40, depth, &source, false));
        const CPaintDib& image = *f.doc.GetImage(f.doc.GetImageCount() - 1);
        ASSERT_EQ(image.GetWidth(), 40);
        const size_t colours = DistinctColours(image);
        if (depth == 1)
            EXPECT_LE(colours, 2u);
        else if (depth == 4)
            EXPECT_LE(colours, 16u);
        else if (depth == 8)
            EXPECT_LE(colours, 256u);
        else
            EXPECT_GT(colours, 256u) << depth;
    }
}

TEST(NewImagesTest, MonochromeThresholdAndTransparentPixels)
{
    CPaintDib image;
    image.Create(3, 1, false);
    image.m_clipRect = RECT { 0, 0, 3, 1 };
    image.GetPixels()[0] = 0x40204020; // largest channel 64: black
    image.GetPixels()[1] = 0x90104110; // largest channel 65: white
    image.GetPixels()[2] = 0x00FFFFFF; // alpha 0: untouched
    // Source and destination are the same image, so the conversion works in place. Colour becomes
    // black or white while alpha stays, and a pixel with alpha 0 keeps its colour.
    CQuindelDlg::ConvertToMonochrome(&image, &image);
    EXPECT_EQ(image.GetPixels()[0], 0x40000000u);
    EXPECT_EQ(image.GetPixels()[1], 0x90FFFFFFu);
    EXPECT_EQ(image.GetPixels()[2], 0x00FFFFFFu);
}

TEST(NewImagesTest, SixteenColoursKeepAlphaAndClearOutsideTheClip)
{
    CPaintDib src;
    src.Create(4, 1, false);
    // The clip covers x 0 to 2 only, so pixel 3 must come out with alpha 0 while the three inside
    // it keep alpha 0x7F.
    src.m_clipRect = RECT { 0, 0, 3, 1 };
    for (int x = 0; x < 4; ++x)
        src.GetPixels()[x] = 0x7F000000u | uint32_t(x * 60) << 16;
    CPaintDib dst;
    ASSERT_TRUE(CQuindelDlg::ConvertTo16Colors(&src, &dst, 1));
    dst.m_clipRect = RECT { 0, 0, 4, 1 };
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(dst.GetPixels()[x] >> 24, 0x7Fu);
    EXPECT_EQ(dst.GetPixels()[3] >> 24, 0u);
}

TEST(NewImagesTest, PasteModes)
{
    CPaintDib picture;
    picture.Create(20, 10, false);
    std::fill_n(picture.GetPixels(), 200, 0x40FF0000u);
    CPaintDib noAlpha;
    noAlpha.Create(20, 10, false);
    std::fill_n(noAlpha.GetPixels(), 200, 0x0000FF00u);
    {
        DocumentFixture f;
        qn::test::FakeCanvasHost canvasHost;
        CImagePaintArea canvas(&canvasHost);
        canvas.SetImage(f.doc.GetCurrentImage(), f.doc.GetHistory(0));
        f.doc.SetCanvas(&canvas);
        // With a canvas attached, kPasteIntoSelection makes a selection the picture's size instead
        // of adding an image, and still marks the document modified.
        f.doc.PasteImage(&picture, kPasteIntoSelection);
        EXPECT_EQ(canvas.GetSelection(), (RECT { 0, 0, 20, 10 }));
        EXPECT_EQ(f.doc.GetImageCount(), 1);
        EXPECT_TRUE(f.doc.m_bModified);
    }
    struct Case
    {
        const CDib* source;
        bool bitmap;
        int mode;
        int count;
        uint32_t pixel;
    } cases[] = {
        { &picture, false, kPasteKeepAlpha, 3, 0x40FF0000u },
        { &picture, false, kPasteReplaceDocument, 1, 0x40FF0000u },
        { &picture, true, 0, 3, 0xFFFF0000u },
        { &picture, true, -5, 3, 0x40FF0000u },
        { &picture, true, kPasteReplaceKeepAlpha, 1, 0x40FF0000u },
        { &noAlpha, true, kPasteReplaceKeepAlpha, 1, 0xFF00FF00u },
    };
    // A fresh fixture already holds one image, and each case adds a second. An adding mode
    // therefore ends with three images and a replacing mode with one. PasteBitmap with mode 0
    // makes alpha opaque, and an unrecognised mode such as -5 keeps it. kPasteReplaceKeepAlpha on
    // a source whose alpha is all zero gives opaque pixels.
    for (const Case& c : cases) {
        DocumentFixture f;
        ASSERT_TRUE(f.doc.AddImage(16, 16, 8, nullptr, true));
        if (c.bitmap)
            f.doc.PasteBitmap(*c.source, c.mode, 20, 10);
        else
            f.doc.PasteImage(c.source, c.mode);
        ASSERT_EQ(f.doc.GetImageCount(), c.count) << c.mode;
        EXPECT_EQ(f.doc.GetCurrentIndex(), c.count - 1);
        EXPECT_EQ(f.doc.GetImageDepth(c.count - 1), 32u);
        EXPECT_EQ(f.doc.GetCurrentImage()->GetWidth(), 20);
        EXPECT_EQ(f.doc.GetCurrentImage()->GetPixels()[0], c.pixel) << c.mode;
        EXPECT_TRUE(f.doc.m_bModified);
    }
}

TEST(NewImagesTest, IconInfoToDibWritesTheBlockClippedToTheImage)
{
    CIconInfo info;
    info.m_nWidth = 3;
    info.m_nHeight = 2;
    info.m_pPixels = std::make_unique<uint32_t[]>(6);
    for (uint32_t i = 0; i < 6; ++i)
        info.m_pPixels[i] = 0xFF000000u | i;
    CPaintDib dst;
    dst.Create(2, 2, false);
    // The clip is a single pixel, yet the copy fills the whole 2x2 image, and the clip is restored
    // afterwards.
    const RECT clip { 1, 1, 2, 2 };
    dst.m_clipRect = clip;
    CQuindelDlg::IconInfoToDib(&dst, &info);
    // Source rows are 3 wide and destination rows 2, so the source's third column is dropped.
    EXPECT_EQ(dst.GetPixels()[0], 0xFF000000u);
    EXPECT_EQ(dst.GetPixels()[1], 0xFF000001u);
    EXPECT_EQ(dst.GetPixels()[2], 0xFF000003u) << "row 1 starts at index width";
    EXPECT_EQ(dst.GetPixels()[3], 0xFF000004u);
    EXPECT_EQ(dst.m_clipRect.left, clip.left) << "the clip rectangle comes back";
    // With width 0 nothing is copied, so the zero-filled image stays zero.
    info.m_nWidth = 0;
    dst.Fill(0);
    CQuindelDlg::IconInfoToDib(&dst, &info);
    EXPECT_EQ(dst.GetPixels()[0], 0u);
}

} // namespace
