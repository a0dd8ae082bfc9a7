#include "IconBytes.h"
#include "IconSlots.h"
#include "ToolRunner.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconWriter.h"
#include "image/Dib.h"
#include "image/codecs/Png.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

int Read(const std::vector<uint8_t>& file, IconSlots& slots, int32_t* hotspot = nullptr,
    std::vector<SIconRawEntry>* kept = nullptr)
{
    return ReadIconStream(file, slots.data(), slots.size(), slots.depths.data(), hotspot, kept);
}

} // namespace

TEST(IconFile, DecodesEveryDepthWithItsMask)
{
    // 3 x 2 images: top row red, green, blue; bottom row the same with the
    // middle pixel masked.
    const std::vector<bool> mask { false, false, false, false, true, false };
    struct Case
    {
        int depth;
        std::vector<uint32_t> palette, values;
        std::vector<uint32_t> expected;
    };
    const std::vector<uint32_t> rgbRows { kRed, kGreen, kBlue, kRed, kGreen, kBlue };
    const std::vector<uint32_t> indexRows { 0, 1, 2, 0, 1, 2 };
    const std::vector<uint32_t> opaque { kRed, kGreen, kBlue, kRed, 0, kBlue };
    const Case cases[] = {
        { 4, { kRed, kGreen, kBlue }, indexRows, opaque },
        { 8, { kRed, kGreen, kBlue }, indexRows, opaque },
        { 24, {}, rgbRows, opaque },
        // The 1-bit table is not consulted: set bits are white, clear ones black.
        { 1, { kRed, kGreen }, { 1, 0, 1, 1, 1, 0 },
            { 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFF000000 } },
        // 32 bits: the stored words as they are, alpha included; the mask is ignored.
        { 32, {}, { 0x80FF0000, 0, 0xFF0000FF, 0x01000000, 0xFF00FF00, 0 },
            { 0x80FF0000, 0, 0xFF0000FF, 0x01000000, 0xFF00FF00, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const auto block = MakeDibBlock(3, 2, c.depth, c.palette, c.values, mask);
        CDib image;
        EXPECT_EQ(DecodeIconImage(block, image), c.depth);
        ASSERT_EQ(image.GetWidth(), 3);
        ASSERT_EQ(image.GetHeight(), 2);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(
                image.GetPixels()[i % 3 + (i / 3) * image.GetStride()], c.expected[static_cast<size_t>(i)])
                << i;

        // Any block cut short is refused, never read past its end.
        for (size_t cut : { block.size() - 1, size_t { 45 }, size_t { 39 } }) {
            if (c.depth == 32 && cut == block.size() - 1)
                continue; // the mask of a 32-bit block is not needed
            CDib shortImage;
            EXPECT_EQ(DecodeIconImage(ByteSpan(block).first(cut), shortImage), 0) << cut;
            EXPECT_EQ(shortImage.GetWidth(), 0);
        }
    }
}

TEST(IconFile, RefusesBadHeadersAndBlocks)
{
    auto block = MakeDibBlock(2, 2, 24, {}, { 0, 0, 0, 0 }, {});
    CDib image;
    for (int bits : { 0, 2, 16, 48 }) {
        StoreU16(&block[14], static_cast<uint16_t>(bits));
        EXPECT_EQ(DecodeIconImage(block, image), 0) << bits;
    }
    StoreU16(&block[14], 24);
    StoreU32(&block[4], 0x7FFFFFFF); // a width far beyond the block
    EXPECT_EQ(DecodeIconImage(block, image), 0);
    StoreU32(&block[4], 2);
    StoreU32(&block[8], static_cast<uint32_t>(-4));
    EXPECT_EQ(DecodeIconImage(block, image), 0);
    EXPECT_EQ(image.GetWidth(), 0);

    IconSlots slots(4);
    const auto good = MakeIconFile({ { 16, 16 } });
    for (auto [offset, value] : { std::pair { 0, 1 }, { 2, 3 }, { 4, 0 } }) {
        auto bad = good;
        StoreU16(&bad[static_cast<size_t>(offset)], static_cast<uint16_t>(value));
        EXPECT_EQ(Read(bad, slots), 0) << offset;
    }
}

TEST(IconFile, ReadsSmallImagesAndKeepsLargeOnes)
{
    const auto file = MakeIconFile({ { 16, 16, kRed }, { 48, 48 }, { 32, 32, kGreen }, { 256, 256 } });
    IconSlots slots(8);
    std::vector<SIconRawEntry> kept;
    ASSERT_EQ(Read(file, slots, nullptr, &kept), 2);
    EXPECT_EQ(slots.images[0].GetWidth(), 16);
    EXPECT_EQ(slots.Pixel(0, 5, 5), kRed);
    EXPECT_EQ(slots.images[1].GetWidth(), 32);
    EXPECT_EQ(slots.Pixel(1, 31, 31), kGreen);
    EXPECT_EQ(slots.depths[0], 32u);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].width, 48);
    EXPECT_EQ(kept[1].width, 0); // 256 is stored as 0
    EXPECT_EQ(kept[1].bitCount, 32);
    EXPECT_EQ(kept[1].data, MakeDibBlock32({ 256, 256 }));

    // Only the first maxImages entries are looked at.
    IconSlots two(2);
    EXPECT_EQ(ReadIconStream(file, two.data(), 2, two.depths.data(), nullptr), 1);
    const auto fiveSmall = MakeIconFile({ { 16, 16 }, { 16, 16 }, { 16, 16 }, { 16, 16 }, { 16, 16 } });
    EXPECT_EQ(ReadIconStream(fiveSmall, two.data(), 2, two.depths.data(), nullptr), 2);
    const auto largeFirst = MakeIconFile({ { 48, 48 }, { 48, 48 }, { 16, 16 } });
    EXPECT_EQ(ReadIconStream(largeFirst, two.data(), 2, two.depths.data(), nullptr), 0);

    // An entry that claims a small size over a larger image is judged by the
    // image: it is kept as it is, never decoded into a slot.
    const auto big = MakeDibBlock32({ 48, 48 });
    const auto lying
        = MakeIconFileFromBlocks({ { 16, 16, 1, 32, big }, { 16, 16, 1, 32, MakeDibBlock32({}) } });
    kept.clear();
    ASSERT_EQ(Read(lying, slots, nullptr, &kept), 1);
    EXPECT_EQ(slots.images[0].GetWidth(), 16);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].width, 16);
    EXPECT_EQ(kept[0].bitCount, 32);
    EXPECT_EQ(kept[0].data, big);

    // A small block we cannot decode (here a 16-bit bitmap) is kept as it is too.
    auto sixteenBit = MakeDibBlock(4, 4, 24, {}, std::vector<uint32_t>(16, kBlue), {});
    StoreU16(&sixteenBit[14], 16);
    const auto odd
        = MakeIconFileFromBlocks({ { 4, 4, 0, 16, sixteenBit }, { 16, 16, 1, 32, MakeDibBlock32({}) } });
    kept.clear();
    ASSERT_EQ(Read(odd, slots, nullptr, &kept), 1);
    EXPECT_EQ(slots.images[0].GetWidth(), 16);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].width, 4);
    EXPECT_EQ(kept[0].data, sixteenBit);
}

