#pragma once

// The pixel walk of a Bresenham line from one point to another: one position per
// step along the major axis (y when the line is steeper than 45 degrees, else x),
// the minor coordinate stepping whenever the decision value has reached 0. Any
// position can be reached directly, so a walk can start where the line enters the
// drawing area instead of stepping there from a faraway point.

#include <algorithm>
#include <cstdlib>

class LineWalk
{
public:
    LineWalk(long long x1, long long y1, long long x2, long long y2)
    {
        const long long dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
        m_alongY = 2 * dx < 2 * dy;
        m_majorStart = m_alongY ? y1 : x1;
        m_minorStart = m_alongY ? x1 : y1;
        m_majorStep = (m_alongY ? y2 < y1 : x2 < x1) ? -1 : 1;
        m_minorStep = (m_alongY ? x2 < x1 : y2 < y1) ? -1 : 1;
        m_dMajor = m_alongY ? dy : dx;
        m_dMinor = m_alongY ? dx : dy;
        Seek(0);
    }

    bool AlongY() const { return m_alongY; }
    long long MajorDelta() const { return m_dMajor; }
    long long MinorDelta() const { return m_dMinor; }
    int MinorStep() const { return m_minorStep; }

    long long Major() const { return m_majorStart + m_index * m_majorStep; }
    long long Minor() const { return m_minor; }
    // The decision value at this position, before the step that follows it.
    long long Decision() const { return m_decision; }
    long long X() const { return m_alongY ? m_minor : Major(); }
    long long Y() const { return m_alongY ? Major() : m_minor; }

    // Moves to position index (0 is the first point, MajorDelta() the last).
    void Seek(long long index)
    {
        m_index = index;
        // The number of minor steps taken before position index, in closed form.
        // Wide arithmetic: index times the minor delta can pass 63 bits for extreme lines.
        const __int128 rise = __int128(2) * index * m_dMinor;
        const long long steps
            = m_dMajor == 0 ? 0 : static_cast<long long>((rise + m_dMajor) / (2 * m_dMajor));
        m_minor = m_minorStart + steps * m_minorStep;
        m_decision = static_cast<long long>(2 * m_dMinor - m_dMajor + rise - __int128(2) * m_dMajor * steps);
    }

    void Next()
    {
        if (m_decision >= 0) {
            m_minor += m_minorStep;
            m_decision -= 2 * m_dMajor;
        }
        m_decision += 2 * m_dMinor;
        ++m_index;
    }

    // The positions (from first to last, inclusive) whose major coordinate lies in
    // [0, limit); first > last when there are none.
    void MajorRange(long long limit, long long last, long long& first, long long& lastIn) const
    {
        long long lo, hi;
        if (m_majorStep > 0) {
            lo = -m_majorStart;
            hi = limit - 1 - m_majorStart;
        } else {
            lo = m_majorStart - (limit - 1);
            hi = m_majorStart;
        }
        first = std::max(lo, 0LL);
        lastIn = std::min(hi, last);
    }

private:
    bool m_alongY = false;
    long long m_majorStart = 0, m_minorStart = 0;
    int m_majorStep = 1, m_minorStep = 1;
    long long m_dMajor = 0, m_dMinor = 0;
    long long m_index = 0, m_minor = 0, m_decision = 0;
};
