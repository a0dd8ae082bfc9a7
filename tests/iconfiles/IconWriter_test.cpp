/*
 * Exercises the icon and cursor writer end to end. Images are built with Paint, with explicit
 * pixels or from synthetic blocks, then written through WriteIconStream, WriteIconFile,
 * WriteIconStreamData or the SaveCurrentImageAs* calls. Each result is checked either by reading
 * raw directory fields (16-byte entries after the 6-byte header) or by reading it back with
 * ReadIconStream/ReadIconStreamData and comparing pixels. Where icotool and Python with Pillow are
 * present, their listings and decoded pixels are compared with ours; otherwise those tests skip.
 */
#include "IconBytes.h"
#include "IconSlots.h"
#include "ToolRunner.h"
#include "iconfiles/IconWriter.h"
#include "image/Dib.h"
#include "image/Quantizer.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <regex>

using namespace qn::test;

namespace {

// A test picture: a colour gradient, a transparent corner, half-transparent column.
void Paint(CDib& image, int side)
{
    ASSERT_TRUE(image.Create(side, side, true));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Pixel (0,0) gets alpha 0, the whole column x == 1 alpha 128 and everything else 255;
            // red is x*7, green y*5 and blue a constant 100, so (1,3) becomes 0x80070F64.
            const uint32_t alpha = x == 0 && y == 0 ? 0 : (x == 1 ? 128 : 255);
            // The stride is added to an index into the pixel array, so it counts pixels here, not
            // bytes.
            image.GetPixels()[y * image.GetStride() + x]
                = alpha << 24 | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | 100;
        }
}

// Only images.size() is passed as the count, so depths must hold at least as many values; EXPECT
// rather than ASSERT lets the caller go on checking whatever bytes were produced.
std::vector<uint8_t> Write(const std::vector<const CDib*>& images, const std::vector<uint32_t>& depths,
    uint16_t type = kIconType, int hx = 0, int hy = 0, const SIconEncodeOptions& options = {})
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(WriteIconStream(
        out, images.data(), depths.data(), static_cast<int>(images.size()), type, hx, hy, options));
    return out;
}

// Entries are 16 bytes each after the 6-byte header; offset 8 is the block size, 12 the block
// offset, and 4 and 6 hold planes and bit count for icons or the hotspot for cursors, so entry 1
// offset 12 reads byte 34.
uint32_t EntryField32(const std::vector<uint8_t>& file, int entry, int offset)
{
    return LoadU32(&file[static_cast<size_t>(6 + 16 * entry + offset)]);
}

uint16_t EntryField16(const std::vector<uint8_t>& file, int entry, int offset)
{
    return LoadU16(&file[static_cast<size_t>(6 + 16 * entry + offset)]);
}

} // namespace