TEST(IconFile, CursorHotspotAndDepths)
{
    // The hotspot is that of the image read, not of a larger entry before it.
    auto cursor = MakeIconFile({ { 64, 64 }, { 32, 32 } }, 2, 7, 9);
    StoreU16(&cursor[6 + 16 + 4], 1);
    IconSlots slots(4);
    int32_t hotspot[2] = { -1, -1 };
    ASSERT_EQ(Read(cursor, slots, hotspot), 1);
    EXPECT_EQ(hotspot[0], 1);
    EXPECT_EQ(hotspot[1], 9);
    EXPECT_EQ(slots.depths[0], 32u); // a cursor's depth comes from its block

    // An icon's depth is the entry's, even over a block of another depth...
    auto icon = MakeIconFileFromBlocks(
        { { 4, 4, 1, 32, MakeDibBlock(4, 4, 24, {}, std::vector<uint32_t>(16, kBlue), {}) } });
    ASSERT_EQ(Read(icon, slots), 1);
    EXPECT_EQ(slots.depths[0], 32u);
    EXPECT_EQ(slots.Pixel(0, 3, 3), kBlue); // every mask bit clear: fully opaque
    // ...unless the entry gives none.
    StoreU16(&icon[6 + 6], 0);
    ASSERT_EQ(Read(icon, slots), 1);
    EXPECT_EQ(slots.depths[0], 24u);
}

