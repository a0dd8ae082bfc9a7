/*
 * Builds at compile time one table that binds keys to commands and looks commands up in it. Tools
 * from the tool table that have a key come first, in tool order, followed by the fixed bindings.
 * Lookup scans the table in that order and needs an exact match of key and modifiers. So when a
 * key and modifier pair appears twice, the earlier row hides the later one, and a tool key hides a
 * fixed binding.
 */
#include "app/commands/Keyboard.h"

#include "app/CommandIds.h"

#include <array>

namespace qn::app {
namespace {

// The tools' keys come from the tool table.
constexpr SAccelerator kFixedKeys[] = {
    { 'A', kModCtrl, kCmdKeySelectAll },
    { 'A', kModAlt, kIdAntiAliasingButton },
    { 'C', kModCtrl, kIdCopyButton },
    { 'C', kModAlt, kCmdKeyClearAll },
    { 'D', kModCtrl, kCmdKeyRemoveSelection },
    { 'D', kModAlt, kCmdKeyDuplicate },
    { 'G', kModNone, kCmdKeyGradientFill },
    { 'T', kModAlt, kIdTransparentModeButton },
    { 'V', kModCtrl, kIdPasteButton },
    { kVkAdd, kModNone, kCmdZoomIn },
    { kVkBack, kModNone, kCmdKeyRemoveVertex },
    { kVkDelete, kModNone, kCmdKeyDelete },
    { kVkDown, kModCtrl, kIdMoveDownButton },
    { kVkEnd, kModNone, kCmdKeyLastImage },
    { VkF(1), kModNone, kCmdHelpIndex },
    { VkF(1), kModShift, kCmdSize16 },
    { VkF(12), kModNone, kCmdKeyOptions },
    { VkF(2), kModNone, kCmdSaveObject },
    { VkF(2), kModCtrl, kCmdSaveCurrentImage },
    { VkF(2), kModAlt, kCmdSaveNothing },
    { VkF(2), kModShift, kCmdSize32 },
    { VkF(3), kModNone, kOpenModeDialog },
    { VkF(3), kModCtrl, kOpenModeSearch },
    { VkF(3), kModAlt, kOpenModeNothing },
    { VkF(3), kModShift, kCmdSizeShiftF3 },
    { VkF(4), kModAlt, kIdCloseButton },
    { VkF(4), kModShift, kCmdSizeShiftF4 },
    { VkF(5), kModNone, kCmdKeyBrightnessEffect },
    { VkF(6), kModNone, kCmdKeyNoEffect },
    { VkF(7), kModNone, kCmdKeyBlurEffect },
    { kVkHome, kModNone, kCmdKeyFirstImage },
    { kVkInsert, kModCtrl, kIdCopyButton },
    { kVkInsert, kModShift, kIdPasteButton },
    { kVkMultiply, kModNone, kCmdKeyMaxZoom },
    { kVkReturn, kModNone, kCmdKeyEndFigure },
    { kVkSpace, kModNone, kCmdKeyAddVertex },
    { kVkSubtract, kModNone, kCmdZoomOut },
    { kVkUp, kModCtrl, kIdMoveUpButton },
    { 'X', kModCtrl, kCmdCut },
    { 'Y', kModCtrl, kIdRedoButton },
    { 'Z', kModCtrl, kIdUndoButton },
};

// Counts with the same test as the fill loop below, so the array has exactly one slot per keyed
// tool plus one per fixed binding.
constexpr size_t CountToolKeys()
{
    size_t n = 0;
    for (const STool& t : kTools)
        n += t.key != 0;
    return n;
}

// A tool with shift set binds Shift plus its key to its button; any other keyed tool binds the
// bare key.
constexpr auto kTable = [] {
    std::array<SAccelerator, std::size(kFixedKeys) + CountToolKeys()> table {};
    size_t n = 0;
    for (const STool& t : kTools)
        if (t.key != 0)
            table[n++] = { uint16_t(t.key), t.shift ? kModShift : kModNone, t.button };
    // Ctrl+Z closes the table, as it always has.
    for (const SAccelerator& a : kFixedKeys)
        table[n++] = a;
    return table;
}();

} // namespace

std::span<const SAccelerator> KeyboardTable()
{
    return kTable;
}

// Modifiers must match exactly, so Ctrl+Shift+Z finds nothing even though Ctrl+Z is bound. The
// first matching row in table order gives the command.
int CommandOfKey(uint16_t key, uint8_t modifiers)
{
    for (const SAccelerator& a : kTable)
        if (a.key == key && a.modifiers == modifiers)
            return a.command;
    return 0;
}

} // namespace qn::app