TEST(IconWriter, BlockSizesAndOffsets)
{
    CDib a16, b32, c256;
    Paint(a16, 16);
    Paint(b32, 32);
    Paint(c256, 256);
    struct Case
    {
        const CDib* image;
        uint32_t depth;
        uint32_t size; // 0: a PNG block
    };
    // Sizes are header 40, palette, colour rows padded to 4 bytes, then the 1-bit mask: 16 x 16 at
    // 4 bits is 40 + 64 + 16*8 + 16*4 = 296, and 32 x 32 at 8 bits is 40 + 1024 + 1024 + 128 =
    // 2216; 256 wide is a bitmap at 4 bits but a PNG block at 8 bits and above.
    const Case cases[] = {
        { &a16, 1, 2 * 64 + 48 },
        { &a16, 4, 296 },
        { &b32, 8, 2216 },
        { &b32, 24, 128 + 3072 + 40 },
        { &b32, 32, 4096 + 128 + 40 },
        { &c256, 4, 32768 + 8192 + 104 },
        { &c256, 8, 0 },
        { &c256, 24, 0 },
        { &c256, 32, 0 },
        // A depth no encoder has is written at 24 bits, and the entry says so.
        { &b32, 16, 128 + 3072 + 40 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const auto file = Write({ c.image }, { c.depth });
        if (c.size) {
            EXPECT_EQ(EntryField32(file, 0, 8), c.size);
            // With one entry, byte 22 is the start of the first block, and a bitmap block starts
            // with its 40-byte header size.
            EXPECT_EQ(LoadU32(&file[22]), 40u); // a bitmap header
        } else {
            // The PNG signature's second byte is 'P'.
            EXPECT_EQ(file[22 + 1], 'P');
        }
        // The file ends exactly where its single block ends.
        EXPECT_EQ(file.size(), 22 + EntryField32(file, 0, 8));
        // The width byte cannot hold 256, so that width is written as 0.
        EXPECT_EQ(file[6], c.image->GetWidth() == 256 ? 0 : c.image->GetWidth());
        // Byte 8 is the entry's colour count: 2 at 1 bit, 16 at 4 bits, 0 for every larger depth.
        EXPECT_EQ(file[8], c.depth == 1 ? 2 : c.depth == 4 ? 16 : 0);
        const uint16_t written = c.depth == 16 ? 24 : static_cast<uint16_t>(c.depth);
        EXPECT_EQ(EntryField16(file, 0, 6), written);
        if (c.size) {
            // The bit count at offset 14 of the bitmap header agrees with the directory entry.
            EXPECT_EQ(LoadU16(&file[22 + 14]), written);
        }
    }

    // Offsets grow by each block's size.
    const auto pair = Write({ &a16, &b32 }, { 4, 8 });
    // The first block starts after 6 + 2*16 = 38 bytes and the second after 38 + 296 = 334; the
    // file then ends at 334 + 2216.
    EXPECT_EQ(EntryField32(pair, 0, 12), 38u);
    EXPECT_EQ(EntryField32(pair, 1, 12), 334u);
    EXPECT_EQ(pair.size(), 334u + 2216u);
}

TEST(IconWriter, AlphaLevelMatteAndTwoColourRule)
{
    // Pixels: alpha 84, alpha 85, visible red, visible dark grey, black at alpha 128.
    CDib image;
    ASSERT_TRUE(image.Create(5, 1, true));
    // At 32 bits every pixel must come back unchanged; below that, alpha 84 becomes fully
    // transparent while alpha 85 stays visible.
    const uint32_t pixels[] = { 0x54FFFFFF, 0x55FFFFFF, 0xFFFF0000, 0xFF404040, 0x80000000 };
    std::copy(std::begin(pixels), std::end(pixels), image.GetPixels());
    const CDib* images[] = { &image };
    for (uint32_t depth : { 1u, 4u, 8u, 24u, 32u }) {
        SCOPED_TRACE(depth);
        std::vector<uint8_t> file;
        ASSERT_TRUE(WriteIconStream(file, images, &depth, 1, kIconType, 0, 0, SIconEncodeOptions {}));
        IconSlots slots(1);
        // The return value is the number of images read, and the depth each was stored at goes
        // into slots.depths.
        ASSERT_EQ(ReadIconStream(file, slots.data(), 1, slots.depths.data(), nullptr), 1);
        EXPECT_EQ(slots.depths[0], depth);
        if (depth == 32) {
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(slots.Pixel(0, x, 0), pixels[x]);
            continue;
        }
        EXPECT_EQ(slots.Pixel(0, 0, 0), 0u);
        EXPECT_NE(slots.Pixel(0, 1, 0), 0u);
        if (depth == 1) {
            EXPECT_EQ(slots.Pixel(0, 2, 0), 0xFFFFFFFFu); // red is bright enough for white
            EXPECT_EQ(slots.Pixel(0, 3, 0), 0xFF000000u);
        }
        if (depth == 24) {
            // 128/255 of black over white leaves 255 * 127/255 = 127, hence 0x7F in each channel.
            EXPECT_EQ(slots.Pixel(0, 4, 0), 0xFF7F7F7Fu); // black at half alpha over the white matte
        }
    }
}

TEST(IconWriter, CursorsKeepTheirHotspot)
{
    CDib a, b;
    Paint(a, 16);
    Paint(b, 32);
    struct Case
    {
        int x, y;
        uint16_t ex16, ey16, ex32, ey32;
    };
    // The hotspot is kept when it fits, -1 becomes 0, and a point past the image is held to the
    // last row or column of each size: (20,40) gives (15,15) at 16 pixels and (20,31) at 32.
    const Case cases[] = { { 5, 7, 5, 7, 5, 7 }, { -1, -1, 0, 0, 0, 0 }, { 20, 40, 15, 15, 20, 31 } };
    for (const auto& c : cases) {
        const auto file = Write({ &a, &b }, { 32, 32 }, kCursorType, c.x, c.y);
        // Bytes 2-3 of the header hold the file type.
        EXPECT_EQ(LoadU16(&file[2]), kCursorType);
        EXPECT_EQ(EntryField16(file, 0, 4), c.ex16);
        EXPECT_EQ(EntryField16(file, 0, 6), c.ey16);
        EXPECT_EQ(EntryField16(file, 1, 4), c.ex32);
        EXPECT_EQ(EntryField16(file, 1, 6), c.ey32);
    }
    const auto icon = Write({ &a }, { 32 }, kIconType, 5, 7);
    EXPECT_EQ(LoadU16(&icon[2]), kIconType);
    // An icon ignores the hotspot it is given: fields 4 and 6 hold 1 plane and the 32-bit depth.
    EXPECT_EQ(EntryField16(icon, 0, 4), 1);
    EXPECT_EQ(EntryField16(icon, 0, 6), 32);
}

TEST(IconWriter, FailedSaveLeavesTheOldFile)
{
    TempDir dir;
    const auto path = dir / "old.ico";
    // Existing bytes that a failed save must leave untouched.
    WriteBytes(path, { 1, 2, 3 });
    CDib good, empty;
    Paint(good, 16);
    // The second image was never created, so a two-image save cannot encode it and must fail as
    // Unsupported.
    const CDib* images[] = { &good, &empty };
    const uint32_t depths[] = { 32, 32 };
    IoResult error;
    EXPECT_FALSE(WriteIconFile(path.string(), images, depths, 2, kIconType, 0, 0, {}, {}, &error));
    EXPECT_EQ(error.failure, IoFailure::Unsupported);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t> { 1, 2, 3 }));
    // A path in a directory that does not exist fails as CannotWrite rather than Unsupported.
    EXPECT_FALSE(WriteIconFile(
        (dir / "no" / "such.ico").string(), images, depths, 1, kIconType, 0, 0, {}, {}, &error));
    EXPECT_EQ(error.failure, IoFailure::CannotWrite);
    // A count of 1 writes only the good image.
    EXPECT_TRUE(WriteIconFile(path.string(), images, depths, 1, kIconType, 0, 0, {}));
    // One 16 x 16 image at 32 bits: 22 bytes of header and directory, 40 of bitmap header, 16*16*4
    // = 1024 of colour and 16 rows of 4 mask bytes.
    EXPECT_EQ(ReadBytes(path).size(), 22u + 40 + 1024 + 64);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left

    // Single-image saves: 32 x 32 at 32 bits is 4286 bytes; -1 makes an icon.
    CDib big;
    Paint(big, 32);
    // 22 + 40 + 32*32*4 + 32*4 = 4286.
    EXPECT_TRUE(SaveCurrentImageAsIcon32(path.string(), big, -1, 0, {}));
    EXPECT_EQ(ReadBytes(path).size(), 4286u);
    // A hotspot of (3,4) makes this save a cursor whose entry holds x = 3.
    EXPECT_TRUE(SaveCurrentImageAsIcon8((dir / "c.cur").string(), big, 3, 4, {}));
    const auto cur = ReadBytes(dir / "c.cur");
    EXPECT_EQ(LoadU16(&cur[2]), kCursorType);
    EXPECT_EQ(EntryField16(cur, 0, 4), 3);
}