TEST(IconFile, AGreyAndAlphaPngIsA32BitImage)
{
    // Every alpha level once; only 32 bits keep them, whatever the entry says.
    std::vector<std::pair<uint8_t, uint8_t>> pixels;
    for (int i = 0; i < 256; ++i)
        pixels.push_back({ static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i) });
    const auto png = MakeGreyAlphaPng(16, 16, pixels);
    CDib image;
    EXPECT_EQ(DecodeIconImage(png, image), 32);
    EXPECT_EQ(IconBlockBitCount(png), 32);
    for (uint16_t entryBits : { 0, 8, 16, 32 }) {
        IconSlots slots(1);
        ASSERT_EQ(Read(MakeIconFileFromBlocks({ { 16, 16, 1, entryBits, png } }), slots), 1) << entryBits;
        EXPECT_EQ(slots.depths[0], 32u) << entryBits;
        EXPECT_EQ(slots.Pixel(0, 1, 0), 0x01FEFEFEu) << entryBits;
    }
}

TEST(IconFile, DamagedFilesGiveTheirSoundImages)
{
    const auto sound = MakeIconFile({ { 16, 16, kRed }, { 32, 32, kGreen } });
    IconSlots slots(4);
    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
        int expected;
    };
    const Case cases[] = {
        { "offset past the end", 6 + 12, 0xFFFFFFF0u, 1 },
        { "size past the end", 6 + 8, 0x7FFFFFFFu, 1 },
        { "offset plus size wraps", 6 + 16 + 8, 0xFFFFFFFFu, 1 },
        { "count larger than the directory", 4, 0xFFFF, 2 },
    };
    for (const auto& c : cases) {
        auto file = sound;
        if (c.at == 4)
            StoreU16(&file[c.at], static_cast<uint16_t>(c.value));
        else
            StoreU32(&file[c.at], c.value);
        EXPECT_EQ(Read(file, slots), c.expected) << c.what;
    }
    // Truncated anywhere: never more than the sound images, never a crash.
    for (size_t n = 0; n < sound.size(); n += 97) {
        const std::vector<uint8_t> cut(sound.begin(), sound.begin() + static_cast<long>(n));
        EXPECT_LE(Read(cut, slots), 1);
    }
}

TEST(IconFile, ReadsIconsOfOtherWriters)
{
    if (!ToolPresent(kPython) || !ToolPresent(kIcotool))
        GTEST_SKIP() << "python3-pil or icoutils missing";
    TempDir dir;
    // A 16 x 16 picture with a gradient, a transparent corner and half alpha.
    const std::string script = R"(
import sys
from PIL import Image
d = sys.argv[1]
for s in (16, 32):
    im = Image.new('RGBA', (s, s))
    for y in range(s):
        for x in range(s):
            im.putpixel((x, y), (x * 8 % 256, y * 8 % 256, 100, 0 if x == y == 0 else (128 if x == 1 else 255)))
    im.save(f'{d}/p{s}.png')
big = Image.open(f'{d}/p32.png').resize((256, 256))
big.save(f'{d}/pillow.ico', sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])
)";
    ASSERT_EQ(RunTool(std::string(kPython) + " -c " + Quote(script) + " " + Quote(dir.path())), 0);
    ASSERT_EQ(RunTool(std::string(kIcotool) + " -c -o " + Quote(dir / "icotool.ico") + " "
                  + Quote(dir / "p16.png") + " " + Quote(dir / "p32.png")),
        0);

    IconSlots slots(8);
    IoResult error;
    ASSERT_EQ(ReadIconFile((dir / "icotool.ico").string(), slots.data(), 8, slots.depths.data(), nullptr,
                  nullptr, &error),
        2)
        << error.reason;
    for (int slot = 0; slot < 2; ++slot) {
        const int s = slot == 0 ? 16 : 32;
        ASSERT_EQ(slots.images[static_cast<size_t>(slot)].GetWidth(), s);
        EXPECT_EQ(slots.depths[static_cast<size_t>(slot)], 32u);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const uint32_t alpha = x == 0 && y == 0 ? 0 : (x == 1 ? 128 : 255);
                const uint32_t expected
                    = alpha << 24 | uint32_t(x * 8 % 256) << 16 | uint32_t(y * 8 % 256) << 8 | 100;
                if (alpha == 0)
                    EXPECT_EQ(slots.Pixel(slot, x, y) >> 24, 0u);
                else
                    ASSERT_EQ(slots.Pixel(slot, x, y), expected) << x << "," << y;
            }
    }

    // Pillow writes PNG entries; the 48 and 256 ones are kept, not decoded.
    std::vector<SIconRawEntry> kept;
    ASSERT_EQ(
        ReadIconFile((dir / "pillow.ico").string(), slots.data(), 8, slots.depths.data(), nullptr, &kept), 2);
    EXPECT_EQ(slots.images[0].GetWidth(), 16);
    EXPECT_EQ(slots.images[1].GetWidth(), 32);
    EXPECT_EQ(slots.depths[1], 32u);
    EXPECT_EQ(slots.Pixel(1, 5, 5) >> 24, 255u);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].width, 48);
    EXPECT_EQ(kept[1].width, 0);
    EXPECT_EQ(kept[1].data[1], 'P');

    EXPECT_EQ(ReadIconFile((dir / "none.ico").string(), slots.data(), 8, slots.depths.data(), nullptr,
                  nullptr, &error),
        0);
    EXPECT_EQ(error.failure, IoFailure::CannotRead);
}

