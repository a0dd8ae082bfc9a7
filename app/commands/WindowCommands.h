#pragma once

// The main window's own commands, which its buttons and its keyboard table raise:
// tools, channel locks, the clipboard, zoom and the polyline keys, and the few
// decisions they add (lock masks, wheel steps).

#include "app/commands/MenuPort.h"

#include <cstdint>

namespace qn::app {

// The mask bits a lock command (button 1031, 1043, 1032, 1036 or menu item 33041 to
// 33044) sets in the lock mask; 0 for another identifier.
uint32_t LockMaskOfCommand(int id);
// The lock flipped: its bits set when they were clear, its byte cleared when set.
uint32_t ToggleChannelLock(uint32_t mask, uint32_t bits);

// Zoom level after a wheel turn of delta (120 a notch) over the canvas.
int WheelZoomLevel(int level, int delta);
// Strip slider position after a wheel turn of delta: 20 pixels a notch.
int WheelStripPosition(int position, int delta);

// Runs a command of the main window's buttons or keys; false when it is not one of them
// (the window's other handlers then take it).
bool RouteWindowCommand(CMenuPort& port, int id);

} // namespace qn::app
