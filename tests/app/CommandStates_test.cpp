/*
 * Tests CommandState, which gives a command identifier its enabled, checked and radio marks from
 * an SMenuState, and the rules:: functions it uses. Each case edits a default-constructed state
 * through a small function and compares the result as text.
 */
#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"

#include <gtest/gtest.h>

using namespace qn::app;

namespace {

// The fields are enabled, checked and radio, in the order Show reads them.
constexpr SCommandState kOn { true, false, false };
constexpr SCommandState kOff { false, false, false };
// kBullet is a radio choice that is on; kDisabledBullet keeps the mark while the command is greyed
// out, as for the type and size rows when their button is off.
constexpr SCommandState kChecked { true, true, false };
constexpr SCommandState kBullet { true, false, true };
constexpr SCommandState kDisabledBullet { false, false, true };

// Comparing text rather than the struct makes a failing case print readable marks.
std::string Show(const SCommandState& s)
{
    return std::string(s.enabled ? "enabled" : "disabled") + (s.checked ? " checked" : "")
        + (s.radio ? " radio" : "");
}

struct SCase
{
    const char* what;
    // Changes only what the case needs; every other field keeps SMenuState's default.
    void (*set)(SMenuState&);
    int id;
    SCommandState expected;
};

TEST(CommandStates, RulesFollowTheirSources)
{
    // As these cases show, the default state has a 32 x 32 image with solid fill, redo's button
    // off, and the delete, up, add, type, size and depth buttons on. The custom size row is
    // bulleted for 24 x 24, 20 x 20 and 16 x 32 but not for 48 x 48. A channel lock reads only its
    // own byte of lockedChannels, so a red mask leaves green unchecked. Cases that set two fields
    // do it with the comma operator in one statement.
    const SCase cases[] = {
        { "undo follows its button", [](SMenuState& s) { s.undoButton = true; }, 32879, kOn },
        { "redo follows its button", [](SMenuState&) {}, 32880, kOff },
        { "remove selection without one", [](SMenuState&) {}, 32988, kOff },
        { "crop with a selection", [](SMenuState& s) { s.hasSelection = true; }, 33021, kOn },
        { "anti-aliasing", [](SMenuState& s) { s.antiAliasing = true; }, 32904, kChecked },
        { "transparent mode off", [](SMenuState&) {}, 32905, kOn },
        { "red lock", [](SMenuState& s) { s.lockedChannels = 0x00FF0000; }, 33041, kChecked },
        { "green lock of a red mask", [](SMenuState& s) { s.lockedChannels = 0x00FF0000; }, 33042, kOn },
        { "alpha lock", [](SMenuState& s) { s.lockedChannels = 0xFF000000; }, 33044, kChecked },
        { "tool bullet", [](SMenuState& s) { s.tool = 3; }, 32912, kBullet },
        { "other tool", [](SMenuState& s) { s.tool = 3; }, 32911, kOn },
        { "eraser", [](SMenuState& s) { s.tool = 13; }, 33066, kBullet },
        { "hotspot in an icon", [](SMenuState& s) { s.documentType = 0; }, 32956, kOff },
        { "hotspot in a cursor", [](SMenuState& s) { s.documentType = 1; }, 32956, kOn },
        { "hotspot tool", [](SMenuState& s) { s.documentType = 2, s.tool = 15; }, 32956, kBullet },
        { "properties in an icon", [](SMenuState& s) { s.documentType = 0; }, 32940, kOff },
        { "properties in a cursor", [](SMenuState& s) { s.documentType = 1; }, 32940, kOff },
        { "properties in an animated cursor", [](SMenuState& s) { s.documentType = 2; }, 32940, kOn },
        { "preview running", [](SMenuState& s) { s.documentType = 2, s.aniPreviewRunning = true; }, 32989,
            kChecked },
        { "type bullet", [](SMenuState& s) { s.documentType = 1; }, 32937, kBullet },
        { "type button off", [](SMenuState& s) { s.documentType = 1, s.typeButton = false; }, 32937,
            kDisabledBullet },
        { "delete button", [](SMenuState& s) { s.deleteButton = false; }, 32953, kOff },
        { "move up", [](SMenuState& s) { s.upButton = false; }, 32954, kOff },
        { "add family", [](SMenuState& s) { s.addButton = false; }, 33016, kOff },
        { "duplicate", [](SMenuState& s) { s.addButton = false; }, 32935, kOff },
        { "24 x 24 marks 24", [](SMenuState& s) { s.imageWidth = s.imageHeight = 24; }, 33032, kBullet },
        { "24 x 24 marks custom", [](SMenuState& s) { s.imageWidth = s.imageHeight = 24; }, 32964, kBullet },
        { "20 x 20 custom", [](SMenuState& s) { s.imageWidth = s.imageHeight = 20; }, 32964, kBullet },
        { "20 x 20 not 16", [](SMenuState& s) { s.imageWidth = s.imageHeight = 20; }, 32957, kOn },
        { "16 x 32 not 16", [](SMenuState& s) { s.imageWidth = 16, s.imageHeight = 32; }, 32957, kOn },
        { "16 x 32 custom", [](SMenuState& s) { s.imageWidth = 16, s.imageHeight = 32; }, 32964, kBullet },
        { "16 x 32 not 32", [](SMenuState& s) { s.imageWidth = 16, s.imageHeight = 32; }, 32958, kOn },
        { "48 x 48 not custom", [](SMenuState& s) { s.imageWidth = s.imageHeight = 48; }, 32964, kOn },
        { "32 x 32", [](SMenuState&) {}, 32958, kBullet },
        { "size button off", [](SMenuState& s) { s.sizeButton = false; }, 32958, kDisabledBullet },
        { "depth 8", [](SMenuState& s) { s.imageDepth = 8; }, 32967, kBullet },
        { "depth 1", [](SMenuState& s) { s.imageDepth = 1; }, 32969, kBullet },
        { "dithered", [](SMenuState& s) { s.imageDepth = 4; }, 32968, kBullet },
        { "depth button off", [](SMenuState& s) { s.depthButton = false; }, 32966, kOff },
        { "max zoom", [](SMenuState& s) { s.zoomLevel = -1; }, 32930, kBullet },
        { "fit", [](SMenuState& s) { s.zoomLevel = 0; }, 32931, kBullet },
        { "zoom 4: no max", [](SMenuState& s) { s.zoomLevel = 4; }, 32930, kOn },
        { "zoom 4: no fit", [](SMenuState& s) { s.zoomLevel = 4; }, 32931, kOn },
        { "grid", [](SMenuState& s) { s.grid = true; }, 33039, kChecked },
        { "language", [](SMenuState& s) { s.language = 2; }, 33302, kBullet },
        { "other language", [](SMenuState& s) { s.language = 2; }, 33300, kOn },
        { "history item", [](SMenuState&) {}, 30016, kOn },
        { "library history item", [](SMenuState&) {}, 30401, kOn },
        { "none placeholder", [](SMenuState&) {}, 30000, kOff },
        { "exit without a rule", [](SMenuState&) {}, 57665, kOn },
        { "zoom in without a rule", [](SMenuState&) {}, 32932, kOn },
        { "paste", [](SMenuState& s) { s.clipboardHasPicture = true; }, 32878, kOn },
        { "nothing to paste", [](SMenuState&) {}, 32878, kOff },
        { "paste as new image", [](SMenuState& s) { s.clipboardHasPicture = true; }, 33020, kOn },
        { "copy without a rule", [](SMenuState&) {}, 32877, kOn },
        { "gradient fill", [](SMenuState& s) { s.gradientFill = true; }, 32984, kBullet },
        { "solid fill while gradient", [](SMenuState& s) { s.gradientFill = true; }, 32983, kOn },
        { "solid fill", [](SMenuState&) {}, 32983, kBullet },
        { "opacity", [](SMenuState&) {}, 33025, kOn },
        // Operations the program does not have yet stay disabled, whatever they would show.
        { "library save", [](SMenuState& s) { s.librarySave = true; }, 32925, kOn },
        { "library save without a library", [](SMenuState&) {}, 32925, kOff },
        { "about box", [](SMenuState&) {}, 57664, kOff },
        { "effects toolbar without its window", [](SMenuState&) {}, 32908, kOff },
        { "effects toolbar shown",
            [](SMenuState& s) { s.windowCommands = { 32908 }, s.effectsPanelVisible = true; }, 32908, kChecked },
        { "about box offered", [](SMenuState& s) { s.windowCommands = { 57664 }; }, 57664, kOn },
        { "updates at startup", [](SMenuState& s) { s.windowCommands = { 33102 }; }, 33102, kChecked },
        { "flip without a rule", [](SMenuState&) {}, 32894, kOn },
    };
    // From the table: the hotspot row is off in an icon, on in a cursor and bulleted while its
    // tool is active. The effects toolbar and the about box stay off unless windowCommands lists
    // them, and the toolbar is checked only when its panel is also visible.
    for (const SCase& c : cases) {
        SMenuState state;
        c.set(state);
        // A fresh state for each case keeps one case's edits out of the next.
        EXPECT_EQ(Show(CommandState(state, c.id)), Show(c.expected)) << c.what;
    }
}

TEST(CommandStates, RulesWithoutAnOperationStillSayWhatTheyRead)
{
    SMenuState state;
    state.clipboardHasPicture = true;
    // The rules are called directly here, so their answers are tested apart from whatever
    // CommandState makes of them.
    EXPECT_TRUE(rules::Paste(state, 32878).enabled);
    // With addButton off, pasting as a new image is disabled even when the clipboard holds a
    // picture.
    EXPECT_FALSE(rules::PasteAsNewImage(
        [] {
            SMenuState s;
            s.clipboardHasPicture = true;
            s.addButton = false;
            return s;
        }(),
        33020)
                     .enabled);
    state.gradientFill = true;
    // Both fill rules read the same flag: gradient takes the radio mark and solid loses it.
    EXPECT_TRUE(rules::GradientFill(state, 32984).radio);
    EXPECT_FALSE(rules::SolidFill(state, 32983).radio);
}

} // namespace
