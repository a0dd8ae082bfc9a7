/*
 * Tests ParseCommandLine, which turns the program's arguments into one request of a kind such as
 * none, test, clipboard or open, with its path resolved against a start folder. Also tests
 * FolderOfFile.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Kind = SCommandLine::Kind;

TEST(CommandLineTest, ArgumentsBecomeOneRequest)
{
    struct Case
    {
        std::vector<std::string> args;
        Kind kind;
        std::string path;
        long index;
        bool library;
    };
    const std::string start = "/home/user/start";
    // Relative paths are joined to the start folder and ".." is folded away. A library is
    // recognised by its extension in any case. Split arguments are joined with blanks. A last
    // argument that starts with digits becomes the icon number ("12abc" gives 12), while one that
    // starts otherwise stays part of the path.
    const Case cases[] = {
        { { "q" }, Kind::None, "", 0, false },
        { { "q", "" }, Kind::None, "", 0, false },
        { { "q", "/test", "a.ico" }, Kind::Test, "", 0, false },
        { { "q", "/clipboard", "a.ico" }, Kind::Clipboard, "", 0, false },
        // The switch in capitals is a file name, taken from the start folder.
        { { "q", "/TEST" }, Kind::Open, "/TEST", 0, false },
        { { "q", "TEST" }, Kind::Open, "/home/user/start/TEST", 0, false },
        { { "q", "icons/a.ico" }, Kind::Open, "/home/user/start/icons/a.ico", 0, false },
        { { "q", "../b.cur" }, Kind::Open, "/home/user/b.cur", 0, false },
        { { "q", "/x/lib.ICL" }, Kind::Open, "/x/lib.ICL", 0, true },
        // A path the shell split at a blank, and a library icon number after it.
        { { "q", "/x/my", "lib.icl", "7" }, Kind::Open, "/x/my lib.icl", 7, true },
        { { "q", "/x/my", "lib.icl", "x7" }, Kind::Open, "/x/my lib.icl x7", 0, false },
        { { "q", "/x/lib.icl", "0" }, Kind::Open, "/x/lib.icl", 0, true },
        { { "q", "/x/lib.icl", "12abc" }, Kind::Open, "/x/lib.icl", 12, true },
        { { "q", "/x/a", "b", "c.ico" }, Kind::Open, "/x/a b c.ico", 0, false },
        // An empty argument ends the list; the one before it is the last.
        { { "q", "/x/a", "b.icl", "3", "", "9" }, Kind::Open, "/x/a b.icl", 3, true },
        { { "q", "/x/a.ico", "" }, Kind::Open, "/x/a.ico", 0, false },
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args)
            trace += "[" + a + "]";
        SCOPED_TRACE(trace);
        // The start folder comes in as an argument, so every case resolves against the same fixed
        // folder.
        SCommandLine r = ParseCommandLine(c.args, start);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.libraryIndex, c.index);
        EXPECT_EQ(r.isLibrary, c.library);
    }
}

TEST(CommandLineTest, WorkingFolderIsTheOpenedFilesFolder)
{
    // The folder keeps its trailing slash, even when it is only the root.
    EXPECT_EQ(FolderOfFile("/home/user/icons/a.ico"), "/home/user/icons/");
    EXPECT_EQ(FolderOfFile("/a.ico"), "/");
}

} // namespace
