#pragma once

// How long an outside tool takes, for the benchmarks that report one beside our own code.

#include <chrono>
#include <cstdlib>
#include <string>

namespace qn::bench {

// The wall time of one run of a shell command, its output discarded; -1 when it failed.
inline double MillisecondsOf(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The best of three runs, which leaves out a busy machine's worst moments.
inline double BestOfThree(const std::string& command)
{
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        const double ms = MillisecondsOf(command);
        if (ms >= 0 && (best < 0 || ms < best))
            best = ms;
    }
    return best;
}

} // namespace qn::bench
