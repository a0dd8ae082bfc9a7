#include "platform/AtomicFile.h"
#include "testutil/TempDir.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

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

struct stat statOf(const fs::path& p)
{
    struct stat st = {};
    ::stat(p.c_str(), &st);
    return st;
}

// Runs `body` as a user without privileges: in a child that gives up root when the tests run
// as root (root passes every permission check), in this process otherwise. True when it
// returned true.
template <class Body> bool AsUnprivilegedUser(Body&& body)
{
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped
            = ::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0;
        ::_exit(dropped && body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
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

    ASSERT_TRUE(WriteFileAtomically(dir / "config/again", "new"));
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
    const IoResult loop = WriteFileAtomically(dir / "config/a", "new");
    EXPECT_FALSE(loop);
    EXPECT_EQ(loop.error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(dir / "config/a"));
    EXPECT_EQ(entriesIn(dir / "config"), 4u);
}

TEST(AtomicFile, NamesUpToTheFolderLimitAreWritten)
{
    std::string cjk; // 85 characters of three bytes each
    for (int i = 0; i < 85; ++i)
        cjk += "\xe5\x9b\xbe";
    const struct
    {
        const char* what;
        std::string name;
    } cases[] = {
        { "ascii, 243 bytes", std::string(239, 'a') + ".ico" },
        { "ascii, 244 bytes", std::string(240, 'a') + ".ico" },
        { "ascii, 255 bytes", std::string(251, 'a') + ".ico" },
        { "CJK, 255 bytes", cjk },
        { "CJK after a letter, 253 bytes", "a" + cjk.substr(3) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qn::test::TempDir dir;
        std::ofstream(dir / c.name) << "old contents";
        const IoResult r = WriteFileAtomically(dir / c.name, "new");
        EXPECT_TRUE(r) << r.reason;
        EXPECT_EQ(readAll(dir / c.name), "new");
        EXPECT_EQ(entriesIn(dir.path()), 1u);
    }
}

TEST(AtomicFile, ATargetTheUserCouldNotWriteInPlaceIsLeftAsItWas)
{
    // Root passes every permission check, so the writer decides from the mode bits and the
    // owner as they would judge any other user; the rows with another owner need root to be
    // made.
    const bool root = ::geteuid() == 0;
    const struct
    {
        const char* what;
        mode_t mode;
        bool otherOwner;
        bool ourGroup;
        bool written;
    } cases[] = {
        { "ours, writable", 0644, false, false, true },
        { "ours, read-only", 0444, false, false, false },
        { "ours, writable by the group and others only", 0066, false, false, false },
        { "another owner's, writable by others", 0666, true, false, true },
        { "another owner's, read-only to others", 0644, true, false, false },
        { "another owner's, writable by our group", 0464, true, true, true },
        { "another owner's, read-only to our group", 0646, true, true, false },
    };
    for (const auto& c : cases) {
        if (c.otherOwner && !root)
            continue;
        SCOPED_TRACE(c.what);
        qn::test::TempDir dir;
        const fs::path file = dir / "a.ico";
        std::ofstream(file) << "old contents";
        fs::create_hard_link(file, dir / "second name.ico");
        if (c.otherOwner) {
            ASSERT_EQ(::chown(file.c_str(), kNobody, c.ourGroup ? ::getegid() : kNoGroup), 0);
        }
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const struct stat before = statOf(file);

        const IoResult r = WriteFileAtomically(file, "new");
        EXPECT_EQ(bool(r), c.written) << r.reason;
        if (c.written)
            continue;
        EXPECT_EQ(r.failure, IoFailure::CannotWrite);
        EXPECT_EQ(r.error, EACCES);
        EXPECT_NE(r.reason.find("a.ico"), std::string::npos) << r.reason;
        const struct stat after = statOf(file);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(readAll(file), "old contents");
        EXPECT_EQ(entriesIn(dir.path()), 2u);
    }
}

TEST(AtomicFile, AWriteRemovesWhatKilledWritesOfItsTargetLeftBehind)
{
    qn::test::TempDir dir;
    std::ofstream(dir / "a.icl") << "old contents";
    const fs::path leftover = dir / ".a.icl.tmp-a1B2c3";
    const fs::path inUse = dir / ".a.icl.tmp-d4E5f6";
    const fs::path otherTarget = dir / ".b.icl.tmp-g7H8i9";
    const fs::path link = dir / ".a.icl.tmp-j0K1l2";
    // Only the names the writer makes: the user's own files that merely begin alike stay.
    const fs::path usersOwn = dir / ".a.icl.tmp-notes.txt";
    const fs::path shortName = dir / ".a.icl.tmp-a1B2";
    for (const auto& p : { leftover, inUse, otherTarget, usersOwn, shortName })
        std::ofstream(p) << "part of a write";
    fs::create_symlink(otherTarget, link);
    // A writer still at work holds its temporary file locked.
    const int writer = ::open(inUse.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileAtomically(dir / "a.icl", "new"));
    ::close(writer);
    EXPECT_EQ(readAll(dir / "a.icl"), "new");
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(inUse));
    EXPECT_TRUE(fs::exists(otherTarget));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(usersOwn));
    EXPECT_TRUE(fs::exists(shortName));
    EXPECT_EQ(entriesIn(dir.path()), 6u);
}

TEST(AtomicFile, AFolderThatCannotBeFlushedAfterTheRenameIsReported)
{
    // Without read permission on its folder the user may create and rename files there but
    // cannot open the folder to flush the new name to disk.
    qn::test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path folder = dir / "drop";
    fs::create_directory(folder);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNoGroup), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
    EXPECT_TRUE(AsUnprivilegedUser([&] {
        const IoResult r = WriteFileAtomically(folder / "a.ico", "new");
        return !r && r.failure == IoFailure::CannotWrite && r.error == EACCES
            && r.reason.find("drop") != std::string::npos;
    }));
    ::chmod(folder.c_str(), 0700);
}
