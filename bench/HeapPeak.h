#pragma once

// Heap bytes in use and the most held at once, for benchmarks that count their allocations:
// each benchmark's own allocator hook reports what it hands out and takes back.

#include <atomic>
#include <cstdint>
#include <functional>

inline std::atomic<int64_t> g_heapInUse { 0 };
inline std::atomic<int64_t> g_heapPeak { 0 };

inline void noteHeap(int64_t delta)
{
    const int64_t now = g_heapInUse += delta;
    int64_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) { }
}

// The most heap (MB) that one run of work holds at once, beyond what was in use before.
inline double peakMegabytes(const std::function<void()>& work)
{
    const int64_t before = g_heapInUse.load();
    g_heapPeak = before;
    work();
    return double(g_heapPeak.load() - before) / double(1 << 20);
}
