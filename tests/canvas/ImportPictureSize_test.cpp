// The pictures users import, at their own size: phone photos, scanned pages and large GIFs,
// made by Pillow (and ImageMagick, for the interlaced PNG Pillow does not write), each taken
// whole by every way in (a file opened or dropped, a row of the folder scan, a paste), beside
// pictures just past the limit, read smaller or refused with the limit named.

#include "FakeClipboard.h"
#include "canvas/ClipboardPort.h"
#include "canvas/ImageAreaSelection.h"
#include "canvas/ImportScan.h"
#include "iconfiles/ToolRunner.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qn::test;

namespace {

bool ToolsPresent()
{
    return ToolPresent(kPython) && ToolPresent("/usr/bin/convert")
        && RunTool(std::string(kPython) + " -c 'import PIL'") == 0;
}

// Every picture is a checkerboard of one-pixel squares, black at the top left: read smaller it
// would come out flat grey.
constexpr const char* kMakePictures = R"(
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
def board(w, h):
    even, odd = b'\x00\xff' * (w // 2), b'\xff\x00' * (w // 2)
    return Image.frombytes('L', (w, h), (even + odd) * (h // 2))
photo = board(4000, 3000).convert('RGB')
photo.save('photo-baseline.jpg', quality=95, subsampling=0)
photo.save('photo-progressive.jpg', quality=95, subsampling=0, progressive=True)
photo.save('photo.bmp')
photo.save('photo.png')
page = board(2480, 3508)
page.convert('RGB').save('page-a4-300dpi.tif', compression='tiff_lzw', dpi=(300, 300))
pages = [board(2480, 3508)] + [Image.new('L', (1240, 1754), 128) for _ in range(3)]
pages[0].save('pages.tif', compression='tiff_lzw', save_all=True, append_images=pages[1:])
board(5000, 5000).convert('P').save('large.gif')
past = board(16384, 5462).convert('1')
past.save('past.png')
past.save('past.tif', compression='group4')
past.save('past.bmp')
past.convert('L').save('past-progressive.jpg', quality=95, progressive=True)
)";

struct Picture
{
    const char* file;
    int width, height; // as kept; 0 when refused
};

// Just inside the limit every picture is taken whole; past it (16384 x 5462 is 89,489,408
// pixels) a PNG without interlacing is read at half its size, the others refused.
const Picture kPictures[] = {
    { "photo-baseline.jpg", 4000, 3000 },
    { "photo-progressive.jpg", 4000, 3000 },
    { "photo.bmp", 4000, 3000 },
    { "photo.png", 4000, 3000 },
    { "photo-interlaced.png", 4000, 3000 },
    { "page-a4-300dpi.tif", 2480, 3508 },
    { "pages.tif", 2480, 3508 },
    { "large.gif", 5000, 5000 },
    { "past.png", 8192, 2731 },
    { "past.tif", 0, 0 },
    { "past.bmp", 0, 0 },
    { "past-progressive.jpg", 0, 0 },
};

class ImportPictureSize : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!ToolsPresent())
            return;
        s_dir = new TempDir;
        const fs::path& d = s_dir->path();
        s_made
            = RunTool("cd " + Quote(d) + " && " + kPython + " -c " + Quote(std::string(kMakePictures))) == 0
            && RunTool("/usr/bin/convert " + Quote(d / "photo.png") + " -interlace PNG "
                   + Quote(d / "photo-interlaced.png"))
                == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!ToolsPresent())
            GTEST_SKIP() << "needs /usr/bin/python3 with PIL and /usr/bin/convert";
        ASSERT_TRUE(s_made);
    }

    static fs::path Dir() { return s_dir->path(); }

    // A picture taken whole keeps its checkerboard; one past the limit is taken smaller or
    // refused with the limit named.
    static void ExpectTaken(const Picture& p, const CDib& picture, bool read, const IoResult& why)
    {
        EXPECT_EQ(picture.GetWidth(), p.width);
        EXPECT_EQ(picture.GetHeight(), p.height);
        if (p.width == 0) {
            EXPECT_FALSE(read);
            EXPECT_EQ(why.failure, IoFailure::TooLarge);
            EXPECT_NE(why.reason.find("89,478,485 pixels"), std::string::npos) << why.reason;
            return;
        }
        ASSERT_TRUE(read) << why.reason;
        if (p.width != 8192) {
            const auto grey
                = [&](int x, int y) { return int(picture.GetPixels()[size_t(y) * p.width + x] & 0xFF); };
            EXPECT_LT(grey(0, 0), 64);
            EXPECT_GT(grey(1, 0), 191);
            EXPECT_GT(grey(0, 1), 191);
            EXPECT_LT(grey(p.width - 1, p.height - 1), 64);
        }
    }

    static TempDir* s_dir;
    static bool s_made;
};

TempDir* ImportPictureSize::s_dir = nullptr;
bool ImportPictureSize::s_made = false;

// The folder scan lists every picture, and a row picked loads its file as the window loads
// a file opened or dropped on it.
TEST_F(ImportPictureSize, AFileOrAScannedRowIsTakenAtItsOwnSize)
{
    std::vector<std::string> found;
    ASSERT_TRUE(ScanImportFolder({ Dir().string() + "/", "*.jpg,*.bmp,*.png,*.tif,*.gif", false }, {},
        [&](SFoundFile file) { found.push_back(file.path); }));
    std::map<std::string, std::string> byName;
    for (const std::string& path : found)
        byName[fs::path(path).filename().string()] = path;
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.file);
        ASSERT_EQ(byName.count(p.file), 1u);
        CImageAreaSelection view;
        IoResult why;
        const bool read = view.LoadFile(byName[p.file], true, &why) != 0;
        ExpectTaken(p, view.Picture(), read, why);
    }
}

// A paste of another program's PNG or bitmap goes to the import window at its own size too.
TEST_F(ImportPictureSize, APasteIsTakenAtItsOwnSize)
{
    const struct
    {
        const char* mime;
        Picture picture;
    } pastes[] = {
        { kClipboardPngMime, kPictures[3] },
        { kClipboardBmpMime, kPictures[2] },
        { kClipboardPngMime, kPictures[8] },
        { kClipboardBmpMime, kPictures[10] },
    };
    for (const auto& paste : pastes) {
        SCOPED_TRACE(paste.picture.file);
        FakeClipboard port;
        port.formats[paste.mime] = ReadBytes(Dir() / paste.picture.file);
        CDib picture;
        IoResult why;
        const bool read = ReadClipboardPicture(port, &picture, &why, kMaxDibSide, kMaxAreaPicturePixels);
        ExpectTaken(paste.picture, picture, read, why);
    }
}

} // namespace
