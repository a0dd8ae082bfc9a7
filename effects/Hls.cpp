/*
 * Keeps the HLS shift and the colorize colour in the profile and applies them through a shared
 * loop that replaces only the colour bits of visible pixels. ShiftHls turns the hue, raises
 * saturation and moves lightness in CColorValue, then blends toward grey for a negative
 * saturation; Colorize gives each pixel the tone's hue and saturation with a mixed lightness.
 */
#include "effects/Hls.h"

#include "effects/PixelArea.h"
#include "image/ColorValue.h"
#include "platform/AppProfile.h"

#include <algorithm>

namespace {

// Calls change(pixel) for every visible pixel in the clip rectangle; the
// result's colour is kept with the pixel's own alpha.
template<typename Change>
void ChangeVisiblePixels(CDib& image, Change change)
{
    const RECT area = ClipArea(image);
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = image.GetPixels() + size_t(y) * size_t(image.GetStride());
        for (int x = area.left; x < area.right; ++x)
            if (row[x] >> 24 != 0)
                row[x] = (row[x] & 0xFF000000) | (change(row[x]) & 0x00FFFFFF);
    }
}

} // namespace

SHlsValues ReadHlsValues()
{
    // Each value defaults to 0 and is brought into -max..max.
    const auto read = [](const char* key, int max) { return ReadProfileInt(kHlsSection, key, 0, -max, max); };
    return { read("Hue", kHueShiftMax), read("Luminance", kHlsPercentMax), read("Saturation", kHlsPercentMax) };
}

void WriteHlsValues(const SHlsValues& values)
{
    WriteProfileInt(kHlsSection, "Hue", values.hue);
    WriteProfileInt(kHlsSection, "Luminance", values.luminance);
    WriteProfileInt(kHlsSection, "Saturation", values.saturation);
}

void ShiftHls(CDib& image, const SHlsValues& values)
{
    const double l = values.luminance / 100.0;
    const double s = values.saturation / 100.0;
    ChangeVisiblePixels(image, [&](uint32_t pixel) {
        CColorValue colour(pixel & 0x00FFFFFF);
        colour.SetHue(colour.GetHue() + values.hue);
        // Only a positive saturation goes through the model; a negative one is blended in
        // afterwards.
        if (s > 0)
            colour.SetSaturation(colour.GetSaturation() + s);
        colour.SetLightness(colour.GetLightness() + l);
        uint32_t word = colour.GetColorRef() & 0x00FFFFFF;
        if (s < 0) {
            // Example: s = -0.5 and channels (200, 100, 0) give grey (6000 + 5900) / 100 = 119;
            // the first channel becomes 59.5 + 100 = 159.5, truncated to 159.
            const int grey = (30 * RedOf(word) + 59 * GreenOf(word) + 11 * BlueOf(word)) / 100;
            const auto toGrey = [&](int byte) { return uint32_t(int(grey * -s + byte * (1 + s))); };
            word = toGrey(RedOf(word)) << 16 | toGrey(GreenOf(word)) << 8 | toGrey(BlueOf(word));
        }
        return word;
    });
}

COLORREF ReadColorizeColor()
{
    return ReadProfileColour(kColorizeSection, "Color", kColorizeDefault);
}

void WriteColorizeColor(COLORREF color)
{
    // Only the three colour bytes are stored; the top byte is dropped.
    WriteProfileInt(kColorizeSection, "Color", int(color & 0x00FFFFFF));
}

void Colorize(CDib& image, COLORREF color)
{
    CColorValue tone(color & 0x00FFFFFF);
    const double hue = tone.GetHue();
    const double saturation = tone.GetSaturation();
    // A tone of lightness 0.5 leaves the mixed lightness as it is; a lighter tone raises it.
    const double lift = tone.GetLightness() - 0.5;
    ChangeVisiblePixels(image, [&](uint32_t pixel) {
        // Integer luma 0..100 weighting green, red and blue by 50, 37 and 13; white gives 50 + 37
        // + 13 = 100.
        const int luma = GreenOf(pixel) * 50 / 255 + RedOf(pixel) * 37 / 255 + BlueOf(pixel) * 13 / 255;
        // Lightness is the same whichever of red and blue the model reads first.
        CColorValue colour(pixel & 0x00FFFFFF);
        const double lightness = colour.GetLightness() * 0.8 + luma / 100.0 * 0.2 + lift;
        colour.SetHls(hue, lightness, saturation);
        // The tone's hue is a COLORREF's: back to a colour word.
        return SwapRedBlue(colour.GetColorRef());
    });
}
