/*
 * Tests the GIF codec. EncodeGif output is checked byte by byte. Round trips go through EncodeGif
 * and DecodeGif. Hand-built files from GifBuilder are decoded, and damaged ones must be refused
 * with the right failure kind. Cut data must keep the rows decoded so far. CDib and CGifReader are
 * used for saving and loading, and files are cross-checked with PIL when it is installed.
 * GifBuilder writes a header, an optional global table, an optional graphic control extension, a
 * comment extension, one or two images and the trailer, and each test changes only the fields it
 * needs. decodeAll expects DecodeGif to return 8 with an empty reason, which is how these tests
 * recognise a complete read.
 */
#include "image/CodecTestUtil.h"
#include "image/Dib.h"
#include "image/codecs/Gif.h"
#include "testutil/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace qn::test;

namespace {

// A GIF put together block by block; image data are coded with our encoder.
struct GifBuilder
{
    std::string signature = "GIF89a";
    int width = 2;
    int height = 2;
    std::vector<uint32_t> globalTable = { 0xFF000000, 0xFFFFFFFF };
    std::vector<uint32_t> localTable;
    int transparent = -1; // no graphic control extension
    bool interlaced = false;
    // The default 2×2 picture is a checkerboard of indices 0 and 1, which gives black and white
    // with the default global table.
    std::vector<uint8_t> indices = { 0, 1, 1, 0 };
    bool secondImage = false;

    // Each entry becomes three bytes taken from bits 16–23, 8–15 and 0–7 of the word, so the top
    // (alpha) byte is never written.
    static void appendTable(std::vector<uint8_t>& out, const std::vector<uint32_t>& t)
    {
        for (uint32_t c : t) {
            out.push_back(uint8_t(c >> 16));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c));
        }
    }
    // Returns the smallest f with 2 << f at least n, so the table the field announces has 2^(f+1)
    // entries. For example, n = 2 gives 0 and n = 16 gives 3 (2, 4, 8 are below 16, and 16 is
    // not). Sizes that are not a power of two round up.
    static uint8_t sizeField(size_t n)
    {
        uint8_t f = 0;
        while ((2u << f) < n)
            ++f;
        return f;
    }
    // The image descriptor is 0x2C, a position of 0,0, the size, and a flags byte where 0x80
    // announces a local table and 0x40 interlacing. It is followed by the table, minimum code size
    // 8, the encoder's sub-blocks starting at 9-bit codes, and an empty sub-block that ends the
    // data.
    void appendImage(std::vector<uint8_t>& out, const std::vector<uint8_t>& pixels) const
    {
        out.push_back(0x2C);
        AppendU16(out, 0);
        AppendU16(out, 0);
        AppendU16(out, uint16_t(width));
        AppendU16(out, uint16_t(height));
        out.push_back(uint8_t(
            (localTable.empty() ? 0 : 0x80 | sizeField(localTable.size())) | (interlaced ? 0x40 : 0)));
        appendTable(out, localTable);
        out.push_back(8);
        GifLzwEncoder(out).Compress(9, pixels.data(), pixels.size());
        out.push_back(0);
    }
    // Only the global-table flag and size are set in the screen descriptor's packed byte, and the
    // background index and aspect bytes stay zero.
    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> out(signature.begin(), signature.end());
        AppendU16(out, uint16_t(width));
        AppendU16(out, uint16_t(height));
        // With an empty table the flag is cleared, so indices point at no colours; the "no colour
        // table" case expects opaque black then.
        out.push_back(globalTable.empty() ? 0 : uint8_t(0x80 | sizeField(globalTable.size())));
        out.push_back(0);
        out.push_back(0);
        appendTable(out, globalTable);
        if (transparent >= 0)
            out.insert(out.end(), { 0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0 });
        out.insert(out.end(), { 0x21, 0xFE, 3, 'h', 'i', '!', 0 }); // a comment to skip
        appendImage(out, indices);
        // The second image uses index 1 everywhere, so any leak of it into the result would show
        // as white where index 0 should be.
        if (secondImage)
            appendImage(out, std::vector<uint8_t>(indices.size(), 1));
        out.push_back(0x3B);
        return out;
    }
};

// The default of 8 matches the value every successful read in this file returns.
std::vector<uint32_t> decodeAll(const std::vector<uint8_t>& gif, int expected = 8)
{
    BufferPictureSink sink;
    IoResult result;
    EXPECT_EQ(DecodeGif(gif, sink, &result), expected);
    EXPECT_EQ(result.reason, "") << "a whole picture is read whole";
    return sink.pixels;
}

} // namespace

