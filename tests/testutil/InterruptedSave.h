#pragma once

// Saves that end midway, as a crash or a kill ends them: this program's fsync and the calls that
// make, name, mark, lock, write in place and remove files are replaced (include this header in one
// file of a test program only), so that a save run in a child process can be killed at its nth
// flush of a file to disk or at its nth step (any of those calls), or held there until it is
// killed. Folder flushes can be made to fail, and the file system can be made one without
// unnamed files.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace qn::test {

// Flushes of a file let through before the process stops (-1: all of them), where it stops:
// killed, or held after telling the test through g_tellFd.
inline std::atomic<int> g_fileFlushesBeforeStop { -1 };
// The same for every step: a flush, or a call that makes, names, renames, marks, writes in place
// (pwrite, ftruncate, fallocate), locks (flock) or removes a file.
inline std::atomic<int> g_stepsBeforeStop { -1 };
inline int g_tellFd = -1;
// The errno of every folder flush (0: they pass).
inline std::atomic<int> g_folderFlushError { 0 };
// Whether open refuses to make unnamed files (O_TMPFILE), as some file systems do.
inline std::atomic<bool> g_noUnnamedFiles { false };
// While set, the next flock that asks for an exclusive lock first has another process take one on
// the same file, which that process (g_lockHolder) keeps until it is killed.
inline std::atomic<bool> g_lockElsewhereFirst { false };
inline pid_t g_lockHolder = -1;
// The last parts of the names opened (open, open64, openat) while this is set: whether a name was
// ever opened. One process's: a test asks a child that reads.
inline std::atomic<bool> g_recordOpens { false };
inline std::vector<std::string> g_openedNames;

inline void recordOpen(const char* path)
{
    if (g_recordOpens && path)
        g_openedNames.push_back(std::filesystem::path(path).filename().string());
}

[[noreturn]] inline void stop()
{
    if (g_tellFd < 0)
        ::raise(SIGKILL);
    const char told = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_tellFd, &told, 1);
    for (;;)
        ::pause();
}

inline void step()
{
    if (g_stepsBeforeStop >= 0 && g_stepsBeforeStop-- == 0)
        stop();
}

template <class Function> Function* real(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

using OpenFunction = int(const char*, int, ...);

inline int openFile(OpenFunction* realOpen, const char* path, int flags, va_list rest)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        mode = va_arg(rest, mode_t);
    step();
    recordOpen(path);
    if ((flags & O_TMPFILE) == O_TMPFILE && g_noUnnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return realOpen(path, flags, mode);
}

} // namespace qn::test

int fsync(int fd)
{
    using namespace qn::test;
    step();
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && g_folderFlushError != 0) {
        errno = g_folderFlushError;
        return -1;
    }
    if (S_ISREG(st.st_mode) && g_fileFlushesBeforeStop >= 0 && g_fileFlushesBeforeStop-- == 0)
        stop();
    static const auto realFsync = real<int(int)>("fsync");
    return realFsync(fd);
}

int open(const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    static const auto realOpen = qn::test::real<qn::test::OpenFunction>("open");
    const int fd = qn::test::openFile(realOpen, path, flags, rest);
    va_end(rest);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    static const auto realOpen = qn::test::real<qn::test::OpenFunction>("open64");
    const int fd = qn::test::openFile(realOpen, path, flags, rest);
    va_end(rest);
    return fd;
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        mode = va_arg(rest, mode_t);
    va_end(rest);
    qn::test::recordOpen(path);
    static const auto realOpenat = qn::test::real<int(int, const char*, int, ...)>("openat");
    return realOpenat(dir, path, flags, mode);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    qn::test::step();
    static const auto realLinkat = qn::test::real<int(int, const char*, int, const char*, int)>("linkat");
    return realLinkat(fromDir, from, toDir, to, flags);
}

int rename(const char* from, const char* to) noexcept
{
    qn::test::step();
    static const auto realRename = qn::test::real<int(const char*, const char*)>("rename");
    return realRename(from, to);
}

int unlink(const char* path) noexcept
{
    qn::test::step();
    static const auto realUnlink = qn::test::real<int(const char*)>("unlink");
    return realUnlink(path);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept
{
    qn::test::step();
    static const auto realSet = qn::test::real<int(int, const char*, const void*, size_t, int)>("fsetxattr");
    return realSet(fd, name, value, size, flags);
}

int fremovexattr(int fd, const char* name) noexcept
{
    qn::test::step();
    static const auto realRemove = qn::test::real<int(int, const char*)>("fremovexattr");
    return realRemove(fd, name);
}

// The calls that write a file in place: a save killed before any of them leaves the file half
// old, half new.
ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at)
{
    qn::test::step();
    static const auto realPwrite = qn::test::real<ssize_t(int, const void*, size_t, off_t)>("pwrite");
    return realPwrite(fd, bytes, size, at);
}

