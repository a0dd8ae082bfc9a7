/*
 * Checks the BMP codec. DecodeBmp feeds a BufferPictureSink and returns the file's bit depth or 0.
 * EncodeBmp32, EncodeBmp24 and EncodeBmpIndexed return the byte count written. DecodeBmp32 and
 * CDib::LoadBmpFromMemory take only 32-bit files and report the kBmp result codes. BmpBuilder
 * writes the headers field by field so that each malformed case changes one value, and refusals
 * are checked for their IoFailure kind and reason; CDib's SaveBmp and LoadBmp are then run through
 * files in a TempDir, and files from outside writers are read when those tools are installed.
 */
#include "image/CodecTestUtil.h"
#include "image/Dib.h"
#include "image/codecs/Bmp.h"
#include "testutil/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace qn::test;

namespace {

// A BMP made field by field, so that each test changes only what it is about.
struct BmpBuilder
{
    // The info header length, 40 for the common header; a larger value is zero-padded by Build,
    // and a smaller one cuts what it writes.
    uint32_t infoSize = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> table;
    uint32_t gap = 0; // bytes between the table and the pixels
    std::optional<uint32_t> offBits; // default: right after table and gap
    std::vector<uint8_t> pixels;

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> out = { 'B', 'M' };
        // Without offBits the pixels follow the headers, table and gap: 14 + 40 = 54 for the
        // defaults, and 14 + 124 + 8 + 6 = 152 for the V5 case below.
        const uint32_t off = offBits.value_or(14 + infoSize + uint32_t(table.size()) * 4 + gap);
        // The file size field is left 0, so the decoders must find the pixels from bfOffBits and
        // the info header alone.
        AppendU32(out, 0);
        AppendU32(out, 0);
        AppendU32(out, off);
        // The info header in order: size, width, height, one plane, bit count, compression, image
        // size, two resolutions, colours used and colours important.
        AppendU32(out, infoSize);
        AppendU32(out, uint32_t(width));
        AppendU32(out, uint32_t(height));
        AppendU16(out, 1);
        AppendU16(out, bits);
        AppendU32(out, compression);
        AppendU32(out, 0);
        AppendU32(out, 0);
        AppendU32(out, 0);
        AppendU32(out, colorsUsed);
        AppendU32(out, 0);
        // Pads the header with zeros up to infoSize, or, for a size below 40 such as 12, cuts off
        // fields just written.
        out.resize(14 + infoSize, 0);
        for (uint32_t c : table)
            AppendU32(out, c);
        // The gap is filled with 0xEE, so pixels read from the gap instead of from bfOffBits come
        // out as wrong colours.
        out.resize(out.size() + gap, 0xEE);
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

int decode(const std::vector<uint8_t>& file, BufferPictureSink& sink)
{
    return DecodeBmp(file, sink);
}

} // namespace

TEST(Bmp, RoundTripsAtEveryDepthWeWrite)
{
    const int w = 5, h = 3;
    const auto pixels = TestPattern(w, h, true);
    {
        std::vector<uint8_t> file;
        // 32 bits: 54 + 5 * 3 * 4 = 114 bytes.
        EXPECT_EQ(EncodeBmp32({ pixels.data(), w, h, w }, file), 54u + w * h * 4);
        BufferPictureSink sink;
        EXPECT_EQ(decode(file, sink), 32);
        EXPECT_EQ(sink.pixels, pixels);
    }
    {
        std::vector<uint8_t> file;
        // At 24 bits each row of 15 bytes pads to 16, giving 54 + 48 = 102; the decoded pixels
        // come back opaque.
        EXPECT_EQ(EncodeBmp24({ pixels.data(), w, h, w }, file), 54u + 16 * h);
        BufferPictureSink sink;
        EXPECT_EQ(decode(file, sink), 24);
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_EQ(sink.pixels[i], pixels[i] | 0xFF000000);
    }
    for (int bits : { 4, 8 }) {
        std::vector<uint32_t> palette;
        for (uint32_t i = 0; i < (1u << bits); ++i)
            palette.push_back(0xFF000000 | (i * 0x030507));
        std::vector<uint8_t> indices(w * h);
        // Pixel i takes index (7 * i) modulo the palette size, and must decode to that palette
        // entry.
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint8_t((i * 7) % (1u << bits));
        std::vector<uint8_t> file;
        EXPECT_GT(EncodeBmpIndexed(indices.data(), w, h, palette, bits, file), 0u);
        BufferPictureSink sink;
        EXPECT_EQ(decode(file, sink), bits);
        for (size_t i = 0; i < indices.size(); ++i)
            EXPECT_EQ(sink.pixels[i], palette[indices[i]]) << bits << " bits, pixel " << i;
    }
}

TEST(Bmp, WrittenLayout)
{
    std::vector<uint8_t> indices(6, 1);
    std::vector<uint8_t> file;
    // The 16-entry table puts the pixels at 14 + 40 + 16 * 4 = 118, and a row of 12 bits pads to 4
    // bytes.
    EXPECT_EQ(EncodeBmpIndexed(indices.data(), 3, 2, { 0, 0xFFFFFFFF }, 4, file), 126u);
    EXPECT_EQ(LoadU32(&file[2]), 126u); // 118 + two rows of 4 bytes
    EXPECT_EQ(LoadU32(&file[10]), 118u);
    // Offset 46 is the colours-used field, written as 16 although the palette passed holds two
    // colours.
    EXPECT_EQ(LoadU32(&file[46]), 16u);
    // Two pixels per byte, first in the high nibble: index 1 twice gives 0x11, and the third pixel
    // beside a zero pad nibble gives 0x10.
    EXPECT_EQ(file[118], 0x11);
    EXPECT_EQ(file[119], 0x10);

    const uint32_t pixel = 0xFF112233;
    file.clear();
    EncodeBmp24({ &pixel, 1, 1, 1 }, file);
    // One pixel stored blue, green, red, then one pad byte to fill the row to 4.
    EXPECT_EQ(
        std::vector<uint8_t>(file.begin() + 54, file.end()), (std::vector<uint8_t> { 0x33, 0x22, 0x11, 0 }));

    file.clear();
    // An empty picture writes nothing and returns 0.
    EXPECT_EQ(EncodeBmp32({ nullptr, 0, 0, 0 }, file), 0u);
    EXPECT_TRUE(file.empty());
}

TEST(Bmp, OneBitPicturesUseTheirColourTable)
{
    BmpBuilder b;
    b.width = 3;
    b.height = 1;
    b.bits = 1;
    b.table = { 0x00FF0000, 0x000000FF }; // red, blue
    b.pixels = { 0x40, 0, 0, 0 }; // 0 1 0
    BufferPictureSink sink;
    // The table entries have 0 in their top byte, yet they decode as opaque colours.
    EXPECT_EQ(decode(b.Build(), sink), 1);
    EXPECT_EQ(sink.pixels, (std::vector<uint32_t> { 0xFFFF0000, 0xFF0000FF, 0xFFFF0000 }));
}

TEST(Bmp, ThirtyTwoBitAlpha)
{
    BmpBuilder b;
    b.width = 2;
    b.height = 1;
    b.bits = 32;
    b.pixels = { 1, 2, 3, 0, 4, 5, 6, 0 };
    BufferPictureSink sink;
    EXPECT_EQ(decode(b.Build(), sink), 32);
    EXPECT_EQ(sink.pixels, (std::vector<uint32_t> { 0xFF030201, 0xFF060504 })); // all alpha 0: opaque
    // Once any pixel has nonzero alpha, the alpha bytes are kept as stored, so the second pixel
    // becomes fully transparent instead of opaque.
    b.pixels[3] = 0x80;
    EXPECT_EQ(decode(b.Build(), sink), 32);
    EXPECT_EQ(sink.pixels, (std::vector<uint32_t> { 0x80030201, 0x00060504 }));
}

TEST(Bmp, PixelsStartAtTheirOffset)
{
    // V5 header, a colour table before 24-bit data, and a gap: bfOffBits decides.
    BmpBuilder v5;
    v5.infoSize = 124;
    v5.width = 1;
    v5.height = 1;
    v5.colorsUsed = 2;
    v5.table = { 0x123456, 0x654321 };
    v5.gap = 6;
    v5.pixels = { 0x33, 0x22, 0x11, 0 };
    BufferPictureSink sink;
    EXPECT_EQ(decode(v5.Build(), sink), 24);
    EXPECT_EQ(sink.pixels, std::vector<uint32_t> { 0xFF112233 });

    BmpBuilder four;
    four.width = 2;
    four.height = 1;
    four.bits = 4;
    four.table.assign(16, 0);
    four.table[1] = 0xABCDEF;
    four.pixels = { 0x10, 0, 0, 0 };
    EXPECT_EQ(decode(four.Build(), sink), 4); // biClrUsed 0: 16 entries, pixels after 64 table bytes
    EXPECT_EQ(sink.pixels, (std::vector<uint32_t> { 0xFFABCDEF, 0xFF000000 }));
}

TEST(Bmp, MalformedFilesAreRefusedWithTheirKind)
{
    struct Case
    {
        const char* what;
        std::function<void(BmpBuilder&)> change;
        IoFailure kind;
    };
    const Case cases[] = {
        { "bit fields", [](BmpBuilder& b) { b.compression = 3; }, IoFailure::Unsupported },
        { "top-down", [](BmpBuilder& b) { b.height = -2; }, IoFailure::Unsupported },
        { "zero width", [](BmpBuilder& b) { b.width = 0; }, IoFailure::Damaged },
        { "too wide", [](BmpBuilder& b) { b.width = 20000; }, IoFailure::TooLarge },
        { "huge", [](BmpBuilder& b) { b.width = 16384, b.height = 16384; }, IoFailure::Damaged },
        { "2^31 pixels", [](BmpBuilder& b) { b.width = 65536, b.height = 32768; }, IoFailure::TooLarge },
        { "16 bits", [](BmpBuilder& b) { b.bits = 16; }, IoFailure::Unsupported },
        { "OS/2 header", [](BmpBuilder& b) { b.infoSize = 12; }, IoFailure::Unsupported },
        { "short pixels", [](BmpBuilder& b) { b.pixels.pop_back(); }, IoFailure::Damaged },
        { "offset inside the header", [](BmpBuilder& b) { b.offBits = 20; }, IoFailure::Damaged },
        { "offset past the end", [](BmpBuilder& b) { b.offBits = 100000; }, IoFailure::Damaged },
        { "too many colours", [](BmpBuilder& b) { b.bits = 4, b.colorsUsed = 17, b.table.assign(17, 0); },
            IoFailure::Damaged },
    };
    for (const auto& c : cases) {
        // The default file is 2 x 2 at 24 bits, rows of 6 bytes padded to 8, so 16 pixel bytes.
        // Each case changes one thing: a width of 20000 or a 2^31-pixel size is TooLarge, while
        // 16384 x 16384 with those 16 bytes is Damaged.
        BmpBuilder b;
        b.pixels.assign(16, 0);
        c.change(b);
        ExpectRefused(DecodeBmp, b.Build(), c.kind, c.what);
    }
    // Bytes of another format are NotThisFormat, not Damaged.
    ExpectRefused(
        DecodeBmp, std::vector<uint8_t> { 'G', 'I', 'F', '8', '9', 'a' }, IoFailure::NotThisFormat, "a GIF");
    BmpBuilder good;
    good.pixels.assign(16, 0);
    // A well-formed file must still fail when the sink refuses the picture.
    ExpectRefusedByTheSink(DecodeBmp, good.Build());
}

TEST(Bmp, CutFilesAreRefused)
{
    // Three bytes are too short for the file header; below, every seventh cut length short of the
    // full file also returns 0.
    const std::vector<uint8_t> tiny = { 'B', 'M', 0 };
    BufferPictureSink sink;
    EXPECT_EQ(decode(tiny, sink), 0);
    BmpBuilder good;
    good.pixels.assign(16, 0);
    const auto file = good.Build();
    for (size_t cut = 0; cut < file.size(); cut += 7)
        EXPECT_EQ(DecodeBmp(std::span(file.data(), cut), sink), 0) << cut;
}

TEST(Bmp, MemoryReaderResults)
{
    BmpBuilder b;
    b.bits = 32;
    b.pixels.assign(16, 0x7F);
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        int expected;
    };
    // The offsets touched are the low byte of the width at 18, the top byte of the height at 25
    // (which makes it negative), the bit count at 28 and the low byte of the compression at 30.
    const Case cases[] = {
        { "good", [](std::vector<uint8_t>&) {}, 32 },
        { "not BM", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, kBmpNotBmp },
        { "compressed", [](std::vector<uint8_t>& f) { f[30] = 1; }, kBmpCompressed },
        { "24 bits", [](std::vector<uint8_t>& f) { f[28] = 24; }, kBmpNot32Bits },
        { "truncated", [](std::vector<uint8_t>& f) { f.pop_back(); }, 0 },
        // The bit count is judged before the size and the length of the data.
        { "24 bits, truncated", [](std::vector<uint8_t>& f) { f[28] = 24, f.erase(f.end() - 4, f.end()); },
            kBmpNot32Bits },
        { "24 bits, top-down", [](std::vector<uint8_t>& f) { f[28] = 24, f[25] = 0xFF; }, kBmpNot32Bits },
        // A size no picture can take: the picture cannot be made.
        { "top-down", [](std::vector<uint8_t>& f) { f[25] = 0xFF; }, kBmpNoImage },
        { "zero width", [](std::vector<uint8_t>& f) { f[18] = 0; }, kBmpNoImage },
    };
    for (const auto& c : cases) {
        auto file = b.Build();
        c.change(file);
        CDib dib;
        EXPECT_EQ(dib.LoadBmpFromMemory(file.data(), file.size(), true), c.expected) << c.what;
        BufferPictureSink sink;
        IoResult result;
        // DecodeBmp32 returns 0 for every refusal and sets result ok only for the good file.
        EXPECT_EQ(DecodeBmp32(file, sink, &result), c.expected == 32 ? 32 : 0) << c.what;
        EXPECT_EQ(result.ok(), c.expected == 32) << c.what;
    }
    auto file = b.Build();
    // A sink built with 0 refuses the picture, and the failure is reported as TooLarge.
    BufferPictureSink refusing(0);
    IoResult result;
    EXPECT_EQ(DecodeBmp32(file, refusing, &result), 0);
    EXPECT_EQ(result.failure, IoFailure::TooLarge);
}

