#include "FakeCanvasHost.h"
#include "FakeClipboard.h"
#include "canvas/ClipboardPort.h"
#include "canvas/ImagePaintArea.h"
#include "image/codecs/Gif.h"
#include "image/codecs/PackedDib.h"
#include "image/codecs/Png.h"
#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

using qn::test::CanvasFixture;
using qn::test::FakeClipboard;

namespace {

constexpr COLORREF kBackground = 0x00332211; // red 0x11, green 0x22, blue 0x33

uint32_t Px(const CDib& dib, int x, int y)
{
    return dib.GetPixels()[size_t(y) * size_t(dib.GetStride()) + size_t(x)];
}

// A picture whose pixels tell where they came from, with alpha running down the rows.
void Paint(CDib& dib)
{
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x)
            dib.GetPixels()[size_t(y) * size_t(dib.GetStride()) + size_t(x)]
                = uint32_t(y * 40) << 24 | uint32_t(y) << 8 | uint32_t(x) | 0x00800000;
}

CPaintDib Picture(int w, int h)
{
    CPaintDib dib;
    dib.Create(w, h, false);
    Paint(dib);
    return dib;
}

std::vector<uint8_t> PngOf(const CDib& dib)
{
    std::vector<uint8_t> out;
    EncodePng(
        MakeRgbaPngImage({ dib.GetPixels(), dib.GetWidth(), dib.GetHeight(), dib.GetStride() }), 0, 6, out);
    return out;
}

std::vector<uint8_t> OurDibOf(const CDib& dib)
{
    return EncodePackedDib32({ dib.GetPixels(), dib.GetWidth(), dib.GetHeight(), dib.GetStride() });
}

// A GIF of two colours in stripes.
std::vector<uint8_t> GifOf(int width, int height)
{
    std::vector<uint8_t> indices(size_t(width) * size_t(height));
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(1 + i % 2);
    std::vector<uint8_t> out;
    EncodeGif(indices.data(), width, height, { 0, 0xFFFF0000, 0xFF0000FF }, out);
    return out;
}

// A PNG whose header claims width x height over the one pixel it holds.
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = PngOf(Picture(1, 1));
    constexpr size_t kIhdrType = 12, kIhdrData = 16, kIhdrCrc = 29;
    for (int i = 0; i < 4; ++i) {
        png[kIhdrData + size_t(i)] = uint8_t(width >> (24 - 8 * i));
        png[kIhdrData + 4 + size_t(i)] = uint8_t(height >> (24 - 8 * i));
    }
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = kIhdrType; i < kIhdrCrc; ++i) {
        crc ^= png[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i)
        png[kIhdrCrc + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    // Enough bytes after it that the claimed rows could inflate from them.
    png.resize(png.size() + size_t(uint64_t(width) * 4 * height / 1000), 0);
    return png;
}

class CanvasClipboard : public testing::Test
{
protected:
    void SetUp() override
    {
        g_antiAliasing = false;
        Paint(f.image);
        f.canvas.SetBackgroundColor(kBackground);
    }
    CanvasFixture f { 4, 3 };
    FakeClipboard clipboard;
};

} // namespace

