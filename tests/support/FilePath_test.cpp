/*
 * Tests CFilePath and the free path helpers on POSIX paths: splitting paths into parts, existence
 * checks, long and short names, full, relative and temporary paths, and menu shortening. The
 * DesktopAnswers fixture saves the four XDG variables and points them into a temporary tree. It
 * restores them in TearDown so later tests see the environment unchanged. Files written there with
 * add supply the mime globs, mime XML and desktop entries from which type names and associated
 * programs are read.
 */
#include "platform/ProgramPath.h"
#include "support/FilePath.h"
#include "testutil/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>
#include <vector>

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
    // The extension starts at the last dot of the name only. archive.tar.gz gives .gz; a leading
    // dot as in .config is no extension; a dot in a folder, as in /a.b/file, is ignored; name.
    // gives extension . and title name.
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
        // Paths on this platform carry no drive, so GetDrive stays empty for every case.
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
    // Only the first /./ is removed: /a/././b.ico becomes /a/./b.ico.
    EXPECT_EQ(CFilePath("/a/././b.ico").GetPath(), "/a/./b.ico");
    EXPECT_EQ(CFilePath("/./b.ico").GetPath(), "/./b.ico"); // starts the path: left alone
    CFilePath set("x");
    // SetPath keeps the text as given; only the constructor collapses /./.
    set.SetPath("/a/./b");
    EXPECT_EQ(set.GetPath(), "/a/./b");
}

TEST(FilePath, EmptyPathIsTheProgramsOwnFile)
{
    qn::test::TempDir dir;
    // With a program folder set, the default path is that folder plus the test binary's name. Once
    // the folder is cleared, the name still comes from the running program.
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
    // A folder exists with or without its trailing slash, and / exists; the empty path does not.
    EXPECT_TRUE(FileExists(folder + "/"));
    EXPECT_TRUE(FileExists(folder));
    EXPECT_FALSE(FileExists(folder + "/*.ico")); // no wildcards
    EXPECT_FALSE(FileExists(folder + "/a?ico"));
    // A star in a real file name is matched literally, so b*.ico is found.
    EXPECT_TRUE(FileExists(folder + "/b*.ico"));
    EXPECT_FALSE(FileExists(folder + "/A.ICO")); // names are case-sensitive
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FileExists("/"));
    EXPECT_TRUE(CFilePath(folder + "/a.ico").Exists());
}

