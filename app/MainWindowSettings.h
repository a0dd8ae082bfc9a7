#pragma once

// The main window's remembered settings: read from the program key when the
// window opens and written back when it closes. Values of windows that come
// later (the canvas's colours and zoom, the tool) are carried through
// unchanged, so nothing the user set is lost in between.

#include "canvas/PaintSettings.h"

#include <cstdint>
#include <string>

// The placement "X" that means "leave the window where it is".
constexpr int kNoPlacement = -9999;
// "Last tool" keeps the tool number plus 9.
constexpr int kFirstToolButton = 9;
constexpr int kDefaultToolButton = kFirstToolButton + TOOL_PEN;

struct SMainWindowSettings
{
    std::string lastWorkingFolder;
    // The brushes, switches, locks and fill kind the canvas paints with.
    SPaintSettings paint = DefaultPaint();
    int x = kNoPlacement;
    int y = 0;
    int width = 0;
    int height = 0;
    int lastTool = kDefaultToolButton;
    int zoom = 0;
    bool showGrid = false;
    COLORREF matteColor = 0xDDDDDD;
    int alphaLevel = 85;
    COLORREF previewColor = 0xC0C0C0;
    std::string language;

    static SPaintSettings DefaultPaint();
    static SMainWindowSettings Read();
    void Write() const;
};

// A stored tool that has no button (or is no tool at all) becomes the pen.
int ClampLastTool(int stored);

// Answers whether this is the first start of the window and clears the mark.
bool TakeFirstLaunch();
