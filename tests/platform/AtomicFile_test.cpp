#include "iconfiles/ToolRunner.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "testutil/Acl.h"
#include "testutil/ChildProcess.h"
#include "testutil/InterruptedSave.h"
#include "testutil/SaveChecks.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qn::test;

size_t entriesIn(const std::filesystem::path& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

// Runs `body` as a user without privileges: in a child that gives up root when the tests run
// as root (root passes every permission check), in this process otherwise. True when it
// returned true.
template <class Body> bool AsUnprivilegedUser(Body&& body)
{
    if (::geteuid() != 0)
        return body();
    return AsUser(kNobody, kNoGroup, {}, body);
}

// A folder named name in dir, of owner and group, with mode; dir is opened to every user, who
// must pass through it to reach the folder. Empty when it could not be made so.
fs::path FolderIn(
    const qn::test::TempDir& dir, const std::string& name, uid_t owner, gid_t group, mode_t mode)
{
    ::chmod(dir.path().c_str(), 0755);
    const fs::path folder = dir / name;
    if (!fs::create_directory(folder) || ::chown(folder.c_str(), owner, group) != 0
        || ::chmod(folder.c_str(), mode) != 0)
        return {};
    return folder;
}

// A save of file that is killed at its nth flush of a file to disk.
void KillASave(const fs::path& file, std::string_view data, int flush)
{
    qn::test::KillASave(flush, [&] { WriteFileAtomically(file, data); });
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

TEST(AtomicFile, AWriteRemovesWhatKilledWritesOfItsTargetLeftBehindAndNothingElse)
{
    qn::test::TempDir dir;
    const fs::path file = dir / "a.icl";
    std::ofstream(file) << "old contents";
    std::ofstream(dir / "b.icl") << "old contents";
    // The user's own files, named as a write names its temporary files or only beginning alike.
    const fs::path usersOwn[] = { dir / ".a.icl.tmp-backup", dir / ".a.icl.tmp-a1B2c3",
        dir / ".a.icl.tmp-notes.txt", dir / ".a.icl.tmp-a1B2" };
    for (const auto& p : usersOwn)
        std::ofstream(p) << "the user's own";
    std::set<std::string> named { "a.icl", "b.icl" };
    for (const auto& p : usersOwn)
        named.insert(p.filename().string());

    // A write still at work, and writes killed at work, each stopped at the first of its steps
    // where its temporary file has a name.
    std::unique_ptr<qn::test::HeldSave> writer;
    fs::path atWork;
    for (int step = 0; atWork.empty() && step < 100; ++step) {
        writer.reset();
        const std::set<fs::path> before = qn::test::FilesIn(dir.path());
        writer = std::make_unique<qn::test::HeldSave>(
            [&] { WriteFileAtomically(file, "at work"); }, qn::test::StopAt { -1, step });
        ASSERT_TRUE(writer->Held());
        const std::vector<fs::path> added = qn::test::NewFilesIn(dir.path(), before);
        if (!added.empty())
            atWork = added.front();
    }
    ASSERT_FALSE(atWork.empty());
    named.insert(atWork.filename().string());
    const fs::path killedOfB = qn::test::KillASaveThatLeavesAFile(
        dir.path(), [&] { WriteFileAtomically(dir / "b.icl", "killed"); });
    ASSERT_FALSE(killedOfB.empty());
    named.insert(killedOfB.filename().string());
    const fs::path killedOfA
        = qn::test::KillASaveThatLeavesAFile(dir.path(), [&] { WriteFileAtomically(file, "killed"); });
    ASSERT_FALSE(killedOfA.empty());
    const fs::path link = dir / ".a.icl.tmp-j0K1l2";
    fs::create_symlink(killedOfA, link);
    named.insert(link.filename().string());
    named.erase(atWork.filename().string());

    EXPECT_TRUE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(readAll(file), "new");
    EXPECT_FALSE(fs::exists(killedOfA));
    EXPECT_TRUE(fs::exists(atWork));
    EXPECT_TRUE(fs::exists(killedOfB));
    EXPECT_TRUE(fs::is_symlink(link));
    for (const auto& p : usersOwn)
        EXPECT_EQ(readAll(p), "the user's own") << p;

    // Once its writer is killed, the next write removes what it left.
    writer->Kill();
    EXPECT_TRUE(WriteFileAtomically(file, "newer"));
    EXPECT_FALSE(fs::exists(atWork));
    EXPECT_TRUE(othersIn(dir.path(), named).empty());
    EXPECT_EQ(entriesIn(dir.path()), named.size());
}

TEST(AtomicFile, AFolderTheUserMayNotReadIsNoFailureButAFailedFlushIs)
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
        return r && WriteFileAtomically(folder / "a.ico", "newer").ok();
    }));
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(readAll(folder / "a.ico"), "newer");

    // A folder whose flush the disk refuses fails the write.
    qn::test::g_folderFlushError = EIO;
    const IoResult r = WriteFileAtomically(folder / "b.ico", "new");
    qn::test::g_folderFlushError = 0;
    EXPECT_FALSE(r);
    EXPECT_EQ(r.failure, IoFailure::CannotWrite);
    EXPECT_EQ(r.error, EIO);
    EXPECT_NE(r.reason.find("drop"), std::string::npos) << r.reason;
}

