/*
 * Tests the desktop integration helpers by exact text. They check the desktop entry and how it
 * quotes the program path, the MIME package description, reading and rewriting the Default
 * Applications group of a mimeapps.list file, the drawn program icon and its PNG, and the
 * extension a written file gets. Files are made in a TempDir and read back whole with ReadText, so
 * any change of spacing, order or line endings in the writers shows up as a failure.
 */
#include "app/Artwork.h"
#include "app/FileTypes.h"
#include "image/codecs/Png.h"
#include "testutil/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file)
{
    // Binary mode keeps line endings as written, so the comparisons see the file's bytes exactly.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileTypesTest, DesktopEntryQuotesTheProgramPath)
{
    struct Case
    {
        std::string exe;
        std::string exec; // the Exec line as it stands in the file
    };
    // The expected lines, read through the C++ escapes, show the rules. The path always sits in
    // double quotes and a percent sign is doubled. A double quote or a dollar sign gets two
    // backslashes before it, and one backslash becomes four. For example, /opt/a\b/q is expected
    // as Exec="/opt/a\\\\b/q" %f.
    const Case cases[] = {
        { "/usr/bin/quindel-nemi", "Exec=\"/usr/bin/quindel-nemi\" %f" },
        { "/opt/my apps/q", "Exec=\"/opt/my apps/q\" %f" },
        { "/opt/100%/q", "Exec=\"/opt/100%%/q\" %f" },
        { "/opt/a\"b$c/q", "Exec=\"/opt/a\\\\\"b\\\\$c/q\" %f" },
        { "/opt/a\\b/q", "Exec=\"/opt/a\\\\\\\\b/q\" %f" },
    };
    for (const Case& c : cases) {
        std::string entry = DesktopEntryText(c.exe);
        // Searching with a line break on both sides makes only a whole Exec line match, not a
        // prefix or part of a longer line.
        EXPECT_NE(entry.find("\n" + c.exec + "\n"), std::string::npos) << entry;
    }
    // The program opens all eight types, the pictures through its import window.
    EXPECT_NE(DesktopEntryText("/usr/bin/q")
                  .find("\nMimeType=image/vnd.microsoft.icon;image/x-win-bitmap;"
                        "application/x-win-icon-library;application/x-navi-animation;"
                        "image/bmp;image/jpeg;image/gif;image/png;\n"),
        std::string::npos);
    // A line break in the path would start a new key: no entry at all.
    EXPECT_EQ(DesktopEntryText("/opt/a\nExec=rm/q"), "");
}

TEST(FileTypesTest, MimeDescriptionNamesTheFourDocumentTypes)
{
    std::string xml = MimePackageText();
    // kFileTypes lists the program's own types first. Exactly the first kOwnFileTypes entries must
    // appear as a type attribute in the XML, and every later entry must not.
    for (size_t i = 0; i < kFileTypes.size(); ++i) {
        bool described
            = xml.find(std::string("type=\"") + kFileTypes[i].mimeType + "\"") != std::string::npos;
        EXPECT_EQ(described, i < kOwnFileTypes) << kFileTypes[i].extension;
    }
    // Library files are also matched by a glob on their extension.
    EXPECT_NE(xml.find("<glob pattern=\"*.icl\"/>"), std::string::npos);
}

TEST(FileTypesTest, DefaultHandlersChangeOnlyTheirOwnLine)
{
    qn::test::TempDir dir;
    // The config folder is not created here, so the first write must make the missing folder as
    // well as the file.
    const fs::path list = dir / "config" / "mimeapps.list";

    // No file yet: the group is made.
    ASSERT_TRUE(WriteDefaultHandler(list, "image/vnd.microsoft.icon", "quindel-nemi.desktop"));
    EXPECT_EQ(ReadText(list), "[Default Applications]\nimage/vnd.microsoft.icon=quindel-nemi.desktop;\n");

    // A file with a comment, blank lines and three groups. Only the Default Applications group may
    // change; the same types under the other groups must stay as they are.
    std::ofstream(list) << "# mine\n[Added Associations]\nimage/png=a.desktop;\n\n[Default Applications]\n"
                           "image/png=b.desktop;c.desktop;\n\n[Removed Associations]\nimage/gif=d.desktop;\n";
    // Reading returns only the first handler of the type's Default Applications line. image/gif
    // appears only under Removed Associations, so it reads as none.
    EXPECT_EQ(ReadDefaultHandler(list, "image/png"), "b.desktop");
    EXPECT_EQ(ReadDefaultHandler(list, "image/gif"), "");
    ASSERT_TRUE(WriteDefaultHandler(list, "image/x-win-bitmap", "quindel-nemi.desktop"));
    // A new type is appended at the end of the group, before its blank line. An existing type's
    // list is replaced whole: b.desktop;c.desktop; becomes e.desktop;.
    ASSERT_TRUE(WriteDefaultHandler(list, "image/png", "e.desktop"));
    EXPECT_EQ(ReadText(list),
        "# mine\n[Added Associations]\nimage/png=a.desktop;\n\n[Default Applications]\n"
        "image/png=e.desktop;\nimage/x-win-bitmap=quindel-nemi.desktop;\n\n"
        "[Removed Associations]\nimage/gif=d.desktop;\n");
    // An empty handler removes the type's line entirely instead of leaving an empty value.
    ASSERT_TRUE(WriteDefaultHandler(list, "image/x-win-bitmap", ""));
    ASSERT_TRUE(WriteDefaultHandler(list, "image/gif", "")); // only in another group: untouched
    EXPECT_EQ(ReadText(list),
        "# mine\n[Added Associations]\nimage/png=a.desktop;\n\n[Default Applications]\n"
        "image/png=e.desktop;\n\n[Removed Associations]\nimage/gif=d.desktop;\n");
}

TEST(FileTypesTest, ChangesTouchOnlyTheProgramsOwnEntry)
{
    struct Case
    {
        const char* line; // the type's line before, empty for none
        bool take;
        const char* giveBack;
        const char* after; // the line after, empty for none
    };
    // Taking puts the program's entry first, moving it forward if it is already listed, and leaves
    // a line where it is already first exactly as written. Giving back removes the program's entry
    // and puts giveBack in front; the line goes away if nothing remains, and a line without the
    // program's entry is never touched. For example, the program's entry followed by one other,
    // given back viewer.desktop, becomes viewer.desktop followed by that other.
    const Case cases[] = {
        { "image/png=viewer.desktop;gimp.desktop;", true, "",
            "image/png=quindel-nemi.desktop;viewer.desktop;gimp.desktop;" },
        { "image/png=gimp.desktop;quindel-nemi.desktop;viewer.desktop;", true, "",
            "image/png=quindel-nemi.desktop;gimp.desktop;viewer.desktop;" },
        // Already first: the line stays as the user wrote it.
        { "image/png = quindel-nemi.desktop ; viewer.desktop", true, "",
            "image/png = quindel-nemi.desktop ; viewer.desktop" },
        { "", true, "", "image/png=quindel-nemi.desktop;" },
        { "image/png=quindel-nemi.desktop;viewer.desktop;gimp.desktop;", false, "viewer.desktop",
            "image/png=viewer.desktop;gimp.desktop;" },
        { "image/png=quindel-nemi.desktop;gimp.desktop;", false, "viewer.desktop",
            "image/png=viewer.desktop;gimp.desktop;" },
        { "image/png=quindel-nemi.desktop;", false, "viewer.desktop", "image/png=viewer.desktop;" },
        { "image/png=quindel-nemi.desktop;", false, "", "" },
        { "image/png=viewer.desktop;gimp.desktop;", false, "other.desktop",
            "image/png=viewer.desktop;gimp.desktop;" },
        // A whole line kept: what the line lacks comes back in its order, around what stayed.
        { "image/png=quindel-nemi.desktop;", false, "viewer.desktop;gimp.desktop;",
            "image/png=viewer.desktop;gimp.desktop;" },
        { "image/png=quindel-nemi.desktop;gimp.desktop;", false, "viewer.desktop;gimp.desktop;other.desktop;",
            "image/png=viewer.desktop;gimp.desktop;other.desktop;" },
        { "image/png=other.desktop;quindel-nemi.desktop;", false, "viewer.desktop;quindel-nemi.desktop;other.desktop;",
            "image/png=other.desktop;viewer.desktop;" },
    };
    qn::test::TempDir dir;
    const fs::path list = dir / "mimeapps.list";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case's line sits between an unrelated type in the same group and the same type in
        // another group, so every check also proves that neither neighbour moved.
        const std::string before = std::string("[Default Applications]\ntext/plain=editor.desktop;\n")
            + (*c.line ? std::string(c.line) + "\n" : "") + "\n[Added Associations]\nimage/png=a.desktop;\n";
        std::ofstream(list) << before;
        ASSERT_TRUE(ChangeDefaultHandlers(list, { { "image/png", c.take, c.giveBack } }));
        EXPECT_EQ(ReadText(list),
            std::string("[Default Applications]\ntext/plain=editor.desktop;\n")
                + (*c.after ? std::string(c.after) + "\n" : "")
                + "\n[Added Associations]\nimage/png=a.desktop;\n");
    }
}

