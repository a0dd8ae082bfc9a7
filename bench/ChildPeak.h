#pragma once

// The most memory one run of work holds at once, whoever allocates it (libjpeg, libpng, libtiff
// and libwebp allocate with malloc, past operator new's count): the work runs in a child process
// of its own, whose resident set's peak is counted from where it stood when the work began.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qn::bench {

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"), or -1.
inline long long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field)));
    return -1;
}

// Megabytes the work held at once beyond the child's resident set when it began; -1 when the
// child could not run or report.
inline double ChildPeakMegabytes(const std::function<void()>& work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from now
        const long long before = StatusKilobytes("VmRSS:");
        work();
        const double megabytes = double(StatusKilobytes("VmHWM:") - before) / 1024.0;
        const ssize_t written = write(pipeEnds[1], &megabytes, sizeof megabytes);
        _exit(written == ssize_t(sizeof megabytes) ? 0 : 1);
    }
    close(pipeEnds[1]);
    double megabytes = -1;
    if (read(pipeEnds[0], &megabytes, sizeof megabytes) != ssize_t(sizeof megabytes))
        megabytes = -1;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? megabytes : -1;
}

} // namespace qn::bench
