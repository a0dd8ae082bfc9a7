/*
 * Tests for CLanguageManager, which lists the language files of the program folder and a "langs"
 * subfolder. A file is listed only if its [Info] section names the given program (ignoring case)
 * with a version at least the given minimum. LanguageFolder points the program folder at a
 * temporary directory for one test and writes the files into it. A manager must be built after its
 * files exist. Selection by full name, name prefix or file title then loads one file. LookupText
 * returns that file's text, unescaped and with references followed, or the caller's default when
 * the translation is missing, empty, cyclic or has other printf placeholders.
 */
#include "platform/ProgramPath.h"
#include "support/LanguageManager.h"
#include "testutil/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

// A program folder of our own with the language files a test writes into it.
class LanguageFolder
{
public:
    // Every manager built while this object lives scans the temporary directory. The destructor
    // sets an empty folder again.
    LanguageFolder() { SetProgramFolder(m_dir.path()); }
    ~LanguageFolder() { SetProgramFolder({}); }
    void add(const std::string& relativePath, const std::string& text)
    {
        auto path = m_dir / relativePath;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode writes the bytes exactly as given, including any BOM or single-byte
        // characters.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string info(
        const std::string& name, const std::string& version = "900", const std::string& program = "Quindel")
    {
        // With the default version of 900, a file passes a minimum of 840 unless a test overrides
        // the version.
        return "[Info]\nprogram=" + program + "\nversion=" + version + "\nname=" + name + "\n";
    }
    std::string path(const std::string& relativePath) const { return (m_dir / relativePath).string(); }

private:
    qn::test::TempDir m_dir;
};

TEST(LanguageManager, ListsOnlyThisProgramsFilesInAStableOrder)
{
    LanguageFolder folder;
    folder.add("b.lng", LanguageFolder::info("Bravo"));
    folder.add("a.LNG", LanguageFolder::info("Alpha", "840", "QUINDEL"));
    folder.add("old.lng", LanguageFolder::info("Old", "839"));
    folder.add("octal.lng", LanguageFolder::info("Octal", "0840")); // read as octal 0
    folder.add("other.lng", LanguageFolder::info("Other", "900", "Someone"));
    folder.add("noinfo.lng", "[Main]\n0=x\n");
    folder.add(".hidden.lng", LanguageFolder::info("Hidden"));
    folder.add("dir.lng/x.lng", LanguageFolder::info("InFolder"));
    folder.add("readme.txt", LanguageFolder::info("Text"));
    folder.add("langs/b.lng", LanguageFolder::info("Bravo again"));
    folder.add("langs/c.lng", LanguageFolder::info(""));

    // 840 is the minimum version: a.LNG at exactly 840 is listed, and old.lng at 839 is not. Of
    // the other files, only b.lng and the two under langs pass. The program check ignores case,
    // the extension check accepts ".LNG", and hidden files are skipped. The file inside the folder
    // dir.lng is not listed.
    CLanguageManager manager("Quindel", 840);
    ASSERT_EQ(manager.GetLanguageCount(), 4);
    // Order is by name in the program folder first, then in langs, so both b.lng files are kept.
    EXPECT_EQ(manager.GetLanguagePath(0), folder.path("a.LNG"));
    EXPECT_EQ(manager.GetLanguagePath(1), folder.path("b.lng"));
    EXPECT_EQ(manager.GetLanguagePath(2), folder.path("langs/b.lng"));
    EXPECT_EQ(manager.GetLanguagePath(3), folder.path("langs/c.lng"));
    // Names are there only once a language is current; the list's own names always are.
    EXPECT_EQ(manager.GetLanguageName(0), "");
    EXPECT_EQ(manager.ListedLanguageName(2), "Bravo again");
    EXPECT_EQ(manager.ListedLanguageName(4), "");
    // With no language selected, FindLanguage("") has no current index and returns -1.
    EXPECT_EQ(manager.FindLanguage(""), -1);
    // Selection ignores case, but FindLanguage("bravo") below compares exactly and returns -1.
    EXPECT_TRUE(manager.SelectLanguage("bravo again"));
    EXPECT_EQ(manager.FindLanguage(""), 2);
    EXPECT_EQ(manager.GetLanguageName(0), "Alpha");
    EXPECT_EQ(manager.GetLanguageName(-1), "Bravo again");
    // langs/c.lng is listed with an empty name.
    EXPECT_EQ(manager.GetLanguageName(3), "");
    EXPECT_EQ(manager.GetLanguageName(99), "");
    EXPECT_EQ(manager.FindLanguage("Bravo"), 1);
    EXPECT_EQ(manager.FindLanguage("bravo"), -1);
}

