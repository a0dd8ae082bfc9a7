/*
 * Tests for CIniFile, a section/key store that either parses a whole file into memory or, in
 * private-profile mode, reads and writes the file on each call. The parsed helper fills a store
 * from literal text, and most tests then check its getters for strings, numbers, lists, rectangles
 * and numbered arrays. The getters' edge cases are all checked: parse limits, caps on counts taken
 * from the file, and locale-independent number text. Other tests cover Load, LoadBytes and Save,
 * the IoResult they report, file encoding and line ends, and what a failed Save leaves on disk.
 */
#include "support/IniFile.h"
#include "testutil/TempDir.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace std::string_literals;

namespace {

CIniFile parsed(const std::string& text, bool caseSensitive = false)
{
    // Parse gets true as its second argument, the same flag that Load and LoadBytes take to select
    // the in-memory mode.
    CIniFile ini;
    ini.Parse(text, true, caseSensitive);
    return ini;
}

TEST(IniFile, ParsesLinesAsTheLanguageFilesNeed)
{
    // The s suffix makes the literal a std::string that keeps the embedded NUL, so the parser
    // really sees "a", NUL, "b" on the last line.
    CIniFile ini = parsed("early=ignored\n"
                          "[Dialogs]\nTitle=Hello\n"
                          "key = value\n"
                          "\tTabbed=v\r\n"
                          "[]\n[Sec\nafter=bad headers\n"
                          "a=b=c\n=x\nno equals\n;note=1\n"
                          "k=\n"
                          "[B]\nb=1\n[dialogs]\nTitle=Again\n"
                          "nul=a\0b\n"s);
    // One expected lookup: section and key as the caller passes them, and the value that GetString
    // returns with "<default>" as its fallback.
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        { "DIALOGS", "title", "Again" }, // repeated sections merge, the last value wins
        { "dialogs", "key ", " value" }, // blanks are not trimmed
        { "dialogs", "key", "<default>" },
        { "dialogs", "tabbed", "v" }, // TAB and CR are
        { "dialogs", "after", "bad headers" },
        { "dialogs", "a", "b=c" },
        { "dialogs", ";note", "1" }, // no comment syntax
        { "dialogs", "k", "" }, // empty, not the default
        { "dialogs", "nul", "a" },
        { "dialogs", "early", "<default>" },
        { "b", "B", "1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.GetString(c.section, c.key, "<default>"), c.value) << c.section << "/" << c.key;
    // An empty value exists, so GetInt parses it as 0 rather than returning the default of 99.
    EXPECT_EQ(ini.GetInt("dialogs", "k", 99), 0);

    CIniFile exact = parsed("[Dialogs]\nTitle=Hello\n", true);
    EXPECT_EQ(exact.GetString("dialogs", "Title", "x"), "x");
    EXPECT_EQ(exact.GetString("Dialogs", "Title", "x"), "Hello");
}

TEST(IniFile, OverlongLineEndsTheText)
{
    // "k=" plus this run makes a line of exactly kMaxLineLength characters, which is still
    // accepted. The cut case adds one more 'v', and parsing stops at that line: keys before it
    // stay, and it and everything after are lost.
    const std::string longest(CIniFile::kMaxLineLength - 2, 'v');
    CIniFile ok = parsed("[S]\nk=" + longest + "\nnext=1\n");
    EXPECT_EQ(ok.GetString("S", "k", "").size(), longest.size());
    EXPECT_EQ(ok.GetString("S", "next", ""), "1");
    CIniFile cut = parsed("[S]\nfirst=1\nk=" + longest + "v\nnext=1\n");
    EXPECT_EQ(cut.GetString("S", "first", ""), "1");
    EXPECT_EQ(cut.GetString("S", "k", "gone"), "gone");
    EXPECT_EQ(cut.GetString("S", "next", "gone"), "gone");
}

TEST(IniFile, NumbersAndLists)
{
    CIniFile ini = parsed("[S]\nhex=0x1F\noct=010\nbad=08\nmix=12abc\nneg=-5\nbig=99999999999\n"
                          "list=a\\,b,c\nlast=x\\\ngaps=a,,b\nrect3=1,2,3\nrect5=1,2,3,4,5\nints=1, 0x10,z\n"
                          "Files.Count=2\nFiles.0=a\nhuge.Count=2000000000\n");
    struct IntCase
    {
        const char* key;
        int value;
    };
    // Integers follow C prefix rules: 0x is hex and a leading 0 is octal, so the invalid octal
    // "08" gives 0. Parsing stops at the first non-digit (12abc gives 12), and out-of-range values
    // clamp to INT32_MAX.
    for (auto c : { IntCase { "hex", 31 }, { "oct", 8 }, { "bad", 0 }, { "mix", 12 }, { "neg", -5 },
             { "big", INT32_MAX }, { "missing", -7 } })
        EXPECT_EQ(ini.GetInt("S", c.key, -7), c.value) << c.key;
    // The default passes through a six-significant-digit text form, so 0.1234567 comes back as
    // 0.123457.
    EXPECT_DOUBLE_EQ(ini.GetDouble("S", "missing", 0.1234567), 0.123457);

    std::vector<std::string> items { "kept?" };
    // A true fourth argument replaces the vector's contents, and "\," escapes a separator, so
    // "a\,b,c" gives 2 items. The return value here is 3, which does not match those 2 items.
    EXPECT_EQ(ini.GetStringList("S", "list", items, true), 3);
    EXPECT_EQ(items, (std::vector<std::string> { "a,b", "c" }));
    // The stored value ends in a lone backslash, which comes back as a trailing comma.
    EXPECT_EQ(ini.GetStringList("S", "last", items, true), 1);
    EXPECT_EQ(items, (std::vector<std::string> { "x," }));
    EXPECT_EQ(ini.GetStringList("S", "gaps", items, true), 3);
    EXPECT_EQ(items, (std::vector<std::string> { "a", "", "b" }));
    EXPECT_EQ(ini.GetStringList("S", "missing", items, true), 0);
    EXPECT_TRUE(items.empty());

    const RECT fallback { 9, 9, 9, 9 };
    EXPECT_EQ(ini.GetRect("S", "rect3", fallback), fallback);
    // Fewer than four fields leave the fallback unchanged. Extra fields past the fourth are
    // ignored.
    EXPECT_EQ(ini.GetRect("S", "rect5", fallback), (RECT { 1, 2, 3, 4 }));
    std::vector<int> ints { 100 };
    // A false fourth argument appends after the existing 100. The leading blank before 0x10 is
    // accepted, and "z" parses as 0.
    EXPECT_EQ(ini.GetIntList("S", "ints", ints, false), 3);
    EXPECT_EQ(ints, (std::vector<int> { 100, 1, 16, 0 }));

    // Files.Count gives 2 items. Files.1 is missing and comes back as an empty string.
    EXPECT_EQ(ini.GetStringArray("S", "Files", items, true), 2);
    EXPECT_EQ(items, (std::vector<std::string> { "a", "" }));
    // A count from the file cannot make the store build millions of items; the count is still
    // given as stored.
    EXPECT_EQ(ini.GetStringArray("S", "huge", items, true), 2000000000);
    EXPECT_EQ(items.size(), size_t(CIniFile::kMaxNumberedItems));
}

// Fixed-size arrays take the first fields only; the fields not read leave the caller's values,
// and a list written is read back as the same numbers.
TEST(IniFile, DoubleArraysAndWrittenIntLists)
{
    CIniFile ini = parsed("[S]\nd=1.5, -2e3,x,0x10,7\nempty=\n");
    double values[4] = { 9, 9, 9, 9 };
    EXPECT_EQ(ini.GetDoubleArray("S", "d", values, 3), 3);
    // Only 3 slots are filled (1.5, -2e3 as -2000, and "x" as 0); values[3] keeps its 9.
    EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double> { 1.5, -2000, 0, 9 }));
    double all[6] = {};
    // The return value is the number of fields present, 5, not the slot count. "0x10" parses as
    // hex 16, and all[5] stays 0.
    EXPECT_EQ(ini.GetDoubleArray("S", "d", all, 6), 5);
    EXPECT_EQ(all[3], 16.0);
    EXPECT_EQ(all[4], 7.0);
    double untouched = 9;
    for (const char* key : { "empty", "missing" })
        EXPECT_EQ(ini.GetDoubleArray("S", key, &untouched, 1), 0) << key;
    // A null array and a zero size both return 0 and write nothing; untouched keeps 9 throughout.
    EXPECT_EQ(ini.GetDoubleArray("S", "d", nullptr, 3), 0);
    EXPECT_EQ(ini.GetDoubleArray("S", "d", &untouched, 0), 0);
    EXPECT_EQ(untouched, 9);

