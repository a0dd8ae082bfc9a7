/*
 * CFilePath keeps a path as text and answers folder, name and extension queries by slicing m_path
 * at its last "/" and at the last "." after that. Its desktop queries chain MimeTypeOfPath,
 * DefaultApplication and DesktopEntryValue, reading the XDG folders from the environment on each
 * call. The free functions work on plain strings and query the file system through
 * std::filesystem.
 */
#include "support/FilePath.h"

#include "platform/AtomicFile.h"
#include "platform/ProgramPath.h"
#include "support/DesktopFiles.h"

#include <filesystem>
#include <vector>

namespace {

std::string afterLastSlash(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> components(const std::string& folder)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos < folder.size()) {
        size_t end = folder.find('/', pos);
        if (end == std::string::npos)
            end = folder.size();
        parts.push_back(folder.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

} // namespace

CFilePath::CFilePath(const std::string& path)
    : m_path(path)
{
    if (m_path.empty())
        m_path = ProgramFile().string();
    size_t dot = m_path.find("/./");
    // A "/./" at position 0 is kept. Elsewhere, erasing "/." turns "a/./b" into "a/b".
    if (dot != std::string::npos && dot > 0)
        m_path.erase(dot, 2);
}

size_t CFilePath::nameStart() const
{
    size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

size_t CFilePath::extensionStart() const
{
    size_t start = nameStart();
    size_t dot = m_path.rfind('.');
    // A dot in the folder part or at the start of the name gives no extension: "/x.d/file" and
    // ".bashrc" have none, while "archive.tar.gz" has ".gz".
    if (dot == std::string::npos || dot <= start)
        return m_path.size();
    std::string_view name(m_path.data() + start, m_path.size() - start);
    if (name == "..")
        return m_path.size();
    return dot;
}

std::string CFilePath::GetFolder() const
{
    return m_path.substr(0, nameStart());
}

std::string CFilePath::GetFileName() const
{
    return m_path.substr(nameStart());
}

std::string CFilePath::GetFileTitle() const
{
    size_t start = nameStart();
    return m_path.substr(start, extensionStart() - start);
}

std::string CFilePath::GetExtension() const
{
    return m_path.substr(extensionStart());
}

std::string CFilePath::GetPathWithoutExtension() const
{
    return m_path.substr(0, extensionStart());
}

bool CFilePath::Exists() const
{
    return FileExists(m_path);
}

bool CFilePath::MakeFullPath()
{
    if (m_path.empty())
        return false;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(m_path, ec);
    if (ec)
        return false;
    std::string text = full.lexically_normal().string();
    // The path's trailing "/" is restored if the normalised text lacks one, so a folder still
    // reads as a folder.
    if (m_path.back() == '/' && (text.empty() || text.back() != '/'))
        text += '/';
    m_path = text;
    return true;
}

std::string CFilePath::GetTempFileName() const
{
    std::string folder = GetFolder();
    std::string prefix = GetFileTitle();
    return CreateTempFile(folder.empty() ? "." : folder, (prefix.empty() ? "tmp" : prefix) + ".").string();
}

std::string CFilePath::GetRelativePath(const std::string& baseFolder) const
{
    std::string base = baseFolder;
    if (base.empty() || base.back() != '/')
        base += '/';
    const std::string folder = GetFolder();
    if (folder == base)
        return GetFileName();
    // An absolute folder splits with a leading empty piece, so two absolute paths always share at
    // least one piece. For folder "/a/c/" and base "/a/b/", two pieces are shared and the result
    // is "../c/" followed by the name.
    std::vector<std::string> mine = components(folder), theirs = components(base);
    size_t shared = 0;
    while (shared < mine.size() && shared < theirs.size() && mine[shared] == theirs[shared])
        ++shared;
    // No leading folder in common (one path relative, the other absolute): as it is.
    if (shared == 0)
        return m_path;
    std::string result;
    for (size_t i = shared; i < theirs.size(); ++i)
        result += "../";
    for (size_t i = shared; i < mine.size(); ++i)
        result += mine[i] + "/";
    return result + GetFileName();
}

std::string CFilePath::GetTypeName() const
{
    const SDesktopDirs dirs = SDesktopDirs::FromEnvironment();
    return MimeTypeDescription(MimeTypeOfPath(m_path, dirs), dirs);
}

std::string CFilePath::GetAssociatedExecutable() const
{
    const SDesktopDirs dirs = SDesktopDirs::FromEnvironment();
    return ExecProgram(
        DesktopEntryValue(DefaultApplication(MimeTypeOfPath(m_path, dirs), dirs), "Exec", dirs));
}

std::string CFilePath::GetAssociatedAppName() const
{
    const SDesktopDirs dirs = SDesktopDirs::FromEnvironment();
    return DesktopEntryValue(DefaultApplication(MimeTypeOfPath(m_path, dirs), dirs), "Name", dirs);
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    // When equivalent fails, for instance because a file does not exist, the paths are compared by
    // their absolute, normalised names instead.
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    const auto whole = [](const std::string& p) {
        std::error_code ignored;
        return std::filesystem::absolute(p, ignored).lexically_normal();
    };
    return whole(a) == whole(b);
}

bool FileExists(const std::string& path)
{
    std::string literal = path;
    if (literal.size() > 1 && literal.back() == '/')
        literal.pop_back();
    if (literal.empty())
        return false;
    std::error_code ec;
    // symlink_status makes a dangling link count as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(literal, ec));
}

std::string GetLongName(const std::string& path)
{
    return afterLastSlash(path);
}

std::string GetShortName(const std::string& path)
{
    return FileExists(path) ? std::string() : afterLastSlash(path);
}

std::string GetCurrentFolder()
{
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string ShortenPath(const std::string& path)
{
    // Walks back over the bytes and counts only character starts. kept marks where the last
    // kShortPathChars characters begin, so an 81-character path becomes "..." followed by its last
    // 80 characters.
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    size_t chars = 0;
    size_t kept = path.size(); // where the last `chars` characters start
    for (size_t at = path.size(); at > 0; --at) {
        if (continuation(path[at - 1]))
            continue;
        if (++chars > kShortPathChars)
            return "..." + path.substr(kept);
        kept = at - 1;
    }
    return path;
}
