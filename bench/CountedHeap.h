#pragma once

// Included by one source file of a benchmark program: it replaces the program's operator new
// and delete so that they count the allocations made and report the heap they hand out and
// take back (HeapPeak.h).

#include "HeapPeak.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

inline std::atomic<long> g_allocations { 0 };

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        noteHeap(int64_t(malloc_usable_size(p)));
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    if (p)
        noteHeap(-int64_t(malloc_usable_size(p)));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

// The nothrow forms too (std::stable_sort's buffer takes one): left to the runtime, a sanitizer
// build would hand out its own memory that our delete then frees.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    operator delete(p);
}
