#include "iconfiles/MappedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

IoResult CannotRead(const std::string& path, int error)
{
    return IoResult::Fail(IoFailure::CannotRead, path + ": " + std::strerror(error), error);
}

} // namespace

IoResult MappedFile::Open(const std::string& path, Access access, uint64_t readLimit)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return m_result = CannotRead(path, errno);
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        m_result = CannotRead(path, errno);
        ::close(fd);
        return m_result;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return m_result = IoResult::Fail(
                   IoFailure::CannotRead, path + ": not a regular file", S_ISDIR(st.st_mode) ? EISDIR : 0);
    }
    m_size = static_cast<size_t>(st.st_size);
    if (access == Access::ReadSmall && m_size <= readLimit) {
        m_buffer = std::make_unique_for_overwrite<uint8_t[]>(m_size);
        size_t done = 0;
        while (done < m_size) {
            const ssize_t n = ::pread(fd, m_buffer.get() + done, m_size - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // the file shrank while it was read: what was read is the file
            done += static_cast<size_t>(n);
        }
        m_size = done;
        m_data = m_buffer.get();
    } else if (m_size > 0) {
        void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            m_result = CannotRead(path, errno);
            m_size = 0;
            ::close(fd);
            return m_result;
        }
        m_mapping = p;
        m_data = static_cast<const uint8_t*>(p);
    }
    ::close(fd); // the mapping keeps the file's pages reachable
    m_open = true;
    return m_result = IoResult::Success();
}

void MappedFile::Close()
{
    if (m_mapping)
        ::munmap(m_mapping, m_size);
    m_mapping = nullptr;
    m_buffer.reset();
    m_data = nullptr;
    m_size = 0;
    m_open = false;
}
