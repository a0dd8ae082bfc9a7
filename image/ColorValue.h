#pragma once

// Colour words (0xAARRGGBB, straight alpha; in memory blue, green, red, alpha)
// and GDI-shaped COLORREF values (0x00BBGGRR) meet only through SwapRedBlue.

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Exchanges the red and blue bytes and clears the top byte: a colour word becomes
// a COLORREF and a COLORREF a colour word with alpha 0.
constexpr uint32_t SwapRedBlue(uint32_t color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// The channels of a colour word.
constexpr uint8_t RedOf(uint32_t color)
{
    return uint8_t(color >> 16);
}
constexpr uint8_t GreenOf(uint32_t color)
{
    return uint8_t(color >> 8);
}
constexpr uint8_t BlueOf(uint32_t color)
{
    return uint8_t(color);
}

// Each of the three low bytes becomes 255 minus itself; the top byte is 0.
constexpr uint32_t InvertColor(uint32_t color)
{
    return ~color & 0x00FFFFFF;
}

// Per channel c1 * (1 - t') + c0 * t', truncated; t = 1 gives c0, t = 0 gives c1.
// A positive bias pushes t' toward 1 in proportion to t, a negative one toward 0
// in proportion to 1 - t. The top byte of the result is 0.
uint32_t MixColors(uint32_t c0, uint32_t c1, double t, double bias);

// The colour with green moved by one step (away from the end it would leave),
// so that it differs from the given one by the smallest visible amount.
uint32_t NudgeGreen(uint32_t color, bool up);

// A colour held both as red, green, blue bytes and as hue, saturation and
// lightness. Whichever side was written last is the truth; the other side is
// recomputed on the first read that needs it.
class CColorValue
{
public:
    // The COLORREF is kept whole: red byte 0, green byte 1, blue byte 2, and a
    // fourth byte that only the whole-word stores change.
    explicit CColorValue(COLORREF color = 0);

    COLORREF GetColorRef();
    uint32_t GetRgbValue(); // 0x00RRGGBB
    int GetRed();
    int GetGreen();
    int GetBlue();
    double GetHue();
    double GetSaturation();
    double GetLightness();
    int GetLuma();

    void SetColorRef(COLORREF color);
    void SetRgb(int red, int green, int blue);
    void SetRed(int red);
    void SetGreen(int green);
    void SetBlue(int blue);
    // Note the order: hue, lightness, saturation.
    void SetHls(double hue, double lightness, double saturation);
    void SetHue(double hue);
    void SetSaturation(double saturation);
    void SetLightness(double lightness);

    std::string ToHexString();
    bool FromHexString(const std::string& text);
    // Stored colour texts are six hexadecimal digits: a longer one holds no colour of ours.
    static constexpr size_t kMaxHexText = 64;

    void UpdateRgb();
    void UpdateHsl();
    static int HueToChannel(double m1, double m2, double hue);

private:
    void SetByte(int index, int value);
    int Byte(int index) const { return int((m_color >> (8 * index)) & 0xFF); }

    uint32_t m_color = 0;
    double m_hue = 0;
    double m_saturation = 0;
    double m_lightness = 0;
    bool m_rgbValid = true;
    bool m_hslValid = false;
};
