#pragma once

// A chain of folders under a root whose whole path grows longer than the system opens by name
// (PATH_MAX), with one file at its deepest level. It is made and removed relative to each
// parent folder, as paths that long can only be; removed with the object.

#include <cerrno>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qn::test {

class DeepFolder
{
public:
    // Folders named by `name` repeated (200 characters) under root, until the deepest one's path
    // passes PATH_MAX; the file `fileName` with `bytes` at the deepest level.
    DeepFolder(
        const std::filesystem::path& root, const std::string& fileName, const std::vector<uint8_t>& bytes)
        : m_root(root)
    {
        const std::string component(200, 'd');
        int parent = ::open(root.c_str(), O_DIRECTORY | O_RDONLY);
        size_t length = root.string().size();
        bool first = true;
        while (parent >= 0 && length <= PATH_MAX + 400) {
            if (::mkdirat(parent, component.c_str(), 0755) != 0 && errno != EEXIST)
                break;
            const int child = ::openat(parent, component.c_str(), O_DIRECTORY | O_RDONLY);
            ::close(parent);
            parent = child;
            length += 1 + component.size();
            if (first)
                m_top = root / component;
            first = false;
        }
        if (parent >= 0) {
            const int fd = ::openat(parent, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                m_made = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
                ::close(fd);
            }
            ::close(parent);
        }
        m_made = m_made && length > PATH_MAX;
    }
    ~DeepFolder()
    {
        const int root = ::open(m_root.c_str(), O_DIRECTORY | O_RDONLY);
        if (root >= 0) {
            RemoveBelow(root, m_top.filename().string());
            ::close(root);
        }
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // Whether the chain and its file were made, past the length.
    bool Made() const { return m_made; }
    // The chain's first folder, under the root.
    const std::filesystem::path& Top() const { return m_top; }

private:
    static void RemoveBelow(int parent, const std::string& name)
    {
        const int fd = ::openat(parent, name.c_str(), O_DIRECTORY | O_RDONLY | O_NOFOLLOW);
        if (fd < 0) {
            ::unlinkat(parent, name.c_str(), 0);
            return;
        }
        if (DIR* dir = ::fdopendir(fd)) {
            std::vector<std::string> names;
            while (const dirent* e = ::readdir(dir))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            for (const std::string& child : names)
                RemoveBelow(::dirfd(dir), child);
            ::closedir(dir);
        } else {
            ::close(fd);
        }
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }

    std::filesystem::path m_root;
    std::filesystem::path m_top;
    bool m_made = false;
};

} // namespace qn::test
