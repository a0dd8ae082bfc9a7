/*
 * Builds packed bitmaps byte by byte from a DibSpec and decodes them with DecodePackedDib into a
 * BufferPictureSink. One test checks that bottom-up, top-down, mask and 16-bit layouts come out
 * right side up. Another checks that each malformed bitmap returns 0 with a failure kind, a
 * non-empty reason and an untouched sink. The last round-trips a block from EncodePackedDib32 and
 * reads a BMP file with a 14-byte file header through DecodeBmpFileAnyLayout.
 */
#include "image/codecs/PackedDib.h"
#include "platform/ByteOrder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A packed bitmap made field by field: header of headerSize bytes (masks at
// offset 40 when it is long enough, else after it), then the rows as given.
struct DibSpec
{
    uint32_t headerSize = 40;
    // A negative height marks top-down rows, as the top-down case shows.
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bitCount = 32;
    // Value 3 selects bit fields and is paired with masks in every case; 1 is refused as
    // run-length compressed.
    uint32_t compression = 0;
    std::vector<uint32_t> masks {}; // written for bit-field layouts
    uint32_t colorsUsed = 0;
    // Raw pixel bytes, bottom row first unless height is negative; the image size field is taken
    // from their length.
    std::vector<uint8_t> rows {};
};

std::vector<uint8_t> MakeDib(const DibSpec& s)
{
    std::vector<uint8_t> out;
    // The eleven fixed fields below total 40 bytes, so any masks always land at offset 40 whatever
    // headerSize says.
    AppendU32(out, s.headerSize);
    AppendU32(out, uint32_t(s.width));
    AppendU32(out, uint32_t(s.height));
    // Plane count, always 1.
    AppendU16(out, 1);
    AppendU16(out, s.bitCount);
    AppendU32(out, s.compression);
    AppendU32(out, uint32_t(s.rows.size()));
    AppendU32(out, 0);
    AppendU32(out, 0);
    AppendU32(out, s.colorsUsed);
    AppendU32(out, 0);
    for (uint32_t mask : s.masks)
        AppendU32(out, mask);
    // Shorter headers are padded with zeros up to headerSize. A headerSize below 40, such as 12,
    // leaves all 40 bytes in place and only the declared size changes.
    if (out.size() < s.headerSize)
        out.resize(s.headerSize, 0);
    out.insert(out.end(), s.rows.begin(), s.rows.end());
    return out;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        AppendU32(out, w);
    return out;
}

int Decode(const std::vector<uint8_t>& bytes, BufferPictureSink& sink, IoResult* why)
{
    // A null why is passed straight through to the decoder.
    return DecodePackedDib(ByteSpan(bytes.data(), bytes.size()), sink, why);
}

} // namespace

TEST(PackedDib, LayoutsOtherProgramsWriteComeOutRightSideUp)
{
    struct Case
    {
        std::string name;
        DibSpec spec;
        int bits;
        uint32_t topLeft, topRight, bottomLeft;
    };
    const uint32_t a = 0x80112233, b = 0xFF445566, c = 0x00778899, d = 0xFFAABBCC;
    const Case cases[] = {
        { "bottom-up 32 bits", { .rows = Words({ c, d, a, b }) }, 32, a, b, c },
        { "top-down 32 bits", { .height = -2, .rows = Words({ a, b, c, d }) }, 32, a, b, c },
        // Version 5 header, red in the low byte and alpha on top (RGBA words).
        { "V5 with RGBA masks",
            { .headerSize = 124,
                .compression = 3,
                .masks = { 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000 },
                .rows = Words({ 0x00000000, 0x00000000, 0x40302010, 0xFF0000FF }) },
            32, 0x40102030, 0xFFFF0000, 0 },
        // Three masks after a 40-byte header and no alpha mask: opaque.
        { "bit fields after the header",
            { .width = 1,
                .height = 1,
                .compression = 3,
                .masks = { 0xFF0000, 0xFF00, 0xFF },
                .rows = Words({ 0x00123456 }) },
            32, 0xFF123456, 0xFF123456, 0xFF123456 },
        // 16 bits, 5-6-5 masks, two pixels padded to a whole word: pure red, pure blue.
        { "16 bits 5-6-5",
            { .width = 2,
                .height = 1,
                .bitCount = 16,
                .compression = 3,
                .masks = { 0xF800, 0x07E0, 0x001F },
                .rows = Words({ 0x001FF800 }) },
            16, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000 },
    };
    for (const Case& t : cases) {
        BufferPictureSink sink;
        IoResult why;
        ASSERT_EQ(Decode(MakeDib(t.spec), sink, &why), t.bits) << t.name << ": " << why.reason;
        EXPECT_EQ(sink.At(0, 0), t.topLeft) << t.name;
        EXPECT_EQ(sink.At(sink.width - 1, 0), t.topRight) << t.name;
        EXPECT_EQ(sink.At(0, sink.height - 1), t.bottomLeft) << t.name;
    }
}

