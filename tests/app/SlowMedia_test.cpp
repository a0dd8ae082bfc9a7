/*
 * Checks that IsOnSlowMedia decides by the deepest mount point holding the path, read from a table
 * in the mounts-file layout. Network and FUSE filesystems and optical discs count as slow, and so
 * do paths under /media and /run/media that fall to the root mount.
 */
#include "app/SlowMedia.h"

#include <gtest/gtest.h>

TEST(SlowMedia, TheMountHoldingAPathDecides)
{
    // The \040 is the mounts format's octal escape for a space, so the /srv/cd rom path must match
    // it.
    const char* mounts = "/dev/sda1 / ext4 rw 0 0\n"
                         "server:/export /home/share nfs4 rw 0 0\n"
                         "/dev/sdb1 /home/share/local ext4 rw 0 0\n"
                         "sshfs#me@host: /srv/remote fuse.sshfs rw 0 0\n"
                         "/dev/sr0 /srv/cd\\040rom iso9660 ro 0 0\n"
                         "tmpfs /tmp tmpfs rw 0 0\n";
    struct Case
    {
        const char* path;
        bool slow;
    };
    const Case cases[] = {
        { "/home/me/icons/a.ico", false },
        { "/home/share/a.icl", true },
        { "/home/share/local/a.icl", false }, // a local disk mounted inside the share
        { "/home/shared/a.icl", false }, // not below the share's mount point
        { "/srv/remote/x.dll", true },
        { "/srv/cd rom/setup.exe", true },
        { "/tmp/x.ico", false },
        { "/media/me/STICK/x.ico", true },
        { "/run/media/me/disk/x.ico", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOnSlowMedia(c.path, mounts), c.slow) << c.path;
}
