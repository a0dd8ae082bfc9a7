/*
 * Checks that the canvas's clipboard bridge carries pixels through the system clipboard and turns
 * away bad input. The fixture paints a 5 x 3 image whose alpha, green and blue follow each pixel's
 * position, so reordered or premultiplied pixels fail to compare. One test copies and then pastes
 * back. The other uses Offer to put foreign PNG and GIF data on the clipboard, then a packed
 * bitmap with a corrupted header and one with a depth that is not read, and checks the failure
 * kind each gets.
 */
#include "../FakeCanvasHost.h"
#include "canvas/widgets/QtClipboard.h"
#include "image/codecs/Gif.h"
#include "image/codecs/PackedDib.h"
#include "platform/ByteOrder.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

using qn::test::CanvasFixture;

namespace {

QByteArray Bytes(const std::vector<uint8_t>& v)
{
    // Copies the bytes into a QByteArray, because QMimeData::setData takes one.
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

void Offer(const QString& mime, const QByteArray& bytes)
{
    // QClipboard::setMimeData takes ownership of the object, so nothing here deletes it.
    auto* data = new QMimeData;
    data->setData(mime, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

class QtClipboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_antiAliasing = false;
        // Alpha rises by 50 per column while green and blue carry y and x. Pixel (3, 2) is alpha
        // 150, green 2, blue 3, so a premultiplied or reordered copy would not compare equal.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                f.image.SetPixel(x, y, uint32_t(x * 50) << 24 | uint32_t(y) << 8 | uint32_t(x));
    }
    CanvasFixture f { 5, 3 };
    CQtClipboard clipboard;
};

} // namespace

TEST_F(QtClipboardTest, CopyAndPasteThroughQClipboard)
{
    ASSERT_TRUE(f.canvas.CopyToClipboard(clipboard));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(kClipboardDibMime));
    EXPECT_TRUE(data->hasFormat(kClipboardPngMime));
    EXPECT_TRUE(data->hasImage());
    // Other programs read the PNG with its straight alpha as it was.
    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data(kClipboardPngMime), "PNG"));
    // Converting to ARGB32 gives pixel() the straight-alpha layout that the fixture's At() is
    // compared against.
    png = png.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(png.pixel(3, 2), f.At(3, 2));
    EXPECT_EQ(png.pixel(1, 0), f.At(1, 0));

    // The paste target is a larger white canvas. A width of 5 then shows the pasted pixels arrive
    // as a floating layer of the copied size.
    CanvasFixture other(8, 8, 0xFFFFFFFF);
    IoResult why;
    ASSERT_TRUE(other.canvas.PasteFromClipboard(clipboard, &why)) << why.reason;
    const CPaintDib& layer = other.canvas.FloatingLayer();
    ASSERT_EQ(layer.GetWidth(), 5);
    // Row 2, column 3 is found through the stride, since a row may hold more words than its width.
    EXPECT_EQ(layer.GetPixels()[2 * layer.GetStride() + 3], f.At(3, 2));
}

TEST_F(QtClipboardTest, PicturesOfOtherProgramsAndHostileBitmaps)
{
    // A PNG another program offers, and a GIF.
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    Offer("image/png", png);
    CanvasFixture target(8, 8, 0xFFFFFFFF);
    IoResult why;
    ASSERT_TRUE(target.canvas.PasteFromClipboard(clipboard, &why)) << why.reason;
    // QColor(10, 20, 30, 40) packs as alpha 0x28, red 0x0A, green 0x14, blue 0x1E, so this word
    // shows the PNG's straight alpha arrived unchanged.
    EXPECT_EQ(target.canvas.FloatingLayer().GetPixels()[0], 0x280A141Eu);

    // A GIF, read by the program's own reader.
    const uint8_t indices[] = { 1, 1, 1, 1 };
    std::vector<uint8_t> gif;
    // All four indices point at palette entry 1, so pixel 3 (bottom right of the 2 x 2 GIF) must
    // read back as that opaque colour.
    ASSERT_TRUE(EncodeGif(indices, 2, 2, { 0, 0xFF0A141E }, gif));
    Offer("image/gif", Bytes(gif));
    CPaintDib read;
    ASSERT_TRUE(ReadClipboardPicture(clipboard, &read, &why)) << why.reason;
    EXPECT_EQ(read.GetPixels()[3], 0xFF0A141Eu);

    // Our format with a lying header: refused with the reason, nothing pasted.
    std::vector<uint8_t> dib = EncodePackedDib32({ f.image.GetPixels(), 5, 3, f.image.GetStride() });
    dib[4] = 200; // a width the rows do not cover
    Offer(kClipboardDibMime, Bytes(dib));
    CanvasFixture untouched(8, 8, 0xFFFFFFFF);
    EXPECT_FALSE(untouched.canvas.PasteFromClipboard(clipboard, &why));
    EXPECT_EQ(why.failure, IoFailure::Damaged);
    EXPECT_FALSE(untouched.canvas.HasSelection());

    // A 64-bit bitmap: refused as a depth we do not read.
    dib = EncodePackedDib32({ f.image.GetPixels(), 5, 3, f.image.GetStride() });
    // Offset 14 of the packed bitmap header is the bit count. A value of 64 is turned away as
    // Unsupported, which is a different failure from the damaged header above.
    dib[14] = 64;
    Offer(kClipboardDibMime, Bytes(dib));
    EXPECT_FALSE(untouched.canvas.PasteFromClipboard(clipboard, &why));
    EXPECT_EQ(why.failure, IoFailure::Unsupported);
}
