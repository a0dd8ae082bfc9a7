#pragma once
// Included by one source file of a test program: it replaces the program's operator new so
// that a test can see that a size claimed by a file was never allocated.

#include <atomic>
#include <cstdlib>
#include <new>

// The largest single block asked of operator new since the last reset.
inline std::atomic<size_t> g_largestAllocation { 0 };

void* operator new(size_t size)
{
    size_t largest = g_largestAllocation.load();
    while (size > largest && !g_largestAllocation.compare_exchange_weak(largest, size)) { }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
