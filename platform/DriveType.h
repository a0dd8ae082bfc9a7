#pragma once

// What kind of medium a path lives on, found from the mount table alone: the
// path itself is never touched, so asking about a file on a dead network
// share or an ejected disc never waits. Menus read icons from fixed disks only.

#include <string>
#include <string_view>

enum class EDriveKind {
    Fixed,
    Removable, // USB sticks, memory cards, anything mounted under /media
    Remote, // network file systems, FUSE ones, whose reads may go anywhere, and autofs mount points
    CdRom,
    RamDisk, // a disk the kernel keeps in memory (/dev/ramN), and ramfs
};

// The kind of the mount that holds path (absolute), by the table in the
// format of /proc/self/mountinfo; isRemovable tells whether a block device
// ("8:17") is removable.
EDriveKind DriveKindFromMountInfo(
    const std::string& path, std::string_view mountInfo, bool (*isRemovable)(const std::string& device));

// The same from this process's mount table and the kernel's device list.
EDriveKind GetDriveKind(const std::string& path);

// Files on this kind of medium are not read to decorate a menu: it may be slow, absent, or
// (a RAM disk) one the user keeps apart on purpose.
inline bool IsSlowOrAbsentMedium(EDriveKind kind)
{
    return kind != EDriveKind::Fixed;
}