TEST(Gif, OnePixelStream)
{
    const uint8_t index = 5;
    std::vector<uint8_t> out;
    ASSERT_TRUE(EncodeGif(&index, 1, 1, { 0, 0xFF102030 }, out));
    // The sizes are the 13-byte header, a full 256-entry table (768 bytes, even though only two
    // colours were given), the 8-byte graphic control extension, a 10-byte descriptor, the code
    // size byte, one 5-byte sub-block, then the terminator and the trailer.
    ASSERT_EQ(out.size(), 13u + 768 + 8 + 10 + 1 + 5 + 2);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "GIF89a");
    // 0xE7 is the global-table flag 0x80, colour resolution bits 0x60 and size field 7, which
    // means 256 entries.
    EXPECT_EQ(out[10], 0xE7);
    const std::vector<uint8_t> gce(out.begin() + 781, out.begin() + 789);
    // Palette entry 0 has alpha 0, so the extension marks index 0 as transparent.
    EXPECT_EQ(gce, (std::vector<uint8_t> { 0x21, 0xF9, 4, 1, 0, 0, 0, 0 }));
    // Clear 256, index 5, end 257 in 9-bit codes, least significant bit first.
    const std::vector<uint8_t> data(out.begin() + 799, out.end());
    // Traced bit by bit, 256 fills byte 0 and bit 8; 5 sits at bits 9–17, giving byte 1 = 1 | 5 <<
    // 1 = 0x0B; 257 starts at bit 18, giving 0x04 and 0x04. The result is one sub-block of length
    // 4 followed by the terminator and the trailer.
    EXPECT_EQ(data, (std::vector<uint8_t> { 8, 4, 0x00, 0x0B, 0x04, 0x04, 0, 0x3B }));
}

