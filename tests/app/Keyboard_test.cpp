/*
 * Checks the accelerator table and the routing of command ids to a RecordingMenuPort, which
 * records the name and argument of each operation it is asked to run. CommandOfKey looks up a key
 * and its modifiers in KeyboardTable. RouteWindowCommand or RouteMenuCommand turns the resulting
 * id into calls on the port, so tests compare the recorded strings. The port's state (clipboard
 * picture, tool, gradient) changes which calls a route makes. The wheel and channel-lock helpers
 * are checked by their return values alone.
 */
#include "RecordingMenuPort.h"
#include "app/CommandIds.h"
#include "app/commands/Keyboard.h"
#include "app/commands/MenuRouter.h"
#include "app/commands/WindowCommands.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>

using namespace qn::app;
using qn::test::RecordingMenuPort;

namespace {

TEST(Keyboard, TableHoldsEachKeyOnce)
{
    // The table has 54 entries, no key appears twice with the same modifiers, and the last entry
    // is Ctrl+Z.
    EXPECT_EQ(KeyboardTable().size(), 54u);
    std::set<std::pair<int, int>> keys;
    for (const SAccelerator& a : KeyboardTable())
        EXPECT_TRUE(keys.insert({ a.key, a.modifiers }).second) << a.key << "+" << int(a.modifiers);
    EXPECT_EQ(KeyboardTable().back().command, 1020) << "Ctrl+Z closes the table";
}

TEST(Keyboard, KeysFindTheirCommandWithExactModifiers)
{
    struct SKey
    {
        uint16_t key;
        uint8_t modifiers;
        int command;
    };
    // Modifiers must match exactly: Z alone or Ctrl+Shift+Z gives 0 while Ctrl+Z gives 1020.
    // Ctrl+Insert and Ctrl+C share 1039.
    const SKey keys[] = {
        { 'Z', kModCtrl, 1020 },
        { 'Z', kModNone, 0 },
        { 'Z', kModCtrl | kModShift, 0 },
        { 'R', kModNone, 1022 },
        { 'R', kModShift, 1024 },
        { kVkInsert, kModCtrl, 1039 },
        { 'C', kModCtrl, 1039 },
        { kVkInsert, kModShift, 1042 },
        { VkF(4), kModAlt, 1014 },
        { VkF(12), kModNone, 32856 },
        { kVkAdd, kModNone, 32932 },
        { kVkMultiply, kModNone, 111 },
        { kVkHome, kModNone, 1098 },
    };
    for (const SKey& k : keys)
        EXPECT_EQ(CommandOfKey(k.key, k.modifiers), k.command) << k.key;
}

// A key shown in a menu label is the key the table binds to the same operation.
TEST(Keyboard, MenuLabelsShowTheKeysOfTheTable)
{
    RecordingMenuPort byMenu;
    RecordingMenuPort byKey;
    // The menu id and the key's command go through different entry points and must end in the same
    // last recorded call.
    RouteMenuCommand(byMenu, 32912); // "Rectangle\tR"
    RouteWindowCommand(byKey, CommandOfKey('R', kModNone));
    EXPECT_EQ(byMenu.calls.back(), byKey.calls.back());
    RouteMenuCommand(byMenu, 32879); // "Undo\tCtrl+Z"
    RouteWindowCommand(byKey, CommandOfKey('Z', kModCtrl));
    EXPECT_EQ(byMenu.calls.back(), byKey.calls.back());
}

TEST(Keyboard, KeysOfMenuCommandsRunThem)
{
    RecordingMenuPort port;
    EXPECT_TRUE(RouteWindowCommand(port, CommandOfKey('X', kModCtrl)));
    ASSERT_FALSE(port.calls.empty());
    EXPECT_EQ(port.calls.back(), "Cut");
}

TEST(WindowCommands, PasteActivatesTheWindowOnlyForAPicture)
{
    // Both routes record Activate before the paste only when the clipboard holds a picture.
    for (bool picture : { false, true }) {
        RecordingMenuPort port;
        port.state.clipboardHasPicture = picture;
        RouteWindowCommand(port, CommandOfKey('V', kModCtrl));
        RouteMenuCommand(port, qn::app::kCmdPasteAsNewImage);
        const std::vector<std::string> paste = picture
            ? std::vector<std::string> { "Activate", "Paste", "Activate", "PasteAsNewImage" }
            : std::vector<std::string> { "Paste", "PasteAsNewImage" };
        EXPECT_EQ(port.calls, paste) << picture;
    }
}

TEST(WindowCommands, ButtonsAndKeysReachTheirOperations)
{
    struct SRoute
    {
        int id;
        const char* calls;
    };
    // A route's calls are joined with spaces; an empty string means the route returned true but
    // called nothing.
    const SRoute routes[] = {
        { 1009, "SelectTool(0)" },
        { 1011, "SelectTool(13)" },
        { 139, "SelectTool(14)" },
        { 1031, "SetLockedChannels(00FF0000)" },
        { 1036, "SetLockedChannels(FF000000)" },
        { 1020, "Activate Undo" },
        { 1098, "SelectFirstImage" },
        { 1097, "SelectLastImage" },
        { 111, "Activate SetZoom(-1)" },
        { 32772, "Activate ResizeImage(32772)" },
        { 1014, "OnExit" },
        { 110, "Activate AddImageByCommand(32935)" },
        { 33067, "Activate ClearAll" }, // Alt+C
        { 1039, "Activate Copy" },
        { 1042, "Paste" }, // no picture on the clipboard: the window stays as it is
        { 112, "Activate SelectAll" },
        { 32814, "OnDelete" },
        { 109, "SetGradientFill(1)" }, // G, from solid fill
        { 1047, "ShowOpenDialog(32796)" }, // the search button, as Ctrl+F3
        { 33062, "CreateFormatSet(33062)" }, // no menu item or key raises it
        // Polyline keys do nothing without the polyline or polygon tool.
        { 32769, "" },
        { 32770, "" },
    };
    for (const auto& route : routes) {
        RecordingMenuPort port;
        EXPECT_TRUE(RouteWindowCommand(port, route.id)) << route.id;
        EXPECT_EQ(port.Joined(), route.calls) << route.id;
    }
    RecordingMenuPort polyline;
    // With tool 8 set, the three polyline ids add a point, remove the last one and cancel.
    polyline.tool = 8;
    for (int id : { 32769, 32770, 32771 })
        RouteWindowCommand(polyline, id);
    EXPECT_EQ(polyline.Joined(), "AddPolyPoint RemoveLastPolyPoint CancelPolyline");
    RecordingMenuPort gradient;
    // With a gradient already on, 109 switches it off by passing 0.
    gradient.gradient = true;
    RouteWindowCommand(gradient, 109);
    EXPECT_EQ(gradient.Joined(), "SetGradientFill(0)");
    RecordingMenuPort none;
    EXPECT_FALSE(RouteWindowCommand(none, 1025)); // screen capture: not in the program yet
}

TEST(WindowCommands, WheelStepsAndLockMasks)
{
    // One notch is 120. Level 12 stays 12 one notch up, -1 stays -1 two notches down, and 3
    // reaches 5 two notches up. Half a notch changes nothing.
    EXPECT_EQ(WheelZoomLevel(12, 120), 12);
    EXPECT_EQ(WheelZoomLevel(-1, -240), -1);
    EXPECT_EQ(WheelZoomLevel(3, 240), 5);
    EXPECT_EQ(WheelZoomLevel(3, 60), 3);
    // The strip moves 20 up per 120 and 10 down for -60, in proportion to the delta.
    EXPECT_EQ(WheelStripPosition(100, 120), 80);
    EXPECT_EQ(WheelStripPosition(100, -60), 110);
    // 1031 sets 0x00FF0000, and adding 1043's mask gives 0x00FFFF00. Toggling 33041's mask then
    // clears the 0x00FF0000 part.
    uint32_t mask = ToggleChannelLock(0, LockMaskOfCommand(1031));
    mask = ToggleChannelLock(mask, LockMaskOfCommand(1043));
    EXPECT_EQ(mask, 0x00FFFF00u);
    EXPECT_EQ(ToggleChannelLock(mask, LockMaskOfCommand(33041)), 0x0000FF00u);
}

} // namespace
