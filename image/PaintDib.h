#pragma once

// The image the editor paints on: every document image, undo snapshot and
// floating layer. A shape is first drawn into a coverage mask (an image of the
// same size, or larger while anti-aliasing) whose low byte per pixel is the
// coverage, already including the paint colour's opacity; one apply step then
// paints the colour, or the fill pattern, through the mask, honouring the clip
// rectangle and the painting options (image/PaintOptions.h).

#include "image/Dib.h"

#include <cstdint>
#include <string>
#include <vector>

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

    // Cut to the clip rectangle; without a usable fill pattern otherwise like
    // CDib::FillRect, with one painted through ApplyMask.
    void FillRect(int left, int top, int right, int bottom, uint32_t color) override;

    // Shapes, lines and text (image/PaintShapes.cpp). Each is drawn into a coverage
    // mask, supersampled while anti-aliasing, and painted through it with ApplyMask.
    // Rectangles are inclusive; points are x, y pairs; a symmetry packs the number of
    // rotated copies in its low 16 bits and a signed aspect in percent in its high 16.
    void FillEllipse(int left, int top, int right, int bottom, uint32_t color);
    void DrawEllipse(int left, int top, int right, int bottom, uint32_t color, int penWidth);
    void FillRoundRect(
        int left, int top, int right, int bottom, int cornerWidth, int cornerHeight, uint32_t color);
    void DrawRoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight,
        uint32_t color, int penWidth);
    void DrawRectangle(int left, int top, int right, int bottom, uint32_t color, int penWidth);
    void FillPolygon(int count, const double* points, uint32_t color, uint32_t symmetry);
    void DrawPolyline(int count, const double* points, uint32_t color, int penWidth, uint32_t symmetry);
    // Never supersampled: smoothed by the line's own error term.
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width);
    // While anti-aliasing, (x, y) is in mask units of 1 / level pixel.
    void DrawText(int x, int y, const std::string& text, const LOGFONT* font, uint32_t color) override;

    // Region fill from (x, y), which must lie in the clip rectangle (image/FloodFill.cpp).
    void FloodFill(int x, int y, uint32_t color);
    void FloodFillSolid(int x, int y, uint32_t color);
    void FloodFillMask(int x, int y, uint32_t marker, CPaintDib* mask, CDib* work);

    // Convolution over an inclusive rectangle in any corner order with an odd size x size
    // kernel, row-major; strength 0..255 goes from no change to the full kernel
    // (image/Convolution.cpp).
    void ConvolveRect(int left, int top, int right, int bottom, const double* kernel, int size, int strength,
        bool keepAlpha);
    void Convolve(const double* kernel, int size, int strength, bool keepAlpha);
    void BlurRect(int left, int top, int right, int bottom, int strength, bool keepAlpha);
    void Blur(int strength, bool keepAlpha);
    void BoxBlurRect(int left, int top, int right, int bottom, int size, int strength, bool keepAlpha);
    void BoxBlur(int size, int strength, bool keepAlpha);
    // Turns a coverage mask into the pass numbers at which its pixels erode away.
    void ShapeBurst();
};

// The symmetric figure of a polygon or polyline: the first point is the centre, the
// others are rotated into the given number of copies, and the first output point is
// repeated at the end. Empty when there are no copies or no point around the centre.
std::vector<double> ReplicateRotated(int count, const double* points, uint32_t symmetry);