TEST(Bmp, FilesFromOtherWritersReadCorrectly)
{
    // Skipped unless the interpreter and its imaging library are present; the script writes its
    // files into the temporary folder.
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    ASSERT_TRUE(RunPython(R"(
im = Image.new('RGB', (7, 3))
im.putdata([(x * 30, y * 80, 5) for y in range(3) for x in range(7)])
im.save('rgb.bmp')
im.convert('P', palette=Image.ADAPTIVE, colors=16).save('p8.bmp')
Image.new('1', (9, 2), 1).save('mono.bmp')
)",
        dir.path()));
    BufferPictureSink rgb;
    EXPECT_EQ(decode(ReadBytes(dir / "rgb.bmp"), rgb), 24);
    // The script sets red x * 30, green y * 80 and blue 5, so pixel (6, 2) is 180, 160 and 5, that
    // is 0xB4, 0xA0 and 0x05.
    EXPECT_EQ(rgb.At(6, 2), 0xFFB4A005u);
    BufferPictureSink p8;
    // A 16-colour adaptive palette image decodes at depth 8 and keeps its width of 7.
    EXPECT_EQ(decode(ReadBytes(dir / "p8.bmp"), p8), 8);
    EXPECT_EQ(p8.width, 7);
    BufferPictureSink mono;
    EXPECT_EQ(decode(ReadBytes(dir / "mono.bmp"), mono), 1);
    // A 9 x 2 one-bit image set to 1 decodes to white at its last pixel.
    EXPECT_EQ(mono.At(8, 1), 0xFFFFFFFFu);

    if (HaveImageMagick()) {
        // ImageMagick writes a 124-byte header with the pixels at bfOffBits 138.
        ASSERT_EQ(
            std::system(("cd '" + dir.path().string() + "' && /usr/bin/convert rgb.bmp BMP:v5.bmp").c_str()),
            0);
        const auto v5 = ReadBytes(dir / "v5.bmp");
        // Offset 14 holds the info header size; the pixels must match the 24-bit file read above.
        ASSERT_EQ(LoadU32(&v5[14]), 124u);
        BufferPictureSink sink;
        EXPECT_EQ(decode(v5, sink), 24);
        EXPECT_EQ(sink.pixels, rgb.pixels);

        // With alpha it writes 32 bits laid out by bit fields, which the refusal names.
        ASSERT_EQ(std::system(("cd '" + dir.path().string()
                      + "' && /usr/bin/convert -size 3x2 xc:'rgba(255,0,0,0.5)' BMP:alpha.bmp")
                                  .c_str()),
            0);
        const auto alpha = ReadBytes(dir / "alpha.bmp");
        ASSERT_EQ(LoadU32(&alpha[30]), 3u) << "BI_BITFIELDS";
        BufferPictureSink refused;
        IoResult result;
        EXPECT_EQ(DecodeBmp(alpha, refused, &result), 0);
        EXPECT_EQ(result.failure, IoFailure::Unsupported);
        EXPECT_EQ(result.reason, "BMP files whose pixels are laid out by bit fields are not read");
    }
}

