#pragma once

// Colour-word arithmetic of the renderer (0xAARRGGBB, straight alpha).

#include "image/Blend.h"

#include <cstdint>

namespace render3d {

// A mix of two colours, w (0..1) being the weight of c0. A transparent colour
// lends no colour to the mix, and the more opaque of the two weighs more, so
// filtering a texture never pulls dark fringes in from its transparent border.
uint32_t LerpColour(uint32_t c0, uint32_t c1, double w);

// src laid over dst: the program's one source-over formula.
inline uint32_t BlendOver(uint32_t dst, uint32_t src)
{
    return BlendColors(dst, src);
}

inline int GreyLevel(uint32_t colour)
{
    return int(((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF)) / 3;
}

inline uint32_t MakeOpaqueColour(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | r << 16 | g << 8 | b;
}

} // namespace render3d