    // Items are joined with commas and no blanks. An empty list writes an empty value rather than
    // removing the key.
    EXPECT_TRUE(ini.WriteIntList("S", "ints", { 3, -40, 0, 2147483647 }));
    EXPECT_EQ(ini.GetString("S", "ints", "?"), "3,-40,0,2147483647");
    std::vector<int> back;
    EXPECT_EQ(ini.GetIntList("S", "ints", back, true), 4);
    EXPECT_EQ(back, (std::vector<int> { 3, -40, 0, 2147483647 }));
    EXPECT_TRUE(ini.WriteIntList("S", "ints", {}));
    EXPECT_EQ(ini.GetString("S", "ints", "?"), "");
}

// The windows library takes the process locale from the user's environment; a
// decimal comma there must change neither the text written nor what is read.
TEST(IniFile, NumbersIgnoreADecimalCommaLocale)
{
    qn::test::TempDir dir;
    // A locale definition holding only LC_NUMERIC, with a comma as the decimal point.
    std::ofstream(dir / "comma.def") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\n"
                                        "END LC_NUMERIC\n";
    const std::string build = "/usr/bin/localedef -c -i '" + (dir / "comma.def").string() + "' '"
        + (dir / "comma").string() + "' >/dev/null 2>&1";
    // A negative result means the shell could not be run. The exists check also catches a
    // localedef that ran but built nothing.
    if (std::system(build.c_str()) < 0 || !std::filesystem::exists(dir / "comma" / "LC_NUMERIC"))
        GTEST_SKIP() << "localedef cannot build a test locale";
    // LOCPATH makes setlocale look for the locale named "comma" in the temporary folder.
    setenv("LOCPATH", dir.path().c_str(), 1);
    // The destructor runs even when a later step skips or fails, so other tests get back the "C"
    // numeric locale and no LOCPATH.
    struct Restore
    {
        ~Restore()
        {
            std::setlocale(LC_NUMERIC, "C");
            unsetenv("LOCPATH");
        }
    } restore;
    if (!std::setlocale(LC_NUMERIC, "comma"))
        GTEST_SKIP() << "the test locale cannot be selected";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    CIniFile ini = parsed("[S]\nd=0.5\nlist=0.25,1.5\n");
    EXPECT_DOUBLE_EQ(ini.GetDouble("S", "d", 9), 0.5);
    EXPECT_DOUBLE_EQ(ini.GetDouble("S", "missing", 0.1234567), 0.123457);
    std::vector<double> doubles;
    EXPECT_EQ(ini.GetDoubleList("S", "list", doubles, true), 2);
    EXPECT_EQ(doubles, (std::vector<double> { 0.25, 1.5 }));
    std::vector<float> floats;
    EXPECT_EQ(ini.GetFloatList("S", "list", floats, true), 2);
    EXPECT_EQ(floats, (std::vector<float> { 0.25f, 1.5f }));
    // Written numbers use a point too, and a float list is written in the shortest form, so 1e-7f
    // appears as "1e-07".
    ini.WriteDouble("S", "w", 2.5);
    ini.WriteFloatList("S", "f", { 0.5f, 1e-7f });
    EXPECT_EQ(ini.GetString("S", "w", ""), "2.5");
    EXPECT_EQ(ini.GetString("S", "f", ""), "0.5,1e-07");
}

