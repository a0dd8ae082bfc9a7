#include "image/CodecTestUtil.h"
#include "image/codecs/Jpeg.h"
#include "image/codecs/PictureReduce.h"
#include "image/codecs/Png.h"
#include "image/codecs/WebP.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// Hands pixels over row by row, as a decoder that makes its rows top-down does.
void FeedRows(PictureSink& sink, const std::vector<uint32_t>& pixels, int width, int height)
{
    ASSERT_TRUE(sink.BeginRows(width, height));
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + ptrdiff_t(y) * width, width, sink.Row(y));
        sink.RowDone(y);
    }
}

// The block average the sink is to make: alpha the mean, colour weighted by alpha.
uint32_t BlockAverage(const std::vector<uint32_t>& pixels, int width, int height, int x0, int y0, int f)
{
    uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < std::min(y0 + f, height); ++y)
        for (int x = x0; x < std::min(x0 + f, width); ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const uint64_t pa = p >> 24;
            a += pa;
            r += ((p >> 16) & 0xFF) * pa;
            g += ((p >> 8) & 0xFF) * pa;
            b += (p & 0xFF) * pa;
            ++n;
        }
    if (a == 0)
        return 0;
    return uint32_t(
        (((a + n / 2) / n) << 24) | (((r + a / 2) / a) << 16) | (((g + a / 2) / a) << 8) | ((b + a / 2) / a));
}

} // namespace

