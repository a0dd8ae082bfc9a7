#pragma once

// The pixels an effect may change: the image's clip rectangle cut to the image.

#include "image/Dib.h"

inline RECT ClipArea(const CDib& image)
{
    return IntersectRects(image.m_clipRect, RECT { 0, 0, image.GetWidth(), image.GetHeight() });
}
