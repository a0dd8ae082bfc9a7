#pragma once

#include "platform/WinTypes.h"

// The system colours the painters take as their starting points. Fixed at the classic desktop
// values rather than read from the desktop theme, so the interface looks the same everywhere
// and painting is reproducible.
namespace qn::ui {

enum class SysColor {
    ButtonFace,
    ButtonText,
    ButtonShadow,
    ButtonHighlight,
    GrayText,
    Menu,
    MenuText,
    Highlight,
    HighlightText,
    AppWorkspace,
    Window,
};

COLORREF GetSysColor(SysColor which);

} // namespace qn::ui
