/*
 * Tests the folder scan behind the import window and the loading of bitmaps stored in executables,
 * against a temporary folder that each test builds afresh. ImportScanTest::SetUp fills the folder
 * with pictures, decoys whose bytes start with MZ, a hidden folder, a link to a folder and, when
 * the PE tools can build one, an executable with two bitmap resources. Scan runs ScanImportFolder
 * to its end and turns what it found into names relative to the root. Tests that need the
 * executable skip, or narrow what they expect, through HaveProgram.
 */
#include "canvas/ImportScan.h"
#include "iconfiles/ToolRunner.h"
#include "image/Dib.h"
#include "image/codecs/PackedDib.h"
#include "platform/IoResult.h"
#include "testutil/DeepFolder.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>

using namespace qn::test;

namespace {

// Parent folders are made first, so a nested path such as sub/d.png or many/p0.png takes one call.
void Touch(const std::filesystem::path& path, const std::string& bytes = "picture")
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A BMP file of w x h at 32 bits whose pixels all have alpha 0 and colour rgb.
std::vector<uint8_t> Bmp32(int w, int h, uint32_t rgb)
{
    // Masking off the top byte leaves every alpha at 0, the case BitmapsOfAnExecutable reads back
    // as opaque (0x00445566 comes out as 0xFF445566).
    std::vector<uint32_t> words(size_t(w) * size_t(h), rgb & 0x00FFFFFF);
    std::vector<uint8_t> dib = EncodePackedDib32({ words.data(), w, h, w });
    dib.erase(dib.end() - 4, dib.end()); // its spare bytes are for the clipboard
    // The file size is the 14-byte file header plus the packed DIB, stored little-endian in bytes
    // 2 to 5.
    const uint32_t size = uint32_t(14 + dib.size());
    // The pixel offset 54 is 14 + 40, the file header plus the 40-byte info header that
    // MalformedBitmapResourcesAreRefused finds inside the executable.
    std::vector<uint8_t> file { 'B', 'M', uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), 0, 0, 0, 0,
        0, 54, 0, 0, 0 };
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// A non-negative id marks a bitmap inside an executable and is appended after "#", so prog.exe's
// two bitmaps read prog.exe#0 and prog.exe#1.
std::vector<std::string> Names(const std::vector<SFoundFile>& found, const std::filesystem::path& root)
{
    std::vector<std::string> names;
    for (const SFoundFile& f : found) {
        std::string name = std::filesystem::path(f.path).lexically_relative(root).string();
        names.push_back(f.id < 0 ? name : name + "#" + std::to_string(f.id));
    }
    return names;
}

// A folder of pictures, other files, an executable with two bitmaps (when the
// MinGW tools are there), files that only look like executables, a hidden
// folder and a link to a folder.
class ImportScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Touch(dir / "a.png");
        // The upper-case extension is still matched by the mask "*tif".
        Touch(dir / "b.TIF");
        // Has no dot, so only a mask such as "*tif", which has none either, matches it.
        Touch(dir / "xtif");
        Touch(dir / "notes.txt");
        // This file and the next start with MZ, so neither is ever listed: not as a picture, and
        // not as an executable with bitmaps.
        Touch(dir / "fake.png", "MZ not really a program");
        Touch(dir / "fake.exe", "MZ not really a program");
        Touch(dir / "sub" / "d.png");
        Touch(dir / ".hidden" / "e.png");
        // A link to sub: a scan with subfolders that followed it would list d.png a second time,
        // as linked/d.png.
        std::filesystem::create_directory_symlink(dir / "sub", dir / "linked");
        std::filesystem::create_directory(dir / "build");
        WriteBytes(dir / "build" / "one.bmp", Bmp32(3, 2, 0x00112233));
        WriteBytes(dir / "build" / "two.bmp", Bmp32(5, 4, 0x00445566));
        // The resource ids are 1 and 2, but the scan reports them as #0 and #1, and
        // LoadExecutableBitmap takes the same zero-based index. The result is empty when the tools
        // are missing, and then no prog.exe exists.
        const auto exe = BuildPeWithResources(
            dir / "build", "1 BITMAP \"one.bmp\"\n2 BITMAP \"two.bmp\"\n", "x86_64", "prog");
        if (!exe.empty())
            std::filesystem::copy_file(exe, dir / "prog.exe");
        // The build folder goes, so that its BMP files and build output never show up in a scan.
        std::filesystem::remove_all(dir / "build");
    }
    bool HaveProgram() const { return std::filesystem::exists(dir / "prog.exe"); }

    // The folder callback is optional; with a vector given, it records each folder entered, in
    // order and with its trailing slash.
    std::vector<std::string> Scan(
        const std::string& masks, bool subfolders, std::vector<std::string>* entered = nullptr)
    {
        std::vector<SFoundFile> found;
        // This token is never stopped, so the scan must run to its end and return true.
        std::stop_source stop;
        EXPECT_TRUE(ScanImportFolder(
            { dir.path().string() + "/", masks, subfolders }, stop.get_token(),
            [&](SFoundFile f) { found.push_back(std::move(f)); },
            [&](const std::string& folder) {
                if (entered)
                    entered->push_back(folder);
            }));
        return Names(found, dir.path());
    }

    TempDir dir;
};

