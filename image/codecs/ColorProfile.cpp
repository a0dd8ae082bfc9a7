/*
 * Builds and runs Little CMS transforms that turn 8-bit grey, RGB or CMYK samples into opaque sRGB
 * colour words, and keeps one process-wide default source profile. FromIcc opens an embedded
 * profile and FromDefaultProfile reuses g_defaultIccProfile; both go through fromProfile, which
 * checks that the channel count matches the profile's colour space before building the transform.
 * An SrgbTransform owns its handle alone: moves hand it over and the destructor deletes it.
 */
#include "image/codecs/ColorProfile.h"

#include "image/Dib.h"
#include "image/codecs/CodecLibraries.h"

#include <utility>

IccProfileHandle g_defaultIccProfile = nullptr;

namespace {

// The functions of Little CMS; a transform or profile exists only once it is loaded.
const Lcms2Functions& lcmsCalls()
{
    return Lcms2().call;
}

// Maps a channel count to a Little CMS input layout; 0 marks an unsupported count, which
// fromProfile turns into an empty transform.
cmsUInt32Number inputFormat(int channels, bool invertedCmyk)
{
    switch (channels) {
    case 1:
        return TYPE_GRAY_8;
    case 3:
        return TYPE_RGB_8;
    case 4:
        return invertedCmyk ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
    default:
        return 0;
    }
}

// True only when the profile's colour space fits the sample layout, e.g. 4 channels need a CMYK
// profile; any other channel count is false.
bool describes(cmsHPROFILE profile, int channels)
{
    const cmsColorSpaceSignature space = lcmsCalls().cmsGetColorSpace(profile);
    switch (channels) {
    case 1:
        return space == cmsSigGrayData;
    case 3:
        return space == cmsSigRgbData;
    case 4:
        return space == cmsSigCmykData;
    default:
        return false;
    }
}

} // namespace

SrgbTransform::~SrgbTransform()
{
    if (m_transform)
        lcmsCalls().cmsDeleteTransform(m_transform);
}

SrgbTransform::SrgbTransform(SrgbTransform&& other) noexcept
    : m_transform(std::exchange(other.m_transform, nullptr))
{
}

SrgbTransform& SrgbTransform::operator=(SrgbTransform&& other) noexcept
{
    // The self check matters: without it the handle would be deleted and then taken back from
    // itself.
    if (this != &other) {
        if (m_transform)
            lcmsCalls().cmsDeleteTransform(m_transform);
        m_transform = std::exchange(other.m_transform, nullptr);
    }
    return *this;
}

SrgbTransform SrgbTransform::fromProfile(void* profile, int channels, bool invertedCmyk)
{
    SrgbTransform t;
    const cmsUInt32Number format = inputFormat(channels, invertedCmyk);
    if (!profile || format == 0 || !describes(profile, channels))
        return t;
    cmsHPROFILE srgb = lcmsCalls().cmsCreate_sRGBProfile();
    if (!srgb)
        return t;
    // The output is BGRA with one 32-bit word per pixel; if creation fails the handle stays null
    // and the transform is empty.
    t.m_transform = lcmsCalls().cmsCreateTransform(profile, format, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    // The sRGB profile is needed only while the transform is built, so it is closed at once; the
    // source profile stays with the caller.
    lcmsCalls().cmsCloseProfile(srgb);
    return t;
}

SrgbTransform SrgbTransform::FromIcc(std::span<const uint8_t> icc, int channels, bool invertedCmyk)
{
    // An empty span, one too long for the 32-bit size Little CMS takes, or an unloaded library
    // gives an empty transform.
    if (icc.empty() || icc.size() > UINT32_MAX || !Lcms2().Loaded())
        return {};
    cmsHPROFILE profile = lcmsCalls().cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    if (!profile)
        return {};
    SrgbTransform t = fromProfile(profile, channels, invertedCmyk);
    lcmsCalls().cmsCloseProfile(profile);
    return t;
}

SrgbTransform SrgbTransform::FromDefaultProfile(int channels, bool invertedCmyk)
{
    // A null default profile makes fromProfile return an empty transform.
    return fromProfile(g_defaultIccProfile, channels, invertedCmyk);
}

void SrgbTransform::Apply(const uint8_t* samples, uint32_t* colours, size_t count) const
{
    if (!m_transform || count == 0)
        return;
    lcmsCalls().cmsDoTransform(m_transform, samples, colours, cmsUInt32Number(count));
    // Alpha is forced to 255 for every pixel, whatever the transform left in that byte.
    for (size_t i = 0; i < count; ++i)
        colours[i] |= 0xFF000000;
}

bool CDib::SetDefaultIccProfile(const void* data, size_t size)
{
    // The old profile is closed first, so a failed call leaves no default profile rather than the
    // previous one.
    FreeDefaultIccProfile();
    if (data && size > 0 && size <= UINT32_MAX && Lcms2().Loaded())
        g_defaultIccProfile = lcmsCalls().cmsOpenProfileFromMem(data, cmsUInt32Number(size));
    return g_defaultIccProfile != nullptr;
}

void CDib::FreeDefaultIccProfile()
{
    if (g_defaultIccProfile)
        lcmsCalls().cmsCloseProfile(g_defaultIccProfile);
    g_defaultIccProfile = nullptr;
}