TEST(IconFile, FailuresSayWhy)
{
    auto badType = MakeIconFile({ { 16, 16 } });
    StoreU16(&badType[2], 3);
    auto damaged = MakeIconFile({ { 16, 16 } });
    StoreU16(&damaged[22 + 14], 7); // a depth no bitmap has
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        int room;
        IoFailure failure;
    };
    const Case cases[] = {
        { "another kind of file", badType, 8, IoFailure::NotThisFormat },
        { "no room left", MakeIconFile({ { 16, 16 } }), 0, IoFailure::TooLarge },
        { "only large images", MakeIconFile({ { 48, 48 }, { 64, 64 } }), 8, IoFailure::Unsupported },
        { "no block decodes", damaged, 8, IoFailure::Damaged },
    };
    for (const auto& c : cases) {
        SIconFileData data;
        const IoResult result = ReadIconStreamData(c.file, c.room, data);
        EXPECT_EQ(result.failure, c.failure) << c.what;
        EXPECT_FALSE(result.reason.empty()) << c.what;
        EXPECT_TRUE(data.images.empty()) << c.what;
        // The array reader gives 0 and the same reason.
        IconSlots slots(8);
        IoResult arrays;
        EXPECT_EQ(
            ReadIconStream(c.file, slots.data(), c.room, slots.depths.data(), nullptr, nullptr, &arrays), 0);
        EXPECT_EQ(arrays.failure, c.failure) << c.what;
    }
}

TEST(IconFile, CutShortFilesCountTheImagesTheyLack)
{
    const auto nine = MakeIconFile(std::vector<TestImage>(9));
    const size_t block = 40 + 16 * 16 * 4 + 64;
    auto largeThenSmall = MakeIconFile({ { 48, 48 }, { 16, 16 } });
    largeThenSmall.resize(largeThenSmall.size() - 10);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        size_t images, kept, missing;
        IoFailure failure;
    };
    const Case cases[] = {
        { "whole", nine, 9, 0, 0, IoFailure::None },
        { "cut in the second image", { nine.begin(), nine.begin() + 6 + 16 * 9 + block + 100 }, 1, 0, 8,
            IoFailure::None },
        { "cut in the directory", { nine.begin(), nine.begin() + 6 + 16 * 4 + 3 }, 0, 0, 9,
            IoFailure::Damaged },
        // What is missing might have been an image to edit: the file is damaged, not only large.
        { "a large image, the small one cut", largeThenSmall, 0, 1, 1, IoFailure::Damaged },
    };
    for (const auto& c : cases) {
        SIconFileData data;
        const IoResult result = ReadIconStreamData(c.file, 256, data);
        EXPECT_EQ(result.failure, c.failure) << c.what;
        EXPECT_EQ(data.images.size(), c.images) << c.what;
        EXPECT_EQ(data.kept.size(), c.kept) << c.what;
        EXPECT_EQ(data.missing, c.missing) << c.what;
    }
}