using V = std::vector<std::string>;

} // namespace

TEST_F(ImportScanTest, MasksInOrderAndExecutablesListOnlyTheirBitmaps)
{
    const V program = HaveProgram() ? V { "prog.exe#0", "prog.exe#1" } : V {};
    // A file starting with MZ is never a picture; a mask without a dot has no extension.
    EXPECT_EQ(Scan("*tif,*.png", false), (V { "b.TIF", "xtif", "a.png" }));
    EXPECT_EQ(Scan("*.exe", false), program);
    // Every file, in name order.
    V all { "a.png", "b.TIF", "notes.txt" };
    all.insert(all.end(), program.begin(), program.end());
    all.push_back("xtif");
    EXPECT_EQ(Scan("", false), all);
    // A mask naming no executable lists an executable's bitmaps all the same.
    if (HaveProgram()) {
        EXPECT_EQ(Scan("prog.*", false), (V { "prog.exe#0", "prog.exe#1" }));
    }
}

TEST_F(ImportScanTest, SubfoldersSkipHiddenAndLinkedFolders)
{
    V entered;
    // Neither .hidden/e.png nor linked/d.png appears, and only the root and sub are reported as
    // entered.
    EXPECT_EQ(Scan("*.png", true, &entered), (V { "a.png", "sub/d.png" }));
    EXPECT_EQ(entered, (V { dir.path().string() + "/", (dir / "sub").string() + "/" }));
    EXPECT_EQ(Scan("*.png", false), (V { "a.png" }));
}

// A folder whose whole path is longer than the system opens is passed over and told, once; the
// folders beside it are scanned as ever, and an ordinary scan passes nothing over.
TEST_F(ImportScanTest, AFolderPastThePathLimitIsPassedOverAndTold)
{
    // A folder deep enough that its whole path passes PATH_MAX is built below the root, with
    // far.png inside.
    DeepFolder deep(dir.path(), "far.png", { 'x' });
    ASSERT_TRUE(deep.Made());
    for (const bool subfolders : { true, false }) {
        std::vector<SFoundFile> found;
        std::vector<std::string> passed;
        std::stop_source stop;
        EXPECT_TRUE(ScanImportFolder(
            { dir.path().string() + "/", "*.png", subfolders }, stop.get_token(),
            [&](SFoundFile f) { found.push_back(std::move(f)); }, {},
            [&](const std::string& path) { passed.push_back(path); }));
        EXPECT_EQ(Names(found, dir.path()), (subfolders ? V { "a.png", "sub/d.png" } : V { "a.png" }));
        // Without subfolders the deep folder is never reached, so nothing is passed over.
        ASSERT_EQ(passed.size(), subfolders ? 1u : 0u);
        if (subfolders) {
            // rfind from position 0 is a prefix test: the path passed over lies under the deep
            // folder's top.
            EXPECT_EQ(passed[0].rfind(deep.Top().string() + "/", 0), 0u) << passed[0];
            EXPECT_GE(passed[0].size(), size_t(PATH_MAX));
        }
    }
}

TEST_F(ImportScanTest, AStoppedScanFindsNoMore)
{
    std::stop_source stop;
    // Stopped before it starts, the scan returns false and reports nothing, even though the folder
    // holds files.
    stop.request_stop();
    std::vector<SFoundFile> found;
    EXPECT_FALSE(ScanImportFolder({ dir.path().string() + "/", "", true }, stop.get_token(),
        [&](SFoundFile f) { found.push_back(f); }));
    EXPECT_TRUE(found.empty());
}

