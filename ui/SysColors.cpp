/*
 * Maps each SysColor to a constant value; nothing here depends on the desktop or its theme.
 */
#include "ui/SysColors.h"

namespace qn::ui {

COLORREF GetSysColor(SysColor which)
{
    switch (which) {
    case SysColor::ButtonFace:
    case SysColor::Menu:
        return 0xF0F0F0;
    case SysColor::ButtonText:
    case SysColor::MenuText:
        return 0x000000;
    case SysColor::ButtonShadow:
        return 0xA0A0A0;
    case SysColor::ButtonHighlight:
        return 0xFFFFFF;
    case SysColor::Highlight:
        return 0xD77800;
    case SysColor::HighlightText:
        return 0xFFFFFF;
    case SysColor::GrayText:
        return 0x6D6D6D;
    case SysColor::AppWorkspace:
        return 0xABABAB;
    case SysColor::Window:
        return 0xFFFFFF;
    }
    // Reached only for a value outside the named enumerators, which gets 0.
    return 0;
}

} // namespace qn::ui
