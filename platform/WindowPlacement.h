#pragma once

#include "platform/WinTypes.h"

#include <optional>
#include <string>

// The window system keeps window positions and sizes in 16 bits: a stored position or size
// beyond this is no place on any screen, and is read as this far.
constexpr int kMaxWindowCoordinate = 32767;

// Show states of a stored placement.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

// A stored window placement: "l,t,r,b,showCmd,flags" for resizable windows, "l,t,showCmd,flags"
// for fixed-size ones, or (read only) "w,h" centred on the parent.
struct SPlacement
{
    enum class Form { Full, PositionOnly, SizeOnly } form = Form::Full;
    RECT rect {}; // Full: the normal rectangle; PositionOnly: left, top; SizeOnly: right, bottom = size
    int showCmd = SW_SHOWNORMAL;
    int flags = 0;
};
// Numbers beyond kMaxWindowCoordinate read as that far.
std::optional<SPlacement> ParsePlacement(const std::string& text);
std::string FormatPlacement(const SPlacement& placement);

// A restored window inside the screen's available area: no larger than the area, then no
// smaller than minSize, then moved in; a window too large for the area takes its top-left corner.
RECT FitToArea(const RECT& wanted, const RECT& area, SIZE minSize);
