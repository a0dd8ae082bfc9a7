#include "iconfiles/MappedFile.h"

#include "platform/InPlaceWrite.h"
#include "platform/RegularFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

IoResult CannotRead(const std::string& path, int error)
{
    return IoResult::Fail(IoFailure::CannotRead, path + ": " + std::strerror(error), error);
}

} // namespace

// Another program may cut a file short while it is mapped here, and a read of a page past
// its new end raises SIGBUS. The mappings are listed where the signal handler can find them:
// it puts zero pages in place of what is gone, marks the mapping cut and lets the read go
// on, and the owner then fails the file.
struct MappedFileGuard
{
    std::atomic<bool> taken { false };
    std::atomic<uintptr_t> start { 0 }; // set last, cleared first: 0 while the slot is unused
    std::atomic<size_t> length { 0 };
    std::atomic<bool> cut { false };
};

namespace {

// Far more than the files the program reads at once; a file that finds no free slot is read
// into memory instead.
constexpr size_t kMappedFileGuards = 64;
MappedFileGuard g_guarded[kMappedFileGuards];
struct sigaction g_earlierBusHandler;
uintptr_t g_pageMask = 0;

// What the program would have done with the signal without the guard: the earlier handler's
// work, or the default action, which ends it.
void AsWithoutTheGuard(int signal, siginfo_t* info, void* context)
{
    const struct sigaction& earlier = g_earlierBusHandler;
    if (earlier.sa_handler == SIG_IGN) {
        // The system ignores a signal sent; a fault it does not let go unheeded.
        if (info->si_code <= 0)
            return;
    } else if (earlier.sa_handler != SIG_DFL) {
        if (earlier.sa_flags & SA_SIGINFO)
            earlier.sa_sigaction(signal, info, context);
        else
            earlier.sa_handler(signal);
        return;
    }
    // Delivered again once this handler returns (before a faulting read runs again).
    struct sigaction fallback
    {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// Puts zero pages in place of what is gone from the guarded mapping that holds at; false when
// no guarded mapping holds it.
bool ZeroTheCut(uintptr_t at)
{
    for (MappedFileGuard& m : g_guarded) {
        const uintptr_t start = m.start.load(std::memory_order_acquire);
        const size_t length = m.length.load(std::memory_order_relaxed);
        if (start == 0 || at < start || at - start >= length)
            continue;
        const uintptr_t page = at & g_pageMask;
        void* zeros = ::mmap(reinterpret_cast<void*>(page), start + length - page, PROT_READ,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED)
            return false;
        m.cut.store(true, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    // Only a fault the system reports for a read of a mapping: a signal sent with kill or raise
    // has a code of zero or less, and no address.
    const bool fault = info->si_code == BUS_ADRERR || info->si_code == BUS_OBJERR;
    if (fault && ZeroTheCut(reinterpret_cast<uintptr_t>(info->si_addr)))
        return;
    AsWithoutTheGuard(signal, info, context);
}

MappedFileGuard* Guard(const void* data, size_t length)
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        g_pageMask = ~(uintptr_t(::sysconf(_SC_PAGESIZE)) - 1);
        struct sigaction action
        {
        };
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_earlierBusHandler);
    });
    for (MappedFileGuard& m : g_guarded) {
        if (m.taken.exchange(true, std::memory_order_acquire))
            continue;
        m.cut.store(false, std::memory_order_relaxed);
        m.length.store(length, std::memory_order_relaxed);
        m.start.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
        return &m;
    }
    return nullptr;
}

void Unguard(MappedFileGuard* m)
{
    m->start.store(0, std::memory_order_release);
    m->taken.store(false, std::memory_order_release);
}

// size bytes of the file into buffer. A file cut short while it is read fails as a mapped one
// does: what is missing may be written back as if it were never there.
IoResult ReadInto(int fd, const std::string& path, uint8_t* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A failed read is not the file's end: what follows it may be missing from a file
        // that is written back.
        if (n < 0)
            return CannotRead(path, errno);
        if (n == 0)
            return IoResult::Fail(
                IoFailure::CannotRead, path + ": the file was cut short while it was read", EIO);
        done += static_cast<size_t>(n);
    }
    return IoResult::Success();
}

} // namespace

IoResult MappedFile::Open(const std::string& path, Access access, uint64_t readLimit)
{
    Close();
    struct stat st
    {
    };
    int fd = -1;
    bool guarded = false;
    // A save of this program that writes the file in place waits while it is held: the file is held
    // while its bytes are read, and while it is mapped, as a mapping shows what is written later.
    if (IoResult opened = OpenWholeFile(EFileReader::MappedFile, path, fd, st, guarded); !opened)
        return m_result = opened;
    m_size = static_cast<size_t>(st.st_size);
    if (m_size > 0 && !(access == Access::ReadSmall && m_size <= readLimit)) {
        void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            m_result = CannotRead(path, errno);
            m_size = 0;
            ::close(fd);
            return m_result;
        }
        m_guard = Guard(p, m_size);
        if (m_guard) {
            m_mapping = p;
            m_data = static_cast<const uint8_t*>(p);
        } else {
            ::munmap(p, m_size);
        }
    }
    if (m_size > 0 && !m_mapping) {
        m_buffer = std::make_unique_for_overwrite<uint8_t[]>(m_size);
        m_data = m_buffer.get();
        if (IoResult read = ReadInto(fd, path, m_buffer.get(), m_size); !read) {
            ::close(fd);
            Close();
            return m_result = read;
        }
    }
    if (!guarded && !m_mapping) {
        if (IoResult whole = CheckReadWhole(fd, st, path); !whole) {
            ::close(fd);
            Close();
            return m_result = whole;
        }
    }
    if (m_mapping) {
        m_fd = fd;
        m_status = st;
        m_guarded = guarded;
    } else {
        ::close(fd);
    }
    m_path = path;
    m_open = true;
    return m_result = IoResult::Success();
}

IoResult MappedFile::Result() const
{
    if (m_guard && m_guard->cut.load(std::memory_order_relaxed))
        return IoResult::Fail(
            IoFailure::CannotRead, m_path + ": the file was cut short while it was read", EIO);
    if (m_result && m_fd >= 0 && !m_guarded)
        return CheckReadWhole(m_fd, m_status, m_path);
    return m_result;
}

void MappedFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets go of the file
    m_fd = -1;
    m_guarded = false;
    if (m_guard)
        Unguard(m_guard);
    m_guard = nullptr;
    if (m_mapping)
        ::munmap(m_mapping, m_size);
    m_mapping = nullptr;
    m_buffer.reset();
    m_data = nullptr;
    m_size = 0;
    m_path.clear();
    m_open = false;
}
