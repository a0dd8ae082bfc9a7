#include "image/CodecTestUtil.h"
#include "image/ColorProfileTestUtil.h"
#include "image/Dib.h"
#include "image/codecs/Tiff.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

int channelDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 32; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

bool magick(const TempDir& dir, const std::string& args)
{
    return std::system(("cd '" + dir.path().string() + "' && /usr/bin/convert " + args).c_str()) == 0;
}

} // namespace

TEST(Tiff, RgbAndStraightAlpha)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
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
        ASSERT_EQ(DecodeTiff(ReadBytes(dir / name), sink), 1) << name;
        EXPECT_EQ(sink.At(5, 3), 0xFFC8B409u) << name;
        EXPECT_EQ(sink.At(1, 2), 0xFF287809u) << name;
    }
    BufferPictureSink sink;
    ASSERT_EQ(DecodeTiff(ReadBytes(dir / "rgba.tif"), sink), 1);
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
    ASSERT_TRUE(magick(dir, "profiled.tif -interlace Plane planar.tif"));
    ASSERT_TRUE(magick(dir, "profiled.tif -define tiff:tile-geometry=16x16 tiled.tif"));
    struct Case
    {
        const char* file;
        uint32_t expected;
    };
    const Case cases[] = {
        { "plain.tif", 0xFF00FFFF }, // libtiff's own conversion
        { "profiled.tif", 0xFFFFFF00 }, // through the embedded profile
        { "planar.tif", 0xFFFFFF00 }, { "tiled.tif", 0xFFFFFF00 },
        { "rgbprofile.tif", 0xFF00FFFF }, // a profile that cannot serve: libtiff's conversion, not black
    };
    for (const auto& c : cases) {
        BufferPictureSink sink;
        ASSERT_EQ(DecodeTiff(ReadBytes(dir / c.file), sink), 1) << c.file;
        ASSERT_EQ(sink.width, 20);
        EXPECT_LE(channelDistance(sink.At(19, 8), c.expected), 12)
            << c.file << std::hex << " " << sink.At(19, 8);
    }
}

TEST(Tiff, DamagedFilesAreRefusedAndLeaveTheImageEmpty)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    ASSERT_TRUE(RunPython("Image.new('RGB', (64, 64), (1, 2, 3)).save('a.tif')", dir.path()));
    const auto file = ReadBytes(dir / "a.tif");
    for (size_t cut : { size_t(0), size_t(8), size_t(100), file.size() / 2 }) {
        BufferPictureSink sink;
        EXPECT_EQ(DecodeTiff(std::span(file.data(), cut), sink), 0) << cut;
    }
    WriteBytes(dir / "cut.tif", std::vector<uint8_t>(file.begin(), file.begin() + long(file.size() / 2)));
    CDib dib;
    ASSERT_TRUE(dib.Create(4, 4, true));
    EXPECT_EQ(dib.LoadTiff((dir / "cut.tif").string(), true), 0);
    EXPECT_EQ(dib.GetWidth(), 0);
    EXPECT_EQ(dib.LoadTiff((dir / "a.tif").string(), true), 1);
    EXPECT_EQ(dib.GetPixels()[0], 0xFF010203u);
}
