#include "platform/AtomicFile.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t entriesIn(const std::filesystem::path& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

} // namespace

TEST(AtomicFile, ReplacesTheTargetAndLeavesNoTemporaryFile)
{
    qn::test::TempDir dir;
    std::ofstream(dir / "a.bin") << "old contents";
    ASSERT_TRUE(WriteFileAtomically(dir / "a.bin", "new"));
    EXPECT_EQ(readAll(dir / "a.bin"), "new");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicFile, MissingFolderFailsWithoutCreatingAnything)
{
    qn::test::TempDir dir;
    const IoResult r = WriteFileAtomically(dir / "no/such/a.bin", "new");
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_EQ(entriesIn(dir.path()), 0u);
}

TEST(AtomicFile, ReadWholeFileHonoursItsCap)
{
    qn::test::TempDir dir;
    std::ofstream(dir / "a.bin") << "0123456789";
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(dir / "a.bin", bytes, 10));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_FALSE(ReadWholeFile(dir / "a.bin", bytes, 9));
    EXPECT_TRUE(bytes.empty());
}

TEST(AtomicFile, ALinkStaysALinkAndItsTargetIsReplacedWhole)
{
    namespace fs = std::filesystem;
    qn::test::TempDir dir;
    fs::create_directories(dir / "dotfiles");
    fs::create_directories(dir / "config");
    std::ofstream(dir / "dotfiles/list") << "old contents";
    // A relative link, and a link to that link.
    fs::create_symlink("../dotfiles/list", dir / "config/list");
    fs::create_symlink("list", dir / "config/again");
    const auto inodeOf = [](const fs::path& p) {
        struct stat st = {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const ino_t before = inodeOf(dir / "dotfiles/list");

    ASSERT_TRUE(WriteFileThroughLinks(dir / "config/again", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "config/again"));
    EXPECT_EQ(fs::read_symlink(dir / "config/list"), "../dotfiles/list");
    EXPECT_EQ(readAll(dir / "dotfiles/list"), "new");
    // Renamed into place, not written over: a reader never sees half of it.
    EXPECT_NE(inodeOf(dir / "dotfiles/list"), before);
    EXPECT_EQ(entriesIn(dir / "dotfiles"), 1u);
    EXPECT_EQ(entriesIn(dir / "config"), 2u);

    // A loop of links is refused, and nothing replaces either link.
    fs::create_symlink("b", dir / "config/a");
    fs::create_symlink("a", dir / "config/b");
    const IoResult loop = WriteFileThroughLinks(dir / "config/a", "new");
    EXPECT_FALSE(loop);
    EXPECT_EQ(loop.error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(dir / "config/a"));
    EXPECT_EQ(entriesIn(dir / "config"), 4u);
}
