/*
 * Keeps the JPEG quality and greyscale flag in the profile, and shows what a save keeps by
 * encoding the image with them and decoding the bytes into a new image.
 */
#include "effects/JpegQuality.h"

#include "image/codecs/DibPicture.h"
#include "image/codecs/Jpeg.h"
#include "platform/AppProfile.h"

#include <algorithm>
#include <vector>

SJpegChoice ReadJpegChoice()
{
    const SJpegChoice defaults;
    return { ReadProfileInt(kJpegSection, "Quality", defaults.quality, kJpegQualityMin, kJpegQualityMax),
        ReadProfileFlag(kJpegSection, "Grayscale", defaults.grayscale) };
}

void WriteJpegChoice(const SJpegChoice& choice)
{
    WriteProfileInt(kJpegSection, "Quality", choice.quality);
    WriteProfileInt(kJpegSection, "Grayscale", choice.grayscale ? 1 : 0);
}

bool JpegRoundTrip(const CDib& image, const SJpegChoice& choice, CPaintDib& out)
{
    std::vector<uint8_t> bytes;
    // The encoder takes a colour flag, so greyscale is passed negated.
    if (!EncodeJpeg(ViewOf(image), &image.m_clipRect, !choice.grayscale, choice.quality, 0, bytes))
        return false;
    CPaintDib decoded;
    DibPictureSink sink(decoded, false);
    // Decoding into a local image leaves out untouched when either step fails.
    if (DecodeJpeg(bytes, sink) == 0)
        return false;
    out = std::move(decoded);
    return true;
}