TEST(Gif, RoundTripsThroughEveryCodeWidthAndTableClears)
{
    std::mt19937 random(7);
    std::vector<uint32_t> palette(256);
    for (size_t i = 0; i < 256; ++i)
        palette[i] = 0xFF000000 | uint32_t(random() & 0xFFFFFF);
    struct Case
    {
        const char* what;
        int width, height;
        std::function<uint8_t(int, int)> index;
    };
    // The four pictures differ in how well they compress, from random indices through long runs to
    // a single value.
    const Case cases[] = {
        { "noise", 300, 211, [&](int, int) { return uint8_t(random()); } },
        { "runs", 640, 480, [](int x, int y) { return uint8_t((x / 50 + y / 7) % 3); } },
        { "flat", 1000, 100, [](int, int) { return uint8_t(9); } },
        { "few colours", 257, 129, [&](int, int) { return uint8_t(random() % 4); } },
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> indices(size_t(c.width) * size_t(c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                indices[size_t(y) * size_t(c.width) + size_t(x)] = c.index(x, y);
        std::vector<uint8_t> out;
        ASSERT_TRUE(EncodeGif(indices.data(), c.width, c.height, palette, out));
        // Walks the chain of sub-blocks from the first length byte up to the empty one, and
        // requires the encoder to keep each block at 254 bytes or fewer.
        for (size_t pos = 13 + 768 + 8 + 10 + 1; out[pos] != 0; pos += out[pos] + 1)
            ASSERT_LE(out[pos], 254) << c.what;
        BufferPictureSink sink;
        ASSERT_EQ(DecodeGif(out, sink), 8) << c.what;
        for (size_t i = 0; i < indices.size(); ++i) {
            // The encoder makes index 0 transparent, so the reader returns that entry's colour
            // bytes with alpha 0.
            const uint32_t expected = indices[i] == 0 ? palette[0] & 0xFFFFFF : palette[indices[i]];
            ASSERT_EQ(sink.pixels[i], expected) << c.what << " pixel " << i;
        }
    }
}

TEST(Gif, ReaderCases)
{
    struct Case
    {
        const char* what;
        std::function<void(GifBuilder&)> change;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        { "no graphic control: opaque", [](GifBuilder&) {},
            { 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000 } },
        { "transparent index", [](GifBuilder& b) { b.transparent = 1; },
            { 0xFF000000, 0x00FFFFFF, 0x00FFFFFF, 0xFF000000 } },
        { "version 87a", [](GifBuilder& b) { b.signature = "GIF87a"; },
            { 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000 } },
        { "two colours use the low bit",
            [](GifBuilder& b) {
                // With a two-entry table only the low bit counts, so 2, 3, 4, 5 read as 0, 1, 0,
                // 1.
                b.indices = { 2, 3, 4, 5 };
            },
            { 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF } },
        { "sixteen colours use the low nibble",
            [](GifBuilder& b) {
                b.globalTable.assign(16, 0xFF000000);
                b.globalTable[3] = 0xFF0000FF;
                // 0x13, 3 and 0xF3 all have low nibble 3 and so pick the blue entry.
                b.indices = { 0x13, 3, 0xF3, 0 };
            },
            { 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF000000 } },
        { "local table replaces the global one",
            [](GifBuilder& b) {
                b.localTable = { 0xFFFF0000, 0xFF00FF00 };
            },
            { 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000 } },
        { "no colour table: zeroed colours", [](GifBuilder& b) { b.globalTable.clear(); },
            { 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000 } },
        { "first image only", [](GifBuilder& b) { b.secondImage = true; },
            { 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000 } },
        { "interlaced rows 0, 2, 1, 3",
            [](GifBuilder& b) {
                // Interlaced rows arrive in pass order 0, then 4 (absent here), then 2, then 1 and
                // 3. Stored indices 0, 1, 2, 3 therefore land in rows 0, 2, 1, 3.
                b.width = 1;
                b.height = 4;
                b.globalTable = { 0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003 };
                b.indices = { 0, 1, 2, 3 };
                b.interlaced = true;
            },
            { 0xFF000000, 0xFF000002, 0xFF000001, 0xFF000003 } },
        { "interlaced single row",
            [](GifBuilder& b) {
                // A single row belongs to the first pass only, so interlacing changes nothing
                // here.
                b.width = 2;
                b.height = 1;
                b.indices = { 1, 0 };
                b.interlaced = true;
            },
            { 0xFFFFFFFF, 0xFF000000 } },
    };
    for (const auto& c : cases) {
        GifBuilder b;
        c.change(b);
        EXPECT_EQ(decodeAll(b.Build()), c.expected) << c.what;
    }
}

TEST(Gif, DamagedFilesAreRefusedWithTheirKind)
{
    const auto good = GifBuilder().Build();
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        IoFailure kind;
    };
    // In the good file the descriptor starts at 13 + 6 + 7. Its width low byte is at offset +5 and
    // the minimum code size at +10. Bytes 0x20 and 0x4E make a width of 20000.
    const Case cases[] = {
        { "not GIF8", [](std::vector<uint8_t>& f) { f[3] = '9'; }, IoFailure::NotThisFormat },
        { "short header", [](std::vector<uint8_t>& f) { f.resize(12); }, IoFailure::Damaged },
        { "short colour table", [](std::vector<uint8_t>& f) { f.resize(15); }, IoFailure::Damaged },
        { "no image",
            [](std::vector<uint8_t>& f) {
                f.resize(13 + 6);
                f.push_back(0x3B);
            },
            IoFailure::Damaged },
        { "zero width", [](std::vector<uint8_t>& f) { f[13 + 6 + 7 + 5] = 0; }, IoFailure::Damaged },
        { "wider than any picture",
            [](std::vector<uint8_t>& f) { f[13 + 6 + 7 + 5] = 0x20, f[13 + 6 + 7 + 6] = 0x4E; },
            IoFailure::TooLarge },
        { "minimum code size 12", [](std::vector<uint8_t>& f) { f[13 + 6 + 7 + 10] = 12; },
            IoFailure::Damaged },
        { "graphic control of size 5",
            [](std::vector<uint8_t>& f) {
                // The inserted extension goes right after the global table and declares a block
                // size of 5 instead of 4.
                f.insert(f.begin() + 19, { 0x21, 0xF9, 5, 1, 0, 0, 0, 0, 0 });
            },
            IoFailure::Damaged },
    };
    for (const auto& c : cases) {
        auto file = good;
        c.change(file);
        ExpectRefused(DecodeGif, file, c.kind, c.what);
    }
    ExpectRefusedByTheSink(DecodeGif, good);
    // A file cut before its image data is refused.
    const size_t dataStart = 13 + 6 + 7 + 10 + 1; // past the minimum code size
    // Every prefix that stops at or before the code size byte must fail with 0, including the
    // empty one.
    for (size_t cut = 0; cut <= dataStart; ++cut) {
        BufferPictureSink sink;
        EXPECT_EQ(DecodeGif(std::span(good.data(), cut), sink), 0) << cut;
    }
}

TEST(Gif, CutOrDamagedImageDataKeepTheRowsDecodedSoFar)
{
    GifBuilder b;
    b.width = 16;
    b.height = 8;
    b.globalTable.clear();
    for (uint32_t i = 0; i < 16; ++i)
        b.globalTable.push_back(0xFF000000 | i * 0x0F0F0F);
    std::mt19937 random(7);
    b.indices.resize(16 * 8);
    for (auto& index : b.indices)
        index = uint8_t(random() % 16);
    // Here the table has 16 entries, so the descriptor starts 16 × 3 bytes after the header.
    const size_t dataStart = 13 + 16 * 3 + 7 + 10 + 1; // past the minimum code size
    struct Case
    {
        const char* what;
        bool interlaced;
        double kept; // share of the image data left in the file
        std::vector<int> rowOrder;
    };
    // The interlaced row order 0, 4, 2, 6, 1, 3, 5, 7 is the pass order for a height of 8.
    const Case cases[] = {
        { "cut after a few rows", false, 0.4, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { "cut near the end", false, 0.95, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { "cut in a later pass", true, 0.4, { 0, 4, 2, 6, 1, 3, 5, 7 } },
    };
    for (const auto& c : cases) {
        b.interlaced = c.interlaced;
        const auto file = b.Build();
        const auto whole = decodeAll(file);
        const size_t dataEnd = file.size() - 2; // the empty sub-block and the trailer follow
        // A share of the bytes between the code size and the final empty sub-block is kept, so the
        // cut always falls inside the image data.
        const size_t cut = dataStart + size_t(c.kept * double(dataEnd - dataStart));
        BufferPictureSink sink;
        IoResult result;
        ASSERT_EQ(DecodeGif(std::span(file.data(), cut), sink, &result), 8) << c.what;
        EXPECT_TRUE(result.ok()) << c.what;
        EXPECT_NE(result.reason, "") << c.what << ": the reader says the picture is only in part";
        ASSERT_EQ(sink.width, 16);
        ASSERT_EQ(sink.height, 8);
        // In decoding order: the pixels of the whole picture, then transparent black.
        std::vector<uint32_t> got, expected;
        for (int row : c.rowOrder)
            for (int x = 0; x < 16; ++x) {
                got.push_back(sink.At(x, row));
                expected.push_back(whole[size_t(row) * 16 + size_t(x)]);
            }
        // Every palette colour is opaque, so the first zero pixel in decoding order marks where
        // decoding stopped. The checks require more than one row before it and some pixels after
        // it.
        const auto decoded = size_t(std::find(got.begin(), got.end(), 0u) - got.begin());
        EXPECT_GT(decoded, 16u) << c.what;
        EXPECT_LT(decoded, got.size()) << c.what;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + long(decoded), expected.begin())) << c.what;
        EXPECT_TRUE(std::all_of(got.begin() + long(decoded), got.end(), [](uint32_t p) { return p == 0; }))
            << c.what;
    }

    b.interlaced = false;
    auto file = b.Build();
    // The same half-cut file is also read from disk through CDib::Load, which must keep the
    // picture's width.
    file.resize(dataStart + (file.size() - dataStart) / 2);
    TempDir dir;
    WriteBytes(dir / "cut.gif", file);
    CDib dib;
    EXPECT_EQ(dib.Load((dir / "cut.gif").string(), true), 8);
    EXPECT_EQ(dib.GetWidth(), 16);

    // Data that end before their first pixel (a clear code, then the end code: 9-bit codes 256
    // and 257) give no row at all: the file is damaged, not a transparent picture.
    file = b.Build();
    const size_t codes = dataStart + 1; // past the first sub-block's length
    ASSERT_EQ(file[dataStart - 1], 8) << "the minimum code size";
    file[codes] = 0x00;
    file[codes + 1] = 0x03;
    // Traced bit by bit, 256 gives byte 0 = 0 and bit 8; 257 at bits 9–17 sets bit 1 of byte 1
    // (making 0x03 with bit 8) and bit 1 of byte 2. Later bits of byte 2 come after the end code
    // and do not matter.
    file[codes + 2] = uint8_t((file[codes + 2] & ~3) | 2);
    BufferPictureSink sink;
    IoResult result;
    EXPECT_EQ(DecodeGif(std::span(file.data(), file.size()), sink, &result), 0);
    EXPECT_EQ(result.failure, IoFailure::Damaged);
}

TEST(Gif, PictureLargerThanItsDataCanFillAllocatesNothing)
{
    GifBuilder b;
    // Only four indices are coded, so the million-pixel picture cannot be filled.
    b.width = b.height = 1000; // four pixels of data for a million
    auto gif = b.Build();
    // The 0xFF bytes follow the trailer and must not count as image data.
    gif.resize(gif.size() + 4000, 0xFF); // bytes past the trailer are no image data
    CountingSink sink;
    EXPECT_EQ(DecodeGif(gif, sink), 0);
    // Refusal comes before the sink is called even once.
    EXPECT_EQ(sink.calls, 0);
    // The same picture with every pixel coded is read.
    b.indices.assign(size_t(1000) * 1000, 1);
    EXPECT_EQ(decodeAll(b.Build()).size(), size_t(1000) * 1000);
}

TEST(Gif, FilesFromOtherWritersReadCorrectly)
{
    // PIL interlaces pictures of 16 rows and more, so this 41-row file is read through the
    // interlaced path.
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    // PIL interlaces pictures of 16 rows and more.
    ASSERT_TRUE(RunPython(R"(
im = Image.new('P', (37, 41))
im.putpalette([v for i in range(256) for v in (i, 255 - i, (i * 7) % 256)])
im.putdata([(x * 3 + y * 5) % 256 for y in range(41) for x in range(37)])
im.save('pil.gif', transparency=4)
)",
        dir.path()));
    BufferPictureSink sink;
    ASSERT_EQ(DecodeGif(ReadBytes(dir / "pil.gif"), sink), 8);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 37; ++x) {
            const uint32_t i = uint32_t((x * 3 + y * 5) % 256);
            const uint32_t expected
                = (i == 4 ? 0u : 0xFF000000u) | (i << 16) | ((255 - i) << 8) | ((i * 7) % 256);
            ASSERT_EQ(sink.At(x, y), expected) << x << "," << y;
        }
}

