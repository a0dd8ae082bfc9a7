#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace qn::test {

// A fresh folder under the system's temporary folder (or another), removed with everything in it.
class TempDir
{
public:
    TempDir()
        : TempDir(std::filesystem::temp_directory_path())
    {
    }
    // One under base (another file system's folder, say).
    explicit TempDir(const std::filesystem::path& base)
    {
        std::random_device rd;
        for (;;) {
            m_path = base / ("qn-test-" + std::to_string(rd()));
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace qn::test
