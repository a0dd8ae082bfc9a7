#pragma once

// Saves that end midway, as a crash or a kill ends them: this program's fsync is replaced
// (include this header in one file of a test program only), so that a save run in a child
// process can be killed at its nth flush of a file to disk, or held there until it is killed.
// Folder flushes can be made to fail too.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qn::test {

// Flushes of a file let through before the process stops (-1: all of them), where it stops:
// killed, or held after telling the test through g_tellFd.
inline std::atomic<int> g_fileFlushesBeforeStop { -1 };
inline int g_tellFd = -1;
// The errno of every folder flush (0: they pass).
inline std::atomic<int> g_folderFlushError { 0 };

} // namespace qn::test

int fsync(int fd)
{
    using namespace qn::test;
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && g_folderFlushError != 0) {
        errno = g_folderFlushError;
        return -1;
    }
    if (S_ISREG(st.st_mode) && g_fileFlushesBeforeStop >= 0 && g_fileFlushesBeforeStop-- == 0) {
        if (g_tellFd < 0)
            ::raise(SIGKILL);
        const char told = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_tellFd, &told, 1);
        for (;;)
            ::pause();
    }
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace qn::test {

// Runs save in a child that is killed at its nth flush of a file to disk (0: the first).
template <class Save> void KillASave(int flush, Save&& save)
{
    const pid_t child = ::fork();
    if (child == 0) {
        g_fileFlushesBeforeStop = flush;
        save();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// A save run in a child and held at its first flush of a file to disk, killed when this ends.
class HeldSave
{
public:
    template <class Save> explicit HeldSave(Save&& save)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            g_tellFd = pipeFds[1];
            g_fileFlushesBeforeStop = 0;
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
