#include "image/CodecTestUtil.h"
#include "image/Dib.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace qn::test;

TEST(PictureLoader, TheExtensionPicksTheReader)
{
    TempDir dir;
    CDib dib;
    ASSERT_TRUE(dib.Create(5, 4, true));
    const auto pixels = TestPattern(5, 4, false);
    std::copy(pixels.begin(), pixels.end(), dib.GetPixels());
    ASSERT_TRUE(dib.SavePng((dir / "a.png").string(), 32, 0));
    ASSERT_TRUE(dib.SaveBmp((dir / "a.bmp").string(), 24, false));
    ASSERT_TRUE(dib.SaveGif((dir / "a.gif").string(), false));
    ASSERT_TRUE(dib.SaveJpeg((dir / "a.jpg").string(), true, 90, 0));
    ASSERT_TRUE(dib.SaveWebP((dir / "a.webp").string(), 100));
    std::filesystem::copy_file(dir / "a.gif", dir / "UPPER.GIF");
    std::filesystem::copy_file(dir / "a.jpg", dir / "photo.dat");
    std::filesystem::copy_file(dir / "a.png", dir / "png.gif");
    std::filesystem::copy_file(dir / "a.png", dir / "noext");
    std::filesystem::copy_file(dir / "a.jpg", dir / "dotted.dir.jpg");
    std::filesystem::create_directory(dir / "x.bmp.d");
    std::filesystem::copy_file(dir / "a.png", dir / "x.bmp.d" / "plain");
    struct Case
    {
        const char* file;
        int result;
    };
    const Case cases[] = {
        { "a.png", 32 },
        { "a.bmp", 24 },
        { "a.gif", 8 },
        { "a.jpg", 24 },
        { "a.webp", 24 },
        { "UPPER.GIF", 8 }, // compared in lower case
        { "photo.dat", 24 }, // not PNG, so JPEG
        { "png.gif", 0 }, // the extension alone decides
        { "noext", 32 },
        { "dotted.dir.jpg", 24 },
        { "x.bmp.d/plain", 32 }, // a dot in a folder name is no extension
        { "missing.png", 0 },
    };
    for (const auto& c : cases) {
        CDib loaded;
        EXPECT_EQ(loaded.Load((dir / c.file).string(), true), c.result) << c.file;
        if (c.result != 0)
            EXPECT_EQ(loaded.GetWidth(), 5) << c.file;
    }
}
