#pragma once

// The 4000 x 3000 picture the resampling benchmarks share, so that their times
// compare: opaque gradients over both directions with a little noise, as a
// photograph's pixels vary.

#include "image/Dib.h"

#include <random>

inline CDib MakeBenchPhoto(bool memoryOnly)
{
    CDib d;
    d.Create(4000, 3000, memoryOnly);
    std::mt19937 random(1);
    uint32_t* p = d.GetPixels();
    for (int y = 0; y < 3000; ++y)
        for (int x = 0; x < 4000; ++x)
            p[size_t(y) * 4000 + size_t(x)] = 0xFF000000 | (uint32_t(x * 255 / 3999) << 16)
                | (uint32_t(y * 255 / 2999) << 8) | (random() & 0x3F);
    return d;
}