TEST(IconWriter, IndependentToolsAgree)
{
    if (!ToolPresent(kIcotool) || !ToolPresent(kPython))
        GTEST_SKIP() << "icoutils or python3-pil missing";
    TempDir dir;
    CDib i16, i32, i256;
    Paint(i16, 16);
    Paint(i32, 32);
    Paint(i256, 256);
    struct Case
    {
        const CDib* image;
        uint32_t depth;
    };
    const Case cases[]
        = { { &i16, 1 }, { &i16, 4 }, { &i32, 8 }, { &i32, 24 }, { &i32, 32 }, { &i256, 32 }, { &i256, 8 } };
    for (uint16_t type : { kIconType, kCursorType }) {
        std::vector<const CDib*> images;
        std::vector<uint32_t> depths;
        for (const auto& c : cases) {
            images.push_back(c.image);
            depths.push_back(c.depth);
        }
        const auto path = dir / (type == kIconType ? "all.ico" : "all.cur");
        ASSERT_TRUE(WriteIconFile(
            path.string(), images.data(), depths.data(), static_cast<int>(images.size()), type, 3, 4, {}));
        std::string listing;
        ASSERT_EQ(RunTool(std::string(kIcotool) + " -l " + Quote(path), &listing), 0);
        // Captures index, width, height and bit depth from each icotool listing line.
        const std::regex line(R"(--index=(\d+) --width=(\d+) --height=(\d+) --bit-depth=(\d+).*)");
        size_t n = 0;
        for (std::sregex_iterator it(listing.begin(), listing.end(), line), end; it != end; ++it, ++n) {
            ASSERT_LT(n, std::size(cases));
            const auto& c = cases[n];
            EXPECT_EQ(std::stoi((*it)[2]), c.image->GetWidth());
            EXPECT_EQ(std::stoi((*it)[3]), c.image->GetHeight());
            // PNG entries are listed with the PNG's own depth.
            if (c.image->GetWidth() != 256 || type == kIconType) {
                // Depth is compared for every icon entry and for cursor entries narrower than 256.
                EXPECT_EQ(std::stoul((*it)[4]), c.depth) << listing;
            }
            if (type == kCursorType) {
                // Every size here is at least 16, so (3,4) fits each image and is expected
                // unchanged.
                EXPECT_NE(it->str().find("--hotspot-x=3 --hotspot-y=4"), std::string::npos) << it->str();
            } else
                EXPECT_EQ(it->str().find("--cursor"), std::string::npos);
        }
        EXPECT_EQ(n, std::size(cases)) << listing;

        // icotool takes every image out, each with the pixels our reader finds in it.
        std::string said;
        const auto pngs = IcotoolExtract(path, dir / ("out" + std::to_string(type)), &said);
        ASSERT_EQ(pngs.size(), std::size(cases)) << said;
        const auto file = ReadBytes(path);
        for (size_t i = 0; i < pngs.size(); ++i) {
            SCOPED_TRACE(pngs[i].filename().string());
            CDib ours, theirs;
            // The block is cut from the file using the entry's offset (field 12) and size (field
            // 8).
            const ByteSpan block = ByteSpan(file).subspan(
                EntryField32(file, static_cast<int>(i), 12), EntryField32(file, static_cast<int>(i), 8));
            ASSERT_GT(DecodeIconImage(block, ours), 0);
            ASSERT_TRUE(theirs.LoadPng(pngs[i].string(), 0, true));
            ASSERT_EQ(theirs.GetWidth(), ours.GetWidth());
            ASSERT_EQ(theirs.GetHeight(), ours.GetHeight());
            for (int p = 0; p < ours.GetWidth() * ours.GetHeight(); ++p) {
                const uint32_t mine = ours.GetPixels()[p], other = theirs.GetPixels()[p];
                // Only the alpha of a fully transparent pixel is compared, since its colour bits
                // need not match.
                if (mine >> 24 == 0)
                    ASSERT_EQ(other >> 24, 0u) << p;
                else
                    ASSERT_EQ(other, mine) << p;
            }
        }
    }

    // Pillow decodes our 32-bit images to the same pixels.
    const auto path = dir / "p.ico";
    const CDib* images[] = { &i32, &i256 };
    const uint32_t depths[] = { 32, 32 };
    ASSERT_TRUE(WriteIconFile(path.string(), images, depths, 2, kIconType, 0, 0, {}));
    for (const CDib* image : images) {
        const int s = image->GetWidth();
        const auto raw = dir / ("raw" + std::to_string(s));
        // The script sets im.size to pick the entry of that size, then writes that entry's raw
        // RGBA bytes to the second path.
        const std::string script
            = "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.size = ("
            + std::to_string(s) + ", " + std::to_string(s)
            + ")\nim.load()\nopen(sys.argv[2], 'wb').write(im.convert('RGBA').tobytes())\n";
        ASSERT_EQ(
            RunTool(std::string(kPython) + " -c " + Quote(script) + " " + Quote(path) + " " + Quote(raw)), 0);
        const auto rgba = ReadBytes(raw);
        ASSERT_EQ(rgba.size(), size_t(4 * s * s));
        for (int i = 0; i < s * s; ++i) {
            const uint32_t ours = image->GetPixels()[i];
            // Pillow's R, G, B, A byte order is rebuilt into the alpha-high layout that Paint
            // writes.
            const uint32_t theirs = uint32_t(rgba[4 * i + 3]) << 24 | uint32_t(rgba[4 * i]) << 16
                | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
            if (ours >> 24 == 0)
                ASSERT_EQ(theirs >> 24, 0u) << i;
            else
                ASSERT_EQ(theirs, ours) << s << " pixel " << i;
        }
    }
}