TEST(GifDib, SaveAndLoadThroughTheImage)
{
    TempDir dir;
    CDib dib;
    ASSERT_TRUE(dib.Create(40, 30, true));
    const auto pixels = TestPattern(40, 30, false);
    std::copy(pixels.begin(), pixels.end(), dib.GetPixels());
    // Pixel 0 is transparent and pixel 1 is opaque black, so the saved file needs both a
    // transparent index and a dark colour.
    dib.GetPixels()[0] = 0x00123456; // transparent
    dib.GetPixels()[1] = 0xFF000000;
    const auto path = (dir / "a.gif").string();
    ASSERT_TRUE(dib.SaveGif(path, false));
    CDib back;
    ASSERT_TRUE(CGifReader(&back, true).LoadFile(path));
    ASSERT_EQ(back.GetWidth(), 40);
    EXPECT_EQ(back.GetPixels()[0] >> 24, 0u);
    // Opaque black must come back with a red byte below 0x10.
    EXPECT_LT(back.GetPixels()[1], 0xFF101010u);
    int far = 0;
    // Starting at 1 skips the transparent pixel. Each other channel may drift, but fewer than 20
    // channels may move by more than 48.
    for (size_t i = 1; i < pixels.size(); ++i) {
        const uint32_t a = dib.GetPixels()[i], b = back.GetPixels()[i];
        ASSERT_EQ(b >> 24, 0xFFu);
        for (int s = 0; s < 24; s += 8)
            far += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 48;
    }
    EXPECT_LT(far, 20);
    if (HavePythonPil()) {
        ASSERT_TRUE(RunPython(R"(
im = Image.open('a.gif')
assert im.size == (40, 30)
assert im.info.get('transparency') == 0, im.info
)",
            dir.path()));
    }
}

TEST(GifDib, RefusedSavesWriteNothing)
{
    const std::vector<uint8_t> row(70000, 1);
    std::vector<uint8_t> out;
    // 70000 does not fit the 16-bit size fields, and a zero width is refused as well. Neither call
    // may leave bytes in out.
    EXPECT_FALSE(EncodeGif(row.data(), 70000, 1, { 0, 0xFFFFFFFF }, out)); // a side above 65535
    EXPECT_FALSE(EncodeGif(row.data(), 0, 1, { 0, 0xFFFFFFFF }, out));
    EXPECT_TRUE(out.empty());
    TempDir dir;
    const CDib empty;
    EXPECT_FALSE(empty.SaveGif((dir / "e.gif").string(), false));
    // A refused save must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "e.gif"));
    CDib loaded;
    EXPECT_FALSE(CGifReader(&loaded, true).LoadFile((dir / "missing.gif").string()));
}
