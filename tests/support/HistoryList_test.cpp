/*
 * Tests for CHistoryList, a most-recent-first list of folder paths stored as numbered "History.NN"
 * string values under one registry key. The fixture writes and reads that key directly through the
 * registry helpers, so each test can set up a stored layout and check what Load, Save and
 * destruction leave behind. Load remembers the key it read, and the no-argument Save and the
 * destructor write back to it. A list that never loaded has no key, and saving it fails.
 */
#include "support/HistoryList.h"
#include "support/RegistryHelpers.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>
#include <map>

namespace {

constexpr const char* kKey = "Software\\Dravik Ltd\\Quindel Nemi\\Folders history";

class HistoryListTest : public ::testing::Test
{
protected:
    using Values = std::map<std::string, std::string>;

    void store(const Values& values)
    {
        // Creates the key if it is missing and writes every pair as a string value, so a case can
        // set up any layout, including empty values and gaps.
        HKEY key = CreateRegKey(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS);
        for (const auto& [name, text] : values)
            WriteRegString(key, name.c_str(), text.c_str());
        RegCloseKey(key);
    }
    Values stored()
    {
        Values values;
        // If the key cannot be opened, the loop never runs and an empty map is returned, which is
        // what a case expects once Save has removed every value.
        HKEY key = OpenRegKey(HKEY_CURRENT_USER, kKey, KEY_READ);
        std::string name;
        // Enumeration stops at the first index that does not succeed, so every value the key holds
        // is collected.
        for (DWORD i = 0; key && RegEnumValueA(key, i, &name) == ERROR_SUCCESS; ++i)
            values[name] = ReadRegString(key, name.c_str(), "");
        if (key)
            RegCloseKey(key);
        return values;
    }