TEST(FileTypesTest, ProgramIconIsARoundedTileAtEverySize)
{
    for (int size : { 16, 48, 256 }) {
        SCOPED_TRACE(size);
        CPaintDib icon;
        DrawProgramIcon(icon, size);
        ASSERT_EQ(icon.GetWidth(), size);
        EXPECT_EQ(icon.GetPixel(0, 0) >> 24, 0u); // the corners stay clear
        EXPECT_EQ(icon.GetPixel(size - 1, size - 1) >> 24, 0u);
        // A point on the centre column, an eighth of the way down, must be fully opaque: inside
        // the tile but near its top edge, for example (128, 32) at size 256.
        EXPECT_EQ(icon.GetPixel(size / 2, size / 8) >> 24, 255u);

        std::vector<uint8_t> png = ProgramIconPng(size);
        ASSERT_GT(png.size(), 8u);
        // Byte 1 is the P of the PNG signature, enough to show the bytes are PNG-encoded.
        EXPECT_EQ(png[1], 'P');
    }
}

} // namespace

TEST(FileTypesTest, AWrittenFileCarriesTheExtensionOfItsType)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* written;
    };
    // An extension the program knows is replaced, keeping its case when it already matches. Any
    // other suffix stays and the new extension is appended after it. A dot in a folder name is
    // ignored, and an empty extension leaves the path as it is.
    const Case cases[] = {
        { "/d/x.ico", ".cur", "/d/x.cur" }, // another type the program writes
        { "/d/x.png", ".ani", "/d/x.ani" },
        { "/d/x.ICO", ".ico", "/d/x.ICO" }, // its own, in any case
        { "/d/x", ".cur", "/d/x.cur" },
        { "/d/x.v2", ".ico", "/d/x.v2.ico" }, // not a type: the name keeps it
        { "/d.ico/x", ".icl", "/d.ico/x.icl" }, // the folder's name is no extension
        { "/d/x.ico", "", "/d/x.ico" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrittenFilePath(c.path, c.extension), c.written) << c.path << " as " << c.extension;
}
