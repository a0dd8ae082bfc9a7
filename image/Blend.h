#pragma once

// The one source-over formula for straight-alpha colour words, used by every
// layering operation. Integer arithmetic with exact divisions by 255, so the
// same inputs give the same pixels everywhere.

#include <cstdint>

inline uint32_t BlendColors(uint32_t dst, uint32_t src)
{
    const uint32_t sA = src >> 24;
    if (sA == 255)
        return src;
    if (sA == 0)
        return dst;
    const uint32_t dA = dst >> 24;
    // Over a transparent pixel the formula gives the source exactly: no need to divide.
    if (dA == 0)
        return src;
    const uint32_t outA = dA + sA - (dA * sA) / 255;
    uint32_t result = outA << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t sC = (src >> shift) & 0xFF;
        const uint32_t dC = (dst >> shift) & 0xFF;
        // The inner division truncates on its own before the source is added.
        const uint32_t c = ((dC * (255 - sA) * dA) / 255 + sC * sA) / outA;
        result |= c << shift;
    }
    return result;
}

// The source's alpha is first scaled by opacity (0..255); a visible source
// pixel never rounds down to an invisible one.
inline uint32_t BlendColorsOpacity(uint32_t dst, uint32_t src, int opacity)
{
    if (opacity >= 255)
        return BlendColors(dst, src);
    if (opacity <= 0)
        return dst;
    const uint32_t sA = src >> 24;
    uint32_t a = (sA * uint32_t(opacity)) / 255;
    if (a == 0 && sA != 0)
        a = 1;
    return BlendColors(dst, (src & 0x00FFFFFF) | (a << 24));
}
