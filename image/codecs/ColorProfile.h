#pragma once

// Colour management shared by the JPEG and TIFF readers: samples described by an
// ICC profile are converted to sRGB colour words with Little CMS. While Little CMS
// cannot be loaded (Lcms2() in CodecLibraries.h says why) no transform is made and
// no default profile is set; the readers refuse files whose profile they need.

#include <cstddef>
#include <cstdint>
#include <span>

// Little CMS profile handle of the source profile for pictures without one of
// their own; null unless CDib::SetDefaultIccProfile set it.
using IccProfileHandle = void*;
extern IccProfileHandle g_defaultIccProfile;

// A conversion of 8-bit samples (1 grey, 3 RGB or 4 CMYK channels per pixel) to
// sRGB colour words. Empty when the profile cannot describe such samples.
class SrgbTransform
{
public:
    SrgbTransform() = default;
    ~SrgbTransform();
    SrgbTransform(SrgbTransform&& other) noexcept;
    SrgbTransform& operator=(SrgbTransform&& other) noexcept;
    SrgbTransform(const SrgbTransform&) = delete;
    SrgbTransform& operator=(const SrgbTransform&) = delete;

    // From an embedded profile. invertedCmyk: CMYK samples stored inverted (Adobe's way).
    static SrgbTransform FromIcc(std::span<const uint8_t> icc, int channels, bool invertedCmyk);
    // From g_defaultIccProfile, when it is set and describes such samples.
    static SrgbTransform FromDefaultProfile(int channels, bool invertedCmyk);

    explicit operator bool() const { return m_transform != nullptr; }
    // Converts count pixels; every result is opaque.
    void Apply(const uint8_t* samples, uint32_t* colours, size_t count) const;

private:
    static SrgbTransform fromProfile(void* profile, int channels, bool invertedCmyk);
    void* m_transform = nullptr;
};
