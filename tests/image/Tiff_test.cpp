/*
 * Checks the TIFF reader (DecodeTiff from memory, DecodeTiffFile from a path, and CDib::LoadTiff)
 * against files built byte by byte with TiffBuilder or written by Pillow and ImageMagick into a
 * TempDir. Each test decodes into a BufferPictureSink and compares pixels, usually with
 * channelDistance and a tolerance, because colour conversion and alpha rounding may move a byte by
 * a few steps. The reader returns the file's bit depth, and 0 means the file was refused; refusals
 * carry an IoFailure kind. Tests that need python3 with PIL or /usr/bin/convert skip themselves
 * when those are absent.
 */
#include "image/CodecTestUtil.h"
#include "image/ColorProfileTestUtil.h"
#include "image/Dib.h"
#include "image/codecs/Tiff.h"
#include "platform/ByteOrder.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// Returns the largest absolute difference between matching bytes of two pixels, alpha included:
// 0x80C86432 against 0x80C86530 differs by 2 and 1 in the two low bytes, giving 2.
int channelDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 32; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

// Runs ImageMagick's convert through the shell from inside the directory, so file names in args
// are relative to it; args are split by the shell as given. Returns true only when the command
// exits with status 0.
bool magick(const TempDir& dir, const std::string& args)
{
    return std::system(("cd '" + dir.path().string() + "' && /usr/bin/convert " + args).c_str()) == 0;
}

// A grey 8-bit TIFF made field by field: one strip right after the directory.
struct TiffBuilder
{
    uint32_t width = 2;
    uint32_t height = 2;
    uint16_t compression = 1;
    uint16_t photometric = 1;
    uint32_t stripOffset = 0; // 0: right after the directory

    // Lays out a little-endian header ('II', 42, directory at offset 8), one directory of nine
    // single-value entries, a zero next-directory offset, then four pixel bytes of 0x80. The strip
    // byte count is width * height, which matches the four appended bytes only at the default 2 by
    // 2.
    std::vector<uint8_t> Build() const
    {
        struct Entry
        {
            uint16_t tag, type;
            uint32_t value;
        };
        // TIFF field types: 3 is SHORT (16 bits) and 4 is LONG (32 bits).
        constexpr uint16_t kShort = 3, kLong = 4;
        // Tags come in ascending order: width, height, bits per sample, compression, photometric
        // interpretation, strip offsets (its 0 is replaced below), samples per pixel, rows per
        // strip and strip byte counts.
        const std::vector<Entry> entries = { { 256, kLong, width }, { 257, kLong, height },
            { 258, kShort, 8 }, { 259, kShort, compression }, { 262, kShort, photometric }, { 273, kLong, 0 },
            { 277, kShort, 1 }, { 278, kLong, height }, { 279, kLong, width * height } };
        // This is where the pixel bytes start: 8 header bytes, the 2-byte entry count, 12 bytes
        // per entry and the 4-byte next-directory offset; with nine entries that is 8 + 2 + 108 +
        // 4 = 122.
        const uint32_t pixels = 8 + 2 + uint32_t(entries.size()) * 12 + 4;
        std::vector<uint8_t> out = { 'I', 'I', 42, 0 };
        AppendU32(out, 8);
        AppendU16(out, uint16_t(entries.size()));
        for (const Entry& e : entries) {
            AppendU16(out, e.tag);
            AppendU16(out, e.type);
            AppendU32(out, 1);
            // The strip offsets field takes the builder's stripOffset when it is nonzero, and
            // otherwise the computed position of the pixels.
            const uint32_t value = e.tag == 273 ? (stripOffset ? stripOffset : pixels) : e.value;
            // A SHORT value fills the first two bytes of the four-byte value field, and the other
            // two are zero.
            if (e.type == kShort) {
                AppendU16(out, uint16_t(value));
                AppendU16(out, 0);
            } else {
                AppendU32(out, value);
            }
        }
        AppendU32(out, 0);
        // The strip is four grey samples of 0x80, which makes the whole default file 126 bytes.
        out.resize(out.size() + 4, 0x80);
        return out;
    }
};

} // namespace

