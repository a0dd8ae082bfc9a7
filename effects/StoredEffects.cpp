/*
 * Reads and writes the stored smart blur and aqua settings. Each read falls back to the struct's
 * default and bounds a percent from its minimum up to 100, and colours are stored as their RGB
 * bits only.
 */
#include "effects/StoredEffects.h"

#include "platform/AppProfile.h"

#include <algorithm>

namespace {

// The upper bound is always 100, and the lower bound is 0 unless given.
int ReadPercent(const char* section, const char* key, int fallback, int min = 0)
{
    return ReadProfileInt(section, key, fallback, min, 100);
}

} // namespace

SSmartBlurValues ReadSmartBlurValues()
{
    const SSmartBlurValues defaults;
    // The threshold is stored under "Dither" and bounded to 1..100.
    return { ReadPercent(kSmartBlurSection, "Level", defaults.level),
        ReadPercent(kSmartBlurSection, "Dither", defaults.threshold, 1) };
}

void WriteSmartBlurValues(const SSmartBlurValues& values)
{
    WriteProfileInt(kSmartBlurSection, "Level", values.level);
    WriteProfileInt(kSmartBlurSection, "Dither", values.threshold);
}

SAquaValues ReadAquaValues()
{
    const SAquaValues defaults;
    // The braces fill SAquaValues in field order, so this list must follow the struct's order.
    return { ReadPercent(kAquaSection, "Light intensity", defaults.lightIntensity),
        ReadPercent(kAquaSection, "Light size", defaults.lightSize, kAquaLightSizeMin),
        ReadPercent(kAquaSection, "Reflex intensity", defaults.reflexIntensity),
        ReadPercent(kAquaSection, "Shadow intensity", defaults.shadowIntensity),
        ReadProfileColour(kAquaSection, "Color", defaults.color),
        ReadProfileFlag(kAquaSection, "Sphere mode", defaults.sphere) };
}

void WriteAquaValues(const SAquaValues& values)
{
    WriteProfileInt(kAquaSection, "Light intensity", values.lightIntensity);
    WriteProfileInt(kAquaSection, "Light size", values.lightSize);
    WriteProfileInt(kAquaSection, "Reflex intensity", values.reflexIntensity);
    WriteProfileInt(kAquaSection, "Shadow intensity", values.shadowIntensity);
    // Only the RGB bits of the colour are stored.
    WriteProfileInt(kAquaSection, "Color", int(values.color & 0x00FFFFFF));
    WriteProfileInt(kAquaSection, "Sphere mode", values.sphere ? 1 : 0);
}
