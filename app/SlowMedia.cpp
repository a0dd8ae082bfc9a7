/*
 * Decides whether a path is on slow media from mount-table text alone. A path under a
 * removable-drive root counts at once. Otherwise the deepest mount point that holds the path names
 * its file-system type, and that type is checked against the network, optical and FUSE types.
 */
#include "app/SlowMedia.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr std::string_view kSlowTypes[] = { "nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph",
    "glusterfs", "davfs", "sshfs", "iso9660", "udf", "fuseblk", "autofs" };
constexpr std::string_view kRemovableRoots[] = { "/media/", "/run/media/", "/mnt/" };

// A mount table escapes blanks and a few other characters as octal ("\040").
std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded: "\040" becomes a blank and
        // the loop skips the digits. Any other backslash is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool Under(const std::string& path, const std::string& mountPoint)
{
    if (mountPoint == "/")
        return true;
    // The character after the prefix must end the path or be a slash, so "/mnt/a" does not hold
    // "/mnt/ab/x".
    return path.compare(0, mountPoint.size(), mountPoint) == 0
        && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

} // namespace

bool IsOnSlowMedia(const std::string& path, std::string_view mounts)
{
    for (std::string_view root : kRemovableRoots)
        if (path.compare(0, root.size(), root) == 0)
            return true;
    // The mount that holds the path is the one with the longest mount point above it.
    std::istringstream lines { std::string(mounts) };
    std::string line, best, bestType;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type))
            continue;
        point = Unescape(point);
        // With "/" as ext4 and "/home" as nfs, "/home/u/f" picks nfs. The ">=" lets a later line
        // for the same point, stacked over it, win.
        if (Under(path, point) && point.size() >= best.size()) {
            best = point;
            bestType = type;
        }
    }
    if (bestType.compare(0, 5, "fuse.") == 0)
        return true;
    for (std::string_view slow : kSlowTypes)
        if (bestType == slow)
            return true;
    return false;
}

bool IsOnSlowMedia(const std::string& path)
{
    // When the table cannot be read, the text is empty and only the removable roots can mark a
    // path as slow.
    std::ifstream in("/proc/self/mounts");
    const std::string mounts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return IsOnSlowMedia(path, mounts);
}
