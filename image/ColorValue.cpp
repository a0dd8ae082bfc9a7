/*
 * Implements colour-mixing helpers and CColorValue, which keeps a COLORREF and an HSL triple with
 * a validity flag for each. Setters write one side, mark it valid and mark the other stale.
 * Getters call UpdateRgb or UpdateHsl, which recompute a side only when it is stale and then mark
 * it valid. Single-channel setters first bring their own side up to date, so the untouched
 * channels come from the latest write.
 */
#include "image/ColorValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kFullTurn = 360.0;

int ClampByte(int value)
{
    return std::clamp(value, 0, 255);
}

double Clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Moves a hue by at most one turn: 780 becomes 420 and -400 becomes 0.
double NormaliseHue(double hue)
{
    if (hue < 0)
        hue += kFullTurn;
    if (hue >= kFullTurn)
        hue -= kFullTurn;
    if (hue < 0)
        hue = 0;
    return hue;
}

int RoundToByte(double value)
{
    return ClampByte(int(std::lround(value)));
}

} // namespace

uint32_t MixColors(uint32_t c0, uint32_t c1, double t, double bias)
{
    // For example, t = 0.5 with bias 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, so channels 200 (c0) and
    // 100 (c1) mix to 100 * 0.25 + 200 * 0.75 = 175; bias -0.5 gives 0.25 and 125.
    double weight = t;
    if (bias != 0) {
        weight = t + bias * (bias > 0 ? t : 1 - t);
        weight = Clamp01(weight);
    }
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double a = double((c0 >> shift) & 0xFF);
        double b = double((c1 >> shift) & 0xFF);
        int channel = ClampByte(int(b * (1 - weight) + a * weight));
        result |= uint32_t(channel) << shift;
    }
    return result;
}

uint32_t NudgeGreen(uint32_t color, bool up)
{
    int green = int((color >> 8) & 0xFF);
    // At an end, green steps inward instead: 255 going up gives 254, and 0 going down gives 1.
    if (up)
        green = green == 255 ? 254 : green + 1;
    else
        green = green == 0 ? 1 : green - 1;
    return (color & 0x00FF00FF) | (uint32_t(green) << 8);
}

CColorValue::CColorValue(COLORREF color)
    : m_color(color)
{
}

void CColorValue::SetByte(int index, int value)
{
    // Indexes 0, 1 and 2 address red, green and blue in the COLORREF's low bytes; the value is
    // clamped to 0..255 first.
    int shift = 8 * index;
    m_color = (m_color & ~(0xFFu << shift)) | (uint32_t(ClampByte(value)) << shift);
}

COLORREF CColorValue::GetColorRef()
{
    UpdateRgb();
    return m_color;
}

uint32_t CColorValue::GetRgbValue()
{
    UpdateRgb();
    // Reorders the COLORREF bytes so that red lands in the high byte.
    return (uint32_t(Byte(0)) << 16) | (uint32_t(Byte(1)) << 8) | uint32_t(Byte(2));
}

int CColorValue::GetRed()
{
    UpdateRgb();
    return Byte(0);
}

int CColorValue::GetGreen()
{
    UpdateRgb();
    return Byte(1);
}

int CColorValue::GetBlue()
{
    UpdateRgb();
    return Byte(2);
}

double CColorValue::GetHue()
{
    UpdateHsl();
    return m_hue;
}

double CColorValue::GetSaturation()
{
    UpdateHsl();
    return m_saturation;
}

double CColorValue::GetLightness()
{
    UpdateHsl();
    return m_lightness;
}

int CColorValue::GetLuma()
{
    UpdateRgb();
    // Rec. 709 luma weights; pure green at 255 gives 182.
    return int(std::lround(0.2126 * Byte(0) + 0.7152 * Byte(1) + 0.0722 * Byte(2)));
}

void CColorValue::SetColorRef(COLORREF color)
{
    m_color = color;
    m_rgbValid = true;
    m_hslValid = false;
}

void CColorValue::SetRgb(int red, int green, int blue)
{
    SetByte(0, red);
    SetByte(1, green);
    SetByte(2, blue);
    m_rgbValid = true;
    m_hslValid = false;
}

void CColorValue::SetRed(int red)
{
    UpdateRgb();
    SetByte(0, red);
    m_hslValid = false;
}

void CColorValue::SetGreen(int green)
{
    UpdateRgb();
    SetByte(1, green);
    m_hslValid = false;
}

void CColorValue::SetBlue(int blue)
{
    UpdateRgb();
    SetByte(2, blue);
    m_hslValid = false;
}

void CColorValue::SetHls(double hue, double lightness, double saturation)
{
    m_hue = NormaliseHue(hue);
    m_lightness = Clamp01(lightness);
    m_saturation = Clamp01(saturation);
    m_hslValid = true;
    m_rgbValid = false;
}

