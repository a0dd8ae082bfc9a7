/*
 * Draws the preview button's picture into a bitmap and maps button points back to image pixels.
 * DrawPreviewPicture fills the target with the background and copies the image centred on it. In
 * navigator mode below 32-bit depth it copies pixel by pixel as a save would keep them; otherwise
 * it blends the image onto the background at full opacity. It then frames the image and adds a
 * two-tone border.
 */
#include "image/PreviewPicture.h"

#include "image/Blend.h"
#include "image/ColorValue.h"
#include "image/Dib.h"

#include <algorithm>

namespace {

// A GDI colour with delta added to each channel, as a colour word.
uint32_t Offset(COLORREF color, int delta)
{
    const uint32_t argb = SwapRedBlue(color & 0x00FFFFFFu);
    uint32_t out = 0xFF000000u;
    // Each colour byte moves on its own and is clamped, so white with -48 gives 207 in every
    // channel and black with +48 gives 48.
    for (int shift = 0; shift <= 16; shift += 8)
        out |= uint32_t(std::clamp(int((argb >> shift) & 0xFF) + delta, 0, 255)) << shift;
    return out;
}

// A pixel as the save in the current depth keeps it, over the preview's background.
uint32_t AsSaved(uint32_t pixel, uint32_t background, const SPreviewPicture& p)
{
    const int alpha = int(pixel >> 24);
    // With an alpha level of 128, alpha 127 shows the background and alpha 128 keeps the pixel.
    if (alpha < p.alphaLevel)
        return background;
    if (p.currentDepth < 8)
        return pixel | 0xFF000000u;
    return BlendColors(p.matteColor | 0xFF000000u, pixel) | 0xFF000000u;
}

// The bottom and right edges are drawn last, so where edges share a pixel the second colour wins.
void Outline(CDib* target, int left, int top, int right, int bottom, uint32_t topLeft, uint32_t bottomRight)
{
    target->FillRectSolid(left, top, right, top, topLeft);
    target->FillRectSolid(left, top, left, bottom, topLeft);
    target->FillRectSolid(left, bottom, right, bottom, bottomRight);
    target->FillRectSolid(right, top, right, bottom, bottomRight);
}

} // namespace

void DrawPreviewPicture(CDib* target, int width, int height, const SPreviewPicture& p)
{
    if (!target->Create(width, height, true))
        return;
    // A COLORREF keeps red in its low byte; the swap gives the pixel word's order, and the top
    // byte makes the background opaque.
    const uint32_t background = 0xFF000000u | SwapRedBlue(p.background & 0x00FFFFFFu);
    target->Fill(background);
    const CDib* image = p.image;
    if (p.mainWindow && image && image->GetWidth() > 0) {
        const int w = image->GetWidth();
        const int h = image->GetHeight();
        CDib work;
        if (work.Create(w, h, true)) {
            work.Fill(background);
            if (!p.navigator || p.currentDepth == 32) {
                work.AlphaBlendOpacity(image, 255);
            } else {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        work.GetPixels()[size_t(y) * size_t(work.GetStride()) + size_t(x)]
                            = AsSaved(image->GetPixels()[size_t(y) * size_t(image->GetStride()) + size_t(x)],
                                background, p);
            }
            // This is negative when the image is larger than the button. Division truncates: a
            // 50-wide button and a 21-wide image give a left of 14.
            const int left = (width - w) / 2;
            const int top = (height - h) / 2;
            // Larger than the button: the visible part only.
            for (int y = std::max(0, top); y < std::min(height, top + h); ++y)
                for (int x = std::max(0, left); x < std::min(width, left + w); ++x)
                    target->GetPixels()[size_t(y) * size_t(target->GetStride()) + size_t(x)]
                        = work.GetPixels()[size_t(y - top) * size_t(work.GetStride()) + size_t(x - left)];
            if (p.frame)
                Outline(target, left - 1, top - 1, left + w, top + h, Offset(p.background, -32), Offset(p.background, -32));
        }
    }
    // The top and left edges are 48 darker than the background and the other two 48 lighter, which
    // gives the sunken border.
    Outline(target, 0, 0, width - 1, height - 1, Offset(p.background, -48), Offset(p.background, 48));
}

// With a 100-wide client and a 40-wide image the offset is 30, so x 10 clamps to 0 and x 95 clamps
// to 39. An empty image always gives 0.
POINT PreviewClientToImage(int x, int y, int clientWidth, int clientHeight, int imageWidth, int imageHeight)
{
    // The image is drawn with its top-left pixel at ((clientWidth - imageWidth) / 2, ...): the
    // point's offset from there is the pixel under it.
    return { std::clamp(x - (clientWidth - imageWidth) / 2, 0, std::max(0, imageWidth - 1)),
        std::clamp(y - (clientHeight - imageHeight) / 2, 0, std::max(0, imageHeight - 1)) };
}
