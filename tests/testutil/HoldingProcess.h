#pragma once

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qn::test {

// A second process that takes hold of something and keeps it until it is ended: its set-up runs
// in the child, which then tells the parent it holds, serves when it has something to serve, and
// waits to be killed.
class Holder
{
public:
    explicit Holder(const std::function<bool()>& takeHold, const std::function<void()>& serve = {})
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const char answer = takeHold() ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1)
                ::_exit(1);
            if (serve)
                serve();
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        m_holds = m_pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~Holder()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool Holds() const { return m_holds; }
    // Whether the holder is still there, holding.
    bool StillHolds() const
    {
        int status = 0;
        return m_holds && ::waitpid(m_pid, &status, WNOHANG) == 0;
    }

private:
    pid_t m_pid = -1;
    bool m_holds = false;
};

// For a holder: an exclusive flock lock of file, made when it is missing.
inline bool HoldFileLock(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
}

} // namespace qn::test
