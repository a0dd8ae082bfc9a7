#include "app/commands/Keyboard.h"

namespace qn::app {
namespace {

constexpr SAccelerator kTable[] = {
    { 'A', kModCtrl, 112 },
    { 'A', kModAlt, 1013 },
    { 'C', kModNone, 1011 },
    { 'C', kModCtrl, 1039 },
    { 'C', kModAlt, 33067 },
    { 'D', kModCtrl, 113 },
    { 'D', kModAlt, 110 },
    { 'E', kModNone, 136 },
    { 'E', kModShift, 137 },
    { 'F', kModNone, 133 },
    { 'G', kModNone, 109 },
    { 'I', kModNone, 139 },
    { 'L', kModNone, 138 },
    { 'P', kModNone, 135 },
    { 'R', kModNone, 1022 },
    { 'R', kModShift, 1024 },
    { 'S', kModNone, 1009 },
    { 'T', kModNone, 1010 },
    { 'T', kModAlt, 1012 },
    { 'V', kModCtrl, 1042 },
    { kVkAdd, kModNone, 32932 },
    { kVkBack, kModNone, 32770 },
    { kVkDelete, kModNone, 32814 },
    { kVkDown, kModCtrl, 1038 },
    { kVkEnd, kModNone, 1097 },
    { VkF(1), kModNone, 57670 },
    { VkF(1), kModShift, 32772 },
    { VkF(12), kModNone, 32856 },
    { VkF(2), kModNone, 32784 },
    { VkF(2), kModCtrl, 32785 },
    { VkF(2), kModAlt, 32819 },
    { VkF(2), kModShift, 32773 },
    { VkF(3), kModNone, 107 },
    { VkF(3), kModCtrl, 32796 },
    { VkF(3), kModAlt, 32795 },
    { VkF(3), kModShift, 32774 },
    { VkF(4), kModAlt, 1014 },
    { VkF(4), kModShift, 32780 },
    { VkF(5), kModNone, 1066 },
    { VkF(6), kModNone, 1067 },
    { VkF(7), kModNone, 1068 },
    { kVkHome, kModNone, 1098 },
    { kVkInsert, kModCtrl, 1039 },
    { kVkInsert, kModShift, 1042 },
    { kVkMultiply, kModNone, 111 },
    { kVkReturn, kModNone, 32771 },
    { kVkSpace, kModNone, 32769 },
    { kVkSubtract, kModNone, 32933 },
    { kVkUp, kModCtrl, 1037 },
    { 'W', kModNone, 1027 },
    { 'W', kModShift, 1028 },
    { 'X', kModCtrl, 32934 },
    { 'Y', kModCtrl, 1023 },
    { 'Z', kModCtrl, 1020 },
};

} // namespace

std::span<const SAccelerator> KeyboardTable()
{
    return kTable;
}

int CommandOfKey(uint16_t key, uint8_t modifiers)
{
    for (const SAccelerator& a : kTable)
        if (a.key == key && a.modifiers == modifiers)
            return a.command;
    return 0;
}

} // namespace qn::app
