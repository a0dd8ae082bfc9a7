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
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <set>
#include <sys/file.h>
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
enum class LockKind { Flock, Fcntl, OpenFileDescription, Lockf, PythonLockf };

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
    for (const auto& c : cases) {
        if (c.anotherUsersFile && !root)
            continue;
        for (const auto& o : openers) {
            SCOPED_TRACE(std::string(c.what) + ", " + o.what);
            qn::test::TempDir dir;
            ::chmod(dir.path().c_str(), 0755);
            const fs::path folder = dir / "shared";
            fs::create_directory(folder);
            const fs::path file = folder / "a.ico";
            const fs::path otherName = folder / "second name.ico";
            const std::set<std::string> names { "a.ico", "second name.ico" };
            if (root) {
                ASSERT_EQ(::chown(folder.c_str(), kOwner, kShared), 0);
                ASSERT_EQ(::chmod(folder.c_str(), 0775), 0);
            }
            const auto saveAs = [&](const std::string& data) {
                return c.anotherUsersFile ? AsUser(kNobody, kNoGroup, { kShared },
                           [&] { return WriteFileAtomically(file, data).ok(); })
                                          : WriteFileAtomically(file, data).ok();
            };
            int halfWritten = 0;
            int step = 0;
            for (; step < kMostSteps; ++step) {
                SCOPED_TRACE("killed at step " + std::to_string(step));
                qn::test::MakeFileWithTwoNames(file, otherName, c.old);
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

                // The next open reads the old content or the new one, whole, and leaves the
                // file so.
                const fs::path opened = o.otherName ? otherName : file;
                std::string read;
                const auto open = [&] {
                    return ReadWholeFile(opened, read, 1 << 20).ok() && (read == c.old || read == c.written);
                };
                EXPECT_TRUE(c.anotherUsersFile ? AsUser(kOwner, kShared, {}, open) : open());
                for (const auto& name : names)
                    EXPECT_TRUE(readAll(folder / name) == c.old || readAll(folder / name) == c.written)
                        << name;
                // The next save succeeds and leaves nothing beside the file, nor a mark on it.
                EXPECT_TRUE(saveAs("save " + std::to_string(step)));
                for (const auto& name : names)
                    EXPECT_EQ(readAll(folder / name), "save " + std::to_string(step)) << name;
                EXPECT_TRUE(othersIn(folder, names).empty());
                EXPECT_TRUE(AttributeNamesOf(file).empty());
                EXPECT_EQ(statOf(file).st_nlink, 2u);
            }
            EXPECT_GT(step, 0);
            EXPECT_LT(step, kMostSteps);
            // The kills found the file half written, before it was mended.
            EXPECT_GT(halfWritten, 0);
        }
    }
}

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
    char markOfB[4096] = {};
    const ssize_t markSize = ::getxattr(other.c_str(), "user.quindel-nemi.save", markOfB, sizeof markOfB);
    ASSERT_GT(markSize, 0);
    const std::string bMark(markOfB, size_t(markSize));
    const std::string bCopy
        = bMark.substr(bMark.find('/', bMark.find('/', std::string("in-place/").size()) + 1) + 1);
    ASSERT_EQ(fs::path(bCopy), keptOfB[0]);

    const fs::path plain = dir / "notes.txt";
    std::ofstream(plain) << "the user's notes";
    const fs::path namedLikeACopy = dir / ".a.ico.tmp-a1B2c3";
    std::ofstream(namedLikeACopy) << "the user's own";
    const struct
    {
        const char* what;
        std::string named;
        bool markedAsTheCopy; // as a user who may write it may mark it
    } cases[] = {
        { "a file of the user's", plain.string(), false },
        { "a file of the user's, marked as the file's kept copy", plain.string(), true },
        { "a file of the user's named as a kept copy", namedLikeACopy.string(), false },
        { "another file's kept copy", bCopy, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "a.ico";
        std::ofstream(file) << "a's contents";
        const std::string text = bMark.substr(0, bMark.size() - bCopy.size()) + c.named;
        ASSERT_EQ(::setxattr(file.c_str(), "user.quindel-nemi.save", text.data(), text.size(), 0), 0);
        if (c.markedAsTheCopy) {
            const struct stat st = statOf(file);
            const std::string copyMark = "old/" + fs::path(c.named).filename().string() + "/"
                + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
            ASSERT_EQ(
                ::setxattr(c.named.c_str(), "user.quindel-nemi.save", copyMark.data(), copyMark.size(), 0),
                0);
        }
        const std::string named = readAll(c.named);

        std::string read;
        EXPECT_TRUE(ReadWholeFile(file, read, 1 << 20));
        EXPECT_EQ(read, "a's contents");
        EXPECT_TRUE(AttributeNamesOf(file).empty());
        EXPECT_EQ(readAll(c.named), named);
        if (c.markedAsTheCopy)
            ::removexattr(c.named.c_str(), "user.quindel-nemi.save");
    }
    // The copy still mends its own file.
    std::string read;
    EXPECT_TRUE(ReadWholeFile(otherName, read, 1 << 20));
    EXPECT_EQ(read, "b's old contents");
    EXPECT_FALSE(fs::exists(bCopy));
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

std::string MarkOf(const fs::path& file)
{
    char mark[4096] = {};
    const ssize_t size = ::getxattr(file.c_str(), "user.quindel-nemi.save", mark, sizeof mark);
    return size > 0 ? std::string(mark, size_t(size)) : std::string();
}

// Marks copy as the kept copy of file's old content, as a save marks it.
void MarkAsCopyOf(const fs::path& copy, const fs::path& file)
{
    const struct stat st = statOf(file);
    const std::string mark = "old/" + copy.filename().string() + "/" + std::to_string(st.st_dev) + ":"
        + std::to_string(st.st_ino);
    ASSERT_EQ(::setxattr(copy.c_str(), "user.quindel-nemi.save", mark.data(), mark.size(), 0), 0);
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
    const fs::path other = dir / "other";
    fs::create_directory(other);
    fs::create_directory_symlink(dir.path(), dir / "linked");

    // What a mark may name, each made as a save would make its copy but for one thing.
    struct Named
    {
        const char* what;
        fs::path copy; // the name the mark gives
        std::function<bool()> make; // false: this machine cannot make it
    };
    const auto regularCopy = [&](const fs::path& at) {
        std::ofstream(at) << "not the file's content";
        MarkAsCopyOf(at, file);
        return true;
    };
    const Named named[] = {
        { "a copy that is not there", dir / ".a.ico.tmp-Gone12", [] { return true; } },
        { "a named pipe named as a copy", dir / ".a.ico.tmp-Pipe12",
            [&] { return ::mkfifo((dir / ".a.ico.tmp-Pipe12").c_str(), 0644) == 0; } },
        { "a device named as a copy", dir / ".a.ico.tmp-Dev123",
            [&] { return ::mknod((dir / ".a.ico.tmp-Dev123").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; } },
        { "a link named as a copy", dir / ".a.ico.tmp-Link12",
            [&] {
                regularCopy(other / ".a.ico.tmp-Link12");
                fs::create_symlink(other / ".a.ico.tmp-Link12", dir / ".a.ico.tmp-Link12");
                return true;
            } },
        { "a copy reached through a linked folder", dir / "linked" / ".a.ico.tmp-Real12",
            [&] { return regularCopy(dir / ".a.ico.tmp-Real12"); } },
        { "a copy in another folder", other / ".a.ico.tmp-Else12",
            [&] { return regularCopy(other / ".a.ico.tmp-Else12"); } },
        { "a copy with a second name", dir / ".a.ico.tmp-Twin12",
            [&] {
                regularCopy(dir / ".a.ico.tmp-Twin12");
                fs::create_hard_link(dir / ".a.ico.tmp-Twin12", other / "twin");
                return true;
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
                const std::string mark = "in-place/5/00000000000000aa/" + n.copy.string();
                ASSERT_EQ(::setxattr(file.c_str(), "user.quindel-nemi.save", mark.data(), mark.size(), 0), 0);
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
                EXPECT_EQ(MarkOf(file).empty(), reader.dropsTheMark);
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
            const size_t lengthEnds = mark.find('/', std::string("in-place/").size());
            EXPECT_FALSE(fs::exists(mark.substr(mark.find('/', lengthEnds + 1) + 1)));
        }
    }
    EXPECT_GT(step, 0);
    EXPECT_LT(step, kMostSteps);
    EXPECT_GT(cutShort, 0);
}
