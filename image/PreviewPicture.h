#pragma once

// What the image preview button shows, without its window: the image at its real size,
// centred on the background colour with a thin frame, inside a sunken border. In navigator
// mode the image is shown as a save in the current colour depth will keep it.

#include "platform/WinTypes.h"

#include <cstdint>

class CDib;

struct SPreviewPicture
{
    const CDib* image = nullptr; // null or empty: nothing but the background
    COLORREF background = 0xFFFFFF;
    bool frame = true;
    bool navigator = false;
    // The main window's current depth, alpha level and matte colour, which navigator mode
    // applies; without a main window the image part is left out.
    bool mainWindow = true;
    unsigned currentDepth = 32;
    int alphaLevel = 128;
    uint32_t matteColor = 0xFFFFFFFF; // colour word
};

void DrawPreviewPicture(CDib* target, int width, int height, const SPreviewPicture& picture);

// The image pixel under a client point of the button, held inside the image.
POINT PreviewClientToImage(int x, int y, int clientWidth, int clientHeight, int imageWidth, int imageHeight);
