/*
 * Reads, writes and applies the drop shadow and bevel settings. Both share blur, offsets and
 * transparency through ReadShape and WriteShape. Both turn a colour and a transparency into one
 * pixel word with ShadowWord and hand it to DropShadow. The bevel makes four one-axis calls, two
 * with a dark word and two with a light word.
 */
#include "effects/Shadow.h"

#include "image/ColorValue.h"
#include "image/ImageOps.h"
#include "platform/AppProfile.h"

#include <algorithm>

namespace {

// The four sliders both dialogs share, each brought into its range; values holds the defaults.
template <class Values> void ReadShape(const char* section, Values& values)
{
    values.blur = ReadProfileInt(section, "Blur", values.blur, 0, kShadowBlurMax);
    values.x = ReadProfileInt(section, "X offset", values.x, -kShadowOffsetMax, kShadowOffsetMax);
    values.y = ReadProfileInt(section, "Y offset", values.y, -kShadowOffsetMax, kShadowOffsetMax);
    // Each read falls back to the value already in values.
    values.transparency = ReadProfileInt(section, "Transparency", values.transparency, 0, kTransparencyMax);
}

template <class Values> void WriteShape(const char* section, const Values& values)
{
    WriteProfileInt(section, "Blur", values.blur);
    WriteProfileInt(section, "X offset", values.x);
    WriteProfileInt(section, "Y offset", values.y);
    WriteProfileInt(section, "Transparency", values.transparency);
}

COLORREF ReadColor(const char* section, const char* key, COLORREF fallback)
{
    return ReadProfileColour(section, key, fallback);
}

uint32_t ShadowWord(COLORREF color, int transparency)
{
    // Transparency is clamped here as well, so any stored value still gives an alpha of 0..255.
    // For example, 15 gives 85 * 255 / 100 = 216 in the top byte, above the colour in pixel order.
    return TransparencyAlpha(std::clamp(transparency, 0, kTransparencyMax)) << 24 | SwapRedBlue(color);
}

} // namespace

SShadowValues ReadShadowValues()
{
    SShadowValues values;
    ReadShape(kShadowSection, values);
    values.color = ReadColor(kShadowSection, "Color", values.color);
    values.link = ReadProfileFlag(kShadowSection, "Link", values.link);
    values.inner = ReadProfileFlag(kShadowSection, "Inner", values.inner);
    return values;
}

void WriteShadowValues(const SShadowValues& values)
{
    WriteShape(kShadowSection, values);
    // Only the RGB bits of the colour are stored.
    WriteProfileInt(kShadowSection, "Color", int(values.color & 0x00FFFFFF));
    WriteProfileInt(kShadowSection, "Link", values.link ? 1 : 0);
    WriteProfileInt(kShadowSection, "Inner", values.inner ? 1 : 0);
}

void ShadowImage(CPaintDib& image, const SShadowValues& values)
{
    DropShadow(
        &image, values.blur, values.x, values.y, ShadowWord(values.color, values.transparency), values.inner);
}

SBevelValues ReadBevelValues()
{
    SBevelValues values;
    ReadShape(kBevelSection, values);
    values.inner = ReadProfileFlag(kBevelSection, "Inner", values.inner);
    values.link = ReadProfileFlag(kBevelSection, "Link", values.link);
    values.light = ReadColor(kBevelSection, "Light color", values.light);
    values.dark = ReadColor(kBevelSection, "Dark color", values.dark);
    return values;
}

void WriteBevelValues(const SBevelValues& values)
{
    WriteShape(kBevelSection, values);
    WriteProfileInt(kBevelSection, "Inner", values.inner ? 1 : 0);
    WriteProfileInt(kBevelSection, "Link", values.link ? 1 : 0);
    WriteProfileInt(kBevelSection, "Light color", int(values.light & 0x00FFFFFF));
    WriteProfileInt(kBevelSection, "Dark color", int(values.dark & 0x00FFFFFF));
}

void BevelImage(CPaintDib& image, const SBevelValues& values)
{
    // With inner set, x 3 puts the dark shadow at -3 and the light one at +3.
    const int sign = values.inner ? -1 : 1;
    const int x = values.x * sign;
    const int y = values.y * sign;
    const uint32_t dark = ShadowWord(values.dark, values.transparency);
    const uint32_t light = ShadowWord(values.light, values.transparency);
    // Each call offsets along one axis only, and each works on the image as the previous call left
    // it.
    DropShadow(&image, values.blur, x, 0, dark, values.inner);
    DropShadow(&image, values.blur, 0, y, dark, values.inner);
    DropShadow(&image, values.blur, -x, 0, light, values.inner);
    DropShadow(&image, values.blur, 0, -y, light, values.inner);
}
