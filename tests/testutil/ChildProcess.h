#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qn::test {

struct SChildAnswer
{
    bool answered = false; // false: the child had not finished within the bound, and was killed
    std::string text; // what the child wrote
};

// Runs what in a forked child and returns the text it gave back. The bound is a hang guard
// only, far longer than any answer takes: a child that blocks for ever (an open that waits for a
// writer, a read that never ends) is told apart from one that answers, whatever the machine's
// speed. The child ends with _exit, so nothing of the parent's (its files, its leak check) runs
// twice.
inline SChildAnswer RunInChild(const std::function<std::string()>& what, int boundMs = 60000)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return { true, "no pipe for the child" };
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return { true, "no child" };
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        const std::string text = what();
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(pipeFds[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    SChildAnswer answer;
    char chunk[4096];
    for (;;) {
        pollfd p { pipeFds[0], POLLIN, 0 };
        const int ready = ::poll(&p, 1, boundMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            answer.answered = true;
            break;
        }
        answer.text.append(chunk, size_t(n));
    }
    ::close(pipeFds[0]);
    if (!answer.answered)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (answer.answered && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        answer = { true, "the child failed (status " + std::to_string(status) + ")" };
    return answer;
}

} // namespace qn::test
