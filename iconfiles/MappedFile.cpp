#include "iconfiles/MappedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool MappedFile::Open(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_error = path + ": not a regular file";
        ::close(fd);
        return false;
    }
    m_size = static_cast<size_t>(st.st_size);
    if (m_size > 0) {
        void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            m_error = path + ": " + std::strerror(errno);
            m_size = 0;
            ::close(fd);
            return false;
        }
        m_mapping = p;
        m_data = static_cast<const uint8_t*>(p);
    }
    ::close(fd); // the mapping keeps the file's pages reachable
    m_open = true;
    return true;
}

void MappedFile::Close()
{
    if (m_mapping)
        ::munmap(m_mapping, m_size);
    m_mapping = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_open = false;
}
