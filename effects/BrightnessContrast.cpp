/*
 * Reads and writes the three slider values, and applies them inside the clip rectangle in two
 * optional passes: lightness moved and scaled in CColorValue's HSL model, then a per-channel
 * contrast stretch around the mean lightness MeanLightness works out first. Pixels with alpha 0
 * are left out both when the mean is counted and when pixels change.
 */
#include "effects/BrightnessContrast.h"

#include "effects/PixelArea.h"
#include "image/ColorValue.h"
#include "platform/AppProfile.h"

#include <algorithm>
#include <array>

namespace {

constexpr double kSliderScale = 100.0;
// Raising contrast stretches three times as fast as lowering it flattens.
constexpr double kRaiseStretch = 3.0;
// Lightness is counted in tenths: buckets 0..10.
constexpr int kBuckets = 11;
// Lightness 0..1 times this gives the bucket index; for example 0.47 gives 4.7, truncated to
// bucket 4.
constexpr double kBucketWidth = 10.0;

// A missing entry reads as 0, the neutral slider; a stored one is brought into -100..100.
int ReadValue(const char* entry)
{
    return ReadProfileInt(
        kBrightnessContrastSection, entry, 0, kBrightnessContrastMin, kBrightnessContrastMax);
}

// CColorValue's lightness, (max + min) / 510, without the hue and saturation it also works out.
double Lightness(uint32_t pixel)
{
    const int r = RedOf(pixel), g = GreenOf(pixel), b = BlueOf(pixel);
    return (std::max({ r, g, b }) + std::min({ r, g, b })) / 510.0;
}

// Example: channel 200, mean 128 and factor 2 give 272, cut to 255; factor 0.5 gives 36 + 128 =
// 164.
uint32_t Contrasted(uint32_t channel, double mean, double factor)
{
    const double v = (double(channel) - mean) * factor + mean;
    return v >= 255.0 ? 255u : v <= 0.0 ? 0u : uint32_t(v);
}

} // namespace

SBrightnessContrast ReadBrightnessContrast()
{
    return { ReadValue("Brightness"), ReadValue("Intensity"), ReadValue("Contrast") };
}

void WriteBrightnessContrast(const SBrightnessContrast& values)
{
    WriteProfileInt(kBrightnessContrastSection, "Brightness", values.brightness);
    WriteProfileInt(kBrightnessContrastSection, "Intensity", values.intensity);
    WriteProfileInt(kBrightnessContrastSection, "Contrast", values.contrast);
}

// Example: contrast 50 gives 1.5, stretched to 2.5; contrast -50 gives 0.5, left as it is; 100
// gives 2, stretched to 4.
double ContrastFactor(int contrast)
{
    const double factor = contrast / kSliderScale + 1.0;
    return factor > 1.0 ? (factor - 1.0) * kRaiseStretch + 1.0 : factor;
}

double MeanLightness(const CDib& image)
{
    std::array<int64_t, kBuckets> counts {};
    const RECT area = ClipArea(image);
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = image.GetPixels() + size_t(y) * size_t(image.GetStride());
        for (int x = area.left; x < area.right; ++x)
            if (row[x] >= 0x01000000)
                ++counts[size_t(std::clamp(int(Lightness(row[x]) * kBucketWidth), 0, kBuckets - 1))];
    }
    double weighted = 0;
    int64_t total = 0;
    for (int k = 0; k < kBuckets; ++k) {
        weighted += k / kBucketWidth * double(counts[size_t(k)]);
        total += counts[size_t(k)];
    }
    // Each bucket counts as its lower bound k / 10, so the mean is rounded down; all pixels in
    // bucket 4 give 0.4 x 255 = 102.
    return total ? weighted / double(total) * 255.0 : 0.0;
}

void AdjustBrightnessContrast(CDib& image, const SBrightnessContrast& values)
{
    const double shift = values.brightness / kSliderScale;
    const double scale = 1.0 + values.intensity / kSliderScale;
    const double factor = ContrastFactor(values.contrast);
    // Sliders at 0 are left out, not recomputed: the way through HSL and back
    // rounds, and (v - mean) + mean need not give v again in floating point.
    const bool lighten = values.brightness != 0 || values.intensity != 0;
    const bool contrast = values.contrast != 0;
    if (!lighten && !contrast)
        return;
    // The mean is taken from the image before any lightening, and only when contrast is used.
    const double mean = contrast ? MeanLightness(image) : 0.0;
    const RECT area = ClipArea(image);
    // Icons repeat colours along their rows: one result serves a run of equal pixels.
    uint32_t lastIn = 0, lastOut = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = image.GetPixels() + size_t(y) * size_t(image.GetStride());
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t in = row[x];
            if (in < 0x01000000)
                continue;
            // lastIn starts at 0, which no visible pixel can equal, so the first visible pixel is
            // always worked out.
            if (in == lastIn) {
                row[x] = lastOut;
                continue;
            }
            uint32_t color = in & 0x00FFFFFF;
            if (lighten) {
                // The model takes a COLORREF, so red and blue are swapped on the way in and back
                // out.
                CColorValue value(SwapRedBlue(color));
                value.SetLightness((value.GetLightness() + shift) * scale);
                color = SwapRedBlue(value.GetColorRef());
            }
            if (contrast)
                color = Contrasted(RedOf(color), mean, factor) << 16
                    | Contrasted(GreenOf(color), mean, factor) << 8 | Contrasted(BlueOf(color), mean, factor);
            lastIn = in;
            lastOut = (in & 0xFF000000) | color;
            row[x] = lastOut;
        }
    }
}
