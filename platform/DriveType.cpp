#include "platform/DriveType.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as three octal digits.
std::string Unescape(std::string_view field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        const size_t end = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    return fields;
}

// True when mountPoint is path or one of its folders.
bool Holds(const std::string& mountPoint, const std::string& path)
{
    if (path.compare(0, mountPoint.size(), mountPoint) != 0)
        return false;
    return mountPoint == "/" || path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

EDriveKind KindOf(std::string_view type, const std::string& mountPoint, std::string_view device,
    bool (*isRemovable)(const std::string&))
{
    // Looking below a mount point that mounts on demand (autofs) waits for whatever it mounts.
    static constexpr std::string_view kRemote[] = { "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs",
        "9p", "ceph", "glusterfs", "lustre", "davfs", "fuseblk", "sshfs", "gfs2", "ocfs2", "autofs" };
    for (std::string_view remote : kRemote)
        if (type == remote)
            return EDriveKind::Remote;
    if (StartsWith(type, "fuse"))
        return EDriveKind::Remote;
    if (type == "iso9660" || type == "udf")
        return EDriveKind::CdRom;
    // Block major 1 is the kernel's RAM disk driver.
    if (type == "ramfs" || StartsWith(device, "1:"))
        return EDriveKind::RamDisk;
    if (StartsWith(mountPoint, "/media/") || StartsWith(mountPoint, "/run/media/"))
        return EDriveKind::Removable;
    if (isRemovable && isRemovable(std::string(device)))
        return EDriveKind::Removable;
    return EDriveKind::Fixed;
}

bool SysfsRemovable(const std::string& device)
{
    // A partition's flag is on the disk that holds it.
    for (const char* at : { "/removable", "/../removable" }) {
        std::ifstream in("/sys/dev/block/" + device + at);
        char flag = 0;
        if (in >> flag)
            return flag == '1';
    }
    return false;
}

} // namespace

EDriveKind DriveKindFromMountInfo(
    const std::string& path, std::string_view mountInfo, bool (*isRemovable)(const std::string& device))
{
    EDriveKind kind = EDriveKind::Fixed;
    size_t best = 0;
    size_t at = 0;
    while (at < mountInfo.size()) {
        const size_t end = std::min(mountInfo.find('\n', at), mountInfo.size());
        const std::vector<std::string_view> f = Fields(mountInfo.substr(at, end - at));
        at = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        size_t dash = 6;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (f.size() < 5 || dash + 1 >= f.size())
            continue;
        const std::string mountPoint = Unescape(f[4]);
        // The last mount of the longest folder wins: later mounts hide earlier ones.
        if (!Holds(mountPoint, path) || mountPoint.size() < best)
            continue;
        best = mountPoint.size();
        kind = KindOf(f[dash + 1], mountPoint, f[2], isRemovable);
    }
    return kind;
}

EDriveKind GetDriveKind(const std::string& path)
{
    std::ifstream in("/proc/self/mountinfo");
    const std::string table { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    return DriveKindFromMountInfo(path, table, SysfsRemovable);
}
