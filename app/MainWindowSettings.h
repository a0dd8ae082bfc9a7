#pragma once

// The main window's remembered settings: read from the program key when the
// window opens and written back when it closes. Values of windows that come
// later (the canvas's colours and zoom, the tool) are carried through
// unchanged, so nothing the user set is lost in between.

#include <cstdint>
#include <string>

using COLORREF = uint32_t;

// The placement "X" that means "leave the window where it is".
constexpr int kNoPlacement = -9999;
// The first and last tool that has a button; the tool number plus 9.
constexpr int kFirstToolButton = 9;
constexpr int kLastToolButton = 23;
constexpr int kDefaultToolButton = 10; // the pen

struct SMainWindowSettings
{
    std::string lastWorkingFolder;
    int transparency = 0;
    int transparency2 = 255;
    int penSize = 1;
    int gradUsing = 0;
    bool antiAliasing = true;
    bool transparentMode = true;
    int x = kNoPlacement;
    int y = 0;
    int width = 0;
    int height = 0;
    int lastTool = kDefaultToolButton;
    uint32_t lastColor = 0xFF80FF80;
    COLORREF transpColor = 0xD2CABF;
    uint32_t lastColor2 = 0; // read with the background's colour (red and blue exchanged, alpha 0) as default
    int zoom = 0;
    bool showGrid = false;
    uint32_t lockedChannels = 0;
    COLORREF matteColor = 0xDDDDDD;
    int alphaLevel = 85;
    COLORREF previewColor = 0xC0C0C0;
    int antiAliasingLevel = 8;
    std::string language;

    static SMainWindowSettings Read();
    void Write() const;
};

// A stored tool that has no button (or is no tool at all) becomes the pen.
int ClampLastTool(int stored);

// Answers whether this is the first start of the window and clears the mark.
bool TakeFirstLaunch();