TEST(IconWriter, KeptEntriesSurviveASave)
{
    if (!ToolPresent(kPython) || !ToolPresent(kIcotool))
        GTEST_SKIP() << "python3-pil or icoutils missing";
    TempDir dir;
    // Pillow writes one 256-pixel source at four sizes into one file.
    const std::string script
        = "import sys\nfrom PIL import Image\nim = Image.new('RGBA', (256, 256), (9, 99, 199, 255))\n"
          "im.save(sys.argv[1], sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])\n";
    const auto path = dir / "modern.ico";
    ASSERT_EQ(RunTool(std::string(kPython) + " -c " + Quote(script) + " " + Quote(path)), 0);
    IconSlots slots(8);
    std::vector<SIconRawEntry> kept;
    // Of the four entries, two are read as images and two come back as raw kept entries; the
    // listing below finds 48 and 256 among the saved entries.
    ASSERT_EQ(ReadIconFile(path.string(), slots.data(), 8, slots.depths.data(), nullptr, &kept), 2);
    ASSERT_EQ(kept.size(), 2u);

    const auto saved = dir / "saved.ico";
    const CDib* images[] = { &slots.images[0], &slots.images[1] };
    // The kept raw entries are passed to the writer next to the two decoded images.
    ASSERT_TRUE(WriteIconFile(saved.string(), images, slots.depths.data(), 2, kIconType, 0, 0, {}, kept));
    std::string listing;
    ASSERT_EQ(RunTool(std::string(kIcotool) + " -l " + Quote(saved), &listing), 0);
    EXPECT_NE(listing.find("--width=48 --height=48"), std::string::npos) << listing;
    EXPECT_NE(listing.find("--width=256 --height=256"), std::string::npos) << listing;

    std::vector<SIconRawEntry> keptAgain;
    IconSlots again(8);
    ASSERT_EQ(ReadIconFile(saved.string(), again.data(), 8, again.depths.data(), nullptr, &keptAgain), 2);
    ASSERT_EQ(keptAgain.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Kept blocks come through a save byte for byte, with their width and depth unchanged.
        EXPECT_EQ(keptAgain[i].data, kept[i].data);
        EXPECT_EQ(keptAgain[i].width, kept[i].width);
        EXPECT_EQ(keptAgain[i].bitCount, kept[i].bitCount);
    }
}