TEST(PackedDib, HostileBitmapsAreRefusedWithTheirReason)
{
    // 2 x 2 at 32 bits needs 16 bytes; only 12 are given.
    DibSpec truncated { .rows = Words({ 1, 2, 3 }) };
    DibSpec longHeader { .headerSize = 300, .rows = Words({ 1, 2, 3, 4 }) };
    DibSpec deep { .bitCount = 64, .rows = std::vector<uint8_t>(32, 0) };
    // Ten billion pixels are refused as too large before the four-byte pixel data is checked.
    DibSpec oversize { .width = 100000, .height = -100000, .rows = Words({ 1 }) };
    DibSpec noPixels { .height = 0 };
    // INT32_MIN has no positive counterpart, so the row count cannot be taken from it.
    DibSpec lowest { .height = INT32_MIN, .rows = Words({ 1 }) };
    DibSpec rle { .bitCount = 8, .compression = 1, .rows = Words({ 0 }) };
    DibSpec coreHeader { .headerSize = 12 };
    DibSpec masksCut { .compression = 3 };
    // 0x40000000 entries of 4 bytes each make a table of 2 to the 32nd bytes, far past the end of
    // the data.
    DibSpec tableTooLong { .bitCount = 32, .colorsUsed = 0x40000000, .rows = Words({ 1, 2, 3, 4 }) };
    // 257 entries is more than 8 bits can index.
    DibSpec tableTooLarge { .bitCount = 8, .colorsUsed = 257, .rows = std::vector<uint8_t>(2000, 0) };
    struct Case
    {
        std::string name;
        std::vector<uint8_t> bytes;
        IoFailure failure;
    };
    std::vector<uint8_t> masksCutBytes = MakeDib(masksCut);
    // 44 bytes keep only the first of the three mask words.
    masksCutBytes.resize(44);
    std::vector<uint8_t> longHeaderBytes = MakeDib(longHeader);
    longHeaderBytes.resize(60);
    const Case cases[] = {
        { "truncated pixels", MakeDib(truncated), IoFailure::Damaged },
        { "header longer than the data", longHeaderBytes, IoFailure::Damaged },
        { "64 bits per pixel", MakeDib(deep), IoFailure::Unsupported },
        { "oversize", MakeDib(oversize), IoFailure::TooLarge },
        { "no pixels", MakeDib(noPixels), IoFailure::Damaged },
        { "lowest height", MakeDib(lowest), IoFailure::Damaged },
        { "run-length compressed", MakeDib(rle), IoFailure::Unsupported },
        { "core header", MakeDib(coreHeader), IoFailure::NotThisFormat },
        { "masks cut off", masksCutBytes, IoFailure::Damaged },
        { "colour table past the end", MakeDib(tableTooLong), IoFailure::Damaged },
        { "colour table beyond the depth", MakeDib(tableTooLarge), IoFailure::Damaged },
        { "three bytes", { 40, 0, 0 }, IoFailure::Damaged },
    };
    for (const Case& t : cases) {
        BufferPictureSink sink;
        IoResult why;
        EXPECT_EQ(Decode(t.bytes, sink, &why), 0) << t.name;
        EXPECT_EQ(why.failure, t.failure) << t.name << ": " << why.reason;
        EXPECT_FALSE(why.reason.empty()) << t.name;
        EXPECT_TRUE(sink.pixels.empty()) << t.name;
    }
}

TEST(PackedDib, OurOwnBlockReadsBackUnchangedAndBmpFilesTakeAnyLayout)
{
    const uint32_t pixels[] = { 0x00FFFFFF, 0x80102030, 0xFF000000, 0x01020304, 0xFFFFFFFF, 0x7F7F7F7F };
    const std::vector<uint8_t> block = EncodePackedDib32({ pixels, 3, 2, 3 });
    // The 40-byte header, 3 x 2 pixels of 4 bytes, and 4 more bytes.
    ASSERT_EQ(block.size(), 40u + 24u + 4u);
    EXPECT_EQ(LoadU32(block.data() + 8), 2u); // positive height: bottom-up
    EXPECT_EQ(LoadU32(block.data() + 40), pixels[3]); // the bottom row first
    BufferPictureSink sink;
    ASSERT_EQ(Decode(block, sink, nullptr), 32);
    // Every pixel returns exactly, colour bytes under zero alpha included.
    EXPECT_EQ(sink.pixels, std::vector<uint32_t>(std::begin(pixels), std::end(pixels)));

    // A top-down BMP file with a pixel offset past a gap, and one whose alpha is all 0.
    std::vector<uint8_t> file { 'B', 'M' };
    const std::vector<uint8_t> dib
        = MakeDib({ .width = 1, .height = -2, .rows = Words({ 0, 0x00ABCDEF, 0x00123456 }) });
    AppendU32(file, uint32_t(14 + dib.size()));
    AppendU32(file, 0);
    // Pixels start past the 14-byte file header, the 40-byte info header and the skipped word.
    AppendU32(file, 14 + 40 + 4); // skips the first word
    file.insert(file.end(), dib.begin(), dib.end());
    BufferPictureSink bmp;
    ASSERT_EQ(DecodeBmpFileAnyLayout(ByteSpan(file.data(), file.size()), bmp, nullptr), 32);
    // Every alpha in this file is 0, and the decoder turns both pixels opaque instead of
    // transparent.
    EXPECT_EQ(bmp.At(0, 0), 0xFFABCDEFu);
    EXPECT_EQ(bmp.At(0, 1), 0xFF123456u);
    // Byte 10 is the low byte of the pixel offset, which follows 'BM', the file size and the
    // reserved word; 4 points inside the file header.
    file[10] = 4; // an offset inside the file header
    IoResult why;
    EXPECT_EQ(DecodeBmpFileAnyLayout(ByteSpan(file.data(), file.size()), bmp, &why), 0);
    EXPECT_EQ(why.failure, IoFailure::Damaged);
}