TEST_F(CanvasClipboard, CopyOffersOurBitmapPngAndThePictureAndPastesBack)
{
    ASSERT_TRUE(f.canvas.CopyToClipboard(clipboard));
    const std::vector<uint8_t>& dib = clipboard.formats.at(kClipboardDibMime);
    ASSERT_EQ(dib.size(), 40u + 4 * 3 * 4 + 4);
    EXPECT_EQ(LoadU32(dib.data()), 40u);
    EXPECT_EQ(LoadU32(dib.data() + 4), 4u);
    EXPECT_EQ(LoadU32(dib.data() + 8), 3u);
    EXPECT_EQ(LoadU16(dib.data() + 14), 32u);
    // The bottom row comes first; the transparent top row carries the background.
    EXPECT_EQ(LoadU32(dib.data() + 40 + 4), Px(f.image, 1, 2));
    EXPECT_EQ(LoadU32(dib.data() + 40 + 2 * 16), 0x00112233u);

    // PNG keeps every pixel as it is, semi-transparent ones included.
    BufferPictureSink png;
    const std::vector<uint8_t>& pngBytes = clipboard.formats.at(kClipboardPngMime);
    ASSERT_NE(DecodePng(ByteSpan(pngBytes.data(), pngBytes.size()), png), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(png.At(x, y), Px(f.image, x, y)) << x << "," << y;
    EXPECT_EQ(Px(clipboard.platformPicture, 3, 2), Px(f.image, 3, 2));

    // Pasted back into another canvas: floating at the top-left corner.
    CanvasFixture other(8, 8, 0xFF0000FF);
    other.canvas.SetTool(TOOL_PEN);
    IoResult why;
    ASSERT_TRUE(other.canvas.PasteFromClipboard(clipboard, &why)) << why.reason;
    EXPECT_EQ(other.canvas.GetTool(), TOOL_SELECT);
    EXPECT_EQ(other.canvas.GetSelection(), (RECT { 0, 0, 4, 3 }));
    EXPECT_EQ(Px(other.canvas.FloatingLayer(), 2, 1), Px(f.image, 2, 1));
    EXPECT_EQ(Px(other.canvas.BaseImage(), 2, 1), 0xFF0000FFu);
    EXPECT_TRUE(other.host.undoEnabled);
    other.canvas.Undo(false, false);
    EXPECT_EQ(other.canvas.GetTool(), TOOL_PEN);
    EXPECT_EQ(other.At(2, 1), 0xFF0000FFu);
}

TEST_F(CanvasClipboard, CopyTakesTheLayerOrTheSelectedArea)
{
    f.canvas.SetTool(TOOL_SELECT);
    f.Stroke({ { 1, 1 }, { 2, 2 } });
    ASSERT_TRUE(f.canvas.CopyToClipboard(clipboard));
    EXPECT_EQ(clipboard.platformPicture.GetWidth(), 2);
    EXPECT_EQ(Px(clipboard.platformPicture, 0, 0), Px(f.image, 1, 1));

    // With another tool the area is copied out of the image.
    f.canvas.SetTool(TOOL_PEN);
    f.canvas.SetFirstColor(0xFFFF0000);
    f.Stroke({ { 2, 2 } });
    ASSERT_TRUE(f.canvas.CopyToClipboard(clipboard));
    EXPECT_EQ(clipboard.platformPicture.GetHeight(), 2);
    EXPECT_EQ(Px(clipboard.platformPicture, 1, 1), 0xFFFF0000u);
    clipboard.refuse = true;
    EXPECT_FALSE(f.canvas.CopyToClipboard(clipboard));
}

TEST_F(CanvasClipboard, FormatsAreReadInOrderAndFailuresExplained)
{
    const CPaintDib a = Picture(2, 2), b = Picture(3, 1), c = Picture(1, 3);
    struct Case
    {
        const char* name;
        bool dib, damagedDib, png, bmp, gif;
        int width; // of the picture read; 0: refused
        IoFailure failure;
    };
    const Case cases[] = {
        { "ours first", true, false, true, true, true, 2, IoFailure::None },
        { "PNG next", false, false, true, true, true, 3, IoFailure::None },
        { "a damaged bitmap yields to PNG", false, true, true, false, false, 3, IoFailure::None },
        { "BMP next", false, false, false, true, true, 1, IoFailure::None },
        { "GIF after them", false, false, false, false, true, 2, IoFailure::None },
        { "a damaged bitmap alone", false, true, false, false, false, 0, IoFailure::Damaged },
        { "nothing", false, false, false, false, false, 0, IoFailure::NotThisFormat },
    };
    for (const Case& t : cases) {
        FakeClipboard port;
        if (t.dib)
            port.formats[kClipboardDibMime] = OurDibOf(a);
        if (t.damagedDib) {
            std::vector<uint8_t> cut = OurDibOf(a);
            cut.resize(50);
            port.formats[kClipboardDibMime] = cut;
        }
        if (t.png)
            port.formats[kClipboardPngMime] = PngOf(b);
        if (t.bmp) {
            std::vector<uint8_t> file;
            c.WriteBmp32(file);
            port.formats[kClipboardBmpMime] = file;
        }
        if (t.gif)
            port.formats["image/gif"] = GifOf(2, 2);
        EXPECT_EQ(ClipboardHasPicture(port), t.width != 0 || t.damagedDib) << t.name;
        CPaintDib picture;
        IoResult why;
        EXPECT_EQ(ReadClipboardPicture(port, &picture, &why), t.width != 0) << t.name;
        EXPECT_EQ(picture.GetWidth(), t.width) << t.name;
        EXPECT_EQ(why.failure, t.failure) << t.name;
    }
}

TEST_F(CanvasClipboard, PicturesLargerThan32AreRefusedAndNeverEnterTheImage)
{
    for (const auto& [w, h, pasted] : { std::tuple { 32, 32, true }, { 33, 10, false }, { 10, 40, false } }) {
        CanvasFixture canvas(32, 32, 0xFF00FF00);
        FakeClipboard port;
        port.formats[kClipboardPngMime] = PngOf(Picture(w, h));
        IoResult why;
        EXPECT_EQ(canvas.canvas.PasteFromClipboard(port, &why), pasted) << w << "x" << h;
        if (pasted) {
            EXPECT_EQ(canvas.canvas.FloatingLayer().GetWidth(), w);
            continue;
        }
        EXPECT_EQ(why.failure, IoFailure::TooLarge);
        EXPECT_NE(why.reason.find(std::to_string(w) + " x " + std::to_string(h)), std::string::npos)
            << why.reason;
        EXPECT_FALSE(canvas.canvas.HasSelection());
        EXPECT_EQ(canvas.history.nCount, 1) << "no undo state for a refused paste";
        EXPECT_EQ(canvas.At(0, 0), 0xFF00FF00u);
    }
}

TEST_F(CanvasClipboard, AHugePictureIsRefusedBeforeItIsDecoded)
{
    // 4000 x 3000 is a picture the readers take (48 MB of pixels); pasting
    // refuses it by its header, not after making it and failing on its data.
    FakeClipboard port;
    port.formats[kClipboardPngMime] = PngClaiming(4000, 3000);
    IoResult why;
    EXPECT_FALSE(f.canvas.PasteFromClipboard(port, &why));
    EXPECT_EQ(why.failure, IoFailure::TooLarge);
    EXPECT_NE(why.reason.find("4000 x 3000"), std::string::npos) << why.reason;

    // Another program's GIF is held to the same size, by the program's own reader.
    FakeClipboard gif;
    gif.formats["image/gif"] = GifOf(40, 8);
    EXPECT_FALSE(f.canvas.PasteFromClipboard(gif, &why));
    EXPECT_NE(why.reason.find("40 x 8"), std::string::npos) << why.reason;
    EXPECT_FALSE(f.canvas.HasSelection());
}

// Read for the import window, a clipboard picture of more pixels than the window holds is read
// smaller while decoded (PNG), or refused with that limit named (a bitmap, handed over whole).
TEST_F(CanvasClipboard, PicturesPastTheImportLimitAreReadSmallerOrRefused)
{
    const CPaintDib large = Picture(300, 200);
    struct Case
    {
        const char* mime;
        int64_t limit;
        int width, height; // 0: refused
        uint32_t first; // the top left pixel read
    };
    // Read at half size, the top left pixel is the average of a transparent pixel row over one
    // of alpha 40: alpha 20, the colour of the visible row alone (blue 0 and 1 rounding to 1).
    const Case cases[] = {
        { kClipboardPngMime, 60000, 300, 200, large.GetPixels()[0] },
        { kClipboardPngMime, 59999, 150, 100, 0x14800101 },
        { kClipboardDibMime, 60000, 300, 200, large.GetPixels()[0] },
        { kClipboardDibMime, 59999, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mime) + " " + std::to_string(c.limit));
        FakeClipboard port;
        port.formats[c.mime] = std::string(c.mime) == kClipboardPngMime ? PngOf(large) : OurDibOf(large);
        CPaintDib picture;
        IoResult why;
        EXPECT_EQ(ReadClipboardPicture(port, &picture, &why, kMaxDibSide, c.limit), c.width != 0);
        EXPECT_EQ(picture.GetWidth(), c.width);
        EXPECT_EQ(picture.GetHeight(), c.height);
        if (c.width == 0) {
            EXPECT_EQ(why.failure, IoFailure::TooLarge);
            EXPECT_EQ(why.reason,
                "the picture is 300 x 200 pixels; the import window takes pictures of at most 59,999 pixels");
        } else {
            EXPECT_EQ(picture.GetPixels()[0], c.first);
        }
    }
}

