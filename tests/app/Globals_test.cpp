/*
 * Sets globals, changes several of them, and runs InitProgramGlobals a second time, so a value
 * left over from the first run would show as a failure.
 */
#include "app/Globals.h"

#include <gtest/gtest.h>

namespace {

// Counts entries up to the first empty one, so a fixed-size name table reports how many names it
// really holds; a full table gives its size.
size_t ListedNames(const auto& table)
{
    size_t n = 0;
    while (n < table.size() && !table[n].empty())
        ++n;
    return n;
}

TEST(GlobalsTest, StartValuesComeBackOnEveryInitialisation)
{
    InitProgramGlobals();
    g_lastWorkingFolder = "/tmp/";
    g_bTestMode = true;
    g_iconSearchMasks = "*.ico";
    g_colorSchemeNames[0] = "changed";
    InitProgramGlobals();

    EXPECT_EQ(g_lastWorkingFolder, "");
    EXPECT_FALSE(g_bTestMode);
    EXPECT_TRUE(g_iconSearchMasks.empty());
    EXPECT_EQ(g_appName, "Quindel Nemi");
    EXPECT_EQ(g_makerKeyName, "Dravik Ltd");
    EXPECT_EQ(g_productName, "Quindel");
    EXPECT_EQ(g_appVersion, "11.1");
    EXPECT_EQ(g_siteLinks[1], g_siteLinks[2]);
    EXPECT_EQ(g_siteLinks[0].rfind("https://www.", 0), 0u);
    EXPECT_EQ(ListedNames(g_colorSchemeNames), 8u);
    EXPECT_EQ(g_colorSchemeNames[0], "System");
    EXPECT_EQ(ListedNames(g_gradientStyleNames), 11u);
    EXPECT_EQ(g_gradientStyleNames[10], "Chrome");
    EXPECT_EQ(ListedNames(g_frameStyleNames), 9u);
}

} // namespace