TEST(LanguageManager, SelectsByNamePrefixOrFileTitle)
{
    LanguageFolder folder;
    folder.add("1.lng", LanguageFolder::info("English") + "[Msg]\nok=OK-1\n");
    folder.add("2.lng", LanguageFolder::info("Portuguese") + "[Msg]\nok=OK-2\n");
    folder.add("3.lng", LanguageFolder::info("Port"));
    folder.add("Deutsch.lng", LanguageFolder::info("Something else") + "[Msg]\nok=OK-D\n");
    CLanguageManager manager("Quindel", 840);
    ASSERT_EQ(manager.GetLanguageCount(), 4);

    EXPECT_TRUE(manager.SelectLanguage("eng"));
    EXPECT_EQ(manager.GetLanguageName(-1), "English");
    // Naming the language that is already current, in any case, returns false.
    EXPECT_FALSE(manager.SelectLanguage("ENGLISH")); // already current: nothing reloaded
    // "Port" is a prefix of "Portuguese", which comes first in the list, so it wins over 3.lng
    // even though that file's name is exactly "Port".
    EXPECT_TRUE(manager.SelectLanguage("Port"));
    EXPECT_EQ(manager.GetLanguageName(-1), "Portuguese");
    // No name starts with "deutsch", so the file title of Deutsch.lng is matched, ignoring case.
    EXPECT_TRUE(manager.SelectLanguage("deutsch"));
    EXPECT_EQ(manager.LookupText("Msg", "ok", "OK"), "OK-D");

    // A name that matches nothing loads the first language, every time.
    folder.add("1.lng", LanguageFolder::info("English") + "[Msg]\nok=changed\n");
    // Falling back to the first language rereads its file even when it is already current, so the
    // changed text appears and the call returns true.
    EXPECT_TRUE(manager.SelectLanguage("Klingon"));
    EXPECT_EQ(manager.LookupText("Msg", "ok", "OK"), "changed");
    folder.add("1.lng", LanguageFolder::info("English") + "[Msg]\nok=again\n");
    EXPECT_TRUE(manager.SelectLanguage("Klingon"));
    EXPECT_EQ(manager.LookupText("Msg", "ok", "OK"), "again");
}

TEST(LanguageManager, WithoutLanguageFilesEverythingIsBuiltIn)
{
    LanguageFolder folder;
    CLanguageManager manager("Quindel", 840);
    EXPECT_EQ(manager.GetLanguageCount(), 0);
    EXPECT_FALSE(manager.SelectLanguage("English"));
    EXPECT_EQ(manager.GetLanguageName(0), "");
    EXPECT_EQ(manager.FindLanguage(""), -1);
    EXPECT_EQ(manager.LookupText("Info", "url_suffix", ""), "");
    EXPECT_EQ(manager.GetText("Msg", "ok", "OK"), "OK");
    std::vector<std::string> items { "kept" };
    manager.LookupTextList("Main", "list", items);
    // With no language current, the list is left exactly as the caller passed it.
    EXPECT_EQ(items, std::vector<std::string> { "kept" });
}

class TextLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // url_suffix follows the generated [Info] lines, so it belongs to the Info section.
        m_folder.add("t.lng",
            LanguageFolder::info("Test")
                + "url_suffix=de\n"
                  "[msg]\n"
                  "ok=Gut\n"
                  "Two lines=one\\ntwo\n"
                  "Escaped=one\\\\ntwo\n"
                  "Tab at end=x\\t\n"
                  "Backslash at end=x\\\n"
                  "Capital=a\\Nb\\Tc\n"
                  "empty=\n"
                  "-1=minus one\n"
                  "ref=[Main]/0\n"
                  "ref missing=[Main]/nothing\n"
                  "not ref=[Main] 0\n"
                  "self=[msg]/self\n"
                  "ping=[msg]/pong\n"
                  "pong=[MSG]/ping\n"
                  "chain=[msg]/ref\n"
                  "open=%s \xC3\xB6"
                  "ffnen?\n"
                  "wrong=%d Dateien\n"
                  "extra=Fertig %s\n"
                  "list=a,b\\,c,,d\n"
                  "[Main]\n"
                  "0=Haupt\\tfenster\n");
        // The manager scans the folder when it is built, so it is emplaced only after the file
        // above is written.
        m_languages.emplace("Quindel", 840);
        ASSERT_TRUE(m_languages->SelectLanguage("Test"));
    }
    LanguageFolder m_folder;
    std::optional<CLanguageManager> m_languages;
    CLanguageManager& m_manager = *m_languages;
};