TEST(IconFile, AnImageEndsWhereItsLayoutEndsNotWherePaddingEnds)
{
    const std::vector<uint32_t> palette { 0xC02030, 0x3040D0 };
    auto values = [](int side) {
        std::vector<uint32_t> v(static_cast<size_t>(side * side));
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        return v;
    };
    auto padded = [](std::vector<uint8_t> block, size_t by) {
        block.resize(block.size() + by, 0);
        return block;
    };
    std::vector<uint8_t> header108 = MakeDibBlock(16, 16, 32, {}, values(16), {});
    StoreU32(header108.data(), 108);
    std::vector<uint8_t> compressed = MakeDibBlock(16, 16, 8, palette, values(16), {});
    StoreU32(&compressed[16], 1);
    const std::vector<uint8_t> png = MakeGreyAlphaPng(8, 8, std::vector<std::pair<uint8_t, uint8_t>>(64));
    const std::vector<uint8_t> noEnd(png.begin(), png.end() - 12);
    std::vector<uint8_t> shortMask = MakeDibBlock(16, 16, 32, {}, values(16), {});
    shortMask.resize(shortMask.size() - 32); // a 32-bit image whose mask was shortened to fit

    struct Case
    {
        const char* what;
        std::vector<uint8_t> block;
        size_t length;
    };
    const Case cases[] = {
        { "1 bit", padded(MakeDibBlock(16, 16, 1, palette, values(16), {}), 80), 40 + 8 + 64 + 64 },
        { "4 bits", padded(MakeDibBlock(20, 10, 4, palette, values(20), {}), 128), 40 + 64 + 120 + 40 },
        { "8 bits", padded(MakeDibBlock(32, 32, 8, palette, values(32), {}), 7), 40 + 1024 + 1024 + 128 },
        { "24 bits", padded(MakeDibBlock(24, 24, 24, {}, values(24), {}), 100), 40 + 72 * 24 + 96 },
        { "32 bits", padded(MakeDibBlock(48, 48, 32, {}, values(48), {}), 1), 40 + 9216 + 384 },
        { "exact", MakeDibBlock(16, 16, 4, palette, values(16), {}), 40 + 64 + 128 + 64 },
        { "a PNG up to its IEND chunk", padded(png, 90), png.size() },
        { "a PNG cut before its end", noEnd, noEnd.size() },
        { "a mask shorter than the layout", shortMask, shortMask.size() },
        { "another header", padded(header108, 30), header108.size() + 30 },
        { "compressed", padded(compressed, 30), compressed.size() + 30 },
        { "nothing", {}, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IconBlockImageLength(c.block), c.length) << c.what;
}

namespace {

// A 16 x 16 8-bit bitmap of run lengths: each row one run of its own colour, then the end of
// the bitmap. padTo > 0 pads the block with zeros to that length.
std::vector<uint8_t> RunLengthBlock(int bits, size_t padTo)
{
    std::vector<uint8_t> runs;
    for (int row = 0; row < 16; ++row)
        for (int b : { 16, bits == 8 ? row % 3 : (row % 3) * 0x11, 0, 0 })
            runs.push_back(static_cast<uint8_t>(b));
    runs.push_back(0);
    runs.push_back(1);
    std::vector<uint8_t> out;
    AppendU32(out, 40);
    AppendU32(out, 16);
    AppendU32(out, 32);
    AppendU16(out, 1);
    AppendU16(out, static_cast<uint16_t>(bits));
    AppendU32(out, bits == 8 ? 1 : 2);
    AppendU32(out, static_cast<uint32_t>(runs.size()));
    for (int i = 0; i < 4; ++i)
        AppendU32(out, 0);
    for (uint32_t i = 0; i < (1u << bits); ++i)
        AppendU32(out, i == 0 ? 0xFF0000 : i == 1 ? 0x00FF00 : 0x0000FF);
    out.insert(out.end(), runs.begin(), runs.end());
    if (out.size() < padTo)
        out.resize(padTo, 0);
    return out;
}

} // namespace

// A compressed bitmap is never read as plain rows, however long its block: its bytes would be
// noise, and a save would write that noise in its place. It is kept and written back as it came.
TEST(IconFile, ACompressedBitmapIsKeptAsItCameWhateverItsLength)
{
    std::vector<uint8_t> bitFields = MakeDibBlock32({ 16, 16, kBlue });
    StoreU32(&bitFields[16], 3);
    for (uint32_t mask : { 0xFF0000u, 0xFF00u, 0xFFu })
        for (int i = 3; i >= 0; --i)
            bitFields.insert(bitFields.begin() + 40, static_cast<uint8_t>(mask >> (8 * i)));
    struct Case
    {
        const char* what;
        std::vector<uint8_t> block;
        uint16_t bits;
    };
    const Case cases[] = {
        { "8-bit run lengths padded to the plain layout's length", RunLengthBlock(8, 40 + 1024 + 256 + 64),
            8 },
        { "8-bit run lengths", RunLengthBlock(8, 0), 8 },
        { "4-bit run lengths padded to the plain layout's length", RunLengthBlock(4, 40 + 64 + 128 + 64), 4 },
        { "32-bit bit fields", bitFields, 32 },
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = MakeIconFileFromBlocks(
            { { 16, 16, 1, c.bits, c.block }, { 16, 16, 1, 32, MakeDibBlock32({ 16, 16, kGreen }) } });
        SIconFileData data;
        ASSERT_TRUE(ReadIconStreamData(file, 8, data));
        ASSERT_EQ(data.images.size(), 1u);
        EXPECT_EQ(data.images[0].image.GetPixels()[0], kGreen);
        ASSERT_EQ(data.kept.size(), 1u);
        EXPECT_EQ(data.kept[0].data, c.block);
        EXPECT_EQ(data.kept[0].imagesBefore, 0u);
        // Alone it is a form the program does not read, not damage.
        SIconFileData alone;
        const IoResult refused
            = ReadIconStreamData(MakeIconFileFromBlocks({ { 16, 16, 1, c.bits, c.block } }), 8, alone);
        EXPECT_EQ(refused.failure, IoFailure::Unsupported);
        EXPECT_EQ(refused.reason, kIconFormUnsupported);

        const auto saved = dir / "saved.ico";
        ASSERT_TRUE(WriteIconFileData(saved.string(), data, {}));
        SIconFileData again;
        ASSERT_TRUE(ReadIconStreamData(ReadBytes(saved), 8, again));
        ASSERT_EQ(again.kept.size(), 1u);
        EXPECT_EQ(again.kept[0].data, c.block);
        // icotool reads the header's compression too: it finds the saved block still compressed.
        if (ToolPresent(kIcotool)) {
            std::string said;
            RunTool("(" + std::string(kIcotool) + " -l " + Quote(saved) + " 2>&1)", &said);
            EXPECT_NE(said.find("compressed image data not supported"), std::string::npos) << said;
        }
    }
}

// A block is measured by its own header before it is decoded: one larger than the document takes
// is refused as large, never inflated, whatever the entry says and whatever its data hold.
TEST(IconFile, ABlockLargerThanTheDocumentTakesIsRefusedFromItsHeader)
{
    const auto png40 = MakeGreyAlphaPng(40, 40, std::vector<std::pair<uint8_t, uint8_t>>(1600, { 9, 255 }));
    // Only the signature and the header chunk: no pixel data at all.
    const std::vector<uint8_t> pngHeaderOnly(png40.begin(), png40.begin() + 33);
    std::vector<uint8_t> dibHeaderOnly = MakeDibBlock32({ 16, 16 });
    StoreU32(&dibHeaderOnly[4], 1024);
    StoreU32(&dibHeaderOnly[8], 2048);
    dibHeaderOnly.resize(40);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> block;
    };
    const Case cases[] = {
        { "a sound 40-pixel PNG", png40 },
        { "a 40-pixel PNG header without data", pngHeaderOnly },
        { "a 1024-pixel bitmap header without rows", dibHeaderOnly },
    };
    for (const Case& c : cases) {
        SIconFileData data;
        const IoResult result
            = ReadIconStreamData(MakeIconFileFromBlocks({ { 16, 16, 1, 32, c.block } }), 8, data);
        EXPECT_EQ(result.failure, IoFailure::Unsupported) << c.what;
        EXPECT_EQ(result.reason, "no image of the file is 32 x 32 pixels or smaller") << c.what;
        ASSERT_EQ(data.kept.size(), 1u) << c.what;
        EXPECT_EQ(data.kept[0].data, c.block) << c.what;
    }
    // A caller that shows larger images decodes the sound one; one that takes 32 does not.
    CDib image;
    EXPECT_EQ(DecodeIconImage(png40, image), 32);
    EXPECT_EQ(image.GetWidth(), 40);
    EXPECT_EQ(DecodeIconImage(png40, image, 32), 0);
    EXPECT_EQ(image.GetWidth(), 0);
    int64_t width = 0, height = 0;
    ASSERT_TRUE(IconBlockSize(dibHeaderOnly, width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 1024);
}

// Entries that name one block share its image: each gets its own copy, with its own entry's
// depth and hotspot, and every copy is the block's image.
TEST(IconFile, EntriesNamingOneBlockEachGetItsImage)
{
    auto file = MakeIconFileFromBlocks(
        { { 16, 16, 3, 4, MakeDibBlock32({ 16, 16, kRed }) }, { 16, 16, 5, 6, {} }, { 16, 16, 7, 8, {} } },
        2);
    for (size_t e = 1; e < 3; ++e) {
        StoreU32(&file[6 + 16 * e + 8], LoadU32(&file[6 + 8]));
        StoreU32(&file[6 + 16 * e + 12], LoadU32(&file[6 + 12]));
    }
    SIconFileData data;
    ASSERT_TRUE(ReadIconStreamData(file, 8, data));
    ASSERT_EQ(data.images.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(data.images[i].image.GetPixels()[0], kRed) << i;
        EXPECT_EQ(data.images[i].hotspot.x, 3 + 2 * int(i)) << i;
        EXPECT_EQ(data.images[i].bitCount, 32u) << i;
    }
    data.images[0].image.GetPixels()[0] = kBlue; // the copies are the images' own
    EXPECT_EQ(data.images[1].image.GetPixels()[0], kRed);
}

// A block's headers tell what decoding it gives without decoding it: a bitmap's exactly, a PNG's
// wherever its compressed rows inflate. The search lists libraries by them.
TEST(IconFile, ABlocksHeadersTellWhatDecodingItGives)
{
    struct Case
    {
        std::string what;
        std::vector<uint8_t> block;
        int maxSide = kMaxDecodedIconSide;
    };
    std::vector<Case> cases;
    const std::vector<uint32_t> palette { 0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00 };
    for (const int depth : { 1, 4, 8, 24, 32 })
        for (const auto& [w, h] : { std::pair(16, 16), std::pair(32, 24), std::pair(7, 3) })
            cases.push_back(
                { std::to_string(depth) + "-bit bitmap " + std::to_string(w) + "x" + std::to_string(h),
                    MakeDibBlock(w, h, depth, palette, std::vector<uint32_t>(size_t(w * h), 1), {}) });
    const std::vector<uint8_t> dib = MakeDibBlock32({ 32, 32, 0xFF102030 });
    auto bent = [](std::vector<uint8_t> block, size_t at, uint32_t word) {
        StoreU32(&block[at], word);
        return block;
    };
    cases.push_back({ "bitmap past the caller's side", dib, 16 });
    cases.push_back({ "bitmap of run lengths", bent(dib, 16, 1) });
    cases.push_back({ "bitmap of no rows", bent(dib, 8, 1) });
    cases.push_back({ "bitmap of negative width", bent(dib, 4, 0xFFFFFFE0u) });
    cases.push_back({ "2-bit bitmap", bent(dib, 12, 0x00020001u) });
    cases.push_back({ "bitmap cut inside its mask", { dib.begin(), dib.end() - 1 } });
    cases.push_back({ "bitmap header alone", { dib.begin(), dib.begin() + 40 } });

    // PNGs of every layout our writer makes, and a grey-and-alpha one.
    std::vector<uint32_t> pixels(24 * 16, 0xFF336699);
    pixels[5] = 0x00000000;
    const PictureView view { pixels.data(), 24, 16, 24 };
    std::vector<uint8_t> indices(24 * 16, 1);
    for (const auto& [what, image] : { std::pair<std::string, PngImage>("RGBA PNG", MakeRgbaPngImage(view)),
             std::pair<std::string, PngImage>("keyed RGB PNG", MakeRgbPngImage(view)),
             std::pair<std::string, PngImage>(
                 "4-bit palette PNG", MakePalettePngImage(indices.data(), 24, 16, { 0, 0xFF00FF00 }, 4)),
             std::pair<std::string, PngImage>(
                 "8-bit palette PNG", MakePalettePngImage(indices.data(), 24, 16, { 0, 0xFF00FF00 }, 8)) }) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(EncodePng(image, 0, 6, png)) << what;
        cases.push_back({ what, png });
    }
    const std::vector<uint8_t> grey
        = MakeGreyAlphaPng(16, 16, std::vector<std::pair<uint8_t, uint8_t>>(256, { 9, 200 }));
    cases.push_back({ "grey and alpha PNG", grey });
    auto bentByte = [](std::vector<uint8_t> block, size_t at, uint8_t value) {
        block[at] = value;
        return block;
    };
    cases.push_back({ "PNG past the caller's side", grey, 8 });
    cases.push_back({ "PNG of a depth its colour type has not", bentByte(grey, 24, 4) });
    cases.push_back({ "PNG of no colour type", bentByte(grey, 25, 5) });
    cases.push_back({ "PNG without its signature's first byte", bentByte(grey, 0, 0x88) });
    cases.push_back({ "PNG whose first chunk is no header", bentByte(grey, 12, 'i') });
    cases.push_back({ "PNG cut inside its end chunk", { grey.begin(), grey.end() - 1 } });
    cases.push_back({ "PNG cut inside its data", { grey.begin(), grey.begin() + 60 } });

    size_t sound = 0;
    for (const Case& c : cases) {
        CDib image;
        const int bits = DecodeIconImage(c.block, image, c.maxSide);
        int width = -1, height = -1;
        EXPECT_EQ(IconBlockShape(c.block, width, height, c.maxSide), bits) << c.what;
        EXPECT_EQ(std::pair(width, height), std::pair(image.GetWidth(), image.GetHeight())) << c.what;
        sound += bits > 0 ? 1 : 0;
    }
    // Both kinds of outcome were met.
    EXPECT_GT(sound, 15u);
    EXPECT_GT(cases.size() - sound, 10u);

    // Damaged compressed rows are met only by decoding them: the headers take the PNG as whole.
    std::vector<uint8_t> noise = grey;
    const size_t data = 8 + 25 + 8; // past the signature, the header chunk and IDAT's length and type
    noise[data + 2] ^= 0x06; // the first deflate block's type: one that does not exist
    CDib image;
    EXPECT_EQ(DecodeIconImage(noise, image), 0);
    int width = 0, height = 0;
    EXPECT_EQ(IconBlockShape(noise, width, height), 32);
    EXPECT_EQ(std::pair(width, height), std::pair(16, 16));
}