TEST_F(ImportScanTest, StopAndRestartOnTheWorker)
{
    // Three hundred files give the worker enough to do that a Stop right after Start can land in
    // the middle of the scan.
    for (int i = 0; i < 300; ++i)
        Touch(dir / "many" / ("p" + std::to_string(i) + ".png"));
    std::mutex lock;
    std::vector<std::function<void()>> posted;
    // Posted calls wait in a queue, as on a UI thread. drain swaps the queue out under the lock
    // and runs the calls outside it, so a call that posts again cannot deadlock.
    auto drain = [&] {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard guard(lock);
            calls.swap(posted);
        }
        for (auto& call : calls)
            call();
    };
    CImportScan scan([&](std::function<void()> call) {
        std::lock_guard guard(lock);
        posted.push_back(std::move(call));
    });
    int found = 0, finished = 0;
    const SImportScanRequest request { (dir / "many").string() + "/", "*.png", true };
    scan.Start(
        request, [&](SFoundFile) { ++found; }, [&] { ++finished; });
    // The count found depends on timing, but after draining, the finish callback must have run
    // exactly once.
    scan.Stop();
    drain();
    EXPECT_EQ(finished, 1);
    EXPECT_LE(found, 300);

    // A stop that comes after the scan's last look at it leaves the next scan whole.
    found = finished = 0;
    scan.Start(
        request, [&](SFoundFile) { ++found; }, [&] { ++finished; });
    // Waiting for the worker to end puts the Stop after the scan's last look at its token.
    while (scan.IsRunning())
        std::this_thread::yield();
    scan.Stop();
    scan.Start(
        request, [&](SFoundFile) { ++found; }, [&] { ++finished; });
    while (scan.IsRunning())
        std::this_thread::yield();
    scan.Stop();
    drain();
    // Only the last scan reports; it ran to its end, as its folder shows.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(found, 300);
    std::string folder;
    // TakeFolder hands over the finished scan's folder once; the second call finds nothing.
    EXPECT_TRUE(scan.TakeFolder(&folder));
    EXPECT_EQ(folder, (dir / "many").string() + "/");
    EXPECT_FALSE(scan.TakeFolder(&folder));
}

TEST_F(ImportScanTest, BitmapsOfAnExecutable)
{
    if (!HaveProgram())
        GTEST_SKIP() << "MinGW binutils missing";
    CDib picture;
    IoResult why;
    // Index 1 is the second resource, two.bmp at 5 x 4; the call returns 32 here and 0 on failure.
    ASSERT_EQ(LoadExecutableBitmap((dir / "prog.exe").string(), 1, &picture, &why), 32) << why.reason;
    EXPECT_EQ(picture.GetWidth(), 5);
    EXPECT_EQ(picture.GetHeight(), 4);
    // Alpha 0 everywhere: the bitmap is meant opaque.
    EXPECT_EQ(picture.GetPixels()[0], 0xFF445566u);
    // Index 2 is past the two bitmaps, and fake.exe is no executable, so both calls fail.
    EXPECT_EQ(LoadExecutableBitmap((dir / "prog.exe").string(), 2, &picture, &why), 0);
    EXPECT_EQ(LoadExecutableBitmap((dir / "fake.exe").string(), 0, &picture, &why), 0);
    EXPECT_EQ(picture.GetWidth(), 5) << "a failed load keeps the picture";
}

TEST_F(ImportScanTest, MalformedBitmapResourcesAreRefused)
{
    if (!HaveProgram())
        GTEST_SKIP() << "MinGW binutils missing";
    const std::vector<uint8_t> original = ReadBytes(dir / "prog.exe");
    // The first bitmap's header (3 x 2, 32 bits) inside the executable.
    const uint8_t header[] = { 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0 };
    const auto at = std::search(original.begin(), original.end(), std::begin(header), std::end(header));
    ASSERT_NE(at, original.end());
    const size_t offset = size_t(at - original.begin());
    struct Case
    {
        const char* what;
        size_t field;
        uint32_t value;
    };
    // Field offsets within the info header: 0 size, 4 width, 8 height, 14 bit count, 32 colours
    // used.
    const Case cases[] = {
        { "header size past the resource", 0, 0x7FFFFFF0 },
        { "rows past the resource (the file goes on)", 8, 2000 },
        { "no such bit count", 14, 3 },
        { "colour count past the resource", 32, 1000000 },
        { "zero width", 4, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = original;
        // The bit count is a 16-bit field, so only its two bytes are written.
        if (c.field == 14) {
            bytes[offset + 14] = uint8_t(c.value);
            bytes[offset + 15] = 0;
        } else {
            std::memcpy(bytes.data() + offset + c.field, &c.value, 4);
        }
        WriteBytes(dir / "bad.exe", bytes);
        CDib picture;
        IoResult why;
        EXPECT_EQ(LoadExecutableBitmap((dir / "bad.exe").string(), 0, &picture, &why), 0);
        EXPECT_FALSE(why.ok());
        // A refused load leaves the fresh picture empty.
        EXPECT_EQ(picture.GetWidth(), 0);
    }
}