TEST(AtomicFile, AFileKeepsItsOwnerGroupModeAndEveryName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of other users needs root";
    // A folder that the owner and the members of a group share.
    constexpr uid_t kOwner = 65533;
    constexpr gid_t kShared = 65533;
    const struct
    {
        const char* what;
        uid_t saver;
        gid_t saverGroup;
        mode_t mode;
        bool secondName;
        bool replaced; // renamed into place: the name gets a new file
    } cases[] = {
        { "a member of the group saves another user's file", kNobody, kNoGroup, 0664, false, false },
        { "a member of the group saves another user's file with two names", kNobody, kNoGroup, 0664, true,
            false },
        { "the owner saves a file with two names", kOwner, kShared, 0664, true, false },
        { "the owner saves a file of a group that is not the first of theirs", kOwner, kNoGroup, 0664, false,
            true },
        // Root writes only what others may write.
        { "root saves another user's file", 0, 0, 0666, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qn::test::TempDir dir;
        const fs::path folder = FolderIn(dir, "shared", kOwner, kShared, 0775);
        ASSERT_FALSE(folder.empty());
        const fs::path file = folder / "a.ico";
        const std::set<std::string> names = MakeFile(file, c.secondName);
        ASSERT_EQ(::chown(file.c_str(), kOwner, kShared), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const struct stat before = statOf(file);

        const auto save = [&] { return WriteFileAtomically(file, "new").ok(); };
        EXPECT_TRUE(c.saver == 0 ? save() : AsUser(c.saver, c.saverGroup, { kShared }, save));
        const struct stat after = statOf(file);
        EXPECT_EQ(after.st_uid, kOwner);
        EXPECT_EQ(after.st_gid, kShared);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        for (const auto& name : names)
            EXPECT_EQ(readAll(folder / name), "new") << name;
        EXPECT_TRUE(othersIn(folder, names).empty());
        // The owner still writes their own file.
        EXPECT_TRUE(AsUser(kOwner, kShared, {}, [&] { return WriteFileAtomically(file, "newer").ok(); }));
        EXPECT_EQ(readAll(file), "newer");
    }
}

TEST(AtomicFile, AKilledWriteInPlaceLeavesTheOldContentInTheFileOrBesideIt)
{
    // A file with two names is written in place; a killed write of a file with one name leaves
    // the old file as it was. A temporary file without a name yet goes with its killed writer.
    const struct
    {
        const char* what;
        bool secondName;
        int killedAtFlush;
        const char* fileHolds;
        bool copyLeft;
    } cases[] = {
        { "replaced, killed before the rename", false, 0, "old contents", false },
        { "in place, killed while the copy is flushed", true, 0, "old contents", false },
        { "in place, killed while the file's mark is flushed", true, 1, "old contents", true },
        { "in place, killed while the new content is flushed", true, 2, "new", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qn::test::TempDir dir;
        const fs::path file = dir / "a.ico";
        const std::set<std::string> names = MakeFile(file, c.secondName);
        KillASave(file, "new", c.killedAtFlush);
        EXPECT_EQ(readAll(file), c.fileHolds);
        const std::vector<fs::path> left = othersIn(dir.path(), names);
        ASSERT_EQ(left.size(), c.copyLeft ? 1u : 0u);
        // What a write in place leaves beside the file is the whole of the old content, behind
        // the header that names the file.
        if (c.copyLeft) {
            EXPECT_TRUE(readAll(left[0]).ends_with("old contents")) << readAll(left[0]);
        }

        EXPECT_TRUE(WriteFileAtomically(file, "newer"));
        for (const auto& name : names)
            EXPECT_EQ(readAll(dir / name), "newer") << name;
        EXPECT_TRUE(othersIn(dir.path(), names).empty());
    }
}

// Names too long for a whole prefix share a cut one: what a killed write in place kept of one
// file's old content stays when another file of the same beginning is saved.
TEST(AtomicFile, AKeptOldContentStaysWhenAnotherLongNameIsSaved)
{
    qn::test::TempDir dir;
    const fs::path kept = dir / (std::string(251, 'a') + ".ico");
    const fs::path other = dir / (std::string(251, 'a') + ".icl");
    std::set<std::string> names = MakeFile(kept, true);
    std::ofstream(other) << "other";
    names.insert(other.filename().string());
    KillASave(kept, "new", 1);
    const std::vector<fs::path> left = othersIn(dir.path(), names);
    ASSERT_EQ(left.size(), 1u);

    const std::string journal = readAll(left[0]);
    ASSERT_TRUE(journal.ends_with("old contents")) << journal;
    EXPECT_TRUE(WriteFileAtomically(other, "other, newer"));
    EXPECT_EQ(readAll(left[0]), journal);
}

namespace {

// What writer w writes in its save i: a line that names them, and enough after it that a write
// takes a while.
std::string ContentOf(int writer, int save)
{
    const std::string head = "writer " + std::to_string(writer) + " save " + std::to_string(save) + "\n";
    return head + std::string(100000, char('a' + (writer * 7 + save) % 26));
}

} // namespace

TEST(AtomicFile, ManyProcessesSavingOneFileAtOnceAllSucceedAndOneOfThemWins)
{
    constexpr int kWriters = 8;
    const struct
    {
        const char* what;
        bool secondName;
        int saves;
    } cases[] = {
        { "replaced", false, 100 },
        { "written in place", true, 30 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qn::test::TempDir dir;
        const fs::path file = dir / "a.ico";
        const std::set<std::string> names = MakeFile(file, c.secondName);
        std::vector<pid_t> writers;
        for (int w = 0; w < kWriters; ++w) {
            const pid_t child = ::fork();
            if (child == 0) {
                int failed = 0;
                for (int i = 0; i < c.saves; ++i) {
                    const IoResult r = WriteFileAtomically(file, ContentOf(w, i));
                    if (!r && failed++ == 0)
                        std::fprintf(stderr, "writer %d save %d: %s\n", w, i, r.reason.c_str());
                }
                ::_exit(failed == 0 ? 0 : 1);
            }
            ASSERT_GT(child, 0);
            writers.push_back(child);
        }
        for (const pid_t child : writers) {
            int status = 0;
            EXPECT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const std::string final = readAll(file);
        int writer = -1;
        int save = -1;
        EXPECT_EQ(std::sscanf(final.c_str(), "writer %d save %d", &writer, &save), 2);
        EXPECT_EQ(final, ContentOf(writer, save));
        for (const auto& name : names)
            EXPECT_EQ(readAll(dir / name), final) << name;
        EXPECT_TRUE(othersIn(dir.path(), names).empty());
    }
}

TEST(AtomicFile, AccessControlListsDecideWhoWritesAndStayWithTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of other users needs root";
    qn::test::TempDir dir;
    if (!AclsKeptIn(dir.path()))
        GTEST_SKIP() << "setfacl cannot give files in " << dir.path() << " an access control list";
    ::chmod(dir.path().c_str(), 0777);
    constexpr uid_t kOther = 65533;
    const struct
    {
        const char* what;
        uid_t owner;
        mode_t mode;
        const char* acl;
        bool written;
    } cases[] = {
        { "another user's file that the list lets us write", kOther, 0644, "u:65534:rw", true },
        { "another user's file that the list forbids us to write", kOther, 0666, "u:65534:---", false },
        // The group's bits show the list's mask: copied as a mode, they would let the group write.
        { "our own file that the list lets another user write", kNobody, 0644, "u:65533:rw", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "a.ico";
        std::ofstream(file) << "old contents";
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        ASSERT_EQ(qn::test::RunTool("setfacl -m " + std::string(c.acl) + " " + qn::test::Quote(file)), 0);
        ASSERT_EQ(::setxattr(file.c_str(), "user.comment", "kept", 4, 0), 0);
        const std::string acl = AclOf(file);
        const std::set<std::string> attributes = AttributeNamesOf(file);

        EXPECT_TRUE(AsUnprivilegedUser([&] {
            const IoResult r = WriteFileAtomically(file, "new");
            return c.written ? r.ok() : !r && r.error == EACCES;
        }));
        EXPECT_EQ(readAll(file), c.written ? "new" : "old contents");
        EXPECT_EQ(AclOf(file), acl);
        EXPECT_EQ(AttributeNamesOf(file), attributes);
        char comment[16] = {};
        EXPECT_EQ(::getxattr(file.c_str(), "user.comment", comment, sizeof comment), 4);
        EXPECT_STREQ(comment, "kept");
        EXPECT_EQ(entriesIn(dir.path()), 1u);
        fs::remove(file);
    }
}

TEST(AtomicFile, ANewFileGetsWhatTheSystemGivesAnyNewFileInItsFolder)
{
    qn::test::TempDir dir;
    if (!AclsKeptIn(dir.path()))
        GTEST_SKIP() << "setfacl cannot give files in " << dir.path() << " an access control list";
    ::chmod(dir.path().c_str(), 0755);
    constexpr gid_t kShared = 65533;
    const struct
    {
        const char* what;
        bool defaultAcl;
        bool unnamedFiles;
    } cases[] = {
        { "a folder that lets a group write what is made in it", true, true },
        { "the same, on a file system without unnamed files", true, false },
        { "a folder without a default access control list", false, true },
        { "the same, on a file system without unnamed files", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir / "shared";
        fs::remove_all(folder);
        fs::create_directory(folder);
        if (c.defaultAcl) {
            ASSERT_EQ(
                qn::test::RunTool("setfacl -m g:65533:rwx -d -m g:65533:rw " + qn::test::Quote(folder)), 0);
        }
        // What a shell makes there.
        ASSERT_EQ(qn::test::RunTool("touch " + qn::test::Quote(folder / "touched.ico")), 0);
        const fs::path file = folder / "a.ico";
        qn::test::g_noUnnamedFiles = !c.unnamedFiles;
        const IoResult r = WriteFileAtomically(file, "new");
        qn::test::g_noUnnamedFiles = false;
        ASSERT_TRUE(r) << r.reason;
        EXPECT_EQ(AclOf(file), AclOf(folder / "touched.ico"));
        EXPECT_EQ(statOf(file).st_mode, statOf(folder / "touched.ico").st_mode);
        // Another member of the group saves it next.
        if (c.defaultAcl && ::geteuid() == 0) {
            EXPECT_TRUE(AsUser(
                kNobody, kNoGroup, { kShared }, [&] { return WriteFileAtomically(file, "newer").ok(); }));
            EXPECT_EQ(readAll(file), "newer");
        }
        EXPECT_EQ(entriesIn(folder), 2u);
    }
}

TEST(AtomicFile, ATargetThatIsNotARegularFileIsRefusedAndLeftAsItWas)
{
    const struct
    {
        const char* what;
        mode_t type;
        int error;
        const char* says; // what the user reads after the program's own words
    } cases[] = {
        { "a named pipe without a writer", S_IFIFO, ENOTSUP, "It is a named pipe, not a file" },
        { "a socket", S_IFSOCK, ENOTSUP, "It is a socket, not a file" },
        { "a device", S_IFCHR, ENOTSUP, "It is a device, not a file" },
        { "a folder", S_IFDIR, EISDIR, "It is a folder, not a file" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qn::test::TempDir dir;
        const fs::path target = dir / "a.ico";
        int socketFd = -1;
        if (c.type == S_IFIFO) {
            ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
        } else if (c.type == S_IFSOCK) {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, target.c_str(), sizeof address.sun_path - 1);
            ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        } else if (c.type == S_IFCHR) {
            // The null device's numbers; only root may make a device.
            if (::mknod(target.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
                EXPECT_NE(::geteuid(), 0u) << std::strerror(errno);
                continue;
            }
        } else {
            fs::create_directory(target);
        }
        fs::create_symlink("a.ico", dir / "link.ico");
        const struct stat before = statOf(target);

        for (const fs::path& saved : { target, dir / "link.ico" }) {
            const IoResult r = WriteFileAtomically(saved, "new");
            EXPECT_FALSE(r);
            EXPECT_EQ(r.failure, IoFailure::CannotWrite);
            EXPECT_EQ(r.error, c.error);
            EXPECT_NE(r.reason.find(saved.filename().string()), std::string::npos) << r.reason;
            EXPECT_EQ(r.explanation, c.says);
        }
        const struct stat after = statOf(target);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & S_IFMT, c.type);
        EXPECT_TRUE(fs::is_symlink(dir / "link.ico"));
        EXPECT_EQ(entriesIn(dir.path()), 2u);
        if (socketFd >= 0)
            ::close(socketFd);
    }
}

TEST(AtomicFile, ASaveKilledAtAnyStepLeavesNothingThatOutlivesTheNextSave)
{
    const struct
    {
        const char* what;
        bool exists;
        bool secondName;
        bool unnamedFiles;
    } cases[] = {
        { "a new file", false, false, true },
        { "a file with one name, replaced", true, false, true },
        { "a file with two names, written in place", true, true, true },
        { "a new file, on a file system without unnamed files", false, false, false },
        { "a file with one name, replaced, on a file system without unnamed files", true, false, false },
        { "a file with two names, written in place, on a file system without unnamed files", true, true,
            false },
    };
    constexpr int kMostSteps = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qn::test::TempDir dir;
        const fs::path file = dir / "a.ico";
        std::set<std::string> names
            = c.exists ? MakeFile(file, c.secondName) : std::set<std::string> { "a.ico" };
        const fs::path usersOwn = dir / ".a.ico.tmp-a1B2c3";
        std::ofstream(usersOwn) << "the user's own";
        qn::test::g_noUnnamedFiles = !c.unnamedFiles;
        // Where the file system has no unnamed files, the temporary file stands unmarked from its
        // making to its marking, the next step: a save killed there leaves it, empty.
        int leftUnmarked = 0;
        int step = 0;
        for (; step < kMostSteps; ++step) {
            if (!c.exists)
                fs::remove(file);
            if (!qn::test::KilledSave(
                    qn::test::StopAt { -1, step }, [&] { WriteFileAtomically(file, "killed"); }))
                break;
            SCOPED_TRACE("killed at step " + std::to_string(step));
            const std::string saved = "save " + std::to_string(step);
            ASSERT_TRUE(WriteFileAtomically(file, saved));
            for (const auto& name : names)
                EXPECT_EQ(readAll(dir / name), saved) << name;
            std::set<std::string> expected = names;
            expected.insert(usersOwn.filename().string());
            for (const fs::path& left : othersIn(dir.path(), expected)) {
                EXPECT_FALSE(c.unnamedFiles) << left;
                EXPECT_EQ(fs::file_size(left), 0u) << left;
                EXPECT_TRUE(AttributeNamesOf(left).empty()) << left;
                ++leftUnmarked;
                fs::remove(left);
            }
            EXPECT_TRUE(AttributeNamesOf(file).empty());
        }
        qn::test::g_noUnnamedFiles = false;
        EXPECT_GT(step, 0);
        EXPECT_LT(step, kMostSteps);
        EXPECT_LE(leftUnmarked, 1);
        EXPECT_EQ(readAll(usersOwn), "the user's own");
    }
}

namespace {

// Runs save in a child as the user uid (0: as this process) and tells what it gave: "written",
// or its failure's errno and the words the user reads.
std::string SavedAs(uid_t uid, const std::function<IoResult()>& save)
{
    const qn::test::SChildAnswer answer = qn::test::RunInChild([&] {
        if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(uid) != 0))
            return std::string("could not become the user");
        const IoResult r = save();
        return r ? std::string("written") : std::string(std::strerror(r.error)) + ": " + r.explanation;
    });
    return answer.answered ? answer.text : "no answer";
}

} // namespace

// In a folder that everybody may write and only owners delete from (/tmp), anyone may put a link
// that names a file of the user's. A save follows a link there only as the system does where it
// protects links, whatever the machine's setting: one of the user's own or of the folder's owner,
// that names a file. Any other is refused, and nothing is written anywhere.
TEST(AtomicFile, ALinkInASharedFolderIsFollowedOnlyAsTheSystemWouldFollowIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of other users need root";
    constexpr uid_t kFolderOwner = 65533;
    constexpr uid_t kStranger = 65532;
    const struct
    {
        const char* what;
        uid_t owner;
        mode_t mode;
    } folders[] = {
        { "a sticky folder everybody may write, root's", 0, 01777 },
        { "a sticky folder everybody may write, another user's", kFolderOwner, 01777 },
        { "a folder everybody may write, not sticky", kFolderOwner, 0777 },
        { "a sticky folder only its owner may write", kFolderOwner, 01755 },
    };
    const struct
    {
        const char* what;
        uid_t saver;
    } savers[] = { { "saved by root", 0 }, { "saved by a user", kNobody } };
    for (const auto& folder : folders) {
        for (const auto& saver : savers) {
            const struct
            {
                const char* what;
                uid_t owner;
                bool dangling;
                bool folderLink; // the link names the user's folder, and the save walks through it
            } links[] = {
                { "the user's link", saver.saver, false, false },
                { "the folder owner's link", folder.owner, false, false },
                { "a stranger's link", kStranger, false, false },
                { "the user's link to no file", saver.saver, true, false },
                { "a stranger's link to no file", kStranger, true, false },
                { "the user's link to the user's folder", saver.saver, false, true },
                { "a stranger's link to the user's folder", kStranger, false, true },
                { "a stranger's link to the user's folder, a new file in it", kStranger, true, true },
                { "the folder owner's link to the user's folder", folder.owner, false, true },
            };
            for (const auto& link : links) {
                SCOPED_TRACE(std::string(folder.what) + ", " + saver.what + ", " + link.what);
                qn::test::TempDir dir;
                const fs::path home = FolderIn(dir, "home", saver.saver, kNoGroup, 0755);
                const fs::path shared = FolderIn(dir, "shared", folder.owner, kNoGroup, folder.mode);
                ASSERT_FALSE(home.empty());
                ASSERT_FALSE(shared.empty());
                const fs::path named = home / (link.dangling ? "missing.ico" : "mine.ico");
                if (!link.dangling) {
                    std::ofstream(named) << "the user's file";
                    ASSERT_EQ(::chown(named.c_str(), saver.saver, kNoGroup), 0);
                }
                const fs::path linkPath = shared / "a.ico";
                fs::create_symlink(link.folderLink ? home : named, linkPath);
                ASSERT_EQ(::lchown(linkPath.c_str(), link.owner, kNoGroup), 0);
                const fs::path target = link.folderLink ? linkPath / named.filename() : linkPath;

                const bool protectedFolder = (folder.mode & S_ISVTX) && (folder.mode & S_IWOTH);
                const bool followed = !protectedFolder
                    || ((!link.dangling || link.folderLink) && (link.owner == saver.saver || link.owner == folder.owner));
                const std::string saved
                    = SavedAs(saver.saver, [&] { return WriteFileAtomically(target, "new"); });
                if (followed) {
                    EXPECT_EQ(saved, "written");
                    EXPECT_EQ(readAll(named), "new");
                } else {
                    EXPECT_EQ(saved.rfind("Permission denied: It is a symbolic link", 0), 0u) << saved;
                    EXPECT_EQ(fs::exists(named), !link.dangling);
                    if (!link.dangling) {
                        EXPECT_EQ(readAll(named), "the user's file");
                    }
                }
                EXPECT_TRUE(fs::is_symlink(linkPath));
                EXPECT_EQ(entriesIn(shared), 1u);
                EXPECT_EQ(entriesIn(home), link.dangling && !followed ? 0u : 1u);
            }
        }
    }
}

// A save that cannot make its file where the target lies says that the folder cannot be written,
// and why the save needed it: for its new file, or for the copy of the old content behind which a
// file with other names is written in place.
TEST(AtomicFile, ASaveInAFolderTheUserMayNotWriteSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other users need root";
    for (const bool secondName : { false, true }) {
        SCOPED_TRACE(secondName ? "a file with a second name" : "a file");
        qn::test::TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const fs::path file = dir / "a.ico";
        const std::set<std::string> names = MakeFile(file, secondName);
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNoGroup), 0);
        const std::string saved = SavedAs(kNobody, [&] { return WriteFileAtomically(file, "new"); });
        EXPECT_EQ(
            saved.rfind("Permission denied: The folder \"" + dir.path().string() + "\" cannot be written", 0),
            0u)
            << saved;
        EXPECT_EQ(saved.find("in place") != std::string::npos, secondName) << saved;
        EXPECT_NE(saved.find(secondName ? "copy of its old content" : "before it takes the old one's place"),
            std::string::npos)
            << saved;
        EXPECT_EQ(readAll(file), "old contents");
        EXPECT_TRUE(othersIn(dir.path(), names).empty());
    }
    // Saved under a new name (Save as), there is no old file to speak of.
    qn::test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string saved = SavedAs(kNobody, [&] { return WriteFileAtomically(dir / "new.ico", "new"); });
    EXPECT_EQ(saved,
        "Permission denied: The folder \"" + dir.path().string()
            + "\" cannot be written (Permission denied): the file cannot be made there");
    EXPECT_FALSE(fs::exists(dir / "new.ico"));
}
