#pragma once

// The twelve gradient shapes of the fill panel: where each pixel of the 128 x 128
// gradient image lies on the strip (0 first stop, 1 last), and the image itself, which
// every gradient fill stretches over what it paints. The only place a gradient is computed.

#include <array>

class CColorGradientBarST;
class CDib;

constexpr int kGradientSide = 128;

enum EGradientType {
    kGradientLinear,
    kGradientCycle,
    kGradientRadial,
    kGradientTriangle,
    kGradientSquare,
    kGradientPentagon,
    kGradient3Star,
    kGradient4Star,
    kGradient5Star,
    kGradient3Flower,
    kGradient4Flower,
    kGradient5Flower,
    kGradientTypeCount
};

// The type combo's items, in index order.
extern const std::array<const char*, kGradientTypeCount> kGradientTypeNames;

// Where the preview was placed: the centre's offset in preview pixels, the direction of
// the linear type and the turn of the angular types, in whole degrees.
struct SGradientPlacement
{
    int offsetX = 0;
    int offsetY = 0;
    int angle = 180;
    int rotation = 0;
};

// The strip position of pixel (x, y) of the gradient image.
double GradientPosition(int type, const SGradientPlacement& placement, int x, int y);
// The gradient image: 128 x 128, straight alpha, each pixel the strip's colour at its
// position; a type outside the twelve leaves it fully transparent.
void RenderGradient(const CColorGradientBarST& bar, int type, const SGradientPlacement& placement, CDib* image);

// The preview's direction of a point dx, dy from its centre: 0 straight below, 90 to the
// right, 180 above, -90 to the left.
int PreviewAngle(int dx, int dy);
// Shift snaps to the nearest quarter, else Ctrl to the nearest odd eighth.
int SnapAngle(int angle, bool shift, bool ctrl);
