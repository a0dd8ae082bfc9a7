// Every writer of the program goes through the one atomic writer: a symbolic link stays a link
// with the change in the file it names, a name as long as the folder allows is written, and a
// target the user may not write is left as it was.

#include "iconfiles/AniFile.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconWriter.h"
#include "image/Dib.h"
#include "image/codecs/PictureIo.h"
#include "platform/AppProfile.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateProfile.h"
#include "platform/SettingsStore.h"
#include "support/IniFile.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Reads the file as bytes; a file that cannot be opened gives empty text.
std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The entries of a folder but the lock file that the settings store keeps beside its file.
size_t entriesIn(const fs::path& dir)
{
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().extension() != ".lock";
    return n;
}

// A 16x16 image in one colour.
CDib Filled(uint32_t colour)
{
    CDib image;
    image.Create(16, 16, true);
    image.Fill(colour);
    return image;
}

// One writer: writes something that depends on n (so that two writes differ) to path; true
// when it says it did.
struct Writer
{
    const char* what;
    const char* extension;
    std::function<bool(const fs::path& path, int n)> write;
};

// Built once and shared by all three tests; two writers use the same ".ini" extension, but every
// test gives each writer its own TempDir.
const std::vector<Writer>& Writers()
{
    static const std::vector<Writer> writers {
        { "atomic file", ".bin",
            [](const fs::path& path, int n) { return WriteFileAtomically(path, std::to_string(n)).ok(); } },
        { "icon file", ".ico",
            [](const fs::path& path, int n) {
                // Adding n to the colour makes a write with n=2 differ in bytes from one with n=1.
                const CDib image = Filled(0xFF000000u + uint32_t(n));
                const CDib* images[] = { &image };
                const uint32_t bits[] = { 32 };
                return WriteIconFile(path.string(), images, bits, 1, kIconType, 0, 0, {});
            } },
        { "animated cursor", ".ani",
            [](const fs::path& path, int n) {
                const CDib frame = Filled(0xFF000000u + uint32_t(n));
                const CDib* frames[] = { &frame };
                const uint32_t bits[] = { 32 };
                uint32_t rates[] = { 10 };
                return WriteAniFile(path.string(), frames, bits, rates, 1, kCursorType, 0, 0, "", "", {});
            } },
        { "icon library", ".icl",
            [](const fs::path& path, int n) {
                CIconInfo record;
                record.m_nWidth = record.m_nHeight = 16;
                record.m_nBitCount = 32;
                record.m_pPixels = std::make_unique<uint32_t[]>(16 * 16);
                std::fill_n(record.m_pPixels.get(), 16 * 16, 0xFF000000u + uint32_t(n));
                const CIconInfo* records[] = { &record };
                return SaveIclFile(path.string(), 1, records, {});
            } },
        { "picture", ".png",
            [](const fs::path& path, int n) {
                // Only the first byte depends on n.
                const uint8_t bytes[] = { uint8_t(n), 1, 2, 3 };
                return WritePictureFile(path.string(), bytes).ok();
            } },
        { "profile", ".ini",
            [](const fs::path& path, int n) {
                return WritePrivateProfileStringA("Section", "Key", std::to_string(n).c_str(), path.c_str());
            } },
        { "INI file", ".ini",
            [](const fs::path& path, int n) {
                CIniFile ini(path.string(), true, false);
                return ini.WriteInt("Section", "Key", n) && ini.Save();
            } },
        { "settings file", ".reg",
            [](const fs::path& path, int n) {
                // The shared settings store is pointed at this path before each write, and success
                // also requires its last save to have succeeded.
                SettingsStore::Instance().Open(path);
                return WriteProfileInt("Section", "Key", n)
                    && SettingsStore::Instance().LastSaveResult().ok();
            } },
    };
    return writers;
}

} // namespace

TEST(SaveTargets, ALinkStaysALinkAndTheFileItNamesTakesTheChange)
{
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        qn::test::TempDir dir;
        fs::create_directories(dir / "dotfiles");
        fs::create_directories(dir / "config");
        const std::string name = std::string("file") + w.extension;
        // The real file is written first, then a relative link is made to it from config, resolved
        // from the link's own folder.
        ASSERT_TRUE(w.write(dir / "dotfiles" / name, 1));
        const std::string before = readAll(dir / "dotfiles" / name);
        fs::create_symlink("../dotfiles/" + name, dir / "config" / name);

        // Writing through the link must keep it a link, change the file it names, and leave
        // exactly one entry in each folder.
        EXPECT_TRUE(w.write(dir / "config" / name, 2));
        EXPECT_TRUE(fs::is_symlink(dir / "config" / name));
        EXPECT_NE(readAll(dir / "dotfiles" / name), before);
        EXPECT_EQ(entriesIn(dir / "config"), 1u);
        EXPECT_EQ(entriesIn(dir / "dotfiles"), 1u);
    }
}

TEST(SaveTargets, ANameAsLongAsTheFolderAllowsIsWritten)
{
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        qn::test::TempDir dir;
        // The whole name is 255 characters including the extension, e.g. 251 'n' plus ".ini"; the
        // write must succeed at that length and leave only the target file behind.
        const std::string name = std::string(255 - std::string(w.extension).size(), 'n') + w.extension;
        EXPECT_TRUE(w.write(dir / name, 1));
        EXPECT_TRUE(fs::is_regular_file(dir / name));
        EXPECT_EQ(entriesIn(dir.path()), 1u);
    }
}

TEST(SaveTargets, AReadOnlyTargetIsLeftAsItWas)
{
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        qn::test::TempDir dir;
        const fs::path file = dir / (std::string("file") + w.extension);
        ASSERT_TRUE(w.write(file, 1));
        const std::string before = readAll(file);
        // Read-only for everyone; the chmod must succeed, or the rest of the test would check
        // nothing.
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);

        // The write must report failure and leave the bytes unchanged. The mode must stay 0444,
        // compared with the set-id and sticky bits included, and no extra file may remain.
        EXPECT_FALSE(w.write(file, 2));
        EXPECT_EQ(readAll(file), before);
        struct stat st = {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(entriesIn(dir.path()), 1u);
    }
}
