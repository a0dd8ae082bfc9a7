/*
 * Checks that DriveKindFromMountInfo picks a path's drive kind from a mount table in the
 * /proc/self/mountinfo line format, given a callback that answers for a device number. Each path
 * goes to the deepest mount that holds it as whole folders, so a mount inside another decides for
 * itself, and an empty table gives Fixed.
 */
#include "platform/DriveType.h"

#include <gtest/gtest.h>

namespace {

// Answers true only for 8:17, the device of the /mnt/stick line, which the cases expect to be
// Removable.
bool Sdb(const std::string& device)
{
    return device == "8:17";
}

// Mount points escape a space as \040, /srv/auto holds an autofs mount with a disk mounted over
// it, /srv/net holds an autofs mount alone, and the last line lacks the fields, yet every case
// must still come out as expected with it present.
constexpr std::string_view kTable
    = "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
      "30 22 0:40 / /home/ann/net rw shared:2 - nfs4 server:/export rw\n"
      "31 22 0:41 / /home/ann/fuse rw - fuse.sshfs ann@host: rw\n"
      "32 22 8:17 / /mnt/stick rw - vfat /dev/sdb1 rw\n"
      "33 22 11:0 / /mnt/cd ro - iso9660 /dev/sr0 ro\n"
      "34 22 8:1 / /run/media/ann/My\\040Disk rw - exfat /dev/sda1 rw\n"
      "35 30 259:3 / /home/ann/net/local rw - ext4 /dev/nvme0n1p3 rw\n"
      "36 22 0:50 / /tmp rw - tmpfs tmpfs rw\n"
      "37 22 1:0 / /srv/ram rw - ext2 /dev/ram0 rw\n"
      "38 22 0:51 / /srv/ramfs rw - ramfs ramfs rw\n"
      "39 22 0:52 / /srv/auto rw - autofs systemd-1 rw\n"
      "40 39 0:53 / /srv/auto rw - ext4 /dev/nvme0n1p4 rw\n"
      "41 22 0:54 / /srv/net rw - autofs systemd-1 rw\n"
      "42 22 8:33 / /media/ann/STICK rw - vfat /dev/sdc1 rw\n"
      "43 22 11:0 / /srv/cd\\040rom ro - udf /dev/sr0 ro\n"
      "damaged line\n";

} // namespace

TEST(DriveType, KindsFromTheMountTable)
{
    struct Case
    {
        const char* path;
        EDriveKind kind;
    };
    const Case cases[] = {
        { "/home/ann/lib.icl", EDriveKind::Fixed },
        { "/home/ann/net/lib.icl", EDriveKind::Remote },
        { "/home/ann/network.icl", EDriveKind::Fixed }, // a name that only starts like the mount
        { "/home/ann/fuse/a/b.icl", EDriveKind::Remote },
        { "/mnt/stick/lib.icl", EDriveKind::Removable },
        { "/mnt/cd/lib.icl", EDriveKind::CdRom },
        { "/run/media/ann/My Disk/lib.icl", EDriveKind::Removable },
        { "/home/ann/net/local/lib.icl", EDriveKind::Fixed }, // a local disk mounted inside the share
        { "/tmp/lib.icl", EDriveKind::Fixed },
        { "/srv/ram/lib.icl", EDriveKind::RamDisk },
        { "/srv/ramfs/lib.icl", EDriveKind::RamDisk },
        { "/srv/auto/lib.icl", EDriveKind::Fixed }, // mounted already: the disk decides
        { "/srv/net/lib.icl", EDriveKind::Remote }, // would mount on the first look
        { "/media/ann/STICK/lib.icl", EDriveKind::Removable },
        { "/srv/cd rom/setup.exe", EDriveKind::CdRom },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveKindFromMountInfo(c.path, kTable, Sdb), c.kind) << c.path;
    // With no mount lines at all the answer is Fixed.
    EXPECT_EQ(DriveKindFromMountInfo("/x", "", Sdb), EDriveKind::Fixed);
}
