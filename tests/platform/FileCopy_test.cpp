/*
 * Checks WriteCopyOf, which writes the given bytes to a copy path. Run as root, the copy must end
 * up with its file's permission bits, owner, group and access control list, even over an earlier
 * copy that had a wider list. Run as another user through AsUser, the copy keeps the mode but
 * belongs to that user, and a source that is gone fails with CannotRead and makes nothing. Cases
 * that need root, or a file system that keeps access control lists, are skipped.
 */
#include "iconfiles/ToolRunner.h"
#include "platform/FileCopy.h"
#include "testutil/Acl.h"
#include "testutil/SaveChecks.h"
#include "testutil/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using qn::test::AclOf;
using qn::test::AclsKeptIn;
using qn::test::readAll;
using qn::test::statOf;

TEST(FileCopy, ACopyHasTheModeOwnerAndListOfItsFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of other users needs root";
    qn::test::TempDir dir;
    if (!AclsKeptIn(dir.path()))
        GTEST_SKIP() << "setfacl cannot give files in " << dir.path() << " an access control list";
    const struct
    {
        const char* what;
        mode_t mode;
        uid_t owner;
        gid_t group;
        const char* acl; // empty: none
        const char* copyBefore; // an earlier copy's list; empty: no earlier copy
    } cases[] = {
        { "a program of its owner and group", 0750, 0, 0, "", "" },
        { "a private file over an earlier copy that all could read", 0600, 0, 0, "", "u:65532:rw" },
        { "a set-group program", 02755, 0, 0, "", "" },
        { "another user's file that a list opens to one more", 0750, 65533, 65533, "u:65532:r-x", "" },
        { "a list that closes the owning group out", 0770, 65533, 65533, "g::---,u:65532:rwx", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "tool.exe";
        const fs::path copy = dir / "tool.exe.bak";
        std::ofstream(file) << "program";
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        // An empty acl or copyBefore string means that step is left out, so only the first
        // character is tested.
        if (*c.acl) {
            ASSERT_EQ(qn::test::RunTool("setfacl -m " + std::string(c.acl) + " " + qn::test::Quote(file)), 0);
        }
        if (*c.copyBefore) {
            std::ofstream(copy) << "an older copy";
            // The earlier copy is opened wider than the source file of its case, so a copy that
            // kept its target's permissions would fail the checks below.
            ASSERT_EQ(::chmod(copy.c_str(), 0666), 0);
            ASSERT_EQ(qn::test::RunTool("setfacl -m " + std::string(c.copyBefore) + " " + qn::test::Quote(copy)), 0);
        }

        const IoResult r = WriteCopyOf(file, copy, "program");
        ASSERT_TRUE(r.ok()) << r.reason;
        EXPECT_EQ(readAll(copy), "program");
        const struct stat st = statOf(copy);
        // Compared with the file's mode as it now stands rather than c.mode, since setfacl -m
        // recomputes the mask and may change the group bits.
        EXPECT_EQ(st.st_mode & 07777, statOf(file).st_mode & 07777);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        // getfacl names the file in its output only with a header, which is left out.
        EXPECT_EQ(AclOf(copy), AclOf(file));
        // Both files are removed so that the next case starts with no earlier copy unless it makes
        // one.
        fs::remove(file);
        fs::remove(copy);
    }
}

TEST(FileCopy, AnotherUsersCopyKeepsTheModeAndBecomesTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of other users needs root";
    qn::test::TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const fs::path file = dir / "tool.exe";
    std::ofstream(file) << "program";
    // Readable by the user, owned by another, of a group the user is not in.
    ASSERT_EQ(::chown(file.c_str(), 65533, 65533), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0754), 0);
    const fs::path copy = dir / "tool.exe.bak";
    EXPECT_TRUE(qn::test::AsUser(qn::test::kNobody, qn::test::kNoGroup, {}, [&] {
        return WriteCopyOf(file, copy, "program").ok();
    }));
    const struct stat st = statOf(copy);
    EXPECT_EQ(st.st_mode & 07777, 0754u);
    EXPECT_EQ(st.st_uid, qn::test::kNobody);
    EXPECT_EQ(st.st_gid, qn::test::kNoGroup);
    EXPECT_EQ(readAll(copy), "program");

    // A file that is gone gives no copy.
    EXPECT_EQ(WriteCopyOf(dir / "gone.exe", dir / "gone.exe.bak", "x").failure, IoFailure::CannotRead);
    EXPECT_FALSE(fs::exists(dir / "gone.exe.bak"));
}
