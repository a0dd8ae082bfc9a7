/*
 * Reads, writes and applies the stored settings of the three 3 x 3 convolution effects.
 * ConvolveArea is the shared step: it takes the clip area, returns early when that area is empty
 * or the strength is not positive, and passes the kernel to the image's convolution with the
 * strength capped at kKernelLevelMax. Emboss follows its convolution with a lightness pass over
 * the same area, while sharpen is the convolution alone. The two mask-entry helpers turn typed
 * text into numbers, one for the preview and one for storage.
 */
#include "effects/Kernels.h"

#include "effects/PixelArea.h"
#include "image/ColorValue.h"
#include "platform/AppProfile.h"
#include "support/TypedNumber.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool ReadSwitch(const char* section, const char* key, bool fallback)
{
    return ReadProfileFlag(section, key, fallback);
}

int ReadLevel(const char* section, const char* key, int fallback, int min, int max)
{
    return ReadProfileInt(section, key, fallback, min, max);
}

} // namespace

void ConvolveArea(CPaintDib& image, const Kernel3& kernel, int strength, bool keepAlpha)
{
    const RECT area = ClipArea(image);
    // A strength of 0 or below, or a clip area with no width or height (a clip rectangle wholly
    // outside the image, for example), leaves the image untouched.
    if (strength <= 0 || area.right <= area.left || area.bottom <= area.top)
        return;
    // The area's right and bottom are exclusive, so the last column and row are passed: left 0 and
    // right 10 send columns 0..9. A strength above 255 is lowered to 255.
    image.ConvolveRect(area.left, area.top, area.right - 1, area.bottom - 1, kernel.data(), kKernelSide,
        std::min(strength, kKernelLevelMax), keepAlpha);
}

SCustomBlurValues ReadCustomBlurValues()
{
    SCustomBlurValues values;
    // Every key falls back to the struct's default when it is read.
    values.level = ReadLevel(kCustomBlurSection, "Level", values.level, 0, kKernelLevelMax);
    values.lock = ReadSwitch(kCustomBlurSection, "Lock", values.lock);
    // Entries live under the keys mask.0 to mask.8, and the full int range is allowed, so any
    // stored whole number is kept as it is.
    for (int k = 0; k < kKernelEntries; ++k)
        values.mask[size_t(k)] = ReadProfileInt(kCustomBlurSection, "mask." + std::to_string(k),
            values.mask[size_t(k)], std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return values;
}

void WriteCustomBlurValues(const SCustomBlurValues& values)
{
    for (int k = 0; k < kKernelEntries; ++k)
        WriteProfileInt(kCustomBlurSection, "mask." + std::to_string(k), values.mask[size_t(k)]);
    WriteProfileInt(kCustomBlurSection, "Level", values.level);
    // Lock is stored as 1 or 0.
    WriteProfileInt(kCustomBlurSection, "Lock", values.lock ? 1 : 0);
}

double MaskEntryValue(std::string_view text)
{
    // from_chars accepts neither leading whitespace nor a plus sign, so both are dropped first: "
    // +2.5" gives 2.5.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    // from_chars reads the same decimal form whatever the locale.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // Empty text, a parse error, an out-of-range result, an infinity or a NaN all give 0. Text
    // after the number is ignored, so "3x" gives 3.
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

int StoredMaskEntry(std::string_view text)
{
    return ReadTypedNumber(text);
}

SEmbossValues ReadEmbossValues()
{
    const SEmbossValues defaults;
    // Depth is bounded to 0..kKernelLevelMax and brightness to -100..100.
    return { ReadLevel(kEmbossSection, "Depth", defaults.depth, 0, kKernelLevelMax),
        ReadLevel(kEmbossSection, "Brightness", defaults.brightness, -100, 100) };
}

void WriteEmbossValues(const SEmbossValues& values)
{
    WriteProfileInt(kEmbossSection, "Brightness", values.brightness);
    WriteProfileInt(kEmbossSection, "Depth", values.depth);
}

void EmbossImage(CPaintDib& image, const SEmbossValues& values)
{
    // The convolution runs first, with alpha kept, so the lightness pass below works on the
    // embossed colours. Depth 0 skips it, and only the shift applies.
    ConvolveArea(image, kEmbossKernel, values.depth, true);
    // Brightness 35 becomes a lightness offset of 0.35.
    const double shift = values.brightness / 100.0;
    const RECT area = ClipArea(image);
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = image.GetPixels() + size_t(y) * size_t(image.GetStride());
        for (int x = area.left; x < area.right; ++x) {
            // Fully transparent pixels keep their word as it is.
            if (row[x] >> 24 == 0)
                continue;
            CColorValue colour(row[x] & 0x00FFFFFF);
            // Hue and saturation are set to 0, so only the lightness carries the relief.
            colour.SetHls(0, colour.GetLightness() + shift, 0);
            // Alpha comes from the original word; only the colour bits come from the converted
            // value.
            row[x] = (row[x] & 0xFF000000) | (colour.GetColorRef() & 0x00FFFFFF);
        }
    }
}

SSharpenValues ReadSharpenValues()
{
    const SSharpenValues defaults;
    return { ReadLevel(kSharpenSection, "Level", defaults.level, 0, kKernelLevelMax),
        ReadSwitch(kSharpenSection, "Lock", defaults.lock) };
}

void WriteSharpenValues(const SSharpenValues& values)
{
    WriteProfileInt(kSharpenSection, "Level", values.level);
    WriteProfileInt(kSharpenSection, "Lock", values.lock ? 1 : 0);
}

void SharpenImage(CPaintDib& image, const SSharpenValues& values)
{
    // Lock is passed as keepAlpha.
    ConvolveArea(image, kSharpenKernel, values.level, values.lock);
}
