/*
 * Builds the pixel buffers of CIconInfo thumbnails: m_nWidth × m_nHeight 32-bit words in rows with
 * no padding, laid over a background a shade darker than the window colour. DecodeIconInfoImage
 * decodes an image block and hands it to SetIconInfoPixels, which fills the buffer and drops
 * m_blockData. CopyIconInfo gives a copy its own buffer, and IconInfoToDib writes a buffer back
 * into a CDib.
 */
#include "iconfiles/IconInfo.h"

#include "iconfiles/IconFile.h"
#include "image/ColorValue.h"
#include "image/Dib.h"

#include <algorithm>

namespace {

// Thumbnails sit a shade darker than the window so that they read as a frame.
constexpr int kThumbnailShade = 24;

// Lowers each of the colour's three low bytes by kThumbnailShade, stopping at 0: channels 255,
// 240, 10 become 231, 216, 0, which then go through SwapRedBlue.
uint32_t ThumbnailBackground(COLORREF windowColor)
{
    uint32_t darker = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int channel = std::max(static_cast<int>(windowColor >> shift & 0xFF) - kThumbnailShade, 0);
        darker |= static_cast<uint32_t>(channel) << shift;
    }
    return SwapRedBlue(darker); // alpha byte 0
}

} // namespace

void SetIconInfoPixels(CIconInfo& info, const CDib& image, COLORREF windowColor)
{
    info.m_pPixels.reset();
    info.m_blockData.reset(); // the pixels are no longer those of a block read
    // The buffers are cleared first, so an info of zero or negative size ends with no pixels.
    if (info.m_nWidth <= 0 || info.m_nHeight <= 0)
        return;
    const size_t width = static_cast<size_t>(info.m_nWidth);
    const size_t count = width * static_cast<size_t>(info.m_nHeight);
    info.m_pPixels = std::make_unique_for_overwrite<uint32_t[]>(count); // every word is set below
    const uint32_t background = ThumbnailBackground(windowColor);
    uint32_t* out = info.m_pPixels.get();
    // Filling first means that pixels outside the image or its clip rectangle, fully transparent
    // ones, and every pixel of an image without pixels all show the background.
    std::fill_n(out, count, background);
    const uint32_t* pixels = image.GetPixels();
    if (!pixels)
        return;
    // The image's pixels inside its clip rectangle; the others, and those of alpha 0, stay background.
    const RECT& clip = image.m_clipRect;
    // The clip rectangle is cut to 0 on the left and top, and to the smaller of the image's and
    // the info's size on the right and bottom, so neither buffer is indexed past its end.
    const int left = std::max(clip.left, 0), top = std::max(clip.top, 0);
    const int right = std::min({ clip.right, image.GetWidth(), info.m_nWidth });
    const int bottom = std::min({ clip.bottom, image.GetHeight(), info.m_nHeight });
    const size_t stride = static_cast<size_t>(image.GetStride());
    // Any nonzero alpha copies the pixel as it is, with no blending over the background.
    for (int y = top; y < bottom; ++y) {
        const uint32_t* from = pixels + static_cast<size_t>(y) * stride;
        uint32_t* to = out + static_cast<size_t>(y) * width;
        for (int x = left; x < right; ++x)
            if (from[x] >> 24)
                to[x] = from[x];
    }
}

void DecodeIconInfoImage(CIconInfo& info, ByteSpan data, COLORREF windowColor, int maxSide)
{
    // Every field the decode sets is zeroed first, so a block that fails to decode leaves an info
    // with no size, depth or pixels.
    info.m_pPixels.reset();
    info.m_blockData.reset();
    info.m_nBitCount = 0;
    info.m_nWidth = 0;
    info.m_nHeight = 0;
    CDib image;
    const int bits = DecodeIconImage(data, image, maxSide);
    if (bits == 0)
        return;
    info.m_nWidth = image.GetWidth();
    info.m_nHeight = image.GetHeight();
    info.m_nBitCount = bits;
    SetIconInfoPixels(info, image, windowColor);
}

std::unique_ptr<CIconInfo> CopyIconInfo(const CIconInfo& from)
{
    auto info = std::make_unique<CIconInfo>();
    info->m_strFileName = from.m_strFileName;
    info->m_strFolder = from.m_strFolder;
    info->m_nIndex = from.m_nIndex;
    info->m_nImage = from.m_nImage;
    info->m_nCount = from.m_nCount;
    info->m_nWidth = from.m_nWidth;
    info->m_nHeight = from.m_nHeight;
    info->m_nKind = from.m_nKind;
    info->m_nHotspotX = from.m_nHotspotX;
    info->m_nHotspotY = from.m_nHotspotY;
    info->m_nBitCount = from.m_nBitCount;
    info->m_nDataOffset = from.m_nDataOffset;
    info->m_nDataSize = from.m_nDataSize;
    info->m_blockData = from.m_blockData;
    info->m_groupEntry = from.m_groupEntry;
    if (from.m_pPixels) {
        // The count relies on m_pPixels holding exactly m_nWidth × m_nHeight words, as
        // SetIconInfoPixels allocates it.
        const size_t count = static_cast<size_t>(from.m_nWidth) * static_cast<size_t>(from.m_nHeight);
        info->m_pPixels = std::make_unique_for_overwrite<uint32_t[]>(count);
        std::copy_n(from.m_pPixels.get(), count, info->m_pPixels.get());
    }
    return info;
}

void IconInfoToDib(CDib* dst, const CIconInfo* info)
{
    if (!dst || !info || !info->m_pPixels || info->m_nWidth < 1 || info->m_nHeight < 1)
        return;
    const RECT saved = dst->m_clipRect;
    // The clip is widened to the whole destination for the copy and restored afterwards, so the
    // caller's clip does not limit which pixels are written.
    dst->m_clipRect = { 0, 0, dst->GetWidth(), dst->GetHeight() };
    // Every word is written, background included, so transparent areas come out in the thumbnail's
    // background colour.
    for (int y = 0; y < info->m_nHeight; ++y)
        for (int x = 0; x < info->m_nWidth; ++x)
            dst->SetPixel(x, y,
                info->m_pPixels[static_cast<size_t>(y) * static_cast<size_t>(info->m_nWidth)
                    + static_cast<size_t>(x)]);
    dst->m_clipRect = saved;
}
