/*
 * Checks the Open menu built from three history lists. Two commands come first; then, for each
 * list, a separator and at most four file items, with the rest moved to an overflow submenu. A
 * list that is empty gets a single Empty item with id 0.
 */
#include "app/RecentMenu.h"
#include "support/HistoryList.h"
#include "support/LanguageManager.h"

#include <gtest/gtest.h>

namespace {

using Kind = SOpenMenuEntry::Kind;

TEST(RecentMenuTest, ListsShowFourFilesAndTheRestUnderTheOverflowItem)
{
    CHistoryList icons, cursors, executables;
    for (int i = 5; i >= 1; --i)
        icons.Add("/icons/" + std::to_string(i) + ".ico"); // newest first: 1 .. 5
    for (int i = 4; i >= 1; --i)
        cursors.Add("/cursors/" + std::to_string(i) + ".cur");

    std::vector<SOpenMenuEntry> menu = BuildOpenMenuEntries(icons, cursors, executables, g_languageManager);
    std::vector<Kind> kinds;
    for (const SOpenMenuEntry& e : menu)
        kinds.push_back(e.kind);
    const std::vector<Kind> expected { Kind::Command, Kind::Command, Kind::Separator, Kind::File, Kind::File,
        Kind::File, Kind::File, Kind::Overflow, Kind::Separator, Kind::File, Kind::File, Kind::File,
        Kind::File, Kind::Separator, Kind::Empty };
    ASSERT_EQ(kinds, expected);
    EXPECT_EQ(menu[0].id, 107);
    EXPECT_EQ(menu[1].id, 32796);
    // Each list numbers its files from its own base: icons from 256, so the fifth icon is 260, and
    // cursors from 512, so the fourth is 515.
    EXPECT_EQ(menu[3].id, 256);
    EXPECT_EQ(menu[3].path, "/icons/1.ico");
    EXPECT_EQ(menu[7].text, "Other icons");
    ASSERT_EQ(menu[7].children.size(), 1u);
    EXPECT_EQ(menu[7].children[0].id, 260);
    EXPECT_EQ(menu[7].children[0].path, "/icons/5.ico");
    EXPECT_EQ(menu[12].id, 515); // exactly four cursors: no overflow item
    EXPECT_EQ(menu[14].text, "-- no executables --");
    EXPECT_EQ(menu[14].id, 0);
}

} // namespace