void CColorValue::SetHue(double hue)
{
    UpdateHsl();
    m_hue = NormaliseHue(hue);
    m_rgbValid = false;
}

void CColorValue::SetSaturation(double saturation)
{
    UpdateHsl();
    m_saturation = Clamp01(saturation);
    m_rgbValid = false;
}

void CColorValue::SetLightness(double lightness)
{
    UpdateHsl();
    m_lightness = Clamp01(lightness);
    m_rgbValid = false;
}

std::string CColorValue::ToHexString()
{
    UpdateRgb();
    char text[8];
    // Eight bytes hold the six digits and the terminator; each byte is within 0..255, so it gives
    // exactly two digits.
    std::snprintf(text, sizeof text, "%02X%02X%02X", Byte(0), Byte(1), Byte(2));
    return text;
}

bool CColorValue::FromHexString(const std::string& text)
{
    unsigned red = 0, green = 0, blue = 0;
    // Each %2x reads at most two hex digits; for example, "FF8000" gives 255, 128, 0.
    if (std::sscanf(text.c_str(), "%2x%2x%2x", &red, &green, &blue) == 3) {
        SetRgb(int(red), int(green), int(blue));
        return true;
    }
    // A failed read leaves black bytes but keeps whichever side was current.
    SetByte(0, 0);
    SetByte(1, 0);
    SetByte(2, 0);
    return false;
}

void CColorValue::UpdateHsl()
{
    if (m_hslValid)
        return;
    int r = Byte(0), g = Byte(1), b = Byte(2);
    int maxValue = std::max({ r, g, b });
    int minValue = std::min({ r, g, b });
    // Lightness is the mean of the extremes on a 0..1 scale; a grey, where the maximum equals the
    // minimum, gets no hue or saturation.
    m_lightness = (maxValue + minValue) / 510.0;
    if (maxValue == minValue) {
        m_hue = 0;
        m_saturation = 0;
        m_hslValid = true;
        return;
    }
    double delta = maxValue - minValue;
    if (m_lightness <= 0.5)
        m_saturation = delta / (maxValue + minValue);
    else
        m_saturation = delta / (510 - (maxValue + minValue));
    // Worked example: 255, 128, 0 gives lightness 0.5, saturation 1, rc 0, gc 127/255 and bc 1, so
    // hue is (6 + 1 - 0.498) * 60 = 390.1, which the step below brings to 30.1.
    double rc = (maxValue - r) / delta;
    double gc = (maxValue - g) / delta;
    double bc = (maxValue - b) / delta;
    // Later tests win where two channels share the maximum (blue over green over red).
    if (r == maxValue)
        m_hue = (6 + bc - gc) * 60;
    if (g == maxValue)
        m_hue = (2 + rc - bc) * 60;
    if (b == maxValue)
        m_hue = (4 + gc - rc) * 60;
    if (m_hue >= kFullTurn)
        m_hue -= kFullTurn;
    m_hslValid = true;
}

void CColorValue::UpdateRgb()
{
    if (m_rgbValid)
        return;
    if (m_saturation == 0) {
        // With no saturation, every channel is the lightness scaled to a byte; for example, 0.5
        // gives 128.
        int grey = RoundToByte(m_lightness * 255);
        SetByte(0, grey);
        SetByte(1, grey);
        SetByte(2, grey);
        m_rgbValid = true;
        return;
    }
    // Continuing the example, lightness 0.5 and saturation 1 give m2 = 1 and m1 = 0. Red reads hue
    // 150.1 and gets 255; green reads 30.1, about halfway up the ramp, and gets 128; blue reads
    // -89.9, wrapped to 270.1, and gets 0. That restores 255, 128, 0.
    double m2 = m_lightness <= 0.5 ? m_lightness + m_saturation * m_lightness
                                   : m_lightness + m_saturation - m_saturation * m_lightness;
    double m1 = 2 * m_lightness - m2;
    SetByte(0, HueToChannel(m1, m2, m_hue + 120));
    SetByte(1, HueToChannel(m1, m2, m_hue));
    SetByte(2, HueToChannel(m1, m2, m_hue - 120));
    m_rgbValid = true;
}

int CColorValue::HueToChannel(double m1, double m2, double hue)
{
    // Wraps the hue once in either direction.
    if (hue >= kFullTurn)
        hue -= kFullTurn;
    else if (hue < 0)
        hue += kFullTurn;
    double value;
    // A trapezoid over the turn: it rises from m1 to m2 over 0..60, stays at m2 up to 180, falls
    // back to m1 by 240 and stays at m1 after that.
    if (hue < 60)
        value = m1 + (m2 - m1) * hue / 60;
    else if (hue < 180)
        value = m2;
    else if (hue < 240)
        value = m1 + (m2 - m1) * (240 - hue) / 60;
    else
        value = m1;
    return RoundToByte(value * 255);
}
