/*
 * Builds ICC profiles in memory with Little CMS for the colour management tests: plain sRGB, and a
 * CMYK output profile whose A-to-B table sends every CMYK grid point through a simple formula to
 * RGB and then to Lab. The sampler gets its RGB-to-Lab transform through the cargo pointer. Both
 * builders call cmsSaveProfileToMem twice, first for the size and then for the bytes, and close
 * every handle they opened before returning.
 */
#pragma once

// ICC profiles made in code for the colour-management tests: a CMYK profile whose
// colours are easy to tell from the plain formula's (cyan and yellow swap places).

#include <cstdint>
#include <lcms2.h>
#include <vector>

namespace qn::test {

// Called by cmsStageSampleCLut16bit for each grid node: in holds four 16-bit inputs, out receives
// Lab in 16-bit encoding, and returning 1 lets sampling go on.
inline int swappedCmykSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    auto rgbToLab = static_cast<cmsHTRANSFORM>(cargo);
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    // Red follows y and blue follows c: pure cyan (c = 1, the rest 0) gives RGB (1, 1, 0), which
    // is yellow.
    const double rgb[3] = { (1 - y) * (1 - k), (1 - m) * (1 - k), (1 - c) * (1 - k) };
    cmsCIELab lab;
    cmsDoTransform(rgbToLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

inline std::vector<uint8_t> SwappedCmykProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Converts RGB doubles in 0..1 to Lab doubles, as the sampler needs.
    cmsHTRANSFORM rgbToLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    // A version 4 header, to match the v4 Lab encoding that cmsFloat2LabEncoded produces.
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    // 9 grid points on each of 4 inputs give 9^4 = 6561 nodes with 3 outputs each.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, swappedCmykSampler, rgbToLab, 0);
    // Identity tone curves (nullptr) on both sides of the table; the pipeline owns every stage
    // inserted into it.
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, clut);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(p, cmsSigAToB0Tag, lut);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsUInt32Number size = 0;
    // With a null buffer this call only reports the size needed.
    cmsSaveProfileToMem(p, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(p, bytes.data(), &size);
    // cmsWriteTag stored its own copy, so freeing the pipeline here also frees the table it owns.
    cmsPipelineFree(lut);
    cmsCloseProfile(p);
    cmsDeleteTransform(rgbToLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return bytes;
}

inline std::vector<uint8_t> SrgbProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(srgb, bytes.data(), &size);
    cmsCloseProfile(srgb);
    return bytes;
}

} // namespace qn::test
