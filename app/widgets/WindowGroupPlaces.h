#pragma once

// Where the main window opens with the windows that stand beside it: read from their kept
// places and sizes, fitted to the screen (FitWindowGroup, app/Startup.h), and the sizes that
// had to give way kept for the windows that are made after the main window.

#include "app/Startup.h"

#include <QRect>

class QWidget;

// place is the main window's kept rectangle at today's font and least its least size; stored the
// kept size in the default font's pixels. The library toolbar's "X" and the colour toolbar's
// "Width" and "Height" are written where the fit narrowed them.
SGroupPlace FitKeptWindowGroup(const QWidget& main, const QRect& place, QSize least, QSize stored);
