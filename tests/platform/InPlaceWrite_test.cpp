#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "testutil/ChildProcess.h"
#include "testutil/InterruptedSave.h"
#include "testutil/SaveChecks.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sched.h>
#include <set>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qn::test;

namespace {

// The locks another program may hold on a file.
enum class LockKind { Flock, Fcntl, OpenFileDescription, Lockf, PythonLockf, FlockAndFcntl };

struct LockOf
{
    const char* what;
    LockKind kind;
    int type; // LOCK_SH or LOCK_EX for flock, F_RDLCK or F_WRLCK for record locks
    off_t start = 0;
    off_t length = 0; // 0: to the end and past it
};

// Another program that holds a lock on file until this ends.
class LockHolder
{
public:
    LockHolder(const fs::path& file, const LockOf& lock)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            if (lock.kind == LockKind::PythonLockf) {
                ::dup2(release[0], 0);
                ::dup2(ready[1], 1);
                ::execlp("python3", "python3", "-c",
                    "import fcntl, sys\n"
                    "f = open(sys.argv[1], 'r+')\n"
                    "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                    "sys.stdout.write('h'); sys.stdout.flush(); sys.stdin.read(1)\n",
                    file.c_str(), nullptr);
                ::_exit(1);
            }
            const int fd = ::open(file.c_str(), lock.type == F_RDLCK ? O_RDONLY : O_RDWR);
            struct flock record = {};
            record.l_type = short(lock.type);
            record.l_whence = SEEK_SET;
            record.l_start = lock.start;
            record.l_len = lock.length;
            const bool held = fd >= 0
                && (lock.kind == LockKind::Flock       ? ::flock(fd, lock.type) == 0
                        : lock.kind == LockKind::Fcntl ? ::fcntl(fd, F_SETLK, &record) == 0
                        : lock.kind == LockKind::Lockf ? ::lockf(fd, F_TLOCK, 0) == 0
                        : lock.kind == LockKind::FlockAndFcntl
                        ? ::flock(fd, LOCK_EX) == 0 && ::fcntl(fd, F_SETLK, &record) == 0
                                                       : ::fcntl(fd, F_OFD_SETLK, &record) == 0);
            const char told = 'h';
            if (held && ::write(ready[1], &told, 1) == 1) {
                char released = 0;
                [[maybe_unused]] const ssize_t n = ::read(release[0], &released, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char told = 0;
        m_held = ::read(ready[0], &told, 1) == 1 && told == 'h';
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        ::close(m_release);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return m_held; }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_held = false;
};

} // namespace

TEST(InPlaceWrite, AWriteInPlaceGivesUpOnAnyLockOfAnotherProgramOrAStoppedSaveAndLeavesTheFileAsItWas)
{
    using Clock = std::chrono::steady_clock;
    // A record lock past any file's end that is not on the byte that marks this program's saves.
    constexpr off_t kFarByte = std::numeric_limits<off_t>::max() - 5;
    const LockOf locks[] = {
        { "a shared flock", LockKind::Flock, LOCK_SH },
        { "an exclusive flock", LockKind::Flock, LOCK_EX },
        { "a shared fcntl lock of the whole file", LockKind::Fcntl, F_RDLCK },
        { "an exclusive fcntl lock of the whole file", LockKind::Fcntl, F_WRLCK },
        { "an exclusive fcntl lock of its first byte", LockKind::Fcntl, F_WRLCK, 0, 1 },
        { "an fcntl lock far past its end", LockKind::Fcntl, F_WRLCK, kFarByte, 1 },
        { "an open file description's lock", LockKind::OpenFileDescription, F_WRLCK },
        { "a lockf lock", LockKind::Lockf, F_WRLCK },
        { "Python's fcntl.lockf", LockKind::PythonLockf, F_WRLCK },
    };
    // The holders: another program, and a save of this program stopped while it holds the file
    // (a debugger, a hung desktop), which is waited for longer but not for ever.
    struct Holder
    {
        const char* what;
        const LockOf* lock; // none: a stopped save
        std::chrono::seconds waited;
        const char* says;
    };
    std::vector<Holder> holders;
    for (const LockOf& lock : locks)
        holders.push_back({ lock.what, &lock, kWriteLockWait, "another program holds it locked" });
    holders.push_back(
        { "a save of this program, stopped", nullptr, kOwnWriteLockWait, "another save of it" });
    for (const auto& h : holders) {
        SCOPED_TRACE(h.what);
        qn::test::TempDir dir;
        const fs::path file = dir / "a.ico";
        const std::set<std::string> names = MakeFile(file, true);
        std::unique_ptr<LockHolder> holder;
        std::unique_ptr<qn::test::HeldSave> stopped;
        if (h.lock) {
            holder = std::make_unique<LockHolder>(file, *h.lock);
            ASSERT_TRUE(holder->Held());
        } else {
            // Stopped at its first flush: the file's copy is made, and the file holds the lock.
            stopped = std::make_unique<qn::test::HeldSave>([&] { WriteFileAtomically(file, "stopped"); });
            ASSERT_TRUE(stopped->Held());
            ASSERT_EQ(::kill(stopped->Pid(), SIGSTOP), 0);
        }
        const std::set<fs::path> before = qn::test::FilesIn(dir.path());
        const Clock::time_point started = Clock::now();
        const IoResult r = WriteFileAtomically(file, "new");
        const auto waited = Clock::now() - started;
        EXPECT_FALSE(r);
        EXPECT_EQ(r.failure, IoFailure::CannotWrite);
        EXPECT_EQ(r.error, EWOULDBLOCK);
        EXPECT_NE(r.reason.find("a.ico"), std::string::npos) << r.reason;
        EXPECT_NE(r.reason.find(h.says), std::string::npos) << r.reason;
        // It waited for the holder, and no longer than its bound (and some time for the rest).
        EXPECT_GE(waited, h.waited);
        EXPECT_LT(waited, h.waited + std::chrono::seconds(30));
        for (const auto& name : names)
            EXPECT_EQ(readAll(dir / name), "old contents") << name;
        EXPECT_EQ(qn::test::FilesIn(dir.path()), before);

        // Once the holder lets go (or the stopped save is killed), the save goes through.
        holder.reset();
        stopped.reset();
        EXPECT_TRUE(WriteFileAtomically(file, "new"));
        for (const auto& name : names)
            EXPECT_EQ(readAll(dir / name), "new") << name;
        EXPECT_TRUE(othersIn(dir.path(), names).empty());
    }
}

namespace {

// A file of length bytes of one letter, with a line that names it first: two contents of one
// length still differ.
std::string ContentNamed(const char* what, size_t length, char letter)
{
    std::string content = std::string(what) + "\n";
    content.resize(std::max(length, content.size()), letter);
    return content;
}

} // namespace

TEST(InPlaceWrite, AWriteInPlaceKilledAtAnyStepLeavesTheOldOrTheNewContentToTheNextOpenAndSave)
{
    // Longer than one chunk of the copy, so that it too is written in steps.
    const std::string longer = ContentNamed("longer", 150000, 'o');
    const std::string shorter = ContentNamed("shorter", 70000, 's');
    constexpr uid_t kOwner = 65533;
    constexpr gid_t kShared = 65533;
    const bool root = ::geteuid() == 0;
    const struct
    {
        const char* what;
        const std::string& old;
        const std::string& written;
        bool anotherUsersFile; // saved by a member of its group, opened next by its owner
    } cases[] = {
        { "a file with two names, cut shorter", longer, shorter, false },
        { "a file with two names, made longer", shorter, longer, false },
        { "another user's file, cut shorter", longer, shorter, true },
        { "another user's file, made longer", shorter, longer, true },
    };
    // Where the file lies, and what happens to its folder between the kill and the next open.
    const struct
    {
        const char* what;
        fs::path base; // empty: the system's temporary folder
        bool renamed;
        bool sticky; // everybody may write it, only owners remove from it
    } places[] = {
        { "on the disk", {}, false, false },
        { "in memory (tmpfs)", "/dev/shm", false, false },
        { "in a folder renamed after the kill", {}, true, false },
        { "in a sticky folder everybody may write", {}, false, true },
    };
    // How the file is opened next: by its own name or by its other one, as a reader of the
    // program opens it.
    const struct
    {
        const char* what;
        bool otherName;
    } openers[] = {
        { "opened by its name", false },
        { "opened by its other name", true },
    };
    constexpr int kMostSteps = 200;
    for (const auto& place : places) {
        if (!place.base.empty() && !fs::is_directory(place.base)) {
            ADD_FAILURE() << place.base << " is missing";
            continue;
        }
        for (const auto& c : cases) {
            if (c.anotherUsersFile && !root)
                continue;
            for (const auto& o : openers) {
                // Elsewhere than on the disk, by the other name alone: the harder of the two.
                if (&place != &places[0] && !o.otherName)
                    continue;
                SCOPED_TRACE(std::string(place.what) + ", " + c.what + ", " + o.what);
                std::unique_ptr<qn::test::TempDir> dir = place.base.empty()
                    ? std::make_unique<qn::test::TempDir>()
                    : std::make_unique<qn::test::TempDir>(place.base);
                ::chmod(dir->path().c_str(), 0755);
                const fs::path savedIn = *dir / "shared";
                const fs::path openedIn = place.renamed ? *dir / "renamed" : savedIn;
                fs::create_directory(savedIn);
                const std::set<std::string> names { "a.ico", "second name.ico" };
                if (root) {
                    ASSERT_EQ(::chown(savedIn.c_str(), place.sticky ? 0 : kOwner, kShared), 0);
                    ASSERT_EQ(::chmod(savedIn.c_str(), place.sticky ? 01777 : 0775), 0);
                }
                const auto saveAs = [&](const fs::path& file, const std::string& data) {
                    return c.anotherUsersFile ? AsUser(kNobody, kNoGroup, { kShared },
                               [&] { return WriteFileAtomically(file, data).ok(); })
                                              : WriteFileAtomically(file, data).ok();
                };
                int halfWritten = 0;
                int step = 0;
                for (; step < kMostSteps; ++step) {
                    SCOPED_TRACE("killed at step " + std::to_string(step));
                    const fs::path file = savedIn / "a.ico";
                    qn::test::MakeFileWithTwoNames(file, savedIn / "second name.ico", c.old);
                    if (c.anotherUsersFile) {
                        ASSERT_EQ(::chown(file.c_str(), kOwner, kShared), 0);
                        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
                    }
                    const bool killed = qn::test::KilledSave(qn::test::StopAt { -1, step }, [&] {
                        if (c.anotherUsersFile) {
                            const gid_t groups[] = { kShared };
                            if (::setgroups(1, groups) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)
                                return;
                        }
                        WriteFileAtomically(file, c.written);
                    });
                    if (!killed)
                        break;
                    const std::string raw = readAll(file);
                    if (raw != c.old && raw != c.written)
                        ++halfWritten;
                    if (place.renamed)
                        fs::rename(savedIn, openedIn);

                    // The next open reads the old content or the new one, whole, and leaves the
                    // file so.
                    const fs::path opened = openedIn / (o.otherName ? "second name.ico" : "a.ico");
                    std::string read;
                    const auto open = [&] {
                        return ReadWholeFile(opened, read, 1 << 20).ok() && (read == c.old || read == c.written);
                    };
                    EXPECT_TRUE(c.anotherUsersFile ? AsUser(kOwner, kShared, {}, open) : open());
                    for (const auto& name : names)
                        EXPECT_TRUE(readAll(openedIn / name) == c.old || readAll(openedIn / name) == c.written)
                            << name;
                    // The next save succeeds and leaves nothing beside the file, nor a mark on it.
                    const fs::path saved = openedIn / "a.ico";
                    EXPECT_TRUE(saveAs(saved, "save " + std::to_string(step)));
                    for (const auto& name : names)
                        EXPECT_EQ(readAll(openedIn / name), "save " + std::to_string(step)) << name;
                    EXPECT_TRUE(othersIn(openedIn, names).empty());
                    EXPECT_TRUE(AttributeNamesOf(saved).empty());
                    EXPECT_EQ(statOf(saved).st_nlink, 2u);
                    if (place.renamed)
                        fs::rename(openedIn, savedIn);
                }
                EXPECT_GT(step, 0);
                EXPECT_LT(step, kMostSteps);
                // The kills found the file half written, before it was mended.
                EXPECT_GT(halfWritten, 0);
            }
        }
    }
}

namespace {

std::string MarkOf(const fs::path& file)
{
    char mark[4096] = {};
    const ssize_t size = ::getxattr(file.c_str(), "user.quindel-nemi.save", mark, sizeof mark);
    return size > 0 ? std::string(mark, size_t(size)) : std::string();
}

// The mark that a save of file, which has a second name, sets before it writes the file, but for
// the name of its copy, which ends it; the save is killed there, and its copy and mark removed.
// The mark then says that the file's old content is what it holds.
std::string MarkWithoutItsCopy(const fs::path& file)
{
    const std::set<fs::path> before = qn::test::FilesIn(file.parent_path());
    qn::test::KillASave(1, [&] { WriteFileAtomically(file, "what the killed save wrote"); });
    const std::string mark = MarkOf(file);
    for (const fs::path& left : qn::test::NewFilesIn(file.parent_path(), before))
        fs::remove(left);
    ::removexattr(file.c_str(), "user.quindel-nemi.save");
    EXPECT_NE(mark.rfind('/'), std::string::npos) << mark;
    return mark.substr(0, mark.rfind('/') + 1);
}

} // namespace

// A file's mark may come from elsewhere: copied with the file's extended attributes, or set by
// a user who may write the file. What it names is neither read into the file nor removed unless
// it is the file's own kept copy.
TEST(InPlaceWrite, AMarkThatNamesAnotherFileNeitherReadsItNorRemovesIt)
{
    qn::test::TempDir dir;
    const fs::path other = dir / "b.ico";
    const fs::path otherName = dir / "second b.ico";
    qn::test::MakeFileWithTwoNames(other, otherName, "b's old contents");
    // A save of b.ico killed once the copy of its old content has its name and b.ico its mark.
    const std::set<fs::path> before = qn::test::FilesIn(dir.path());
    qn::test::KillASave(1, [&] { WriteFileAtomically(other, "b's new contents"); });
    const std::vector<fs::path> keptOfB = qn::test::NewFilesIn(dir.path(), before);
    ASSERT_EQ(keptOfB.size(), 1u);
    const std::string bMark = MarkOf(other);
    // The mark names the copy by its name alone, beside the file.
    const std::string bCopy = bMark.substr(bMark.rfind('/') + 1);
    ASSERT_EQ(dir / bCopy, keptOfB[0]);

    const fs::path file = dir / "a.ico";
    qn::test::MakeFileWithTwoNames(file, dir / "second a.ico", "a's contents");
    const std::string aMark = MarkWithoutItsCopy(file);
    const fs::path plain = dir / "notes.txt";
    std::ofstream(plain) << "the user's notes";
    const fs::path namedLikeACopy = dir / ".a.ico.tmp-a1B2c3";
    std::ofstream(namedLikeACopy) << "the user's own";
    const struct
    {
        const char* what;
        std::string named; // what the mark names
        fs::path file; // the file that name is
    } cases[] = {
        { "a file of the user's", "notes.txt", plain },
        { "a file of the user's, by its path", plain.string(), plain },
        { "a file of the user's named as a kept copy", namedLikeACopy.filename().string(), namedLikeACopy },
        { "another file's kept copy", bCopy, keptOfB[0] },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = aMark + c.named;
        ASSERT_EQ(::setxattr(file.c_str(), "user.quindel-nemi.save", text.data(), text.size(), 0), 0);
        const std::string named = readAll(c.file);

        std::string read;
        EXPECT_TRUE(ReadWholeFile(file, read, 1 << 20));
        EXPECT_EQ(read, "a's contents");
        EXPECT_TRUE(AttributeNamesOf(file).empty());
        EXPECT_EQ(readAll(c.file), named);
    }
    // The copy still mends its own file.
    std::string read;
    EXPECT_TRUE(ReadWholeFile(otherName, read, 1 << 20));
    EXPECT_EQ(read, "b's old contents");
    EXPECT_FALSE(fs::exists(keptOfB[0]));
}

namespace {

// The byte past any file's end by which a save of this program says that it holds a file.
constexpr off_t kWriteByte = std::numeric_limits<off_t>::max() - 1;

// Runs read in a child as the user uid (root: as this process) and gives back what it answered.
std::string InAChildAs(uid_t uid, const std::function<std::string()>& read)
{
    const qn::test::SChildAnswer answer = qn::test::RunInChild([&] {
        if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(uid) != 0))
            return std::string("could not become the user");
        return read();
    });
    return answer.answered ? answer.text : "no answer";
}