// A refusal names what is not read: pixels laid out by bit fields are no compression.
TEST(Bmp, BitFieldsAndCompressionAreRefusedInTheirOwnWords)
{
    struct Case
    {
        uint32_t compression;
        const char* reason;
    };
    // Compression 3 (bit fields) has its own reason, while compressions 1 and 2 share one.
    for (const Case& c : { Case { 3, "BMP files whose pixels are laid out by bit fields are not read" },
             Case { 1, "compressed BMP files are not read" },
             Case { 2, "compressed BMP files are not read" } }) {
        BmpBuilder b;
        b.pixels.assign(16, 0);
        b.compression = c.compression;
        BufferPictureSink sink;
        IoResult result;
        EXPECT_EQ(DecodeBmp(b.Build(), sink, &result), 0) << c.compression;
        EXPECT_EQ(result.failure, IoFailure::Unsupported) << c.compression;
        EXPECT_EQ(result.reason, c.reason) << c.compression;
    }
}

TEST(BmpDib, SaveAndLoadThroughTheImage)
{
    TempDir dir;
    CDib dib;
    ASSERT_TRUE(dib.Create(6, 3, false));
    const auto pixels = TestPattern(6, 3, true);
    std::copy(pixels.begin(), pixels.end(), dib.GetPixels());
    struct Case
    {
        int requested;
        int written;
    };
    // A request for 16 bits is written as 32. A 24-bit file reads back opaque, and the memory
    // loader, taking only 32-bit files, answers kBmpNot32Bits for it.
    for (const Case& c : { Case { 32, 32 }, Case { 16, 32 }, Case { 24, 24 } }) {
        const auto path = (dir / "a.bmp").string();
        ASSERT_TRUE(dib.SaveBmp(path, c.requested, false)) << c.requested;
        CDib back;
        EXPECT_EQ(back.LoadBmp(path, true), c.written);
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_EQ(back.GetPixels()[i], c.written == 32 ? pixels[i] : pixels[i] | 0xFF000000);
        const auto bytes = ReadBytes(path);
        CDib fromMemory;
        EXPECT_EQ(fromMemory.LoadBmpFromMemory(bytes.data(), bytes.size(), true),
            c.written == 32 ? 32 : kBmpNot32Bits);
    }
}

