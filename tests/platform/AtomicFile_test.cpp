#include "platform/AtomicFile.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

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
