#pragma once

// Pixel work of the canvas's image commands that the image types do not offer
// themselves: free rotation, colour inversion of an area, the drop shadow and
// the edge-preserving blur. Each works on the image it is given; choosing that
// image (floating layer, selection or whole image) and the undo step belong to
// the canvas.

#include "image/PaintDib.h"
#include "platform/WinTypes.h"

#include <cstdint>

// Turns source by degrees, clockwise on screen, into out, which is re-created
// at the size of the turned bounding box (at least 1 x 1). Each destination
// pixel takes the source pixel it comes from, truncated, so edges stay hard.
// Single precision, as the box rule was settled with. False when out cannot be
// created or the source has no pixels (out is then left empty).
bool RotateFree(const CDib& source, double degrees, CPaintDib* out);
// The same, smoothed: the source is turned at factor times its size (double
// precision) and box-averaged back down. A factor below 1 counts as 1.
bool RotateFreeSmooth(const CDib& source, double degrees, int factor, CPaintDib* out);

// 255 minus each of red, green and blue in the half-open area (cut to the
// image); alpha is kept, also on transparent pixels.
void InvertRect(CDib* image, const RECT& area);

// The shadow's 5 x 5 weights, row by row.
constexpr int kShadowKernelSize = 5;
extern const double kShadowKernel[kShadowKernelSize * kShadowKernelSize];
// Blur amounts from this on soften the shadow with a Gaussian resample
// instead of the kernel.
constexpr int kShadowGaussianFrom = 11;

// Casts the target's shape as a shadow of colour (0xAARRGGBB), offset by
// (dx, dy) and softened by blur: an outer shadow lies under the shape, an
// inner one darkens the shape's inside along its edges and keeps its alpha.
void DropShadow(CPaintDib* target, int blur, int dx, int dy, uint32_t color, bool inner);

// Blurs the half-open area over 5 x 5 neighbours, leaving out neighbours whose
// colour differs by more than threshold percent, so edges survive; strength
// 0..100 goes from no change to the full blur. Transparent neighbours and
// those outside the area or the clip rectangle do not count.
void SmartBlurRect(CDib* image, const RECT& area, int strength, int threshold);
