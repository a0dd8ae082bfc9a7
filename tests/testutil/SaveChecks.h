#pragma once

// What the tests of saves look at in the files a save leaves: their contents, their names in a
// folder, their extended attributes; and saves run as another user.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace qn::test {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

inline std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline struct stat statOf(const std::filesystem::path& p)
{
    struct stat st = {};
    ::stat(p.c_str(), &st);
    return st;
}

// Runs `body` in a child as the user uid, in group gid and the further groups; true when it
// returned true. Needs root.
template <class Body> bool AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, Body&& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped
            = ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
        ::_exit(dropped && body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

// The files in dir other than those named.
inline std::vector<std::filesystem::path> othersIn(
    const std::filesystem::path& dir, const std::set<std::string>& named)
{
    std::vector<std::filesystem::path> others;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (!named.count(e.path().filename().string()))
            others.push_back(e.path());
    }
    return others;
}

// Makes file, holding "old contents", and a second name of it when asked; the names of both.
inline std::set<std::string> MakeFile(const std::filesystem::path& file, bool secondName)
{
    std::ofstream(file) << "old contents";
    if (!secondName)
        return { file.filename().string() };
    std::filesystem::create_hard_link(file, file.parent_path() / "second name.ico");
    return { file.filename().string(), "second name.ico" };
}

// The names of file's extended attributes.
inline std::set<std::string> AttributeNamesOf(const std::filesystem::path& file)
{
    char names[4096];
    const ssize_t size = ::listxattr(file.c_str(), names, sizeof names);
    std::set<std::string> split;
    for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names + at)) + 1)
        split.insert(names + at);
    return split;
}

} // namespace qn::test