TEST(Tiff, RefusalsSayTheirKind)
{
    {
        BufferPictureSink sink;
        // The unmodified file decodes as 8-bit grey, and each 0x80 sample becomes opaque
        // 0xFF808080.
        ASSERT_EQ(DecodeTiff(TiffBuilder().Build(), sink), 8);
        EXPECT_EQ(sink.At(1, 1), 0xFF808080u);
    }
    using Bytes = std::vector<uint8_t>;
    struct Case
    {
        const char* what;
        // Either hook may be null: fields edits the builder before Build, and bytes patches the
        // built file afterwards.
        std::function<void(TiffBuilder&)> fields;
        std::function<void(Bytes&)> bytes;
        IoFailure kind;
    };
    // f[4] is the low byte of the directory offset, so 0xF0 points to byte 240 of a 126-byte file;
    // a strip offset of 0x10000 also lies past the end.
    const Case cases[] = {
        { "a BMP", nullptr, [](Bytes& f) { f[0] = 'B', f[1] = 'M'; }, IoFailure::NotThisFormat },
        { "directory past the end", nullptr, [](Bytes& f) { f[4] = 0xF0; }, IoFailure::Damaged },
        { "wider than any picture", [](TiffBuilder& b) { b.width = 20000; }, nullptr, IoFailure::TooLarge },
        { "strip outside the file", [](TiffBuilder& b) { b.stripOffset = 0x10000; }, nullptr,
            IoFailure::Damaged },
        { "unknown photometric", [](TiffBuilder& b) { b.photometric = 99; }, nullptr,
            IoFailure::Unsupported },
    };
    for (const auto& c : cases) {
        TiffBuilder b;
        if (c.fields)
            c.fields(b);
        auto file = b.Build();
        if (c.bytes)
            c.bytes(file);
        ExpectRefused(DecodeTiff, file, c.kind, c.what);
    }
    ExpectRefusedByTheSink(DecodeTiff, TiffBuilder().Build());
}

TEST(Tiff, RgbAndStraightAlpha)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    // Pixel (x, y) holds (x * 40, y * 60, 9). So (5, 3) is (200, 180, 9), which is 0xFFC8B409, and
    // (1, 2) is (40, 120, 9), which is 0xFF287809, in both the uncompressed and the LZW file.
    ASSERT_TRUE(RunPython(R"(
im = Image.new('RGB', (6, 4))
im.putdata([(x * 40, y * 60, 9) for y in range(4) for x in range(6)])
im.save('rgb.tif')
im.save('lzw.tif', compression='tiff_lzw')
a = Image.new('RGBA', (3, 1))
a.putdata([(200, 100, 50, 128), (10, 20, 30, 0), (255, 255, 255, 255)])
a.save('rgba.tif')
)",
        dir.path()));
    for (const char* name : { "rgb.tif", "lzw.tif" }) {
        BufferPictureSink sink;
        ASSERT_EQ(DecodeTiff(ReadBytes(dir / name), sink), 24) << name;
        EXPECT_EQ(sink.At(5, 3), 0xFFC8B409u) << name;
        EXPECT_EQ(sink.At(1, 2), 0xFF287809u) << name;
    }
    BufferPictureSink sink;
    ASSERT_EQ(DecodeTiff(ReadBytes(dir / "rgba.tif"), sink), 32);
    // (200, 100, 50, 128) must come back straight as 0x80C86432, within 2 steps for rounding. The
    // fully transparent pixel is checked only for alpha 0, because its colour bytes are not
    // pinned.
    EXPECT_LE(channelDistance(sink.pixels[0], 0x80C86432), 2) << std::hex << sink.pixels[0];
    EXPECT_EQ(sink.pixels[1] >> 24, 0u);
    EXPECT_EQ(sink.pixels[2], 0xFFFFFFFFu);
}

