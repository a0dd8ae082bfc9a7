#include "platform/LinkRule.h"
#include "testutil/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

// The file a write ends at, for links of the user's own: relative ones from their own folder,
// chains to their end, a name that is no link as it is. A link that names no file is followed
// outside shared folders (the write makes the file) and refused in one.
TEST(LinkRule, LinksOfTheUsersOwnLeadToTheFileTheyName)
{
    for (const bool shared : { false, true }) {
        SCOPED_TRACE(shared ? "in a sticky folder everybody may write" : "in a folder of the user's");
        qn::test::TempDir dir;
        const fs::path links = dir / "links";
        const fs::path files = dir / "files";
        fs::create_directory(links);
        fs::create_directory(files);
        ASSERT_EQ(::chmod(links.c_str(), shared ? 01777 : 0755), 0);
        std::ofstream(files / "a.ico") << "a";
        fs::create_symlink("../files/a.ico", links / "relative");
        fs::create_symlink(files / "a.ico", links / "absolute");
        fs::create_symlink("relative", links / "chain");
        fs::create_symlink(files / "missing.ico", links / "dangling");
        const struct
        {
            const char* target;
            fs::path file; // empty: refused
        } cases[] = {
            { "relative", links / "../files/a.ico" },
            { "absolute", files / "a.ico" },
            { "chain", links / "../files/a.ico" },
            { "no link.ico", links / "no link.ico" },
            { "dangling", shared ? fs::path() : files / "missing.ico" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.target);
            fs::path file;
            const IoResult r = ResolveLinksToWrite(links / c.target, file);
            if (c.file.empty()) {
                EXPECT_FALSE(r);
                EXPECT_EQ(r.error, EACCES);
                EXPECT_EQ(r.explanation.rfind("It is a symbolic link in \"" + links.string() + "\"", 0), 0u)
                    << r.explanation;
                continue;
            }
            ASSERT_TRUE(r) << r.reason;
            EXPECT_EQ(file, c.file);
        }
    }
}

// A chain of links that never ends is refused as the system refuses it.
TEST(LinkRule, AChainThatNeverEndsIsRefused)
{
    qn::test::TempDir dir;
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    fs::path file;
    const IoResult r = ResolveLinksToWrite(dir / "a", file);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, ELOOP);
}
