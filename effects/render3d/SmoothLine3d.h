#pragma once

// The walk of an anti-aliased line between two screen points: a Bresenham
// walk along the major axis that lays three pixels across the line at every
// step, weighted (0..255) by how far the ideal line lies from each. Steps
// whose major coordinate lies outside 0..majorEnd - 1 are skipped by
// computing the walk's state where the picture begins, so a line reaching far
// off the screen costs no more than one inside it. Coordinates must lie within
// +-2^29, which keeps every product below in 64 bits.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace render3d {

// plot(x, y, weight) for every pixel the line lays, in drawing order.
template <typename Plot>
void WalkSmoothLine(
    int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t width, int64_t height, Plot&& plot)
{
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int64_t major1 = xMajor ? x1 : y1, major2 = xMajor ? x2 : y2;
    const int64_t minor1 = xMajor ? y1 : x1, minor2 = xMajor ? y2 : x2;
    const int64_t majorStep = major2 >= major1 ? 1 : -1;
    const int64_t minorStep = minor2 >= minor1 ? 1 : -1;
    const int64_t dMajor = std::abs(major2 - major1);
    const int64_t dMinor = std::abs(minor2 - minor1);
    const int64_t majorEnd = xMajor ? width : height;
    auto lay = [&](int64_t major, int64_t minor, int64_t weight) {
        if (xMajor)
            plot(major, minor, weight);
        else
            plot(minor, major, weight);
    };

    // Step i = 0..dMajor reaches major1 + majorStep * i.
    const int64_t first
        = majorStep > 0 ? std::max<int64_t>(0, -major1) : std::max<int64_t>(0, major1 - (majorEnd - 1));
    const int64_t last = majorStep > 0 ? std::min(dMajor, majorEnd - 1 - major1) : std::min(dMajor, major1);
    if (first > last)
        return;
    if (dMinor == 0) {
        for (int64_t i = first; i <= last; ++i)
            lay(major1 + majorStep * i, minor1, 255);
        return;
    }
    // Before step i the walk has taken m = floor((2 dMinor i + dMajor) / (2 dMajor))
    // minor steps; its error terms follow from the remainder dMinor i - dMajor m.
    const int64_t taken = (2 * dMinor * first + dMajor) / (2 * dMajor);
    const int64_t rest = dMinor * first - dMajor * taken;
    int64_t minor = minor1 + minorStep * taken;
    int64_t err = 2 * rest + 2 * dMinor - dMajor;
    int64_t acc = 180 * dMajor + 360 * rest; // twice the distance to the next minor row, 0..359
    for (int64_t i = first; i <= last; ++i) {
        const int64_t major = major1 + majorStep * i;
        int64_t nearWeight = acc / (2 * dMajor);
        if (nearWeight == 0)
            nearWeight = 1;
        int64_t centreWeight = 255 - (std::abs(nearWeight - 90) * 76) / 90;
        if (centreWeight == 0)
            centreWeight = 1;
        int64_t farWeight = 180 - nearWeight;
        if (farWeight == 0)
            farWeight = 1;
        lay(major, minor + minorStep, nearWeight);
        lay(major, minor - minorStep, farWeight);
        lay(major, minor, centreWeight);
        if (err >= 0) {
            minor += minorStep;
            err -= 2 * dMajor;
            acc -= 360 * dMajor;
        }
        err += 2 * dMinor;
        acc += 360 * dMinor;
    }
}

} // namespace render3d