TEST(Tiff, CmykFiles)
{
    if (!HavePythonPil() || !HaveImageMagick())
        GTEST_SKIP() << "needs /usr/bin/python3 with PIL and /usr/bin/convert";
    TempDir dir;
    WriteBytes(dir / "swapped.icc", SwappedCmykProfile());
    WriteBytes(dir / "srgb.icc", SrgbProfile());
    ASSERT_TRUE(RunPython(R"(
im = Image.new('CMYK', (20, 9), (255, 0, 0, 0))
im.save('plain.tif')
im.save('profiled.tif', icc_profile=open('swapped.icc', 'rb').read())
im.save('rgbprofile.tif', icc_profile=open('srgb.icc', 'rb').read())
)",
        dir.path()));
    // ImageMagick rewrites the profiled file as planar and as 16 by 16 tiles, so those layouts are
    // also read through the profile.
    ASSERT_TRUE(magick(dir, "profiled.tif -interlace Plane planar.tif"));
    ASSERT_TRUE(magick(dir, "profiled.tif -define tiff:tile-geometry=16x16 tiled.tif"));
    struct Case
    {
        const char* file;
        uint32_t expected;
    };
    // Every file is pure cyan CMYK. Through SwappedCmykProfile it decodes to yellow, where
    // libtiff's own conversion gives cyan, so the expected colour shows which path the reader
    // took.
    const Case cases[] = {
        { "plain.tif", 0xFF00FFFF }, // libtiff's own conversion
        { "profiled.tif", 0xFFFFFF00 }, // through the embedded profile
        { "planar.tif", 0xFFFFFF00 }, { "tiled.tif", 0xFFFFFF00 },
        { "rgbprofile.tif", 0xFF00FFFF }, // a profile that cannot serve: libtiff's conversion, not black
    };
    for (const auto& c : cases) {
        BufferPictureSink sink;
        ASSERT_EQ(DecodeTiff(ReadBytes(dir / c.file), sink), 32) << c.file;
        ASSERT_EQ(sink.width, 20);
        // (19, 8) is the last pixel of the 20 by 9 picture; the tolerance of 12 allows for colour
        // conversion.
        EXPECT_LE(channelDistance(sink.At(19, 8), c.expected), 12)
            << c.file << std::hex << " " << sink.At(19, 8);
    }
}

// A cyan block in the stored picture's first corner, white elsewhere, in every
// orientation, with and without a profile; and with an alpha sample after the inks.
TEST(Tiff, CmykInAnyOrientationOrWithAlphaKeepsItsProfile)
{
    if (!HavePythonPil() || !HaveImageMagick())
        GTEST_SKIP() << "needs /usr/bin/python3 with PIL and /usr/bin/convert";
    TempDir dir;
    WriteBytes(dir / "swapped.icc", SwappedCmykProfile());
    // The 5 by 3 cyan block sits at the stored top-left corner. Tag 274 takes each orientation
    // from 1 to 8, and each is saved both plain and with the profile.
    ASSERT_TRUE(RunPython(R"(
icc = open('swapped.icc', 'rb').read()
im = Image.new('CMYK', (20, 9), (0, 0, 0, 0))
im.paste((255, 0, 0, 0), (0, 0, 5, 3))
for o in range(1, 9):
    im.save('plain%d.tif' % o, tiffinfo={274: o})
    im.save('profiled%d.tif' % o, tiffinfo={274: o}, icc_profile=icc)
)",
        dir.path()));
    // alpha.tif adds an alpha sample set to 50% to the profiled orientation-1 file; the planar and
    // tiled copies are made from it.
    ASSERT_TRUE(magick(dir, "profiled1.tif -alpha set -channel A -evaluate set 50% +channel alpha.tif"));
    ASSERT_TRUE(magick(dir, "alpha.tif -interlace Plane alphaplanar.tif"));
    ASSERT_TRUE(magick(dir, "alpha.tif -define tiff:tile-geometry=16x16 alphatiled.tif"));
    constexpr uint32_t kPlainCyan = 0xFF00FFFF, kProfiledCyan = 0xFFFFFF00, kWhite = 0xFFFFFFFF;
    // Decodes one file and checks its size. The sink is returned even after a failed check, so
    // callers skip pictures whose size came out wrong.
    const auto decode = [&](const std::string& name) {
        BufferPictureSink sink;
        EXPECT_GT(DecodeTiff(ReadBytes(dir / name), sink), 0) << name;
        EXPECT_EQ(sink.width, 20) << name;
        EXPECT_EQ(sink.height, 9) << name;
        return sink;
    };
    // Where libtiff's own conversion puts the block, the profiled raw read puts it too.
    for (int o = 1; o <= 8; ++o) {
        const BufferPictureSink plain = decode("plain" + std::to_string(o) + ".tif");
        const BufferPictureSink profiled = decode("profiled" + std::to_string(o) + ".tif");
        // A size already reported wrong skips the pixel comparison rather than indexing a picture
        // of another shape.
        if (plain.width != 20 || profiled.width != 20 || plain.height != 9 || profiled.height != 9)
            continue;
        int block = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 20; ++x) {
                // The plain decode decides where the block lies; the profiled decode must show
                // profiled cyan exactly there and white everywhere else.
                const bool inBlock = channelDistance(plain.At(x, y), kPlainCyan) <= 12;
                block += inBlock;
                EXPECT_LE(channelDistance(profiled.At(x, y), inBlock ? kProfiledCyan : kWhite), 12)
                    << "orientation " << o << " at " << x << "," << y << std::hex << " " << profiled.At(x, y);
            }
        // The block is 5 by 3, so every orientation must find 15 of its pixels.
        EXPECT_EQ(block, 15) << "orientation " << o;
    }
    // The loop only compares two decodes with each other; these two checks pin the block's actual
    // corner for orientations 3 and 8.
    EXPECT_LE(channelDistance(decode("profiled3.tif").At(19, 8), kProfiledCyan), 12);
    EXPECT_LE(channelDistance(decode("profiled8.tif").At(0, 8), kProfiledCyan), 12);
    for (const char* name : { "alpha.tif", "alphaplanar.tif", "alphatiled.tif" }) {
        const BufferPictureSink sink = decode(name);
        if (sink.width != 20 || sink.height != 9)
            continue;
        // (4, 2) is the block's last pixel, so equality with (0, 0) shows that the whole block
        // decodes alike; (19, 8) lies outside the block.
        EXPECT_EQ(sink.At(0, 0), sink.At(4, 2)) << name;
        EXPECT_LE(channelDistance(sink.At(4, 2), kProfiledCyan), 12)
            << name << std::hex << " " << sink.At(4, 2);
        EXPECT_LE(channelDistance(sink.At(19, 8), kWhite), 12) << name << std::hex << " " << sink.At(19, 8);
    }
}

