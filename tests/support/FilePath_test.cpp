#include "platform/ProgramPath.h"
#include "support/FilePath.h"
#include "testutil/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(FilePath, PartsOfAPath)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* name;
        const char* title;
        const char* extension;
        const char* withoutExtension;
    };
    const Case cases[] = {
        { "/x/archive.tar.gz", "/x/", "archive.tar.gz", "archive.tar", ".gz", "/x/archive.tar" },
        { "/Data/Icon.ICO", "/Data/", "Icon.ICO", "Icon", ".ICO", "/Data/Icon" },
        { "icon.ico", "", "icon.ico", "icon", ".ico", "icon" },
        { "/a/b/", "/a/b/", "", "", "", "/a/b/" },
        { "/home/u/.config", "/home/u/", ".config", ".config", "", "/home/u/.config" },
        { "/a.b/file", "/a.b/", "file", "file", "", "/a.b/file" },
        { "/a/..", "/a/", "..", "..", "", "/a/.." },
        { "name.", "", "name.", "name", ".", "name" },
        { "/m\xC3\xBCller/b\xC3\xA4r.png", "/m\xC3\xBCller/", "b\xC3\xA4r.png", "b\xC3\xA4r", ".png",
            "/m\xC3\xBCller/b\xC3\xA4r" },
    };
    for (const auto& c : cases) {
        CFilePath p(c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(p.GetDrive(), "");
        EXPECT_EQ(p.GetFolder(), c.folder);
        EXPECT_EQ(p.GetFileName(), c.name);
        EXPECT_EQ(p.GetFileTitle(), c.title);
        EXPECT_EQ(p.GetExtension(), c.extension);
        EXPECT_EQ(p.GetPathWithoutExtension(), c.withoutExtension);
    }
}

TEST(FilePath, FirstDotFolderIsCollapsedOnce)
{
    EXPECT_EQ(CFilePath("/a/./b.ico").GetPath(), "/a/b.ico");
    EXPECT_EQ(CFilePath("/a/././b.ico").GetPath(), "/a/./b.ico");
    EXPECT_EQ(CFilePath("/./b.ico").GetPath(), "/./b.ico"); // starts the path: left alone
    CFilePath set("x");
    set.SetPath("/a/./b");
    EXPECT_EQ(set.GetPath(), "/a/./b");
}

TEST(FilePath, EmptyPathIsTheProgramsOwnFile)
{
    qn::test::TempDir dir;
    SetProgramFolder(dir.path());
    CFilePath self;
    EXPECT_EQ(self.GetFolder(), dir.path().string() + "/");
    EXPECT_EQ(self.GetFileName(), "test_support_FilePath_test");
    SetProgramFolder({});
    EXPECT_EQ(CFilePath().GetFileName(), "test_support_FilePath_test");
}

TEST(FilePath, FileExistsTakesThePathLiterally)
{
    qn::test::TempDir dir;
    const std::string folder = dir.path().string();
    std::ofstream(dir / "a.ico") << "x";
    std::ofstream(dir / "b*.ico") << "x";
    EXPECT_TRUE(FileExists(folder + "/a.ico"));
    EXPECT_TRUE(FileExists(folder + "/"));
    EXPECT_TRUE(FileExists(folder));
    EXPECT_FALSE(FileExists(folder + "/*.ico")); // no wildcards
    EXPECT_FALSE(FileExists(folder + "/a?ico"));
    EXPECT_TRUE(FileExists(folder + "/b*.ico"));
    EXPECT_FALSE(FileExists(folder + "/A.ICO")); // names are case-sensitive
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FileExists("/"));
    EXPECT_TRUE(CFilePath(folder + "/a.ico").Exists());
}

TEST(FilePath, LongAndShortNamesNeverFailIntoText)
{
    std::string deep = "/no";
    for (int i = 0; i < 40; ++i)
        deep += "/some-long-folder-name";
    deep += "/";
    EXPECT_EQ(CFilePath(deep).GetLongPath(), deep); // no length limit, no error text
    EXPECT_EQ(CFilePath("/x/y.ico").GetShortPath(), "/x/y.ico");
    EXPECT_EQ(GetLongName("/x/y.ico"), "y.ico");
    EXPECT_EQ(GetLongName("plain"), "plain");
    EXPECT_EQ(GetShortName("/nonexistent/y.ico"), "y.ico");
    EXPECT_EQ(GetShortName("/"), "");
}

TEST(FilePath, FullRelativeAndTemporaryPaths)
{
    CFilePath p("a/../b/./c.ico");
    ASSERT_TRUE(p.MakeFullPath());
    EXPECT_EQ(p.GetPath(), GetCurrentFolder() + "b/c.ico");
    EXPECT_EQ(GetCurrentFolder().back(), '/');

    struct Case
    {
        const char* path;
        const char* base;
        const char* relative;
    };
    const Case cases[] = {
        { "/a/b/x.ico", "/a/b", "x.ico" },
        { "/a/b/c/x.ico", "/a/b/", "c/x.ico" },
        { "/a/b/x.ico", "/a/c/d/", "../../b/x.ico" },
        { "rel/x.ico", "/a/", "rel/x.ico" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFilePath(c.path).GetRelativePath(c.base), c.relative) << c.path;

    qn::test::TempDir dir;
    std::string temp = CFilePath((dir / "settings.ini").string()).GetTempFileName();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(CFilePath(temp).GetFolder(), dir.path().string() + "/");
    EXPECT_EQ(CFilePath(temp).GetFileName().rfind("settings.", 0), 0u);
    EXPECT_EQ(std::filesystem::status(temp).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string second = CFilePath((dir / "settings.ini").string()).GetTempFileName();
    EXPECT_NE(second, temp);
    EXPECT_TRUE(CFilePath("/nonexistent-folder/x").GetTempFileName().empty());
}

} // namespace