// Makes a copy of file's old content (which file, of two names, holds) at at, as a save of it
// that wrote "what the killed save wrote" made it: whole and of this file.
void MakeCopyOf(const fs::path& file, const fs::path& at)
{
    const std::set<fs::path> before = qn::test::FilesIn(file.parent_path());
    qn::test::KillASave(1, [&] { WriteFileAtomically(file, "what the killed save wrote"); });
    const std::vector<fs::path> made = qn::test::NewFilesIn(file.parent_path(), before);
    ASSERT_EQ(made.size(), 1u);
    fs::rename(made[0], at);
    ::removexattr(file.c_str(), "user.quindel-nemi.save");
}

} // namespace

// The mark of a save in place travels with the file (cp -a, tar --xattrs, rsync -X), and anyone
// who may write the file may set one. One that names no copy that a save of this file made costs
// an open nothing, whoever holds a lock on the file, opens nothing it names and changes nothing
// it names; the open that could save the file drops it, any other passes it over.
TEST(InPlaceWrite, AMarkFromOutsideCostsAnOpenNoWaitAndReachesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "reading as another user needs root";
    qn::test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path file = dir / "a.ico";
    qn::test::MakeFileWithTwoNames(file, dir / "b.ico", "the file's content");
    // The mark that a save cut short before it wrote anything leaves.
    const std::string mark = MarkWithoutItsCopy(file);
    const fs::path other = dir / "other";
    fs::create_directory(other);
    fs::create_directory_symlink(dir.path(), dir / "linked");

    // What a mark may name, each the file's own copy but for one thing.
    struct Named
    {
        const char* what;
        std::string inMark; // the name the mark gives
        fs::path copy; // what it is
        std::function<bool()> make; // false: this machine cannot make it
    };
    const auto copy = [&](const fs::path& at) {
        MakeCopyOf(file, at);
        return fs::exists(at);
    };
    const Named named[] = {
        { "a copy that is not there", ".a.ico.tmp-Gone12", dir / ".a.ico.tmp-Gone12", [] { return true; } },
        { "a named pipe named as a copy", ".a.ico.tmp-Pipe12", dir / ".a.ico.tmp-Pipe12",
            [&] { return ::mkfifo((dir / ".a.ico.tmp-Pipe12").c_str(), 0644) == 0; } },
        { "a device named as a copy", ".a.ico.tmp-Dev123", dir / ".a.ico.tmp-Dev123",
            [&] { return ::mknod((dir / ".a.ico.tmp-Dev123").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; } },
        { "a link named as a copy", ".a.ico.tmp-Link12", dir / ".a.ico.tmp-Link12",
            [&] {
                fs::create_symlink(other / ".a.ico.tmp-Link12", dir / ".a.ico.tmp-Link12");
                return copy(other / ".a.ico.tmp-Link12");
            } },
        { "a copy named through a linked folder", "linked/.a.ico.tmp-Real12", dir / ".a.ico.tmp-Real12",
            [&] { return copy(dir / ".a.ico.tmp-Real12"); } },
        { "a copy named by its path", (dir / ".a.ico.tmp-Path12").string(), dir / ".a.ico.tmp-Path12",
            [&] { return copy(dir / ".a.ico.tmp-Path12"); } },
        { "a copy in another folder", "../other/.a.ico.tmp-Else12", other / ".a.ico.tmp-Else12",
            [&] { return copy(other / ".a.ico.tmp-Else12"); } },
        { "a copy with a second name", ".a.ico.tmp-Twin12", dir / ".a.ico.tmp-Twin12",
            [&] {
                const bool made = copy(dir / ".a.ico.tmp-Twin12");
                fs::create_hard_link(dir / ".a.ico.tmp-Twin12", other / "twin");
                return made;
            } },
    };
    // The first is none: the file unlocked.
    const LockOf locks[] = {
        { "no lock", LockKind::Flock, LOCK_UN },
        { "a read lock of the write byte through a read-only descriptor", LockKind::Fcntl, F_RDLCK, kWriteByte,
            1 },
        { "a shared flock", LockKind::Flock, LOCK_SH },
        { "an exclusive flock", LockKind::Flock, LOCK_EX },
        { "an fcntl write lock of the whole file", LockKind::Fcntl, F_WRLCK },
        // No save of this program can begin while another program holds both kinds: the read
        // checks after it that the file stayed as it was.
        { "an exclusive flock and an fcntl write lock of the whole file", LockKind::FlockAndFcntl, F_WRLCK },
    };
    const struct
    {
        const char* what;
        uid_t uid;
        bool dropsTheMark;
    } readers[] = {
        { "read by a user who may save it", 0, true },
        { "read by a user who may only read it", kNobody, false },
    };
    for (const Named& n : named) {
        std::ofstream(file) << "the file's content";
        if (!n.make()) {
            ADD_FAILURE() << "cannot make " << n.what;
            continue;
        }
        struct stat namedBefore = {};
        const bool namedExists = ::lstat(n.copy.c_str(), &namedBefore) == 0;
        for (const LockOf& lock : locks) {
            for (const auto& reader : readers) {
                SCOPED_TRACE(std::string(n.what) + ", " + lock.what + ", " + reader.what);
                const std::string text = mark + n.inMark;
                ASSERT_EQ(::setxattr(file.c_str(), "user.quindel-nemi.save", text.data(), text.size(), 0), 0);
                std::unique_ptr<LockHolder> holder;
                if (&lock != &locks[0]) {
                    holder = std::make_unique<LockHolder>(file, lock);
                    ASSERT_TRUE(holder->Held());
                }
                const std::string answer = InAChildAs(reader.uid, [&] {
                    qn::test::g_recordOpens = true;
                    const auto started = std::chrono::steady_clock::now();
                    std::string read;
                    const IoResult r = ReadWholeFile(file, read, 1 << 20);
                    const bool waited = std::chrono::steady_clock::now() - started >= kWriteLockWait;
                    const bool opened = std::count(qn::test::g_openedNames.begin(), qn::test::g_openedNames.end(),
                        n.copy.filename().string());
                    return (r ? read : r.reason) + (waited ? ", waited" : "") + (opened ? ", opened the copy" : "");
                });
                EXPECT_EQ(answer, "the file's content");
                // Under both kinds of another program's locks the file is not held, and not changed.
                EXPECT_EQ(MarkOf(file).empty(), reader.dropsTheMark && lock.kind != LockKind::FlockAndFcntl);
                EXPECT_EQ(readAll(file), "the file's content");
                struct stat namedNow = {};
                EXPECT_EQ(::lstat(n.copy.c_str(), &namedNow) == 0, namedExists);
                if (namedExists) {
                    EXPECT_EQ(namedNow.st_ino, namedBefore.st_ino);
                    EXPECT_EQ(namedNow.st_size, namedBefore.st_size);
                }
                ::removexattr(file.c_str(), "user.quindel-nemi.save");
            }
        }
    }
}

// A read mends a file that a save cut short only where the user could save it: root reading
// another user's read-only file reads it whole (its old content from the copy, or its new one)
// and neither writes it nor removes the copy.
TEST(InPlaceWrite, AReadMendsOnlyAFileTheReaderCouldSave)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other users need root";
    const std::string old = ContentNamed("old", 150000, 'o');
    const std::string written = ContentNamed("new", 70000, 'n');
    constexpr uid_t kOwner = 65533;
    constexpr int kMostSteps = 200;
    int step = 0;
    int cutShort = 0;
    for (; step < kMostSteps; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        qn::test::TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const fs::path file = dir / "a.ico";
        const fs::path otherName = dir / "second name.ico";
        qn::test::MakeFileWithTwoNames(file, otherName, old);
        ASSERT_EQ(::chown(file.c_str(), kOwner, kNoGroup), 0);
        ASSERT_EQ(::chown(dir.path().c_str(), kOwner, kNoGroup), 0);
        const bool killed = qn::test::KilledSave(qn::test::StopAt { -1, step }, [&] {
            if (::setgid(kNoGroup) == 0 && ::setuid(kOwner) == 0)
                WriteFileAtomically(file, written);
        });
        if (!killed)
            break;
        // Made read-only after the save was cut short: its owner could not save it now either.
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        const std::string raw = readAll(file);
        const std::string mark = MarkOf(file);
        const std::set<fs::path> files = qn::test::FilesIn(dir.path());
        cutShort += raw != old && raw != written;

        std::string read;
        EXPECT_TRUE(ReadWholeFile(otherName, read, 1 << 20));
        EXPECT_TRUE(read == old || read == written) << read.size() << " bytes";
        EXPECT_EQ(readAll(file), raw);
        EXPECT_EQ(MarkOf(file), mark);
        EXPECT_EQ(qn::test::FilesIn(dir.path()), files);

        // Once its owner may write it again, the owner's read puts it right.
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        const std::string byOwner = InAChildAs(kOwner, [&] {
            std::string bytes;
            return ReadWholeFile(otherName, bytes, 1 << 20) ? bytes : "failed";
        });
        EXPECT_TRUE(readAll(file) == old || readAll(file) == written);
        EXPECT_EQ(readAll(file), byOwner);
        EXPECT_TRUE(MarkOf(file).empty());
        // The copy that the mark named went with it.
        if (!mark.empty()) {
            EXPECT_FALSE(fs::exists(dir / mark.substr(mark.rfind('/') + 1)));
        }
    }
    EXPECT_GT(step, 0);
    EXPECT_LT(step, kMostSteps);
    EXPECT_GT(cutShort, 0);
}