TEST(IconWriter, PictureSavesOfTheCurrentImage)
{
    TempDir dir;
    CDib image;
    ASSERT_TRUE(image.Create(3, 1, true));
    image.GetPixels()[0] = 0x54FF0000; // below the alpha level
    image.GetPixels()[1] = 0xFF0000FF;
    image.GetPixels()[2] = 0x80000000; // black at half alpha
    // A copy taken before saving, to show at the end that no save alters its input.
    const CDib before = [&] {
        CDib c;
        image.CopyTo(&c);
        return c;
    }();
    // The expectations below read 85 as the alpha level and 0xFFFFFF as the matte colour.
    const SIconEncodeOptions options { 85, 0xFFFFFF };
    struct Case
    {
        const char* name;
        bool (*save)(const std::string&, const CDib&, const SIconEncodeOptions&);
        uint32_t first, third;
    };
    // A 24-bit BMP cannot hold transparency, so the pixel below the alpha level becomes matte
    // white; 24-bit PNG and GIF keep it transparent; a 32-bit PNG keeps every pixel exactly.
    const Case cases[] = {
        { "a.bmp",
            [](const std::string& p, const CDib& i, const SIconEncodeOptions& o) {
                return SaveCurrentImageAsBmp(p, i, 24, o);
            },
            0xFFFFFFFF, 0xFF7F7F7F },
        { "a.png",
            [](const std::string& p, const CDib& i, const SIconEncodeOptions& o) {
                return SaveCurrentImageAsPng(p, i, 24, o);
            },
            0, 0xFF7F7F7F },
        { "b.png",
            [](const std::string& p, const CDib& i, const SIconEncodeOptions& o) {
                return SaveCurrentImageAsPng(p, i, 32, o);
            },
            0x54FF0000, 0x80000000 },
        { "a.gif",
            [](const std::string& p, const CDib& i, const SIconEncodeOptions& o) {
                return SaveCurrentImageAsGif(p, i, o);
            },
            0, 0xFF7F7F7F },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = (dir / c.name).string();
        ASSERT_TRUE(c.save(path, image, options));
        CDib back;
        ASSERT_GT(back.Load(path, true), 0);
        ASSERT_EQ(back.GetWidth(), 3);
        const uint32_t first = back.GetPixels()[0];
        // An expected value of 0 means only the alpha is compared, since a transparent pixel's
        // colour is not fixed.
        EXPECT_EQ(c.first == 0 ? first >> 24 : first, c.first);
        EXPECT_EQ(back.GetPixels()[1], 0xFF0000FFu);
        EXPECT_EQ(back.GetPixels()[2], c.third);
    }
    // JPEG is lossy, so only a successful save and a non-empty file are checked.
    EXPECT_TRUE(SaveCurrentImageAsJpeg((dir / "a.jpg").string(), image, true, 90, options));
    EXPECT_GT(std::filesystem::file_size(dir / "a.jpg"), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(image.GetPixels()[i], before.GetPixels()[i]); // the document's image is untouched
}

TEST(IconWriter, OddSizesRoundTripAtEveryDepth)
{
    // Colours every depth holds exactly: black, white and the pure primaries.
    const uint32_t palette[] = { 0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF };
    for (auto [w, h] :
        { std::pair { 1, 1 }, { 3, 5 }, { 7, 2 }, { 9, 9 }, { 31, 4 }, { 32, 17 }, { 17, 32 } }) {
        CDib image;
        ASSERT_TRUE(image.Create(w, h, true));
        for (int i = 0; i < w * h; ++i)
            image.GetPixels()[i] = i % 6 == 5 ? 0 : palette[i % 5];
        for (uint32_t depth : { 1u, 4u, 8u, 24u, 32u }) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(depth));
            const auto file = Write({ &image }, { depth });
            // Equal sizes show these odd sizes are stored as bitmap blocks at every depth.
            EXPECT_EQ(file.size(), 22 + IconDibBlockSize(w, h, static_cast<int>(depth)));
            IconSlots slots(1);
            ASSERT_EQ(ReadIconStream(file, slots.data(), 1, slots.depths.data(), nullptr), 1);
            ASSERT_EQ(slots.images[0].GetWidth(), w);
            ASSERT_EQ(slots.images[0].GetHeight(), h);
            for (int i = 0; i < w * h; ++i) {
                const uint32_t p = image.GetPixels()[i];
                uint32_t expected = p;
                if (depth == 1 && p != 0)
                    expected = (p & 0xFFFFFF) == 0 ? 0xFF000000 : 0xFFFFFFFF;
                ASSERT_EQ(slots.Pixel(0, i % w, i / w), expected) << i;
            }
        }
    }
}

