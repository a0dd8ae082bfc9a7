/*
 * Checks that CDib::Load picks a reader by the file's extension and reports what kind of failure
 * stopped it. The first test writes one 5 x 4 picture in each format, copies the files under
 * misleading or missing extensions, and compares what Load returns (0 on failure) and the width.
 * The second test damages or replaces file contents and checks the IoFailure kind and non-empty
 * reason that loads and saves give.
 */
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
    // The picture is filled from a test pattern, so every format has real pixels to write.
    const auto pixels = TestPattern(5, 4, false);
    std::copy(pixels.begin(), pixels.end(), dib.GetPixels());
    ASSERT_TRUE(dib.SavePng((dir / "a.png").string(), 32, 0));
    ASSERT_TRUE(dib.SaveBmp((dir / "a.bmp").string(), 24, false));
    ASSERT_TRUE(dib.SaveGif((dir / "a.gif").string(), false));
    ASSERT_TRUE(dib.SaveJpeg((dir / "a.jpg").string(), true, 90, 0));
    ASSERT_TRUE(dib.SaveWebP((dir / "a.webp").string(), 100));
    // Copies test the extension rules: upper case, an unknown extension, an extension naming the
    // wrong format, none at all, dots in the file name, and a dot only in the folder name.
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
    // Load returns 32 for the PNG saved at 32 bits, 24 for BMP, JPEG and WebP, 8 for GIF, and 0 on
    // failure. A file with no known extension is still read, as noext and photo.dat show, but a
    // known extension allows only its own reader.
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
        // Width is checked only after a successful load.
        if (c.result != 0) {
            EXPECT_EQ(loaded.GetWidth(), 5) << c.file;
        }
    }
}

TEST(PictureLoader, FailuresSayTheirKind)
{
    TempDir dir;
    CDib dib;
    ASSERT_TRUE(dib.Create(5, 4, true));
    dib.Fill(0xFF102030);
    ASSERT_TRUE(dib.SavePng((dir / "a.png").string(), 32, 0));
    auto png = ReadBytes(dir / "a.png");
    // The first half of a valid PNG, once under its own extension and once under an unknown one.
    WriteBytes(dir / "cut.png", { png.begin(), png.begin() + long(png.size() / 2) });
    WriteBytes(dir / "cut.dat", { png.begin(), png.begin() + long(png.size() / 2) });
    WriteBytes(dir / "text.dat", { 'h', 'e', 'l', 'l', 'o', '\n' });
    WriteBytes(dir / "text.gif", { 'h', 'e', 'l', 'l', 'o', '\n' });
    struct Case
    {
        const char* file;
        IoFailure kind;
    };
    const Case cases[] = {
        { "missing.png", IoFailure::CannotRead },
        { "cut.png", IoFailure::Damaged },
        { "cut.dat", IoFailure::Damaged }, // the PNG reader knew it: its reason stands
        { "text.dat", IoFailure::NotThisFormat },
        { "text.gif", IoFailure::NotThisFormat },
    };
    for (const auto& c : cases) {
        CDib loaded;
        IoResult result;
        EXPECT_EQ(loaded.Load((dir / c.file).string(), true, &result), 0) << c.file;
        EXPECT_EQ(result.failure, c.kind) << c.file;
        // Every failure must come with a reason as well as its kind.
        EXPECT_FALSE(result.reason.empty()) << c.file;
    }
    IoResult result;
    // Saving into a folder that does not exist cannot write.
    EXPECT_FALSE(dib.SavePng((dir / "missing" / "a.png").string(), 32, 0, &result));
    EXPECT_EQ(result.failure, IoFailure::CannotWrite);
    // A CDib that was never created has no pixels to save, and that too is reported as
    // CannotWrite.
    EXPECT_FALSE(CDib().SaveBmp((dir / "empty.bmp").string(), 24, false, &result));
    EXPECT_EQ(result.failure, IoFailure::CannotWrite);
}
