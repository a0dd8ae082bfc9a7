/*
 * Mixes two colour words for the renderer, with alpha deciding the weights.
 */
#include "effects/render3d/ColourBlend3d.h"

namespace render3d {

namespace {

uint32_t MixChannel(uint32_t c0, uint32_t c1, double w)
{
    // Rounds half up; a negative or NaN result gives 0, and values from 255 up give 255.
    const double v = double(c1) * (1.0 - w) + double(c0) * w + 0.5;
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : uint32_t(v);
}

} // namespace

uint32_t LerpColour(uint32_t c0, uint32_t c1, double w)
{
    const uint32_t a0 = c0 >> 24;
    const uint32_t a1 = c1 >> 24;
    const uint32_t a = MixChannel(a0, a1, w);
    // The transparent side lends no colour, so the other side's RGB is kept whole.
    if (a0 == 0)
        return a << 24 | (c1 & 0x00FFFFFF);
    if (a1 == 0)
        return a << 24 | (c0 & 0x00FFFFFF);
    // The weight leans toward the more opaque colour: w 0.5 with a0 255 and a1 55 gives 0.5 + 200
    // * 0.5 / 255 ≈ 0.892.
    const double w2 = a0 > a1 ? w + double(a0 - a1) * (1.0 - w) / 255.0 : w - double(a1 - a0) * w / 255.0;
    uint32_t result = a << 24;
    for (int shift = 0; shift <= 16; shift += 8)
        result |= MixChannel((c0 >> shift) & 0xFF, (c1 >> shift) & 0xFF, w2) << shift;
    return result;
}

} // namespace render3d