TEST(Tiff, DamagedFilesAreRefusedAndLeaveTheImageEmpty)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    ASSERT_TRUE(RunPython("Image.new('RGB', (64, 64), (1, 2, 3)).save('a.tif')", dir.path()));
    const auto file = ReadBytes(dir / "a.tif");
    // Cuts at 0, at 8 (the header alone), at 100 and at half the file must each be refused with
    // result 0.
    for (size_t cut : { size_t(0), size_t(8), size_t(100), file.size() / 2 }) {
        BufferPictureSink sink;
        EXPECT_EQ(DecodeTiff(std::span(file.data(), cut), sink), 0) << cut;
    }
    WriteBytes(dir / "cut.tif", std::vector<uint8_t>(file.begin(), file.begin() + long(file.size() / 2)));
    // The dib starts as a 4 by 4 picture, so the width check shows that a failed load empties it
    // instead of keeping the old pixels.
    CDib dib;
    ASSERT_TRUE(dib.Create(4, 4, true));
    EXPECT_EQ(dib.LoadTiff((dir / "cut.tif").string(), true), 0);
    EXPECT_EQ(dib.GetWidth(), 0);
    // The same dib then loads the whole file as 24-bit, with opaque (1, 2, 3) pixels.
    EXPECT_EQ(dib.LoadTiff((dir / "a.tif").string(), true), 24);
    EXPECT_EQ(dib.GetPixels()[0], 0xFF010203u);
}

// Read from a file, a TIFF of several pages gives its first page as read from memory, though its
// later pages lie past the file's end; a file that is no TIFF, or none at all, is refused.
TEST(Tiff, FromAFileTheFirstPageIsReadWithoutTheRest)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    ASSERT_TRUE(RunPython(R"(
first = Image.new('RGB', (40, 30), (1, 2, 3))
first.paste((200, 100, 50), (0, 0, 20, 15))
first.save('pages.tif', save_all=True, append_images=[Image.new('L', (300, 300), 9)] * 2)
Image.new('RGB', (4, 4)).save('p.png')
)",
        dir.path()));
    const std::vector<uint8_t> file = ReadBytes(dir / "pages.tif");
    BufferPictureSink fromMemory;
    ASSERT_EQ(DecodeTiff(file, fromMemory), 24);
    // Pillow writes each page after the one before: cut off where the first page names the
    // second's directory, the later pages are not missed.
    const uint32_t firstDirectory = LoadU32(&file[4]);
    // The next-directory offset follows the first directory's 2-byte entry count and its 12-byte
    // entries.
    const uint32_t secondPage
        = LoadU32(&file[firstDirectory + 2 + 12 * size_t(LoadU16(&file[firstDirectory]))]);
    // The cut must keep the first directory and drop something, so the second directory has to lie
    // between the first one and the file's end.
    ASSERT_GT(secondPage, firstDirectory);
    ASSERT_LT(secondPage, file.size());
    // cut.tif ends where the second directory would begin, so its first page names a directory
    // past its end.
    WriteBytes(dir / "cut.tif", std::vector<uint8_t>(file.begin(), file.begin() + secondPage));
    for (const char* name : { "pages.tif", "cut.tif" }) {
        SCOPED_TRACE(name);
        BufferPictureSink fromFile;
        IoResult why;
        ASSERT_EQ(DecodeTiffFile((dir / name).string(), fromFile, &why), 24) << why.reason;
        EXPECT_EQ(fromFile.pixels, fromMemory.pixels);
        // The first page's top-left block is (200, 100, 50), which is 0xFFC86432, so the first
        // page was read and not a later grey one.
        EXPECT_EQ(fromFile.At(0, 0), 0xFFC86432u);
    }
    BufferPictureSink none;
    IoResult why;
    // The same IoResult is reused, and each check reads the kind left by the call just before it.
    EXPECT_EQ(DecodeTiffFile((dir / "p.png").string(), none, &why), 0);
    EXPECT_EQ(why.failure, IoFailure::NotThisFormat);
    EXPECT_EQ(DecodeTiffFile((dir / "missing.tif").string(), none, &why), 0);
    EXPECT_EQ(why.failure, IoFailure::CannotRead);
}

