#include "image/Dib.h"
#include "platform/TextRasterizer.h"

namespace {

// Positions above this value select the right-and-bottom-aligned layout.
constexpr int kAlignedTextOffset = 0xFFFFFF;

} // namespace

// Only the colour bytes take the text: the alpha of every pixel stays as it was.
void CDib::DrawText(int x, int y, const std::string& text, const LOGFONT* font, uint32_t color)
{
    if (m_memoryOnly || !HasPixels() || !font)
        return;
    TextAnchor anchor = TextAnchor::TopLeft;
    if (x > kAlignedTextOffset) {
        x -= kAlignedTextOffset;
        anchor = TextAnchor::BottomRight;
    }
    const MaskSurface surface { m_pixels.data(), m_width, m_height, m_stride };
    DrawTextIntoSurface(surface, x, y, text, *font, color & 0x00FFFFFF, anchor);
}