// Of the images a new document takes, only the chosen ones are decoded into images; every other
// entry is kept as it came, in its place among them, even when it shares its block with a chosen one.
TEST(IconFile, ImagesNotChosenAreKeptInTheirPlaces)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<size_t> chosen;
        std::vector<int> images; // widths
        std::vector<size_t> keptBefore; // each kept entry's imagesBefore
        size_t unchosen;
    };
    const std::vector<uint8_t> sizes
        = MakeIconFile({ { 16, 16, 0xFF160000 }, { 48, 48, 0xFF480000 }, { 32, 32, 0xFF320000 }, { 24, 24, 0xFF240000 } });
    const Case cases[] = {
        { "every image", sizes, { 0, 1, 2 }, { 16, 32, 24 }, { 1 }, 0 },
        { "the first and the last", sizes, { 2, 0 }, { 16, 24 }, { 1, 1 }, 1 },
        { "one", sizes, { 1 }, { 32 }, { 0, 0, 1 }, 2 },
        { "a shared block, the middle entry", MakeIconFileNamingOneBlock(3), { 1 }, { 32 }, { 0, 1 }, 2 },
        { "a shared block, the last entry", MakeIconFileNamingOneBlock(3), { 2 }, { 32 }, { 0, 0 }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SIconFileData data;
        ASSERT_TRUE(ReadChosenDocumentImages({ c.file.data(), c.file.size() }, c.chosen, data));
        std::vector<int> widths;
        for (const SIconImage& image : data.images)
            widths.push_back(image.image.GetWidth());
        EXPECT_EQ(widths, c.images);
        std::vector<size_t> before;
        for (const SIconRawEntry& entry : data.kept)
            before.push_back(entry.imagesBefore);
        EXPECT_EQ(before, c.keptBefore);
        EXPECT_EQ(data.unchosen, c.unchosen);
        EXPECT_EQ(data.pastRoom, 0u);
    }
    // Past the first 256 images: kept for want of room, whatever was chosen.
    std::vector<TestImage> many(258, TestImage { 16, 16, 0xFF102030 });
    const std::vector<uint8_t> file = MakeIconFile(many);
    SIconFileData data;
    ASSERT_TRUE(ReadChosenDocumentImages({ file.data(), file.size() }, { 0, 255 }, data));
    EXPECT_EQ(data.images.size(), 2u);
    EXPECT_EQ(data.unchosen, 254u);
    EXPECT_EQ(data.pastRoom, 2u);
    EXPECT_EQ(data.kept.size(), 256u);
}