// The reader's result is the file's depth, which the import window's info line shows.
TEST(Tiff, TheResultIsTheFilesDepth)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    ASSERT_TRUE(RunPython(R"(
for mode in ('1', 'L', 'P', 'RGB', 'RGBA', 'CMYK', 'I;16'):
    Image.new(mode, (5, 3)).save(mode.replace(';', '') + '.tif')
)",
        dir.path()));
    // The 16-bit grey mode is saved as I16.tif, with ';' removed from its name, and the reader
    // reports it as 8.
    const std::pair<const char*, int> cases[] = { { "1.tif", 1 }, { "L.tif", 8 }, { "P.tif", 8 },
        { "RGB.tif", 24 }, { "RGBA.tif", 32 }, { "CMYK.tif", 32 }, { "I16.tif", 8 } };
    for (const auto& [name, depth] : cases) {
        BufferPictureSink sink;
        EXPECT_EQ(DecodeTiff(ReadBytes(dir / name), sink), depth) << name;
        EXPECT_EQ(sink.width, 5) << name;
    }
}

// A half-transparent pixel comes back with its own colour whether the file stores its colour
// multiplied by alpha (associated alpha, as ImageMagick writes it on request) or
// straight: libtiff hands both back multiplied.
TEST(Tiff, AssociatedAlphaComesBackStraight)
{
    if (!HavePythonPil() || !HaveImageMagick())
        GTEST_SKIP() << "needs /usr/bin/python3 with PIL and /usr/bin/convert";
    TempDir dir;
    ASSERT_TRUE(RunPython(R"(
a = Image.new('RGBA', (2, 1))
a.putdata([(200, 100, 50, 128), (40, 80, 120, 255)])
a.save('straight.tif')
)",
        dir.path()));
    // -define tiff:alpha=associated makes ImageMagick store each colour multiplied by alpha.
    ASSERT_TRUE(magick(dir, "straight.tif -define tiff:alpha=associated associated.tif"));
    // The file holds the first pixel's colour halved, as associated alpha stores it.
    const std::vector<uint8_t> stored = ReadBytes(dir / "associated.tif");
    // 200, 100 and 50 times 128 / 255 truncate to 100, 50 and 25; finding these four bytes in the
    // file shows that the colours really are stored multiplied.
    const uint8_t halved[] = { 100, 50, 25, 128 };
    ASSERT_NE(std::search(stored.begin(), stored.end(), std::begin(halved), std::end(halved)), stored.end());
    for (const char* name : { "straight.tif", "associated.tif" }) {
        BufferPictureSink sink;
        ASSERT_EQ(DecodeTiff(ReadBytes(dir / name), sink), 32) << name;
        // Both files must give (200, 100, 50) at alpha 128, within 3 steps for the rounding of
        // undoing the multiplication; the opaque second pixel, (40, 80, 120), must come back
        // exact.
        EXPECT_LE(channelDistance(sink.pixels[0], 0x80C86432), 3)
            << name << std::hex << " " << sink.pixels[0];
        EXPECT_EQ(sink.pixels[1], 0xFF285078u) << name;
    }
}