namespace {

// Fills file's extended attributes until the file system has no room for another; false when it
// never says so.
bool FillAttributes(const fs::path& file, std::vector<std::string>& names)
{
    const std::string value(200, 'x');
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "user.filler" + std::to_string(i);
        if (::setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
            return errno == ENOSPC;
        names.push_back(name);
    }
    return false;
}

// Runs body in a child with a mount namespace of its own, in which folder is a new tmpfs of
// inodes inodes; what body answered, or why it could not run.
std::string OnASmallTmpfs(const fs::path& folder, int inodes, const std::function<std::string()>& body)
{
    const qn::test::SChildAnswer answer = qn::test::RunInChild([&] {
        const std::string options = "nr_inodes=" + std::to_string(inodes) + ",size=4m";
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::string("no tmpfs could be mounted: ") + std::strerror(errno);
        return body();
    });
    return answer.answered ? answer.text : "no answer";
}

// What a save in place that could not begin leaves: a failure that says why, the file as it
// was under both names, nothing beside it and no mark on it.
std::string SaveThatCannotBegin(
    const fs::path& file, const std::set<std::string>& names, const std::set<std::string>& besides = {})
{
    std::set<std::string> present = names;
    present.insert(besides.begin(), besides.end());
    const IoResult r = WriteFileAtomically(file, "new");
    std::string found = r ? "written" : std::string(std::strerror(r.error)) + ": " + r.explanation;
    for (const auto& name : names) {
        if (readAll(file.parent_path() / name) != "old contents")
            found += "; " + name + " holds " + readAll(file.parent_path() / name);
    }
    if (!othersIn(file.parent_path(), present).empty())
        found += "; a file was left beside it";
    if (AttributeNamesOf(file).count("user.quindel-nemi.save"))
        found += "; a mark was left on it";
    return found;
}

} // namespace

