/*
 * Maps each pixel of the 128 x 128 gradient image to a position on the colour strip and paints the
 * image from it. RenderGradient asks GradientPosition for every pixel. The linear type blends four
 * corner values picked by the angle. The other types divide the pixel's distance from an offset
 * centre by a fixed radius, by a full turn, or by an outline radius from ShapeRadius. PreviewAngle
 * and SnapAngle turn a drag in the preview into an angle.
 */
#include "canvas/GradientFill.h"

#include "canvas/ColorGradientBarST.h"
#include "image/Dib.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const std::array<const char*, kGradientTypeCount> kGradientTypeNames { "Linear", "Cycle", "Radial", "Triangle",
    "Square", "Pentagon", "3-Star", "4-Star", "5-Star", "3-Flower", "4-Flower", "5-Flower" };

namespace {

constexpr double kPi = std::numbers::pi;
// The edge of the 128-pixel image: positions run over 0..127.
constexpr double kLastPixel = kGradientSide - 1;

double LinearPosition(int angle, int x, int y)
{
    const int a = std::clamp(angle, -180, 180);
    // The fraction of the current quarter turn. Negative angles are shifted by 180 first, so %
    // never sees a negative operand. At 45, f is 0.5 and the corners become 1, 0.5, 0.5 and 0, so
    // the centre pixel gets about 0.5.
    const double f = a >= 0 ? double(a % 90) / 90.0 : double((a + 180) % 90) / 90.0;
    double tl, tr, bl, br;
    if (a >= 0 && a < 90) {
        tl = 1, tr = 1 - f, bl = f, br = 0;
    } else if (a >= 90 && a < 180) {
        tl = 1 - f, tr = 0, bl = 1, br = f;
    } else if (a == 180) {
        // At 180 the top corners are 0 and the bottom ones 1, so the position is just y / 127.
        tl = 0, tr = 0, bl = 1, br = 1;
    } else if (a < -90) {
        tl = 0, tr = f, bl = 1 - f, br = 1;
    } else {
        tl = f, tr = 1, bl = 0, br = 1 - f;
    }
    const double u = x / kLastPixel;
    const double v = y / kLastPixel;
    return (1 - u) * (1 - v) * tl + u * (1 - v) * tr + (1 - u) * v * bl + u * v * br;
}

// The outline's distance from the centre in direction phi (degrees) for the shaped types.
double ShapeRadius(int type, double phi)
{
    const double rad = phi * kPi / 180;
    if (type <= kGradientPentagon) {
        const int n = type;
        // Triangle to pentagon: n is the side count. The radius runs from 63 where the sine peaks
        // to 63 + k / 2 where it is zero, for example 63 to about 83.5 for the square.
        const double k = ((5 - n) * 0.3 + 0.35) * 63;
        return 63 + k * (0.5 - 0.5 * std::abs(std::sin(rad * n * 0.5)));
    }
    if (type <= kGradient5Star) {
        const int n = type - 3;
        constexpr double kDepth[] = { 88.9, 76.2, 63.5 };
        return 127 - kDepth[n - 3] * std::sqrt(std::sqrt(std::abs(std::sin(rad * n * 0.5))));
    }
    const int m = type - 6;
    return 63 + 31.5 * (0.5 + 0.5 * std::sin(rad * m));
}

} // namespace

double GradientPosition(int type, const SGradientPlacement& placement, int x, int y)
{
    if (type == kGradientLinear)
        return LinearPosition(placement.angle, x, y);
    // Each offset unit moves the centre 1.5 pixels, truncated: an offset of 3 puts it at 68.
    const int cx = kGradientSide / 2 + (3 * placement.offsetX) / 2;
    const int cy = kGradientSide / 2 + (3 * placement.offsetY) / 2;
    const int dx = cx - x;
    const int dy = cy - y;
    const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (type == kGradientCycle)
        return std::min(1.0, d / (63 * std::numbers::sqrt2));
    double theta = 0;
    if (dx != 0 || dy != 0)
        theta = std::atan2(double(dy), double(dx)) * 180 / kPi + 180;
    else if (type == kGradientRadial)
        theta = 359;
    double phi = theta + placement.rotation;
    if (phi < 0)
        phi += 360;
    else if (phi > 360)
        phi -= 360;
    if (type == kGradientRadial)
        return phi / 360;
    return std::min(1.0, d / ShapeRadius(type, phi));
}

void RenderGradient(const CColorGradientBarST& bar, int type, const SGradientPlacement& placement, CDib* image)
{
    if (!image->Create(kGradientSide, kGradientSide, false))
        return;
    image->Fill(0);
    if (type < 0 || type >= kGradientTypeCount)
        return;
    for (int y = 0; y < kGradientSide; ++y) {
        uint32_t* row = image->GetPixels() + size_t(y) * size_t(image->GetStride());
        for (int x = 0; x < kGradientSide; ++x)
            row[x] = bar.GetColorAt(GradientPosition(type, placement, x, y));
    }
}

int PreviewAngle(int dx, int dy)
{
    // 3.14 rather than pi: the direction is what users have always got from the same drag.
    return int(std::atan2(double(dx), double(dy)) * 180 / 3.14);
}

int SnapAngle(int angle, bool shift, bool ctrl)
{
    if (shift)
        return ((angle + 45) / 90) * 90;
    if (ctrl)
        return ((angle - 45) / 90) * 90 + 45;
    return angle;
}