TEST(FilePath, LongAndShortNamesNeverFailIntoText)
{
    std::string deep = "/no";
    // The path grows to 3 + 40 × 22 + 1 = 884 characters. GetLongPath still returns it unchanged,
    // though none of the folders exist.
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
    // a/../b/./c.ico resolves against the current folder to <current>/b/c.ico, and
    // GetCurrentFolder ends in a slash.
    ASSERT_TRUE(p.MakeFullPath());
    EXPECT_EQ(p.GetPath(), GetCurrentFolder() + "b/c.ico");
    EXPECT_EQ(GetCurrentFolder().back(), '/');

    struct Case
    {
        const char* path;
        const char* base;
        const char* relative;
    };
    // The base may end with or without a slash. Each base folder not shared with the path adds
    // ../, so going from /a/c/d/ to /a/b/x.ico climbs twice. A relative path comes back as given.
    const Case cases[] = {
        { "/a/b/x.ico", "/a/b", "x.ico" },
        { "/a/b/c/x.ico", "/a/b/", "c/x.ico" },
        { "/a/b/x.ico", "/a/c/d/", "../../b/x.ico" },
        { "rel/x.ico", "/a/", "rel/x.ico" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFilePath(c.path).GetRelativePath(c.base), c.relative) << c.path;

    qn::test::TempDir dir;
    // The temporary file is created beside the given file, its name starting with the title and a
    // dot, and only its owner may read and write it. A second call gives another name; a missing
    // folder gives an empty string.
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

// A desktop of its own: the environment points every freedesktop folder into a temporary one.
class DesktopAnswers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // An unset variable is remembered as nullopt, so TearDown unsets it instead of setting
            // it to an empty value.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (m_root / "sysconfig").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "userdata").c_str(), 1);
        // A relative entry leads the data list; the answers below come from the absolute folder
        // after it.
        setenv("XDG_DATA_DIRS", ("relative:" + (m_root / "data").string()).c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    void add(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories((m_root / name).parent_path());
        // Parent folders are created first; binary mode writes the newlines unchanged.
        std::ofstream(m_root / name, std::ios::binary) << text;
    }

    static constexpr const char* kVariables[]
        = { "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS" };
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    // Being a member, m_root gives each test its own fresh tree for all four variables to point
    // into.
    qn::test::TempDir m_root;
};

TEST_F(DesktopAnswers, TypeNamesAndApplicationsComeFromTheDesktopsLists)
{
    // Lines are weight:type:pattern. README* carries the cs flag, so the lower-case /x/readme
    // below gets no type.
    add("data/mime/globs2",
        "# weight:type:pattern[:flags]\n50:image/vnd.microsoft.icon:*.ico\n50:image/gif:*.gif\n"
        "50:image/x-tga:*.tga\n50:application/gzip:*.gz\n50:application/x-compressed-tar:*.tar.gz\n"
        "10:text/plain:*.txt\n80:text/x-readme:README*:cs\n");
    // The user's data folder adds the .icl pattern on top of the system list.
    add("userdata/mime/globs2", "50:application/x-win-icon-library:*.icl\n");
    // The comment without xml:lang is taken, and &amp; is decoded to &.
    add("data/mime/image/vnd.microsoft.icon.xml",
        "<?xml version=\"1.0\"?>\n<mime-type type=\"image/vnd.microsoft.icon\">\n"
        "  <comment xml:lang=\"de\">Windows-Symbol</comment>\n  <comment>Windows icon &amp; more</comment>\n"
        "</mime-type>\n");
    add("data/mime/application/x-compressed-tar.xml",
        "<mime-type><comment>Tar archive</comment></mime-type>");
    add("userdata/mime/application/x-win-icon-library.xml",
        "<mime-type><comment>Icon library</comment></mime-type>");
    add("data/mime/inode/directory.xml", "<mime-type><comment>folder</comment></mime-type>");
    // Name=Picture\sViewer must read as Picture Viewer; the localized Name[de] and the Name in the
    // action group are not taken.
    add("data/applications/viewer.desktop",
        "[Desktop Entry]\nName[de]=Bildbetrachter\nName=Picture\\sViewer\nExec=\"/opt/my apps/viewer\" %f\n"
        "MimeType=image/vnd.microsoft.icon;\n[Desktop Action Other]\nName=Not this\n");
    add("data/applications/editor.desktop",
        "[Desktop Entry]\nName = Editor\nExec=editor --new %F\nMimeType=image/gif;image/x-tga;\n");
    // The user's list names a program that is not installed before one that is; the
    // system's list answers for a type the user's has no line for.
    add("config/mimeapps.list",
        "[Added Associations]\nimage/gif=viewer.desktop;\n\n[Default Applications]\n"
        "image/vnd.microsoft.icon=missing.desktop;viewer.desktop;\n");
    add("data/applications/mimeapps.list", "[Default Applications]\nimage/x-tga=viewer.desktop\n");

    struct Case
    {
        const char* file;
        const char* typeName;
        const char* executable;
        const char* appName;
    };
    const std::string folder = m_root.path().string();
    // ICON.ICO still matches *.ico, and backup.tar.gz takes *.tar.gz over *.gz. A type without an
    // XML file, such as image/gif, has an empty name. In the user's list, missing.desktop is
    // passed over for viewer.desktop, and the system list supplies the image/x-tga default. The
    // temporary folder gets the inode/directory comment.
    const Case cases[] = {
        { "/x/icon.ico", "Windows icon & more", "/opt/my apps/viewer", "Picture Viewer" },
        { "/x/ICON.ICO", "Windows icon & more", "/opt/my apps/viewer", "Picture Viewer" },
        { "/x/picture.tga", "", "/opt/my apps/viewer", "Picture Viewer" },
        // No default: the first installed entry that names the type.
        { "/x/anim.gif", "", "editor", "Editor" },
        { "/x/backup.tar.gz", "Tar archive", "", "" },
        { "/x/Library.icl", "Icon library", "", "" },
        { "/x/readme", "", "", "" },
        { "/x/unknown.xyz", "", "", "" },
        { folder.c_str(), "folder", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CFilePath path(c.file);
        EXPECT_EQ(path.GetTypeName(), c.typeName);
        EXPECT_EQ(path.GetAssociatedExecutable(), c.executable);
        EXPECT_EQ(path.GetAssociatedAppName(), c.appName);
    }
}

TEST_F(DesktopAnswers, NoDesktopDataGivesNoAnswer)
{
    // This tree is empty, so every answer is empty rather than coming from the real desktop's
    // data.
    const CFilePath path("/x/icon.ico");
    EXPECT_EQ(path.GetTypeName(), "");
    EXPECT_EQ(path.GetAssociatedExecutable(), "");
    EXPECT_EQ(path.GetAssociatedAppName(), "");
}

} // namespace

TEST(FilePath, MenusShowALongPathByItsLast80Characters)
{
    const std::string eighty(80, 'a');
    EXPECT_EQ(ShortenPath(eighty), eighty);
    // Up to 80 characters a path is shown whole; beyond that, only the last 80 are kept, behind
    // three dots.
    EXPECT_EQ(ShortenPath("b" + eighty), "..." + eighty);
    // Characters, not bytes: a two-byte letter counts once and is never split.
    const std::string wide = "\xC3\xA9" + std::string(79, 'a');
    EXPECT_EQ(ShortenPath(wide), wide);
    // Here 82 characters: the first two are dropped and the two-byte letter is kept whole.
    EXPECT_EQ(ShortenPath("x\xC3\xA9" + wide), "..." + wide);
    EXPECT_EQ(ShortenPath(""), "");
}
