/*
 * Stores the opacity level and applies it as one alpha step to every visible pixel of the clip
 * area.
 */
#include "effects/Opacity.h"

#include "effects/PixelArea.h"
#include "platform/AppProfile.h"

#include <algorithm>

int ReadOpacityLevel()
{
    return ReadProfileInt(kOpacitySection, "Level", 0, kOpacityLevelMin, kOpacityLevelMax);
}

void WriteOpacityLevel(int level)
{
    WriteProfileInt(kOpacitySection, "Level", level);
}

void ChangeOpacity(CDib& image, int level)
{
    const int delta = OpacityDelta(level);
    const RECT area = ClipArea(image);
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = image.GetPixels() + size_t(y) * size_t(image.GetStride());
        for (int x = area.left; x < area.right; ++x) {
            const int alpha = int(row[x] >> 24);
            // Pixels with alpha 0 stay transparent, even at positive levels. Alpha 200 at level 50
            // (delta 127) clamps to 255.
            if (alpha != 0)
                row[x] = (row[x] & 0x00FFFFFF) | uint32_t(std::clamp(alpha + delta, 0, 255)) << 24;
        }
    }
}
