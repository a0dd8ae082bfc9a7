#include "IconBytes.h"
#include "SharedGroupExecutable.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/FirstIcon.h"
#include "iconfiles/IconEncoders.h"
#include "iconfiles/IconLibraryFile.h"
#include "image/Dib.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::unique_ptr<CIconInfo> Record(int icon, int side, uint32_t colour)
{
    auto r = std::make_unique<CIconInfo>();
    r->m_nIndex = icon;
    r->m_nWidth = r->m_nHeight = side;
    r->m_nBitCount = 32;
    r->m_pPixels = std::make_unique<uint32_t[]>(static_cast<size_t>(side * side));
    std::fill_n(r->m_pPixels.get(), side * side, colour);
    r->m_pPixels[0] = 0; // a clear corner
    return r;
}

SAniFrame Frame(int side, uint32_t colour)
{
    SAniFrame frame;
    frame.image.image.Create(side, side, true);
    frame.image.image.Fill(colour);
    frame.image.bitCount = 32;
    return frame;
}

} // namespace

TEST(FirstIcon, TheSmallestImageOfTheFirstIconOfEachKindOfFile)
{
    TempDir dir;
    WriteFile(dir / "a.ico",
        MakeIconFile({ { 32, 32, 0xFF0000FF }, { 16, 16, 0xFF00FF00 }, { 24, 24, 0xFFFF0000 } }));
    WriteFile(dir / "big.ico", MakeIconFile({ { 64, 64, 0xFF0000FF }, { 48, 48, 0xFF00FFFF } }));
    WriteFile(dir / "a.cur", MakeIconFile({ { 24, 24, 0xFF112233 } }, 2, 3, 3));
    SAniFileData ani;
    ani.frames.push_back(Frame(16, 0xFF445566));
    ani.frames.push_back(Frame(16, 0xFF778899));
    ani.rates = { 10, 10 };
    ASSERT_TRUE(WriteAniFileData((dir / "a.ani").string(), ani, {}));
    IconRecords records;
    records.push_back(Record(0, 32, 0xFFAA0000));
    records.push_back(Record(0, 16, 0xFFBB0000));
    records.push_back(Record(1, 8, 0xFFCC0000)); // smaller, but of the second icon
    std::vector<const CIconInfo*> view;
    for (const auto& r : records)
        view.push_back(r.get());
    ASSERT_TRUE(SaveIclFile((dir / "a.icl").string(), 2, view, {}));
    WriteFile(dir / "a.dll", MakeSharedGroupExecutable({}));

    struct Case
    {
        const char* name;
        int side;
        uint32_t colour; // of the last pixel
    };
    const Case cases[] = {
        { "a.ico", 16, 0xFF00FF00 },
        { "big.ico", 48, 0xFF00FFFF }, // larger than an image of a document
        { "a.cur", 24, 0xFF112233 },
        { "a.ani", 16, 0xFF445566 }, // the first frame
        { "a.icl", 16, 0xFFBB0000 },
        { "a.dll", 16, 0xFF3080C0 },
    };
    for (const Case& c : cases) {
        CDib image;
        ASSERT_TRUE(ReadFirstIconImage((dir / c.name).string(), image)) << c.name;
        ASSERT_EQ(image.GetWidth(), c.side) << c.name;
        EXPECT_EQ(image.GetPixels()[c.side * c.side - 1], c.colour) << c.name;
    }
    // A library's clear pixel stays clear, not the colour a grid shows it on.
    CDib library;
    ASSERT_TRUE(ReadFirstIconImage((dir / "a.icl").string(), library));
    EXPECT_EQ(library.GetPixels()[0], 0u);
}

TEST(FirstIcon, NothingFromFilesWithoutAnIcon)
{
    TempDir dir;
    std::ofstream(dir / "notes.ico") << "no icon here";
    WriteFile(dir / "empty.exe", {});
    for (const char* name : { "notes.ico", "empty.exe", "missing.ico" }) {
        CDib image;
        EXPECT_FALSE(ReadFirstIconImage((dir / name).string(), image)) << name;
        EXPECT_EQ(image.GetWidth(), 0) << name;
    }
}

TEST(FirstIcon, ALibraryGivesItsFirstIconWhateverItsOtherIconsHold)
{
    // Icons after the first that decode to more than a library of this size may
    // hold (8-bit PNGs of one colour, each pixel a byte of rows that inflate as far
    // as deflate reaches): the library does not open, but its first icon is sound.
    TempDir dir;
    CDib large;
    ASSERT_TRUE(large.Create(1024, 1024, true));
    large.Fill(0xFF3366AA);
    std::vector<uint8_t> png;
    ASSERT_GT(WritePngIconImage(png, large, 8, {}), 0);
    IconRecords records;
    records.push_back(Record(0, 16, 0xFF00FF00));
    // Each icon adds its block, a group sector, a sector's rounding and two name entries to the
    // file, and what that lets the library hold falls short of its pixels: enough of them pass
    // the floor.
    const uint64_t fileBytes = png.size() + 2 * kIclSector + 24, pixels = uint64_t(1024) * 1024 * 4;
    ASSERT_GT(pixels, 1033 * fileBytes);
    const int largeIcons = int(((uint64_t(32) << 20) + 1033 * 4096) / (pixels - 1033 * fileBytes)) + 2;
    for (int icon = 1; icon <= largeIcons; ++icon) {
        auto r = std::make_unique<CIconInfo>();
        r->m_nIndex = icon;
        r->m_nWidth = r->m_nHeight = 1024;
        r->m_nBitCount = 8;
        r->m_blockData = std::make_shared<const std::vector<uint8_t>>(png);
        records.push_back(std::move(r));
    }
    std::vector<const CIconInfo*> view;
    for (const auto& r : records)
        view.push_back(r.get());
    const auto path = dir / "large.icl";
    ASSERT_TRUE(SaveIclFile(path.string(), largeIcons + 1, view, {}));

    IconRecords all;
    IoResult result;
    EXPECT_EQ(LoadLibraryFile(path.string(), all, 0xFFFFFF, &result), 0);
    EXPECT_EQ(result.failure, IoFailure::TooLarge);
    CDib image;
    ASSERT_TRUE(ReadFirstIconImage(path.string(), image));
    ASSERT_EQ(image.GetWidth(), 16);
    EXPECT_EQ(image.GetPixels()[255], 0xFF00FF00u);
    EXPECT_EQ(image.GetPixels()[0], 0u);
}

TEST(FirstIcon, AFileOfAnySizeGivesItsPicture)
{
    // A sound icon followed by far more than a menu could read: only its directory and its image
    // are looked at.
    TempDir dir;
    WriteFile(dir / "padded.ico", MakeIconFile({ { 16, 16, 0xFF00FF00 } }));
    std::filesystem::resize_file(dir / "padded.ico", uint64_t(1) << 30);
    CDib image;
    ASSERT_TRUE(ReadFirstIconImage((dir / "padded.ico").string(), image));
    ASSERT_EQ(image.GetWidth(), 16);
    EXPECT_EQ(image.GetPixels()[255], 0xFF00FF00u);
}