// The factor is the smallest that brings the picture within the limit; a picture within it is
// kept as it is, straight in the target.
TEST(PictureReduce, TheSmallestFactorWithinTheLimit)
{
    struct Case
    {
        int width, height;
        int64_t limit;
        int factor, keptWidth, keptHeight;
    };
    const Case cases[] = {
        { 100, 100, 10000, 1, 100, 100 }, // just inside
        { 101, 100, 10000, 2, 51, 50 }, // just past: the last column's block is one pixel wide
        { 300, 200, 10000, 3, 100, 67 },
        { 16384, 16384, int64_t(1) << 23, 6, 2731, 2731 },
        { 16384, 1, 100, 164, 100, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        BufferPictureSink target;
        ReducingPictureSink sink(target, c.limit);
        EXPECT_EQ(sink.Reduction(c.width, c.height), c.factor);
        ASSERT_TRUE(sink.BeginRows(c.width, c.height));
        EXPECT_EQ(sink.Factor(), c.factor);
        EXPECT_EQ(target.width, c.keptWidth);
        EXPECT_EQ(target.height, c.keptHeight);
        EXPECT_EQ(sink.SourceWidth(), c.width);
    }
    BufferPictureSink target;
    ReducingPictureSink sink(target, 10000);
    ASSERT_TRUE(sink.BeginRows(100, 100));
    EXPECT_EQ(sink.Row(3), target.pixels.data() + 300) << "rows within the limit go straight in";
}

// Each kept pixel is its block's average; transparent pixels lend it no colour; blocks cut by
// the picture's right and bottom edges average the pixels they hold.
TEST(PictureReduce, EachKeptPixelIsItsBlocksAverage)
{
    constexpr int w = 23, h = 17;
    const std::vector<uint32_t> pattern = TestPattern(w, h, true);
    for (int64_t limit : { int64_t(w) * h / 4, int64_t(40), int64_t(6), int64_t(1) }) {
        SCOPED_TRACE(limit);
        BufferPictureSink target;
        ReducingPictureSink sink(target, limit);
        FeedRows(sink, pattern, w, h);
        const int f = sink.Factor();
        ASSERT_GT(f, 1);
        ASSERT_LE(int64_t(target.width) * target.height, limit);
        for (int y = 0; y < target.height; ++y)
            for (int x = 0; x < target.width; ++x)
                ASSERT_EQ(target.At(x, y), BlockAverage(pattern, w, h, x * f, y * f, f))
                    << std::hex << x << "," << y;
    }
    // One opaque red pixel among three transparent ones of another colour.
    BufferPictureSink target;
    ReducingPictureSink sink(target, 1);
    FeedRows(sink, { 0xFFFF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF }, 2, 2);
    EXPECT_EQ(target.At(0, 0), 0x40FF0000u);
}

// A decoder that can only hand the whole picture over gets it within the limit, and past it
// a refusal that names the limit.
TEST(PictureReduce, AWholePicturePastTheLimitIsRefusedWithIt)
{
    BufferPictureSink target;
    ReducingPictureSink sink(target, 10000);
    EXPECT_NE(sink.Allocate(100, 100), nullptr);
    EXPECT_FALSE(sink.Refused());
    EXPECT_EQ(sink.Allocate(101, 100), nullptr);
    ASSERT_TRUE(sink.Refused());
    const IoResult why = sink.Refusal("the import window");
    EXPECT_EQ(why.failure, IoFailure::TooLarge);
    EXPECT_EQ(why.reason,
        "the picture is 101 x 100 pixels; the import window takes pictures of at most 10,000 pixels");
}

// Grey levels and palette indices of at most 8 bits are read as stored and expanded by the
// reader itself: what it keeps is the block averages of the picture libpng expands, for every
// such kind Pillow writes, with transparent levels and indices, in rows that repeat and rows
// that do not.
TEST(PictureReduce, PalettesAndGreyLevelsReadAsStored)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    ASSERT_TRUE(RunPython(R"(
import random
random.seed(7)
w, h = 203, 151
def noise(mode, top):
    im = Image.new(mode, (w, h))
    im.putdata([random.randrange(top) for _ in range(w * h)])
    return im
noise('L', 256).save('grey.png')
noise('L', 256).save('grey-key.png', transparency=77)
noise('1', 2).save('bits.png')
bands = Image.new('P', (w, h))
bands.putpalette([(i * 37) % 256 for i in range(768)])
bands.putdata([(y // 9) % 16 for y in range(h) for x in range(w)])
bands.save('bands4.png', bits=4)
bands.save('bands-alpha.png', transparency=bytes(range(0, 256, 16)))
pal = noise('P', 200)
pal.putpalette([(i * 53) % 256 for i in range(768)])
pal.save('palette.png')
)",
        dir.path()));
    for (const char* name :
        { "grey.png", "grey-key.png", "bits.png", "bands4.png", "bands-alpha.png", "palette.png" }) {
        SCOPED_TRACE(name);
        BufferPictureSink whole;
        const int depth = DecodePng(ReadBytes(dir / name), whole);
        ASSERT_GT(depth, 0);
        for (int64_t limit : { int64_t(5000), int64_t(400) }) {
            BufferPictureSink target;
            ReducingPictureSink sink(target, limit);
            ASSERT_EQ(DecodePng(ReadBytes(dir / name), sink), depth);
            const int f = sink.Factor();
            ASSERT_GT(f, 1);
            for (int y = 0; y < target.height; ++y)
                for (int x = 0; x < target.width; ++x)
                    ASSERT_EQ(target.At(x, y), BlockAverage(whole.pixels, 203, 151, x * f, y * f, f))
                        << std::hex << x << "," << y;
        }
    }
}

// Files of another writer: a PNG is read smaller row by row, to the block averages of the
// picture read whole; an interlaced one past the limit is refused; a JPEG is decoded by libjpeg
// at a fraction of its size, a WebP scaled by libwebp.
TEST(PictureReduce, FilesOfAnotherWriter)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    ASSERT_TRUE(RunPython(R"(
import struct, zlib
im = Image.new('RGBA', (300, 200))
im.putdata([(x % 256, y, (x * y) % 256, (x + 2 * y) % 256) for y in range(200) for x in range(300)])
im.save('plain.png')
# Pillow writes no interlaced PNG: the seven Adam7 passes are written here, unfiltered.
raw = b''
for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)):
    for y in range(y0, 200, dy):
        raw += b'\0' + b''.join(bytes(im.getpixel((x, y))) for x in range(x0, 300, dx))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
open('interlaced.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 300, 200, 8, 6, 0, 0, 1))
    + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
im.convert('RGB').save('photo.jpg', quality=90)
im.convert('RGB').save('photo.webp', lossless=True)
Image.new('1', (1000, 1000), 1).save('line.png')
)",
        dir.path()));
    BufferPictureSink whole;
    ASSERT_EQ(DecodePng(ReadBytes(dir / "plain.png"), whole), 32);
    {
        BufferPictureSink target;
        ReducingPictureSink sink(target, 10000);
        ASSERT_EQ(DecodePng(ReadBytes(dir / "plain.png"), sink), 32);
        ASSERT_EQ(sink.Factor(), 3);
        ASSERT_EQ(target.width, 100);
        ASSERT_EQ(target.height, 67);
        for (int y = 0; y < target.height; ++y)
            for (int x = 0; x < target.width; ++x)
                ASSERT_EQ(target.At(x, y), BlockAverage(whole.pixels, 300, 200, x * 3, y * 3, 3))
                    << x << "," << y;
    }
    {
        BufferPictureSink target;
        ReducingPictureSink sink(target, 10000);
        IoResult why;
        EXPECT_EQ(DecodePng(ReadBytes(dir / "interlaced.png"), sink, &why), 0);
        EXPECT_EQ(why.failure, IoFailure::TooLarge);
        EXPECT_TRUE(sink.Refused());
        ReducingPictureSink roomy(target, 60000);
        EXPECT_EQ(DecodePng(ReadBytes(dir / "interlaced.png"), roomy), 32);
        EXPECT_EQ(target.pixels, whole.pixels);
    }
    {
        BufferPictureSink target;
        ReducingPictureSink sink(target, 10000);
        ASSERT_EQ(DecodeJpeg(ReadBytes(dir / "photo.jpg"), sink), 24);
        // libjpeg decodes at 1/4 (75 x 50), which the sink keeps as it is.
        EXPECT_EQ(sink.Factor(), 1);
        EXPECT_EQ(target.width, 75);
        EXPECT_EQ(target.height, 50);
        BufferPictureSink full;
        ASSERT_EQ(DecodeJpeg(ReadBytes(dir / "photo.jpg"), full), 24);
        const uint32_t expected = BlockAverage(full.pixels, 300, 200, 40, 40, 4);
        const uint32_t got = target.At(10, 10);
        for (int shift : { 0, 8, 16 })
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), 24) << shift;
    }
    {
        // libwebp scales while it decodes, averaging by area: 200 rows into 67 puts the rows of
        // each kept pixel up to a row off the sink's blocks of 3, and blue ((x * y) % 256) jumps
        // from row to row, so the reference spreads the rows as libwebp does.
        BufferPictureSink full;
        ASSERT_EQ(DecodeWebP(ReadBytes(dir / "photo.webp"), full), 24);
        BufferPictureSink target;
        ReducingPictureSink sink(target, 10000);
        ASSERT_EQ(DecodeWebP(ReadBytes(dir / "photo.webp"), sink), 24);
        ASSERT_EQ(target.width, 100);
        ASSERT_EQ(target.height, 67);
        for (int y = 0; y < 66; y += 13)
            for (int x = 0; x < 100; x += 11) {
                const uint32_t got = target.At(x, y);
                const double top = y * 200.0 / 67, bottom = (y + 1) * 200.0 / 67;
                for (int shift : { 0, 8, 16, 24 }) {
                    double sum = 0;
                    for (int row = int(top); row < bottom; ++row)
                        for (int column = x * 3; column < x * 3 + 3; ++column)
                            sum += (std::min(row + 1.0, bottom) - std::max(double(row), top))
                                * double((full.At(column, row) >> shift) & 0xFF);
                    const double expected = sum / (3 * (bottom - top));
                    EXPECT_NEAR(int((got >> shift) & 0xFF), expected, 1) << x << "," << y << " " << shift;
                }
            }
    }
    {
        // White line art: a kept pixel stays white.
        BufferPictureSink target;
        ReducingPictureSink sink(target, 1000);
        ASSERT_EQ(DecodePng(ReadBytes(dir / "line.png"), sink), 1);
        EXPECT_EQ(sink.Factor(), 33);
        EXPECT_EQ(target.width, 31);
        EXPECT_EQ(target.At(30, 30), 0xFFFFFFFFu);
    }
}
