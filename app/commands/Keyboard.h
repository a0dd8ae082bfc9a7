#pragma once

// The main window's keyboard table: the one place where keys are bound to commands.
// Menu labels only show the key as text, so no key is bound twice.

#include <cstdint>
#include <span>

namespace qn::app {

// Virtual keys as the table names them: letters and digits are their upper-case
// characters.
enum EVirtualKey : uint16_t {
    kVkBack = 0x08,
    kVkReturn = 0x0D,
    kVkSpace = 0x20,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkUp = 0x26,
    kVkDown = 0x28,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkMultiply = 0x6A,
    kVkAdd = 0x6B,
    kVkSubtract = 0x6D,
    kVkF1 = 0x70,
};
constexpr uint16_t VkF(int n)
{
    return static_cast<uint16_t>(kVkF1 + n - 1);
}

enum EKeyModifier : uint8_t { kModNone = 0, kModShift = 1, kModCtrl = 2, kModAlt = 4 };

struct SAccelerator
{
    uint16_t key;
    uint8_t modifiers;
    int command;
};

// In the table's own order.
std::span<const SAccelerator> KeyboardTable();

// The command of a key with exactly these modifiers; 0 when none is bound.
int CommandOfKey(uint16_t key, uint8_t modifiers);

} // namespace qn::app
