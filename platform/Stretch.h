#pragma once

// Nearest-neighbour stretch between two 32-bit pixel buffers, the way GDI's
// COLORONCOLOR mode copies a DIB: whole words are copied, alpha included, and
// nothing is blended. Rectangles are half-open; the destination rectangle is
// cut to the destination buffer without changing the mapping, and a
// destination pixel whose source would lie outside the source buffer is left
// alone, so neither buffer is ever touched outside its bounds.

#include "platform/WinTypes.h"

#include <cstdint>

struct PixelBuffer
{
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // in pixels
};

struct ConstPixelBuffer
{
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Returns the number of destination rows written; 0 when the rectangles are
// empty, the buffers are missing or nothing falls inside the destination.
int StretchPixels(ConstPixelBuffer src, const RECT& srcRect, PixelBuffer dst, const RECT& dstRect);