namespace {

// A cursor in the sizes cursor themes ship, each size clicking at its own centre.
struct SizedHotspot
{
    int side;
    int hotspot;
};
// Each hotspot is side / 2 - 1, so 96 clicks at 47 and 24 at 11.
constexpr SizedHotspot kThemeSizes[] = { { 96, 47 }, { 64, 31 }, { 48, 23 }, { 32, 15 }, { 24, 11 } };

// Builds a five-entry cursor stream of 32-bit bitmap blocks of one colour, each entry carrying its
// own hotspot.
std::vector<uint8_t> MakeThemeCursor(uint32_t colour = 0xFF204060)
{
    std::vector<RawEntry> entries;
    for (const auto& s : kThemeSizes)
        entries.push_back({ s.side, s.side, static_cast<uint16_t>(s.hotspot),
            static_cast<uint16_t>(s.hotspot), MakeDibBlock32({ s.side, s.side, colour }) });
    return MakeIconFileFromBlocks(entries, kCursorType);
}

// Width -> (hotspot x, hotspot y) of every entry of a cursor stream, read straight from its directory.
std::map<int, std::pair<int, int>> EntryHotspots(ByteSpan stream)
{
    std::map<int, std::pair<int, int>> out;
    const int count = LoadU16(&stream[4]);
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = &stream[static_cast<size_t>(6 + 16 * i)];
        // A width byte of 0 stands for 256; fields 4 and 6 are the cursor's hotspot.
        out[e[0] ? e[0] : 256] = { LoadU16(e + 4), LoadU16(e + 6) };
    }
    return out;
}

} // namespace

