#pragma once

// The image the editor paints on: every document image, undo snapshot and
// floating layer. A shape is first drawn into a coverage mask (an image of the
// same size, or larger while anti-aliasing) whose low byte per pixel is the
// coverage, already including the paint colour's opacity; one apply step then
// paints the colour, or the fill pattern, through the mask, honouring the clip
// rectangle and the painting options (image/PaintOptions.h).

#include "image/Dib.h"

#include <cstdint>

// The mask value a shape is drawn with for a paint colour: its alpha, or 255
// for a transparent colour (which erases). Black (0) in a mask is unpainted.
constexpr uint32_t MaskCoverage(uint32_t color)
{
    const uint32_t alpha = color >> 24;
    return alpha == 0 ? 255 : alpha;
}

class CPaintDib : public CDib
{
public:
    CPaintDib() = default;
    CPaintDib(CPaintDib&&) noexcept = default;
    CPaintDib& operator=(CPaintDib&&) noexcept = default;

    // Paints the colour (or the fill pattern) through the mask inside the
    // clip rectangle, cut to limit when given. Alpha 0 erases.
    void ApplyMask(const CDib* mask, uint32_t color, const RECT* limit = nullptr);
    // The scratch-layer merge of one pixel: moves it toward the scratch
    // pixel in proportion coverage / opacity.
    void MergePixel(int x, int y, uint32_t scratchPixel, int coverage, int opacity);
    // Lowers the pixel's alpha by the coverage; the colour bytes stay.
    void ErasePixel(int x, int y, int coverage);
    // Called on a mask: paints the fill pattern into dst weighted by this
    // mask, with the mask's top-left corner at (x, y). x of kColourOnlyOffset
    // or more paints colour only (at x - kColourOnlyOffset): no destination
    // alpha changes.
    void PaintPatternThroughMask(CDib* dst, int x, int y) const;
    static constexpr int kColourOnlyOffset = 666666;

    // Half-open bounding box of the pixels inside the clip rectangle whose
    // byte (pixel >> shift) is not 0; all four -1 when there is none.
    RECT* GetBoundingBox(RECT* box, int shift) const;
    // Called on a mask F times larger than dst (F = width / dst width): each
    // dst pixel inside dst's clip rectangle (cut to limit) takes the average
    // coverage of its F x F block as an opaque grey.
    void ReduceMaskInto(CDib* dst, const RECT* limit = nullptr) const;
    // Averages F x F blocks of this image into the smaller dst (F = width /
    // dst width); nothing happens unless dst has pixels and is not wider.
    void ReduceInto(CDib* dst) const;

    // A pixel snapshot holds a copy of src's pixels but answers every query as
    // an empty image; it serves only to be restored.
    void StorePixels(const CDib* src);
    void RestorePixels(CDib* dst) const;

    // The pixel inside the clip rectangle, else 0.
    uint32_t GetPixel(int x, int y) const;

    // Without a usable fill pattern like CDib::FillRect (the clip rectangle
    // does not apply); with one through ApplyMask, so it does.
    void FillRect(int left, int top, int right, int bottom, uint32_t color) override;
};
