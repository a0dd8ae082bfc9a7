/*
 * Reduces an image to the fixed 16-colour palette through the library's indexed conversion, then
 * writes the palette colours back as 32-bit pixels with alpha taken from src.
 */
#include "effects/Dither.h"

#include "image/Quantizer.h"

#include <iterator>
#include <vector>

namespace {

constexpr int kFixedColors = int(std::size(kFixedPalette16));

} // namespace

bool ReduceTo16Colors(const CDib& src, CDib& dst, bool dither)
{
    const int width = src.GetWidth(), height = src.GetHeight();
    if (width < 1 || height < 1)
        return false;
    // One palette index per pixel, row after row, without the stride.
    std::vector<uint8_t> indices(size_t(width) * size_t(height));
    std::vector<RGBQUAD> palette(kFixedColors);
    if (!src.ConvertToIndexed(kFixedColors, indices, palette, false, false, dither))
        return false;
    // dst may be src: every alpha is read before the first write.
    std::vector<uint32_t> alpha(indices.size());
    // Alpha comes from src only inside its clip rectangle; elsewhere it is 0, so those pixels turn
    // transparent.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = PtInRect(src.m_clipRect, POINT { x, y })
                ? src.GetPixels()[size_t(y) * size_t(src.GetStride()) + size_t(x)] & 0xFF000000
                : 0;
    // Only a dst without pixels is created anew, at src's size.
    if (dst.GetWidth() < 1 && !dst.Create(width, height, false))
        return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            const RGBQUAD& c = palette[indices[at]];
            dst.SetPixel(x, y, alpha[at] | uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue);
        }
    }
    return true;
}
