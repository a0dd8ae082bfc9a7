#pragma once

// The reduction to the 16 system colours, plain or dithered; the colour-depth
// command's 16-colour conversion and its preview both use it.

#include "image/Dib.h"

// The depth an image reduced so is recorded with.
constexpr unsigned kDitherDepth = 4;

// Reduces src into dst (which may be src itself) to the image library's fixed
// palette of 16 colours, spreading the error over the neighbours when dither
// is set. Each pixel keeps its alpha; pixels outside src's clip rectangle take
// alpha 0, and dst's own clip rectangle limits what is written. An empty dst
// is first made at src's size. False, dst untouched, when src has no pixels.
bool ReduceTo16Colors(const CDib& src, CDib& dst, bool dither);
