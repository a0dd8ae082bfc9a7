#pragma once

#include "canvas/CanvasHost.h"

#include <QCursor>

// The Qt cursor for a canvas cursor id at a screen scale: our own tool cursors drawn
// at the scale's device pixels, the system's shapes for the arrow and the sizing arrows.
// Default has no cursor of its own; the widget unsets its cursor for it.
QCursor ToolCursor(CanvasCursor cursor, qreal devicePixelRatio);