TEST(IniFile, WritesTablesAndSavesInNameOrder)
{
    CIniFile ini = parsed("[Zeta]\nb=2\na=1\n[alpha]\nk=Hello\nj=hello\n");
    // "Alpha" reaches the existing "alpha" section. In the default mode, names are lower-cased on
    // save, as the expected text below shows.
    EXPECT_TRUE(ini.WriteRect("Alpha", "R", RECT { 1, -2, 3, 4 }));
    // The table is stored as T.Counts for the row count, T.<row>.Count for each row's size and
    // T.<row>.<col> for each item. Each item has its own key, so "y,z" needs no escaping, and the
    // empty row stores only a count of 0.
    ini.WriteStringTable("Grid", "T", { { "x", "y,z" }, {} });
    std::vector<std::vector<std::string>> rows;
    EXPECT_EQ(ini.GetStringTable("grid", "t", rows, true), 2);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>> { { "x", "y,z" }, {} }));
    // A damaged row count builds no more rows than the cap, and is given as stored.
    ini.WriteInt("Grid", "T.Counts", 1000000000);
    EXPECT_EQ(ini.GetStringTable("grid", "t", rows, true), 1000000000);
    EXPECT_EQ(rows.size(), size_t(CIniFile::kMaxNumberedItems));
    EXPECT_EQ(rows[0], (std::vector<std::string> { "x", "y,z" }));
    // The count is restored to 2 so that the saved text below shows an intact table.
    ini.WriteInt("Grid", "T.Counts", 2);
    // The section name is matched ignoring case, but the value is compared exactly, so "Hello"
    // finds k and not j.
    EXPECT_EQ(ini.FindKeyByValue("ALPHA", "Hello"), "k");
    EXPECT_EQ(ini.FindKeyByValue("ALPHA", "HELLO"), "");
    std::string text;
    // Saving to a string sorts sections and keys by name and ends lines with "\n".
    ASSERT_TRUE(ini.Save(&text));
    EXPECT_EQ(text,
        "[alpha]\nj=hello\nk=Hello\nr=1,-2,3,4\n"
        "[grid]\nt.0.0=x\nt.0.1=y,z\nt.0.count=2\nt.1.count=0\nt.counts=2\n"
        "[zeta]\na=1\nb=2\n");
}