TEST(BmpDib, FailedSavesReturnFalseAndKeepTheOldFile)
{
    TempDir dir;
    const auto path = dir / "a.bmp";
    WriteBytes(path, { 'o', 'l', 'd' });
    const CDib empty;
    // An image that was never created fails to save at every depth.
    for (int bits : { 4, 8, 24, 32 })
        EXPECT_FALSE(empty.SaveBmp(path.string(), bits, false)) << bits;
    CDib dib;
    ASSERT_TRUE(dib.Create(2, 2, true));
    // A save into a missing folder fails, and the existing file keeps its bytes.
    EXPECT_FALSE(dib.SaveBmp((dir / "missing/a.bmp").string(), 32, false));
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t> { 'o', 'l', 'd' }));
    // A missing file and a null buffer each load as 0.
    EXPECT_EQ(dib.LoadBmp((dir / "missing.bmp").string(), true), 0);
    EXPECT_EQ(dib.LoadBmpFromMemory(nullptr, 100, true), 0);
}

TEST(BmpDib, IndexedDepths)
{
    TempDir dir;
    CDib dib;
    ASSERT_TRUE(dib.Create(3, 2, true));
    // Six pixels in five colours, black twice. At 8 bits the size is 14 + 40 + 256 * 4 = 1078,
    // plus two rows of 3 bytes padded to 4.
    const uint32_t colours[] = { 0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFF000000 };
    std::copy(std::begin(colours), std::end(colours), dib.GetPixels());
    struct Case
    {
        int requested;
        int written;
        size_t size;
    };
    // 1 and 2 bits are written as 4; 3 x 2 at 4 bits: 118 + two rows of 4 bytes.
    for (const Case& c : { Case { 1, 4, 126 }, Case { 4, 4, 126 }, Case { 8, 8, 1078 + 8 } }) {
        const auto path = (dir / "a.bmp").string();
        ASSERT_TRUE(dib.SaveBmp(path, c.requested, false));
        EXPECT_EQ(ReadBytes(path).size(), c.size) << c.requested;
        CDib back;
        EXPECT_EQ(back.LoadBmp(path, true), c.written);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(back.GetPixels()[i], colours[i]) << c.requested << " pixel " << i;
    }
}