    // Kept for the fixture's lifetime; the last test uses its file() path.
    qn::test::TempSettings m_settings;
};

TEST_F(HistoryListTest, AddMovesToTheFrontAndKeepsTheNewest)
{
    CHistoryList list;
    list.Add("/home/u/Pictures");
    // Adding is case-sensitive, so this is a second entry. The empty string that follows is not
    // added.
    list.Add("/home/u/PICTURES"); // another folder on Linux
    list.Add("");
    EXPECT_EQ(list.Items(), (std::vector<std::string> { "/home/u/PICTURES", "/home/u/Pictures" }));
    // Re-adding an existing path moves it to the front instead of duplicating it, so the count
    // stays 2.
    list.Add("/home/u/Pictures");
    EXPECT_EQ(list.GetAt(0), "/home/u/Pictures");
    EXPECT_EQ(list.GetCount(), 2);
    for (int i = 0; i < 17; ++i)
        list.Add("/f" + std::to_string(i));
    // 19 distinct paths have been added, and the count stops at 16. The oldest three (/f0 and both
    // Pictures entries) fall off the end.
    EXPECT_EQ(list.GetCount(), 16);
    EXPECT_EQ(list.GetAt(0), "/f16");
    EXPECT_EQ(list.GetAt(15), "/f1");
    // Remove is case-sensitive: "/F16" matches nothing and the count stays 16.
    list.Remove("/F16");
    EXPECT_EQ(list.GetCount(), 16);
    list.Remove("/f16");
    EXPECT_EQ(list.GetAt(0), "/f15");
    // Both -1 and 15, which is now past the 15 remaining entries, are out of range and give an
    // empty string.
    EXPECT_EQ(list.GetAt(-1), "");
    EXPECT_EQ(list.GetAt(15), "");
}

TEST_F(HistoryListTest, AbbreviationNeverSplitsACharacter)
{
    CHistoryList list;
    list.Add("abcdefghijkl");
    // With a limit of 6, "..." is followed by the last 4 bytes of the 12-byte path. A limit of 12
    // fits the whole path, and a limit of 1 leaves only "...".
    EXPECT_EQ(list.GetAbbreviated(0, 6), "...ijkl");
    EXPECT_EQ(list.GetAbbreviated(0, 12), "abcdefghijkl");
    EXPECT_EQ(list.GetAbbreviated(0, 1), "...");
    // Index 1 does not exist, so the result is empty.
    EXPECT_EQ(list.GetAbbreviated(1, 6), "");
    list.Add("/x/\xC3\xA9t\xC3\xA9"); // "/x/été": the last 4 bytes start inside "é"
    // The 9-byte path's last 4 bytes would begin with the continuation byte of the first two-byte
    // character. That byte is dropped, and only 3 bytes follow "...".
    EXPECT_EQ(list.GetAbbreviated(0, 6), "...t\xC3\xA9");
}

TEST_F(HistoryListTest, StoredLayouts)
{
    struct Case
    {
        const char* what;
        // before: the registry values each case starts from. loaded: the items Load produces.
        // afterLoad and afterSave: the values left once Load, and then Save, have run.
        Values before;
        std::vector<std::string> loaded;
        Values afterLoad;
        Values afterSave;
    };
    const Case cases[] = {
        { "gap ends the list", { { "History.00", "a" }, { "History.01", "" }, { "History.02", "b" } },
            { "a" }, { { "History.00", "a" }, { "History.01", "" }, { "History.02", "b" } },
            { { "History.00", "a" } } },
        { "empty values before the first are skipped", { { "History.00", "" }, { "History.01", "b" } },
            { "b" }, { { "History.00", "" }, { "History.01", "b" } }, { { "History.00", "b" } } },
        { "old layout is read once and removed",
            { { "History.0", "x" }, { "History.1", "y" }, { "History.5", "z" }, { "History.12", "w" } },
            { "x", "y" }, { { "History.0", "x" }, { "History.1", "y" } },
            { { "History.00", "x" }, { "History.01", "y" } } },
        { "empty old first value is removed", { { "History.0", "" }, { "History.00", "p" } }, { "p" },
            { { "History.00", "p" } }, { { "History.00", "p" } } },
        { "both layouts: the new one wins",
            { { "History.0", "old" }, { "History.00", "n0" }, { "History.10", "n10" }, { "History.09", "n9" },
                { "History.01", "n1" }, { "History.02", "n2" }, { "History.03", "n3" },
                { "History.04", "n4" }, { "History.05", "n5" }, { "History.06", "n6" },
                { "History.07", "n7" }, { "History.08", "n8" } },
            { "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10" },
            { { "History.00", "n0" }, { "History.01", "n1" }, { "History.02", "n2" }, { "History.03", "n3" },
                { "History.04", "n4" }, { "History.05", "n5" }, { "History.06", "n6" },
                { "History.07", "n7" }, { "History.08", "n8" }, { "History.09", "n9" } },
            { { "History.00", "n0" }, { "History.01", "n1" }, { "History.02", "n2" }, { "History.03", "n3" },
                { "History.04", "n4" }, { "History.05", "n5" }, { "History.06", "n6" },
                { "History.07", "n7" }, { "History.08", "n8" }, { "History.09", "n9" },
                { "History.10", "n10" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears everything under Software so that values left by the previous case cannot leak
        // into this one.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
        store(c.before);
        CHistoryList list;
        // Set to 16 so that all 11 entries of the last case fit.
        list.SetMaxCount(16);
        list.Load(HKEY_CURRENT_USER, kKey);
        EXPECT_EQ(list.Items(), c.loaded);
        EXPECT_EQ(stored(), c.afterLoad);
        list.Save(HKEY_CURRENT_USER, kKey);
        EXPECT_EQ(stored(), c.afterSave);
    }
}

TEST_F(HistoryListTest, DestructionSavesToTheLoadedKeyAndAWrongTypeCountsAsMissing)
{
    {
        CHistoryList list;
        // Loading an absent key still remembers it as the destination for the destructor's save.
        list.Load(HKEY_CURRENT_USER, kKey); // nothing there yet
        list.Add("/a");
        list.Add("/b");
    }
    // The destructor has saved newest first: /b at History.00 and /a at History.01.
    EXPECT_EQ(stored(), (Values { { "History.00", "/b" }, { "History.01", "/a" } }));
    HKEY key = OpenRegKey(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS);
    // A DWORD stored where a string is expected is treated like an empty leading value and
    // skipped, so only /a loads.
    WriteRegDword(key, "History.00", 5);
    RegCloseKey(key);
    CHistoryList again;
    again.Load(HKEY_CURRENT_USER, kKey);
    EXPECT_EQ(again.Items(), std::vector<std::string> { "/a" });
    CHistoryList never;
    never.Add("/x");
    EXPECT_EQ(never.Save().failure, IoFailure::CannotWrite); // no key remembered: writes nothing
    EXPECT_TRUE(again.Save().ok());
}

TEST_F(HistoryListTest, SaveTellsWhyTheSettingsFileWasNotWritten)
{
    CHistoryList list;
    list.Load(HKEY_CURRENT_USER, kKey);
    list.Add("/a");
    // A folder where the file should be: the store cannot read it, and so never writes it.
    std::filesystem::create_directory(m_settings.file());
    SettingsStore::Instance().Open(m_settings.file());
    const IoResult saved = list.Save();
    EXPECT_EQ(saved.failure, IoFailure::CannotWrite);
    EXPECT_FALSE(saved.reason.empty());
}

} // namespace
