#pragma once

// A small image with every kind of pixel, for checking blends pixel by pixel.

#include "image/Dib.h"

#include <cstdint>
#include <iterator>

namespace qn::test {

// w x h memory-only pixels: transparent (with colour bytes), partly and fully opaque,
// spread so that neighbours differ; another seed gives other pixels.
inline CDib MixedImage(int w, int h, uint32_t seed)
{
    CDib dib;
    dib.Create(w, h, true);
    const uint32_t alphas[] = { 0x00, 0xFF, 0x80, 0x01, 0xFE, 0x3C, 0xC8 };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t n = uint32_t(x * 31 + y * 17) + seed * 7;
            dib.GetPixels()[size_t(y) * size_t(w) + size_t(x)]
                = alphas[(n + seed) % std::size(alphas)] << 24 | (n * 2654435761u >> 8);
        }
    return dib;
}

} // namespace qn::test