TEST_F(TextLookupTest, KeysEscapesAndReferences)
{
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        { "Msg", "OK", "Gut" },
        { "MSG", "ok ", "<default>" }, // a trailing blank matches nothing
        { "Msg", "Two lines", "one\rtwo" },
        { "Msg", "Escaped", "one\\\\ntwo" },
        { "Msg", "Tab at end", "x\t" },
        { "Msg", "Backslash at end", "x\\" },
        { "Msg", "Capital", "a\\Nb\\Tc" },
        { "Msg", "empty", "<default>" },
        { "Msg", "ref", "Haupt\tfenster" },
        { "Msg", "ref missing", "<default>" },
        { "Msg", "not ref", "[Main] 0" },
        { "Msg", "chain", "Haupt\tfenster" },
        { "Msg", "self", "<default>" }, // cycles end with the caller's default
        { "Msg", "ping", "<default>" },
        { "Info", "url_suffix", "de" },
        { "Nowhere", "ok", "<default>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_manager.LookupText(c.section, c.key, "<default>"), c.expected)
            << c.section << "/" << c.key;
    // Numeric keys are looked up by their decimal text, so -1 finds the "-1" entry.
    EXPECT_EQ(m_manager.LookupTextById("msg", -1, "x"), "minus one");
    EXPECT_EQ(m_manager.GetTextById("Main", 0, "Main window"), "Haupt\tfenster");
    EXPECT_TRUE(CLanguageManager::IsReference("[a]/b"));
    EXPECT_FALSE(CLanguageManager::IsReference("[a]b/"));
    EXPECT_EQ(m_manager.ResolveReference("[Main]/0", "d"), "Haupt\tfenster");
}

TEST_F(TextLookupTest, TranslationWithOtherPlaceholdersIsNotUsed)
{
    // The translation is used only when its placeholders match the default's. "%d" in place of
    // "%s", or an added "%s", brings back the default.
    EXPECT_EQ(m_manager.LookupText("Msg", "open", "Open %s?"),
        "%s \xC3\xB6"
        "ffnen?");
    EXPECT_EQ(m_manager.LookupText("Msg", "wrong", "Cannot open %s"), "Cannot open %s");
    EXPECT_EQ(m_manager.LookupText("Msg", "extra", "Done"), "Done");
}

TEST_F(TextLookupTest, ListsKeepTheirItemsAsStored)
{
    std::vector<std::string> items { "old" };
    m_manager.LookupTextList("MSG", "LIST", items);
    // Items are split at unescaped commas, empty items stay, and the old contents are replaced.
    EXPECT_EQ(items, (std::vector<std::string> { "a", "b,c", "", "d" }));
}

TEST_F(TextLookupTest, SelectionDoesNotRaceALookupOnAnotherThread)
{
    m_folder.add("u.lng", LanguageFolder::info("Other") + "url_suffix=fr\n");
    CLanguageManager manager("Quindel", 840);
    manager.SelectLanguage("Test");
    // Each of the 2000 lookups must see the complete value of one language or the other while the
    // main thread switches between them 50 times.
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i) {
            std::string s = manager.LookupText("Info", "url_suffix", "");
            ASSERT_TRUE(s == "de" || s == "fr") << s;
        }
    });
    for (int i = 0; i < 50; ++i)
        manager.SelectLanguage(i % 2 ? "Test" : "Other");
    reader.join();
}

TEST(LanguageFiles, Windows1252AndUtf8FilesBothReadAsUtf8)
{
    LanguageFolder folder;
    // This file has no BOM and contains single-byte characters.
    folder.add("fr.lng",
        LanguageFolder::info("Fran\xE7"
                             "ais")
            + "[Msg]\nyes=Oui \x80\n");
    // This file starts with a UTF-8 BOM. The count of 2 below shows its [Info] section is still
    // found.
    folder.add("pl.lng", "\xEF\xBB\xBF" + LanguageFolder::info("Polski") + "[Msg]\nyes=Tak \xC5\xBC\n");
    CLanguageManager manager("Quindel", 840);
    ASSERT_EQ(manager.GetLanguageCount(), 2);
    ASSERT_TRUE(manager.SelectLanguage("fr"));
    EXPECT_EQ(manager.GetLanguageName(0),
        "Fran\xC3\xA7"
        "ais");
    // The single byte from the file comes back as a three-byte UTF-8 sequence.
    EXPECT_EQ(manager.LookupText("Msg", "yes", "Yes"), "Oui \xE2\x82\xAC");
    ASSERT_TRUE(manager.SelectLanguage("Polski"));
    EXPECT_EQ(manager.LookupText("Msg", "yes", "Yes"), "Tak \xC5\xBC");
}

} // namespace
