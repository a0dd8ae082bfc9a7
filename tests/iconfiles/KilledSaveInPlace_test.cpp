#include "IconBytes.h"
#include "iconfiles/FirstIcon.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconSearch.h"
#include "image/Dib.h"
#include "platform/AtomicFile.h"
#include "testutil/InterruptedSave.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace qn::test;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Bytes(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// A save of an icon with two names is written in place; killed before any of its steps, it
// leaves the next open of the file, by any of the readers that open icons, the old icon or the
// new one, whole.
TEST(KilledSaveInPlace, EveryReaderOfIconsFindsTheOldOrTheNewFileWhole)
{
    const std::string three
        = Bytes(MakeIconFile({ { 32, 32, 0xFF0000FF }, { 32, 32, 0xFF00FF00 }, { 32, 32, 0xFFFF0000 } }));
    const std::string one = Bytes(MakeIconFile({ { 16, 16, 0xFF123456 } }));
    const struct
    {
        const char* what;
        const std::string& old;
        const std::string& written;
    } cases[] = {
        { "three images saved as one", three, one },
        { "one image saved as three", one, three },
    };
    // What each reader finds: the images (3 or 1), or the icons (an icon file is one).
    const struct
    {
        const char* what;
        std::function<int(const std::string& path)> images;
        bool countsIcons = false;
    } readers[] = {
        { "the document's open",
            [](const std::string& path) {
                SIconFileData data;
                return ReadIconFileData(path, 64, data) ? int(data.images.size()) : -1;
            } },
        { "the icon search's count", [](const std::string& path) { return CountFileIcons(path); }, true },
        { "the first icon's picture",
            [](const std::string& path) {
                CDib image;
                // The first image tells the files apart by its size.
                return ReadFirstIconImage(path, image) ? (image.GetWidth() == 32 ? 3 : 1) : -1;
            } },
    };
    constexpr int kMostSteps = 200;
    for (const auto& c : cases) {
        for (const auto& r : readers) {
            SCOPED_TRACE(std::string(c.what) + ", " + r.what);
            TempDir dir;
            const fs::path file = dir / "a.ico";
            const fs::path otherName = dir / "b.ico";
            int halfWritten = 0;
            int step = 0;
            for (; step < kMostSteps; ++step) {
                SCOPED_TRACE("killed at step " + std::to_string(step));
                MakeFileWithTwoNames(file, otherName, c.old);
                if (!KilledSave(StopAt { -1, step }, [&] { WriteFileAtomically(file, c.written); }))
                    break;
                const std::string raw = ReadAll(file);
                halfWritten += raw != c.old && raw != c.written;

                const int images = r.images(otherName.string());
                const std::string read = ReadAll(file);
                EXPECT_TRUE(read == c.old || read == c.written);
                EXPECT_EQ(images, r.countsIcons || read == one ? 1 : 3);
                EXPECT_EQ(ReadAll(otherName), read);
                EXPECT_TRUE(WriteFileAtomically(file, c.written));
                EXPECT_EQ(FilesIn(dir.path()).size(), 2u);
            }
            EXPECT_GT(step, 0);
            EXPECT_LT(step, kMostSteps);
            EXPECT_GT(halfWritten, 0);
        }
    }
}
