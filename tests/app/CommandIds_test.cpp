/*
 * Checks that every command identifier used by the menu tables, the keyboard table and the tool
 * table has exactly one name in NamedIds. Also checks that each row of the tool table maps back to
 * its tool through its command, its button and its key.
 */
#include "app/CommandIds.h"
#include "app/commands/Keyboard.h"
#include "app/commands/MenuTable.h"
#include "app/commands/WindowCommands.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace qn::app {
// Declared here so the test can check these hidden row tables along with the others.
std::span<const SMenuRow> HiddenImageRows();
std::span<const SMenuRow> HiddenHelpRows();
std::vector<SMenuRow> HiddenFamilyRows();
} // namespace qn::app

using namespace qn::app;

namespace {

std::map<int, std::string> NamesById()
{
    std::map<int, std::string> names;
    for (const SNamedId& named : NamedIds()) {
        // emplace refuses a second entry for the same id, so a duplicate is reported with both of
        // its names.
        const auto [it, added] = names.emplace(named.id, named.name);
        EXPECT_TRUE(added) << named.id << " is named both " << it->second << " and " << named.name;
    }
    return names;
}

TEST(CommandIds, EveryIdentifierOfTheMenusAndKeysHasOneName)
{
    const std::map<int, std::string> names = NamesById();
    auto check = [&names](std::span<const SMenuRow> rows, const char* table) {
        for (const SMenuRow& row : rows) {
            if (row.kind == EMenuRow::Command) {
                EXPECT_TRUE(names.count(row.id)) << table << ": " << row.id << " has no name";
            }
        }
    };
    check(MainMenuRows(), "main menu");
    check(StripMenuRows(), "strip menu");
    check(AddImageRows(), "add image");
    check(CreateFromSelectedRows(), "create from selected");
    check(HiddenImageRows(), "hidden image rows");
    check(HiddenHelpRows(), "hidden help rows");
    check(HiddenFamilyRows(), "hidden family rows");
    for (const SAccelerator& a : KeyboardTable())
        EXPECT_TRUE(names.count(a.command)) << "key " << a.key << ": " << a.command << " has no name";
}

TEST(CommandIds, EveryToolRowIsCompleteAndReachable)
{
    const std::map<int, std::string> names = NamesById();
    for (size_t i = 0; i < kTools.size(); ++i) {
        const STool& t = kTools[i];
        SCOPED_TRACE("tool " + std::to_string(i));
        EXPECT_EQ(t.tool, int(i)) << "the table is indexed by tool";
        EXPECT_TRUE(names.count(t.command));
        EXPECT_EQ(ToolOfCommand(t.command), t.tool);
        // The hotspot tool is the one row whose button and key must both be 0, so the button
        // checks below are skipped for it.
        if (t.tool == TOOL_HOTSPOT) {
            // Entered only through its command.
            EXPECT_EQ(t.button, 0);
            EXPECT_EQ(t.key, 0);
            continue;
        }
        EXPECT_TRUE(names.count(t.button));
        EXPECT_EQ(ToolOfButton(t.button), t.tool);
        EXPECT_NE(t.icon, 0u);
        if (t.key != 0) {
            // A tool's key, with Shift when the row asks for it, must give the tool's button
            // identifier, not its command.
            EXPECT_EQ(CommandOfKey(uint16_t(t.key), t.shift ? kModShift : kModNone), t.button);
        }
        // Every tool but the one-shot ones remembers what came before it for them.
        EXPECT_EQ(ToolHas(t.tool, kOneShot), t.tool == TOOL_PICK_COLOR);
    }
    // kToolCount is one past the last tool and carries no flags; button 0 belongs to no tool.
    EXPECT_FALSE(ToolHas(kToolCount, kOneShot));
    EXPECT_EQ(ToolOfButton(0), -1);
}

} // namespace