// Another program's GIF goes through the program's own reader and its limits: taken whole up to the
// limit, read smaller or refused with the limit named past it.
TEST_F(CanvasClipboard, AnotherProgramsGifIsReadWithinTheImportLimit)
{
    for (const int64_t limit : { int64_t(60000), int64_t(59999) }) {
        FakeClipboard port;
        port.formats["image/gif"] = GifOf(300, 200);
        CPaintDib picture;
        IoResult why;
        const bool read = ReadClipboardPicture(port, &picture, &why, kMaxDibSide, limit);
        if (limit == 60000) {
            ASSERT_TRUE(read) << why.reason;
            EXPECT_EQ(picture.GetWidth(), 300);
            EXPECT_EQ(picture.GetHeight(), 200);
            EXPECT_EQ(Px(picture, 0, 0), 0xFFFF0000u);
            EXPECT_EQ(Px(picture, 1, 0), 0xFF0000FFu);
        } else if (read) {
            EXPECT_EQ(picture.GetWidth(), 150);
            EXPECT_EQ(picture.GetHeight(), 100);
        } else {
            EXPECT_EQ(why.failure, IoFailure::TooLarge);
            EXPECT_NE(why.reason.find("59,999 pixels"), std::string::npos) << why.reason;
        }
    }
}

// A holder that names a format and never sends it: the read says so and asks for nothing more.
TEST_F(CanvasClipboard, AHolderThatDoesNotAnswerIsNamedAndNotAskedAgain)
{
    FakeClipboard port;
    port.unanswered.insert(kClipboardPngMime);
    std::vector<uint8_t> bmp;
    Picture(2, 2).WriteBmp32(bmp);
    port.formats[kClipboardBmpMime] = bmp;
    ASSERT_TRUE(ClipboardHasPicture(port));
    CPaintDib picture;
    IoResult why;
    EXPECT_FALSE(ReadClipboardPicture(port, &picture, &why));
    EXPECT_EQ(why.failure, IoFailure::CannotRead);
    EXPECT_EQ(why.reason, "the program that holds the clipboard did not answer for 2 seconds");
    EXPECT_EQ(port.asked, std::vector<std::string> { kClipboardPngMime });
    EXPECT_FALSE(ClipboardHasPicture(port));
    EXPECT_FALSE(f.canvas.PasteFromClipboard(port, &why));
    EXPECT_EQ(why.reason, "the program that holds the clipboard did not answer for 2 seconds");
}