// A save in place begins only once the file is marked with the copy of its old content: where the
// mark cannot be set (a file whose extended attributes leave no room, a tmpfs out of inodes), the
// save fails saying why, and leaves the file as it was. Once there is room, it saves.
TEST(InPlaceWrite, ASaveInPlaceThatCannotMarkTheFileLeavesItAsItWas)
{
    {
        SCOPED_TRACE("a file whose extended attributes leave no room, on the disk");
        qn::test::TempDir dir;
        const fs::path file = dir / "a.ico";
        const std::set<std::string> names = MakeFile(file, true);
        std::vector<std::string> fillers;
        ASSERT_TRUE(FillAttributes(file, fillers)) << "the file system never ran out of room";
        EXPECT_EQ(SaveThatCannotBegin(file, names),
            "No space left on device: It is written in place (it has other names, or belongs to another user), "
            "and only once an extended attribute on it names the copy of its old content kept beside it: no room "
            "is left for another extended attribute on it. It was left as it was; save it under another name");
        EXPECT_EQ(AttributeNamesOf(file).size(), fillers.size());

        ASSERT_EQ(::removexattr(file.c_str(), fillers.back().c_str()), 0);
        EXPECT_TRUE(WriteFileAtomically(file, "new"));
        for (const auto& name : names)
            EXPECT_EQ(readAll(dir / name), "new") << name;
        EXPECT_TRUE(othersIn(dir.path(), names).empty());
    }
    {
        SCOPED_TRACE("a tmpfs out of inodes");
        qn::test::TempDir dir;
        const std::string answer = OnASmallTmpfs(dir.path(), 16, [&] {
            const fs::path file = dir / "a.ico";
            const std::set<std::string> names = MakeFile(file, true);
            // Every inode but one taken: the copy takes the last, and the mark finds no room.
            std::vector<fs::path> fillers;
            for (int i = 0;; ++i) {
                const fs::path filler = dir / ("filler " + std::to_string(i));
                const int fd = ::open(filler.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd < 0)
                    break;
                ::close(fd);
                fillers.push_back(filler);
            }
            if (fillers.size() < 2)
                return std::string("too few inodes");
            fs::remove(fillers.back());
            fillers.pop_back();
            std::set<std::string> present = names;
            for (const fs::path& filler : fillers)
                present.insert(filler.filename().string());
            std::string found = SaveThatCannotBegin(file, names, present);
            // With an inode more, it saves.
            fs::remove(fillers.back());
            present.erase(fillers.back().filename().string());
            const bool saved = WriteFileAtomically(file, "new").ok() && readAll(dir / "second name.ico") == "new"
                && othersIn(dir.path(), present).empty();
            return found + (saved ? "; then saved" : "; then not saved");
        });
        EXPECT_EQ(answer.rfind("No space left on device: ", 0), 0u) << answer;
        EXPECT_TRUE(answer.ends_with("It was left as it was; save it under another name; then saved")) << answer;
    }
}