TEST(IconWriter, EveryCursorSizeKeepsItsOwnHotspot)
{
    const auto original = MakeThemeCursor();
    SIconFileData data;
    // The 32 and 24 entries come back as images, in file order, and the 96, 64 and 48 entries as
    // kept raw entries, each with its hotspot.
    ASSERT_TRUE(ReadIconStreamData(original, 256, data));
    EXPECT_EQ(data.type, kCursorType);
    ASSERT_EQ(data.images.size(), 2u);
    EXPECT_EQ(data.images[0].hotspot, (POINT { 15, 15 }));
    EXPECT_EQ(data.images[1].hotspot, (POINT { 11, 11 }));
    ASSERT_EQ(data.kept.size(), 3u);
    EXPECT_EQ(data.kept[0].hotspot, (POINT { 47, 47 }));
    EXPECT_EQ(data.kept[2].hotspot, (POINT { 23, 23 }));

    std::vector<uint8_t> written;
    ASSERT_TRUE(WriteIconStreamData(written, data, {}));
    // Both maps are keyed by width, so every size must keep its hotspot whatever order the writer
    // puts entries in.
    EXPECT_EQ(EntryHotspots(written), EntryHotspots(original));
    // Written back and read again, nothing has moved.
    SIconFileData again;
    ASSERT_TRUE(ReadIconStreamData(written, 256, again));
    ASSERT_EQ(again.images.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(again.images[i].hotspot, data.images[i].hotspot);
        EXPECT_EQ(again.images[i].image.GetPixels()[5], 0xFF204060u);
    }
    ASSERT_EQ(again.kept.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again.kept[i].hotspot, data.kept[i].hotspot);
        EXPECT_EQ(again.kept[i].data, data.kept[i].data);
    }

    // The in-memory checks above are already recorded when this skip ends the test.
    if (!ToolPresent(kIcotool))
        GTEST_SKIP() << "icoutils missing";
    TempDir dir;
    const auto path = dir / "theme.cur";
    ASSERT_TRUE(WriteIconFileData(path.string(), data, {}));
    std::string listing;
    ASSERT_EQ(RunTool(std::string(kIcotool) + " -l " + Quote(path), &listing), 0);
    for (const auto& s : kThemeSizes) {
        const std::string side = std::to_string(s.side), hot = std::to_string(s.hotspot);
        EXPECT_NE(listing.find("--width=" + side + " --height=" + side), std::string::npos) << listing;
        EXPECT_NE(listing.find("--hotspot-x=" + hot + " --hotspot-y=" + hot), std::string::npos) << listing;
    }
}

TEST(IconWriter, ValueWritersReportWhyTheyFail)
{
    std::vector<uint8_t> out;
    SIconFileData empty;
    // No images and no kept entries is Unsupported.
    EXPECT_EQ(WriteIconStreamData(out, empty, {}).failure, IoFailure::Unsupported);
    SIconFileData blank;
    blank.images.emplace_back(); // an image without pixels cannot be encoded
    EXPECT_EQ(WriteIconStreamData(out, blank, {}).failure, IoFailure::Unsupported);
    SIconFileData many;
    // 65536 entries cannot be counted in the header's 16-bit field, so the writer reports
    // TooLarge.
    many.kept.resize(UINT16_MAX + 1);
    for (SIconRawEntry& kept : many.kept)
        kept.data = { 0 };
    EXPECT_EQ(WriteIconStreamData(out, many, {}).failure, IoFailure::TooLarge);
    // out was shared by all three calls, so none of the failures left bytes in it.
    EXPECT_TRUE(out.empty());
}

TEST(IconWriter, AKeptEntryOfNoBytesIsNoImageOfTheFile)
{
    // A library may hold an image of no bytes; an icon file has no entry for it.
    SIconFileData data;
    data.images.emplace_back();
    ASSERT_TRUE(data.images[0].image.Create(16, 16, true));
    data.images[0].image.Fill(0xFF102030);
    data.images[0].bitCount = 32;
    data.kept.resize(2);
    // kept[0] has no data; kept[1] holds a 48 x 48 32-bit block.
    data.kept[0].imagesBefore = 0;
    data.kept[1].width = data.kept[1].height = 48;
    data.kept[1].bitCount = 32;
    data.kept[1].data = MakeDibBlock32({ 48, 48, 0xFF405060 });
    std::vector<uint8_t> out;
    ASSERT_TRUE(WriteIconStreamData(out, data, {}));
    // Two entries: the 16-pixel image and the 48-pixel kept block, with nothing written for the
    // empty one.
    ASSERT_EQ(LoadU16(&out[4]), 2);
    EXPECT_EQ(out[6], 16);
    EXPECT_EQ(out[6 + 16], 48);
    SIconFileData again;
    ASSERT_TRUE(ReadIconStreamData(out, 256, again));
    EXPECT_EQ(again.images.size(), 1u);
    ASSERT_EQ(again.kept.size(), 1u);
    // Read back, the only kept entry is byte for byte the 48-pixel block.
    EXPECT_EQ(again.kept[0].data, data.kept[1].data);
}

