#pragma once

// The program's path object: a full file or folder path as text, and the
// questions asked of its parts. Paths are UTF-8 with "/" as separator; there
// are no drive letters (the drive part is always empty), no short names and no
// length limit.

#include <cstddef>
#include <string>

class CFilePath
{
public:
    // An empty path stands for the running program's own file. The first "/./"
    // that does not start the path is collapsed to "/".
    explicit CFilePath(const std::string& path = std::string());
    // Replaces the path as given.
    void SetPath(const std::string& path) { m_path = path; }
    const std::string& GetPath() const { return m_path; }

    std::string GetDrive() const { return std::string(); }
    // The folder part, ending with "/" whenever the path has one; empty for a bare name.
    std::string GetFolder() const;
    std::string GetFileName() const;
    // The file name without its extension.
    std::string GetFileTitle() const;
    // From the last "." of the file name, with the dot; empty when there is none.
    // A leading dot marks a hidden file, not an extension.
    std::string GetExtension() const;
    std::string GetPathWithoutExtension() const;

    bool Exists() const;
    // Components as the file system spells them; here that is the path as given.
    std::string GetLongPath() const { return m_path; }
    std::string GetShortPath() const { return m_path; }
    // Makes the path absolute ("." and ".." resolved by name); false, with the path unchanged, when it
    // cannot.
    bool MakeFullPath();
    // A new, empty, private file in the path's folder ("." for a bare name) whose name
    // starts with the file title ("tmp" when empty); empty when it cannot be created.
    std::string GetTempFileName() const;
    std::string GetRelativePath(const std::string& baseFolder) const;

    // As the desktop answers them (support/DesktopFiles.h): the description of the
    // path's MIME type, and the program and the name of the application that opens
    // it; empty where the desktop has no answer.
    std::string GetTypeName() const;
    std::string GetAssociatedExecutable() const;
    std::string GetAssociatedAppName() const;

private:
    size_t nameStart() const;
    size_t extensionStart() const;

    std::string m_path;
};

// Whether an entry of that literal name exists (a final "/" is ignored). No wildcards.
bool FileExists(const std::string& path);
// Whether two paths name one file: the same name, or one file on disk reached
// through links of either kind. False when either is empty.
bool IsSameFile(const std::string& a, const std::string& b);
// The last component as the file system spells it (here: as given), the text after the last "/".
std::string GetLongName(const std::string& path);
// No short names here: empty for an existing entry, else the text after the last "/".
std::string GetShortName(const std::string& path);
// Paths of more characters than this are shown in menus by their end.
constexpr size_t kShortPathChars = 80;
// A path as the menus show it: the path itself when it has at most 80 characters, else "..."
// and its last 80. Characters, not bytes: a UTF-8 character is never cut.
std::string ShortenPath(const std::string& path);

// The working folder with "/" appended.
std::string GetCurrentFolder();
