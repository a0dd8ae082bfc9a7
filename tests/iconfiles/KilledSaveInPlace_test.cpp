/*
 * Checks that a file replaced in place through WriteFileAtomically and killed at any step never
 * shows a broken file to a reader of icons. For each pair of old and new contents (icon files, and
 * libraries built by LibraryOf) and each reader that fits the pair, the file is given two names
 * and the save is killed at step after step. The reader then opens the file by its other name.
 * Afterwards both names must hold the same whole contents, old or new, and the reader's count must
 * match those contents.
 */
#include "IconBytes.h"
#include "iconfiles/FirstIcon.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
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

// Reads the whole file as bytes; a file that does not open gives an empty string.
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

// An icon library of icons icons of one 32-pixel image each, as the program saves it.
std::string LibraryOf(const fs::path& folder, int icons)
{
    IconRecords records;
    std::vector<const CIconInfo*> view;
    for (int icon = 0; icon < icons; ++icon) {
        auto r = std::make_unique<CIconInfo>();
        r->m_nIndex = icon;
        r->m_nWidth = r->m_nHeight = 32;
        r->m_nBitCount = 32;
        r->m_pPixels = std::make_unique<uint32_t[]>(32 * 32);
        // Each icon gets its own opaque fill, so the icons differ from one another.
        std::fill_n(r->m_pPixels.get(), 32 * 32, 0xFF000000u | uint32_t(icon * 0x404040));
        view.push_back(r.get());
        records.push_back(std::move(r));
    }
    // The library is saved, read back and removed, so the folder holds only the files the test
    // itself makes.
    const fs::path made = folder / ("made " + std::to_string(icons) + ".icl");
    EXPECT_TRUE(SaveIclFile(made.string(), icons, view, {}));
    const std::string bytes = ReadAll(made);
    fs::remove(made);
    return bytes;
}

} // namespace

// A save of an icon or a library with two names is written in place; killed before any of its
// steps, it leaves the next open of the file, by any of the readers that open icons, the old file
// or the new one, whole.
TEST(KilledSaveInPlace, EveryReaderOfIconsFindsTheOldOrTheNewFileWhole)
{
    TempDir made;
    const std::string three
        = Bytes(MakeIconFile({ { 32, 32, 0xFF0000FF }, { 32, 32, 0xFF00FF00 }, { 32, 32, 0xFFFF0000 } }));
    const std::string one = Bytes(MakeIconFile({ { 16, 16, 0xFF123456 } }));
    const std::string threeIcons = LibraryOf(made.path(), 3);
    const std::string oneIcon = LibraryOf(made.path(), 1);
    const struct
    {
        const char* what;
        const std::string& old;
        const std::string& written;
        bool library;
    } cases[] = {
        { "three images saved as one", three, one, false },
        { "one image saved as three", one, three, false },
        { "a library of three icons saved as one", threeIcons, oneIcon, true },
        { "a library of one icon saved as three", oneIcon, threeIcons, true },
    };
    // What each reader finds: the images or the library's icons (3 or 1), or the icons of an icon
    // file (one).
    const struct
    {
        const char* what;
        std::function<int(const std::string& path)> images;
        bool countsIcons = false;
        bool library = false;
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
        { "the library's open",
            [](const std::string& path) {
                IconRecords records;
                return LoadLibraryFile(path, records, 0);
            },
            false, true },
        { "the icon search's count of a library",
            [](const std::string& path) { return CountFileIcons(path); }, false, true },
    };
    // Upper bound on kill points; KilledSave must return false before it is reached, or the test
    // fails.
    constexpr int kMostSteps = 200;
    int pairs = 0;
    for (const auto& c : cases) {
        for (const auto& r : readers) {
            // Library readers take only the library cases and the other readers only icon files: 2
            // × 3 + 2 × 2 = 10 pairs, as checked at the end.
            if (r.library != c.library)
                continue;
            ++pairs;
            SCOPED_TRACE(std::string(c.what) + ", " + r.what);
            // A fresh folder per pair, so the two-file count after each step sees only this pair's
            // files.
            TempDir dir;
            const fs::path file = dir / (c.library ? "a.icl" : "a.ico");
            const fs::path otherName = dir / (c.library ? "b.icl" : "b.ico");
            int halfWritten = 0;
            int step = 0;
            for (; step < kMostSteps; ++step) {
                SCOPED_TRACE("killed at step " + std::to_string(step));
                // Rebuilt before each step, so every kill starts from the old contents under both
                // names.
                MakeFileWithTwoNames(file, otherName, c.old);
                if (!KilledSave(StopAt { -1, step }, [&] { WriteFileAtomically(file, c.written); }))
                    break;
                const std::string raw = ReadAll(file);
                // Counts kills after which the name holds bytes that are neither the old file nor
                // the new one; at least one is required, so the kill points do fall inside the
                // write.
                halfWritten += raw != c.old && raw != c.written;

                // The reader opens the other name, and only after that must both names read whole
                // and alike.
                const int images = r.images(otherName.string());
                const std::string read = ReadAll(file);
                EXPECT_TRUE(read == c.old || read == c.written);
                // The icon search's count of an icon file is always 1. Every other reader finds 1
                // for the one-image file and the one-icon library, and 3 otherwise.
                EXPECT_EQ(images, r.countsIcons || read == one || read == oneIcon ? 1 : 3);
                EXPECT_EQ(ReadAll(otherName), read);
                // After a kill, a full save must still succeed and leave only the two names in the
                // folder.
                EXPECT_TRUE(WriteFileAtomically(file, c.written));
                EXPECT_EQ(FilesIn(dir.path()).size(), 2u);
            }
            EXPECT_GT(step, 0);
            EXPECT_LT(step, kMostSteps);
            EXPECT_GT(halfWritten, 0);
        }
    }
    EXPECT_EQ(pairs, 10);
}
