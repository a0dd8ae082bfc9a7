#pragma once

// Fixture folders under tests/data/: the files of a folder, and the hostile files
// of tests/data/crashers/<reader>/, each of which a test table must name with the
// result it gives.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace qn::test {

inline std::filesystem::path DataDir()
{
    return std::filesystem::path(QN_TEST_DATA_DIR);
}

inline std::filesystem::path CrashersDir()
{
    return DataDir() / "crashers";
}

// The regular files of a folder (none when it does not exist), sorted.
inline std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.is_regular_file())
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Files of crashers/<folder>/ that `listed` (paths relative to crashers/) does not
// name: a file dropped in without a row would be checked for nothing.
inline std::vector<std::string> UnlistedCrashers(
    const std::vector<std::string>& folders, const std::vector<std::string>& listed)
{
    std::vector<std::string> unlisted;
    for (const auto& folder : folders)
        for (const auto& file : FilesIn(CrashersDir() / folder)) {
            const auto relative = std::filesystem::relative(file, CrashersDir()).generic_string();
            if (std::find(listed.begin(), listed.end(), relative) == listed.end())
                unlisted.push_back(relative);
        }
    return unlisted;
}

} // namespace qn::test