namespace {

// n distinct colours none of which the fixed 16-colour palette holds, except
// black as the first when asked.
std::vector<uint32_t> OwnColours(int n, bool black)
{
    std::vector<uint32_t> colours;
    if (black)
        colours.push_back(0xFF000000);
    // Colours are made until the list reaches n, so black, when asked, counts as one of the n; i =
    // 0 gives 0xFF203040.
    for (uint32_t i = 0; colours.size() < size_t(n); ++i)
        colours.push_back(0xFF000000u | (i * 0x0B0713u + 0x203040u) % 0xFFFFFFu);
    return colours;
}

} // namespace

TEST(IconWriter, ImagesWhoseColoursFitTheDepthKeepEveryPixel)
{
    struct Case
    {
        const char* name;
        uint32_t depth;
        int side, colours;
        bool black, transparent;
    };
    const Case cases[] = {
        { "16 own colours and transparent pixels", 4, 32, 16, true, true },
        { "15 own colours, black comes in for the transparent pixels", 4, 32, 15, false, true },
        { "16 own colours, none transparent, no black", 4, 16, 16, false, false },
        { "256 colours and transparent pixels", 8, 32, 256, true, true },
        { "256 colours without black, all visible", 8, 16, 256, false, false },
        { "black and white", 1, 32, 2, true, true },
    };
    // Each case on its own: a failed one does not hide the next.
    const auto check = [](const Case& c) {
        // Run as a lambda so that a failed ASSERT returns from this case only and the loop moves
        // on.
        std::vector<uint32_t> colours = OwnColours(c.colours, c.black);
        if (c.depth == 1)
            colours = { 0xFF000000, 0xFFFFFFFF };
        CDib image;
        ASSERT_TRUE(image.Create(c.side, c.side, true));
        const int n = c.side * c.side;
        for (int i = 0; i < n; ++i)
            image.GetPixels()[i] = colours[size_t(i * 7) % colours.size()];
        if (c.transparent)
            for (int i = 0; i < n; i += 5)
                image.GetPixels()[i] = 0;
        const auto file = Write({ &image }, { c.depth });
        IconSlots slots(1);
        ASSERT_EQ(ReadIconStream(file, slots.data(), 1, slots.depths.data(), nullptr), 1);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(slots.Pixel(0, i % c.side, i / c.side), image.GetPixels()[i]) << "pixel " << i;
        // The same image is always written the same way.
        EXPECT_EQ(Write({ &image }, { c.depth }), file);
        if (c.transparent) {
            // A transparent pixel's colour bits index black, which leaves the screen under it as it is.
            const size_t table = 22 + 40;
            // The palette starts after the 40-byte header at byte 62, and its first entry must be
            // all zero bytes.
            EXPECT_EQ(LoadU32(&file[table]), 0u);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST(IconWriter, ImagesWithMoreColoursThanTheDepthAreReduced)
{
    CDib image;
    ASSERT_TRUE(image.Create(32, 32, true));
    // 300 colours exceed both 16 and 256, so each depth must reduce them.
    const std::vector<uint32_t> colours = OwnColours(300, false);
    for (int i = 0; i < 32 * 32; ++i)
        image.GetPixels()[i] = colours[size_t(i) % colours.size()];
    for (uint32_t depth : { 4u, 8u }) {
        SCOPED_TRACE(depth);
        IconSlots slots(1);
        ASSERT_EQ(
            ReadIconStream(Write({ &image }, { depth }), slots.data(), 1, slots.depths.data(), nullptr), 1);
        // Sorting and dropping duplicates leaves the distinct colours of the read-back image.
        std::vector<uint32_t> found(slots.images[0].GetPixels(), slots.images[0].GetPixels() + 32 * 32);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        EXPECT_LE(found.size(), depth == 4 ? 16u : 256u);
        if (depth != 4)
            continue;
        for (uint32_t p : found) {
            // At 4 bits each remaining colour must match some fixed-palette entry in red, green
            // and blue, alpha aside.
            EXPECT_TRUE(std::any_of(std::begin(kFixedPalette16), std::end(kFixedPalette16),
                [p](const RGBQUAD& q) {
                    return (p & 0xFFFFFF) == (uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue);
                }))
                << std::hex << p;
        }
    }
}