int ftruncate(int fd, off_t length) noexcept
{
    qn::test::step();
    static const auto realFtruncate = qn::test::real<int(int, off_t)>("ftruncate");
    return realFtruncate(fd, length);
}

int fallocate(int fd, int mode, off_t at, off_t length)
{
    qn::test::step();
    static const auto realFallocate = qn::test::real<int(int, int, off_t, off_t)>("fallocate");
    return realFallocate(fd, mode, at, length);
}

// Locks: a file that a save made with a name stands unmarked until it is marked, and a kill
// before its lock or its mark finds it so.
int flock(int fd, int operation) noexcept
{
    qn::test::step();
    static const auto realFlock = qn::test::real<int(int, int)>("flock");
    if ((operation & LOCK_EX) != 0 && qn::test::g_lockElsewhereFirst.exchange(false)) {
        int told[2];
        if (::pipe(told) == 0) {
            const std::string reopen = "/proc/self/fd/" + std::to_string(fd);
            qn::test::g_lockHolder = ::fork();
            if (qn::test::g_lockHolder == 0) {
                // An open of its own, whose lock keeps out the caller's.
                const int own = ::open(reopen.c_str(), O_RDONLY | O_CLOEXEC);
                const char held = own >= 0 && realFlock(own, LOCK_EX) == 0 ? 'y' : 'n';
                [[maybe_unused]] const ssize_t n = ::write(told[1], &held, 1);
                for (;;)
                    ::pause();
            }
            char held = 0;
            if (qn::test::g_lockHolder < 0 || ::read(told[0], &held, 1) != 1 || held != 'y')
                std::fprintf(stderr, "no other process could lock the file\n");
            ::close(told[0]);
            ::close(told[1]);
        }
    }
    return realFlock(fd, operation);
}

namespace qn::test {

// Where a save run in a child stops: at its nth flush of a file to disk, or at its nth step
// (0: the first; -1: never).
struct StopAt
{
    int flush = -1;
    int step = -1;
};

// Runs save in a child that is killed where at says; true when it was, false when the save
// ended first.
template <class Save> bool KilledSave(StopAt at, Save&& save)
{
    const pid_t child = ::fork();
    if (child == 0) {
        g_fileFlushesBeforeStop = at.flush;
        g_stepsBeforeStop = at.step;
        save();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status)
        && WTERMSIG(status) == SIGKILL;
}

// Makes file hold bytes, under a second name too (otherName): a save writes such a file in place.
inline void MakeFileWithTwoNames(
    const std::filesystem::path& file, const std::filesystem::path& otherName, const std::string& bytes)
{
    std::filesystem::remove(file);
    std::filesystem::remove(otherName);
    std::ofstream(file, std::ios::binary) << bytes;
    std::filesystem::create_hard_link(file, otherName);
}

// Runs save in a child that is killed at its nth flush of a file to disk (0: the first).
template <class Save> void KillASave(int flush, Save&& save)
{
    ASSERT_TRUE(KilledSave(StopAt { flush, -1 }, save));
}

// The files in folder.
inline std::set<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.insert(entry.path());
    return files;
}

// The files in folder that were not in before.
inline std::vector<std::filesystem::path> NewFilesIn(
    const std::filesystem::path& folder, const std::set<std::filesystem::path>& before)
{
    std::vector<std::filesystem::path> added;
    for (const auto& file : FilesIn(folder)) {
        if (!before.count(file))
            added.push_back(file);
    }
    return added;
}

// Kills saves, each in a child, at their steps in turn until one leaves a file in folder that
// was not there before (as a save killed while its temporary file has a name does); that
// file, or none when every save ended first.
template <class Save>
std::filesystem::path KillASaveThatLeavesAFile(const std::filesystem::path& folder, Save&& save)
{
    const std::set<std::filesystem::path> before = FilesIn(folder);
    for (int step = 0; KilledSave(StopAt { -1, step }, save); ++step) {
        const std::vector<std::filesystem::path> added = NewFilesIn(folder, before);
        if (!added.empty())
            return added.front();
    }
    return {};
}

// A save run in a child and held where at says (by default at its first flush of a file to
// disk), killed when this ends.
class HeldSave
{
public:
    template <class Save> explicit HeldSave(Save&& save, StopAt at = StopAt { 0, -1 })
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            g_tellFd = pipeFds[1];
            g_fileFlushesBeforeStop = at.flush;
            g_stepsBeforeStop = at.step;
            save();
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        char told = 0;
        m_held = ::read(pipeFds[0], &told, 1) == 1;
        ::close(pipeFds[0]);
    }
    ~HeldSave() { Kill(); }
    HeldSave(const HeldSave&) = delete;
    HeldSave& operator=(const HeldSave&) = delete;

    bool Held() const { return m_held; }
    pid_t Pid() const { return m_child; }
    void Kill()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    bool m_held = false;
};

} // namespace qn::test
