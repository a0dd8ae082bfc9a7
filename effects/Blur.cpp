/*
 * Keeps the blur level and alpha lock in the profile between runs, falling back to SBlurValues'
 * defaults, and hands them to the image's own blur.
 */
#include "effects/Blur.h"

#include "platform/AppProfile.h"

#include <algorithm>

SBlurValues ReadBlurValues()
{
    const SBlurValues defaults;
    return { ReadProfileInt(kBlurSection, "Level", defaults.level, 0, kBlurLevelMax),
        ReadProfileFlag(kBlurSection, "Lock", defaults.lock) };
}

void WriteBlurValues(const SBlurValues& values)
{
    WriteProfileInt(kBlurSection, "Level", values.level);
    WriteProfileInt(kBlurSection, "Lock", values.lock ? 1 : 0);
}

void BlurImage(CPaintDib& image, const SBlurValues& values)
{
    // The blur keeps to the clip rectangle itself.
    image.Blur(values.level, values.lock);
}