// A file left half written whose copy is not beside the name it is opened by (a second name in
// another folder, or a copy that someone removed) is not read at all: the read says why, and
// changes nothing. Opened by the name it was saved under, it is put back; a save over it succeeds.
TEST(InPlaceWrite, AHalfWrittenFileWithoutItsCopyBesideTheNameReadIsNotRead)
{
    const std::string old = ContentNamed("old", 150000, 'o');
    const std::string written = ContentNamed("new", 70000, 'n');
    const struct
    {
        const char* what;
        bool copyRemoved; // else: read by its name in another folder
    } cases[] = {
        { "opened by its name in another folder", false },
        { "its copy removed", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qn::test::TempDir dir;
        const fs::path file = dir / "a.ico";
        fs::create_directory(dir / "elsewhere");
        const fs::path elsewhere = dir / "elsewhere" / "b.ico";
        int step = 0;
        std::string raw;
        for (; step < 200; ++step) {
            qn::test::MakeFileWithTwoNames(file, elsewhere, old);
            const std::set<fs::path> before = qn::test::FilesIn(dir.path());
            ASSERT_TRUE(qn::test::KilledSave(qn::test::StopAt { -1, step }, [&] { WriteFileAtomically(file, written); }));
            raw = readAll(file);
            if (raw != old && raw != written)
                break;
            for (const fs::path& left : qn::test::NewFilesIn(dir.path(), before))
                fs::remove(left);
        }
        ASSERT_LT(step, 200) << "no step left the file half written";
        const std::string mark = MarkOf(file);
        const fs::path copy = dir / mark.substr(mark.rfind('/') + 1);
        ASSERT_TRUE(fs::exists(copy));
        if (c.copyRemoved)
            fs::remove(copy);
        const fs::path opened = c.copyRemoved ? file : elsewhere;
        const auto reads = [&] {
            std::string bytes;
            const IoResult r = ReadWholeFile(opened, bytes, 1 << 20);
            EXPECT_FALSE(r);
            EXPECT_EQ(r.failure, IoFailure::CannotRead);
            EXPECT_NE(r.reason.find("a save of it was cut short, and the copy of its old content ("
                          + copy.filename().string() + ") is not beside it"),
                std::string::npos)
                << r.reason;
            EXPECT_TRUE(bytes.empty());
        };
        reads();
        EXPECT_EQ(readAll(file), raw);
        EXPECT_EQ(MarkOf(file), mark);
        EXPECT_EQ(fs::exists(copy), !c.copyRemoved);
        if (!c.copyRemoved) {
            // By the name it was saved under, the old content goes back, and then every name reads it.
            std::string bytes;
            EXPECT_TRUE(ReadWholeFile(file, bytes, 1 << 20));
            EXPECT_EQ(bytes, old);
            EXPECT_TRUE(ReadWholeFile(elsewhere, bytes, 1 << 20));
            EXPECT_EQ(bytes, old);
            EXPECT_FALSE(fs::exists(copy));
        }
        // A save over it succeeds, by either name, and leaves nothing behind.
        EXPECT_TRUE(WriteFileAtomically(opened, "saved"));
        EXPECT_EQ(readAll(file), "saved");
        EXPECT_EQ(readAll(elsewhere), "saved");
        EXPECT_TRUE(MarkOf(file).empty());
        EXPECT_EQ(qn::test::FilesIn(dir.path()), (std::set<fs::path> { file, dir / "elsewhere" }));
        EXPECT_EQ(qn::test::FilesIn(dir / "elsewhere"), std::set<fs::path> { elsewhere });
    }
}

// In a folder where everybody may make files and only owners remove them, the copy of the old
// content that a killed save of a member of the file's group kept is put back by the owner's
// read, and stays through the owner's saves, which may not remove it, until its maker saves. A
// copy that a user who may not write the file made (here one of the file's own, made once that
// one went) would write that user's bytes into the file: it is not put back, and the owner's saves
// succeed beside it.
TEST(InPlaceWrite, ACopyInASharedFolderIsPutBackOnlyWhereAUserWhoMayWriteTheFileMadeIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other users need root";
    constexpr uid_t kOwner = 65533;
    constexpr gid_t kShared = 65533;
    constexpr uid_t kStranger = 65532;
    const std::string old = ContentNamed("old", 150000, 'o');
    const std::string written = ContentNamed("new", 70000, 'n');
    const struct
    {
        const char* what;
        uid_t saver; // whose save was killed
        mode_t mode;
        bool forged; // the copy replaced by a stranger's
    } cases[] = {
        { "a save of a member of its group", kNobody, 0664, false },
        { "a stranger's copy of the owner's copy", kOwner, 0644, true },
    };
    const auto asOwner = [&](auto&& body) { return AsUser(kOwner, kShared, {}, body); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The save, killed while the file is half written.
        std::unique_ptr<qn::test::TempDir> dir;
        std::string raw;
        for (int step = 0; step < 200 && (raw.empty() || raw == old || raw == written); ++step) {
            dir = std::make_unique<qn::test::TempDir>();
            ASSERT_EQ(::chmod(dir->path().c_str(), 01777), 0);
            const fs::path file = *dir / "a.ico";
            qn::test::MakeFileWithTwoNames(file, *dir / "second name.ico", old);
            ASSERT_EQ(::chown(file.c_str(), kOwner, kShared), 0);
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
            ASSERT_TRUE(qn::test::KilledSave(qn::test::StopAt { -1, step }, [&] {
                const gid_t groups[] = { kShared };
                if (::setgroups(1, groups) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(c.saver) == 0)
                    WriteFileAtomically(file, written);
            }));
            raw = readAll(file);
        }
        ASSERT_TRUE(raw != old && raw != written) << "no kill left the file half written";
        const fs::path file = *dir / "a.ico";
        const std::string mark = MarkOf(file);
        const fs::path copy = *dir / mark.substr(mark.rfind('/') + 1);
        const std::string copyBytes = readAll(copy);
        ASSERT_FALSE(copyBytes.empty()) << mark;
        const uid_t maker = c.forged ? kStranger : c.saver;
        if (c.forged) {
            fs::remove(copy);
            ASSERT_TRUE(AsUser(kStranger, kStranger, {}, [&] {
                std::ofstream(copy, std::ios::binary) << copyBytes;
                return readAll(copy) == copyBytes;
            }));
        }

        const bool read = asOwner([&] {
            std::string bytes;
            return ReadWholeFile(file, bytes, 1 << 20).ok() && bytes == old;
        });
        EXPECT_EQ(read, !c.forged);
        EXPECT_TRUE(readAll(file) == (c.forged ? raw : old))
            << "the file holds neither what it held nor its old content";
        for (const std::string saved : { "saved", "saved again" }) {
            SCOPED_TRACE(saved);
            EXPECT_TRUE(asOwner([&] { return WriteFileAtomically(file, saved).ok(); }));
            EXPECT_EQ(readAll(*dir / "second name.ico"), saved);
            EXPECT_TRUE(MarkOf(file).empty());
            EXPECT_TRUE(asOwner([&] {
                std::string bytes;
                return ReadWholeFile(file, bytes, 1 << 20).ok() && bytes == saved;
            }));
        }
        EXPECT_TRUE(readAll(copy) == copyBytes) << "the copy was changed";
        EXPECT_EQ(statOf(copy).st_uid, maker);
        if (!c.forged) {
            EXPECT_TRUE(
                AsUser(kNobody, kNoGroup, { kShared }, [&] { return WriteFileAtomically(file, "theirs").ok(); }));
            EXPECT_EQ(readAll(*dir / "second name.ico"), "theirs");
            EXPECT_FALSE(fs::exists(copy));
        }
    }
}

// The copy of the old content gives no one more than the file gives: it is the file's owner's
// where the saver may make it so, its group and others read it only where they read the file, and
// an access control list that the folder hands every new file does not widen it.
TEST(InPlaceWrite, TheCopyOfTheOldContentGivesNoOneMoreThanTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other users need root";
    constexpr uid_t kOwner = 65533;
    constexpr gid_t kGroup = 65533;
    constexpr uid_t kOtherReader = 65531;
    const struct
    {
        const char* what;
        mode_t mode;
        uid_t saver;
        bool folderGivesAStrangerRead; // a default access control list on the folder
        const char* acl; // the file's own list; empty: none
        uid_t copyOwner;
        mode_t copyMode;
    } cases[] = {
        { "a private file saved by its owner", 0600, kOwner, false, "", kOwner, 0600 },
        { "a file everybody may write, saved by root", 0666, 0, false, "", kOwner, 0644 },
        { "a file its group reads and writes, saved by its group", 0660, kNobody, false, "", kNobody, 0640 },
        { "a file everybody reads, saved by its group", 0664, kNobody, false, "", kNobody, 0644 },
        { "a file of its group in a folder that lets a stranger read", 0660, kNobody, true, "", kNobody, 0640 },
        { "a file whose list shuts its group out, saved by a member the list names", 0660, kNobody, false,
            "g::---,u:65534:rw", kNobody, 0600 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qn::test::TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        if (c.folderGivesAStrangerRead) {
            const std::string setfacl = "setfacl -d -m u:" + std::to_string(kOtherReader) + ":r " + dir.path().string();
            ASSERT_EQ(std::system(setfacl.c_str()), 0);
        }
        const fs::path file = dir / "a.ico";
        qn::test::MakeFileWithTwoNames(file, dir / "b.ico", "old contents");
        ASSERT_EQ(::chown(file.c_str(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        ::removexattr(file.c_str(), "system.posix_acl_access");
        if (*c.acl) {
            ASSERT_EQ(std::system(("setfacl -m " + std::string(c.acl) + " " + file.string()).c_str()), 0);
            ASSERT_EQ(statOf(file).st_mode & 07777, c.mode);
        }
        const std::set<fs::path> before = qn::test::FilesIn(dir.path());
        qn::test::HeldSave held(
            [&] {
                const gid_t groups[] = { kGroup };
                if (c.saver == 0 || (::setgroups(1, groups) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(c.saver) == 0))
                    WriteFileAtomically(file, "new");
            },
            qn::test::StopAt { 1, -1 });
        ASSERT_TRUE(held.Held());
        const std::vector<fs::path> made = qn::test::NewFilesIn(dir.path(), before);
        ASSERT_EQ(made.size(), 1u);
        const struct stat copy = statOf(made[0]);
        EXPECT_EQ(copy.st_uid, c.copyOwner);
        EXPECT_EQ(copy.st_gid, kGroup);
        EXPECT_EQ(copy.st_mode & 07777, c.copyMode);
        // Nobody that the file does not let read reads the copy: neither a stranger nor a member
        // of its group.
        const auto reads = [&](const fs::path& what, const std::vector<gid_t>& groups) {
            return AsUser(kOtherReader, kNoGroup, groups, [&] {
                const int fd = ::open(what.c_str(), O_RDONLY | O_CLOEXEC);
                return fd >= 0 && ::close(fd) == 0;
            });
        };
        EXPECT_EQ(reads(made[0], {}), (c.mode & S_IROTH) != 0);
        if (reads(made[0], { kGroup })) {
            EXPECT_TRUE(reads(file, { kGroup })) << "a member of its group reads the copy, not the file";
        }
    }
}