TEST(IniFile, LoadsAndSavesFiles)
{
    qn::test::TempDir dir;
    const std::string path = (dir / "a.ini").string();
    CIniFile missing(path, true, false);
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_FALSE(CIniFile(path, false, false).IsEmpty()); // private-profile mode holds nothing
    EXPECT_TRUE(CIniFile("|x.ini", true, false).IsEmpty()); // a plain (missing) file, not an archive member

    // The file holds one byte that is not valid UTF-8 on its own.
    std::ofstream(path, std::ios::binary) << "[S]\nname=Fran\xE7"
                                             "ais\n";
    CIniFile latin(path, true, false);
    // That byte is read as a single-byte character and returned as its two-byte UTF-8 form.
    EXPECT_EQ(latin.GetString("s", "name", ""),
        "Fran\xC3\xA7"
        "ais");
    latin.WriteString("S", "more", "1");
    ASSERT_TRUE(latin.Save());
    std::ifstream in(path, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    // Saving to the file writes UTF-8, the lower-cased sorted section and keys, and "\r\n" line
    // ends.
    EXPECT_EQ(saved.str(),
        "[s]\r\nmore=1\r\nname=Fran\xC3\xA7"
        "ais\r\n");
    EXPECT_EQ(CIniFile(path, true, false).GetString("S", "name", ""),
        "Fran\xC3\xA7"
        "ais");

    // Private-profile mode reads and writes the file itself.
    CIniFile direct(path, false, false);
    EXPECT_TRUE(direct.WriteString("T", "k", "v"));
    EXPECT_EQ(direct.GetString("t", "K", ""), "v");
    // Sees "more", written by latin.Save, because this mode reads the file on each call.
    EXPECT_EQ(direct.GetInt("s", "more", 0), 1);
    const uint8_t blob[2] = { 4, 5 };
    EXPECT_TRUE(direct.WriteStruct("T", "b", blob, 2));
    uint8_t back[2] = {};
    EXPECT_TRUE(direct.GetStruct("T", "b", back, 2));
    EXPECT_EQ(back[1], 5);
    EXPECT_FALSE(latin.GetStruct("T", "b", back, 2)); // not in memory
    // In private-profile mode there is no in-memory text to save, so Save returns false.
    EXPECT_FALSE(direct.Save(nullptr));
}

// A file read once by its caller: a private-profile store answers from that reading until it
// writes the file, then from the file; a store in memory holds what the reading held and saves
// to the file named.
TEST(IniFile, LoadsBytesAlreadyRead)
{
    qn::test::TempDir dir;
    const std::string path = (dir / "read-once.ini").string();
    std::ofstream(path, std::ios::binary) << "[s]\nk=on disk\n";

    CIniFile profile;
    // In private-profile mode, the given bytes are read with blanks around key and value trimmed
    // and the quotes removed. The plain parse in the first test keeps such blanks.
    profile.LoadBytes(path, "[S]\n K = \"as read\" \nn=0x10\n", false, false);
    EXPECT_FALSE(profile.IsInMemory());
    EXPECT_EQ(profile.GetString("s", "k", "-"), "as read");
    EXPECT_EQ(profile.GetInt("s", "n", 0), 16);
    ASSERT_TRUE(profile.WriteString("s", "other", "x"));
    // After a write, answers come from the file on disk, which still holds "on disk" for k.
    EXPECT_EQ(profile.GetString("s", "k", "-"), "on disk");
    EXPECT_EQ(profile.GetString("s", "other", "-"), "x");

    CIniFile memory;
    memory.LoadBytes(path, "[S]\nk=as read\n", true, false);
    EXPECT_TRUE(memory.IsInMemory());
    EXPECT_EQ(memory.GetString("s", "k", "-"), "as read");
    EXPECT_EQ(memory.GetFileName(), path);
    ASSERT_TRUE(memory.Save());
    CIniFile again(path, true, false);
    EXPECT_EQ(again.GetString("s", "k", "-"), "as read");
}

TEST(IniFile, SaveFailureLeavesTheOldFile)
{
    qn::test::TempDir dir;
    const auto folder = dir / "sub";
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "a.ini").string();
    std::ofstream(path) << "[S]\nk=old\n";
    CIniFile ini(path, true, false);
    ini.WriteString("S", "k", "new");
    std::filesystem::remove(path);
    // Replacing the file with a directory of the same name makes the final replace fail.
    std::filesystem::create_directory(path); // the target can no longer be replaced
    IoResult result;
    EXPECT_FALSE(ini.Save(nullptr, &result));
    EXPECT_EQ(result.failure, IoFailure::CannotWrite);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The folder holds only that directory, so a temporary file used while saving has not been
    // left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1); // no stray temporary file
}

TEST(IniFile, LoadSaysWhyAFileGaveNothing)
{
    qn::test::TempDir dir;
    CIniFile ini;
    IoResult result;
    ini.Load((dir / "missing.ini").string(), true, false, &result);
    EXPECT_EQ(result.failure, IoFailure::CannotRead);
    EXPECT_TRUE(ini.IsEmpty());
    ini.Load(dir.path().string(), true, false, &result); // a folder
    EXPECT_EQ(result.failure, IoFailure::CannotRead);
    std::ofstream((dir / "a.ini").string()) << "[S]\nk=v\n";
    // A stale failure is preset so the check below shows that a successful Load resets result to
    // ok.
    result = IoResult::Fail(IoFailure::Damaged, "left from before");
    ini.Load((dir / "a.ini").string(), true, false, &result);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(ini.GetString("S", "k", ""), "v");
}

} // namespace
