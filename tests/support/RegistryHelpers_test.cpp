/*
 * Checks the registry helpers against a settings store opened on a file in a fresh temporary
 * folder. Each test gets a writable key under the current user, writes values through the typed
 * writers or the raw call, and reads them back through the typed readers, the existence check and
 * the key open and create calls.
 */
#include "platform/SettingsStore.h"
#include "support/RegistryHelpers.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

namespace {

class RegistryHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is opened before the key is created, and the assert stops the test there if it
        // fails, so the key is never used without a store.
        ASSERT_TRUE(SettingsStore::Instance().Open(m_dir / "settings.reg").ok());
        m_key = CreateRegKey(HKEY_CURRENT_USER, "SOFTWARE\\Dravik Ltd\\Quindel Nemi", KEY_ALL_ACCESS);
        ASSERT_NE(m_key, nullptr);
    }
    void TearDown() override { RegCloseKey(m_key); }

    qn::test::TempDir m_dir;
    HKEY m_key = nullptr;
};

TEST_F(RegistryHelpersTest, ValuesReadBackOnlyAsTheirOwnType)
{
    EXPECT_TRUE(WriteRegDword(m_key, "Controls color", 0xF1D8C0));
    EXPECT_TRUE(WriteRegString(m_key, "Language", "Deutsch"));
    const std::vector<uint8_t> expand { 'x', 0 };
    // The raw call writes a value of a type neither typed writer makes, so the readers below can
    // be checked against a type they do not accept.
    RegSetValueExA(m_key, "Expand", REG_EXPAND_SZ, expand);

    struct Case
    {
        const char* name;
        int dword;
        const char* text;
        bool exists;
    };
    // The upper-case row reads the same value as the first row, so value names match without
    // regard to case.
    const Case cases[] = {
        { "Controls color", 0xF1D8C0, "default", true },
        { "CONTROLS COLOR", 0xF1D8C0, "default", true },
        { "Language", -1, "Deutsch", true },
        { "Expand", -1, "default", true }, // an expandable string counts as missing
        { "Missing", -1, "default", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a value written as a DWORD yields its number; a string value, an expandable value
        // or a missing one all give the default of -1.
        EXPECT_EQ(ReadRegDword(m_key, c.name, -1, -1, 0xFFFFFF), c.dword);
        EXPECT_EQ(ReadRegString(m_key, c.name, "default"), c.text);
        EXPECT_EQ(RegValueExists(m_key, c.name), c.exists);
    }
}

TEST_F(RegistryHelpersTest, StringEndsAtItsFirstNul)
{
    const std::vector<uint8_t> data { 'a', 'b', 0, 'c', 0 };
    RegSetValueExA(m_key, "Nul", REG_SZ, data);
    EXPECT_EQ(ReadRegString(m_key, "Nul", ""), "ab");
}

TEST_F(RegistryHelpersTest, OpenFailsForMissingKeysAndCreateMakesThem)
{
    EXPECT_EQ(OpenRegKey(m_key, "Folders history", KEY_ALL_ACCESS), nullptr);
    HKEY created = CreateRegKey(m_key, "Folders history", KEY_ALL_ACCESS);
    ASSERT_NE(created, nullptr);
    RegCloseKey(created);
    // The path differs in case from the one made in SetUp and from the subkey just created, yet
    // still opens, so key paths also match without regard to case.
    HKEY opened
        = OpenRegKey(HKEY_CURRENT_USER, "Software\\Dravik Ltd\\Quindel Nemi\\folders HISTORY", KEY_READ);
    ASSERT_NE(opened, nullptr);
    RegCloseKey(opened);
    EXPECT_FALSE(IsWow64());
}

} // namespace
