#include "image/ImageOps.h"

#include "image/Blend.h"
#include "image/ColorValue.h"
#include "image/TwoPassScale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

const double kShadowKernel[kShadowKernelSize * kShadowKernelSize] = {
    5, 10, 10, 10, 5, //
    10, 25, 25, 25, 10, //
    10, 25, 25, 25, 10, //
    10, 25, 25, 25, 10, //
    5, 10, 10, 10, 5, //
};

namespace {

// The turned bounding box, in the turned image's coordinates; the corner
// coordinates are truncated before they are compared.
struct TurnBox
{
    int left, top, right, bottom;
};

template <typename Real> TurnBox TurnedBox(int width, int height, Real c, Real s)
{
    const Real w = Real(width), h = Real(height);
    const int xs[] = { int(w * c), int(-h * s), int(w * c - h * s) };
    const int ys[] = { int(w * s), int(h * c), int(w * s + h * c) };
    TurnBox box { std::min({ 0, xs[0], xs[1], xs[2] }), std::min({ 0, ys[0], ys[1], ys[2] }),
        std::max({ xs[0], xs[1], xs[2] }), std::max({ ys[0], ys[1], ys[2] }) };
    // A box that truncation made empty would lose the pixels it should hold.
    box.right = std::max(box.right, box.left + 1);
    box.bottom = std::max(box.bottom, box.top + 1);
    return box;
}

// Fills out (already created, at least the box's size) with the source turned
// by the angle whose cosine and sine are given.
template <typename Real> void TurnInto(const CDib& source, const TurnBox& box, Real c, Real s, CDib* out)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    const uint32_t* pixels = source.GetPixels();
    const int stride = source.GetStride();
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            // The inverse turn of the destination point finds its source pixel.
            const int sx = int(Real(x) * c + Real(y) * s);
            const int sy = int(Real(y) * c - Real(x) * s);
            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                continue;
            out->BlendPixel(x - box.left, y - box.top, pixels[size_t(sy) * size_t(stride) + size_t(sx)]);
        }
    }
}

// The shadow pixel for a pixel of the shifted shape whose alpha is a.
uint32_t ShadowPixel(uint32_t shapeAlpha, uint32_t color)
{
    if (shapeAlpha == 255)
        return color;
    if (shapeAlpha == 0)
        return 0;
    const uint32_t colorAlpha = color >> 24;
    uint32_t alpha = shapeAlpha * colorAlpha / 255;
    if (alpha == 0 && colorAlpha != 0)
        alpha = 1;
    return (color & 0x00FFFFFF) | (alpha << 24);
}

// The unsoftened shadow, as pasting the shape moved by (dx, dy) onto a clear image of its size
// and colouring each pixel by its alpha (the opposite alpha inside) gives it: a pixel that the
// moved shape does not reach, or reaches from outside its clip rectangle, has alpha 0.
void CastShadow(const CDib& shape, int dx, int dy, uint32_t color, bool inner, CDib* out)
{
    const int w = shape.GetWidth(), h = shape.GetHeight();
    const RECT clip = IntersectRects(shape.m_clipRect, RECT { 0, 0, w, h });
    for (int y = 0; y < h; ++y) {
        uint32_t* row = out->GetPixels() + size_t(y) * size_t(out->GetStride());
        const int64_t sy = int64_t(y) - dy;
        const uint32_t* source = sy >= clip.top && sy < clip.bottom
            ? shape.GetPixels() + size_t(sy) * size_t(shape.GetStride())
            : nullptr;
        for (int x = 0; x < w; ++x) {
            const int64_t sx = int64_t(x) - dx;
            const uint32_t alpha = source && sx >= clip.left && sx < clip.right ? source[sx] >> 24 : 0;
            row[x] = ShadowPixel(inner ? 255 - alpha : alpha, color);
        }
    }
}

// The inner shadow's mix of target colour t and shadow colour s of alpha sa; t's alpha stays.
uint32_t InnerShadowPixel(uint32_t t, uint32_t s)
{
    const uint32_t sa = s >> 24;
    uint32_t rgb;
    if (sa == 255) {
        rgb = s & 0x00FFFFFF;
    } else if (sa == 0) {
        rgb = t & 0x00FFFFFF;
    } else {
        rgb = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t tc = (t >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
            rgb |= ((tc * (255 - sa) + sc * sa) / 255) << shift;
        }
    }
    return (t & 0xFF000000) | rgb;
}

constexpr int kShadowHalf = kShadowKernelSize / 2;
// Pixels summed side by side.
constexpr int kSoftenBlock = 8;

// Adds to sums[j] the kernel's weighting of the values around column j, taking the terms in
// the kernel's order, and moves the rows on to the next block: rows[kShadowHalf + dy] is the
// row dy away for dy = from..to, its column 0 being the neighbour kShadowHalf to the left.
inline void WeighBlock(const double** rows, const double* weights, int from, int to, double* sums)
{
    for (int dy = from; dy <= to; ++dy) {
        const double*& row = rows[kShadowHalf + dy];
        for (int dx = 0; dx < kShadowKernelSize; ++dx) {
            const double k = weights[(dy + kShadowHalf) * kShadowKernelSize + dx];
            for (int j = 0; j < kSoftenBlock; ++j)
                sums[j] += row[j + dx] * k;
        }
        row += kSoftenBlock;
    }
}

// The kernel mixed with the identity by strength, as CPaintDib::Convolve mixes it.
std::array<double, std::size(kShadowKernel)> SoftenWeights(int strength)
{
    constexpr int kCentre = kShadowHalf * kShadowKernelSize + kShadowHalf;
    double sum = 0;
    for (double k : kShadowKernel)
        sum += k;
    std::array<double, std::size(kShadowKernel)> weights;
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = kShadowKernel[i] * strength / 255.0;
    weights[kCentre] = sum - (sum - kShadowKernel[kCentre]) * strength / 255.0;
    return weights;
}

// The kernel's softening of a shadow, as CPaintDib::Convolve gives it: every visible pixel of
// a shadow has the shadow's colour, which the weighted average of visible neighbours keeps,
// so only the alpha is weighed. Each pixel's sums take their terms in the same order as
// there; a neighbour outside the image there adds no term, here a zero one, which leaves the
// sum as it was.
// Where the processor has them, its 256-bit registers take four of the block's sums at a time;
// the operations and their order stay the same (no fused multiply-add), so every pixel does too.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx", "default")))
#endif
void SoftenShadow(const CPaintDib& shadow, uint32_t rgb, int strength, CPaintDib* out)
{
    const std::array<double, std::size(kShadowKernel)> weights = SoftenWeights(strength);
    if (!shadow.CopyTo(out))
        return;
    const int w = shadow.GetWidth(), h = shadow.GetHeight();
    const int blocks = (w + kSoftenBlock - 1) / kSoftenBlock;
    // With no negative weight, the weights of a pixel's visible neighbours add up to 0 just
    // when its weighted alphas do (no term is negative, and a visible neighbour's is 0 only
    // when its weight is), so those need not be summed.
    const bool anyNegativeWeight
        = std::any_of(weights.begin(), weights.end(), [](double k) { return k < 0; });
    // Rows of w values padded with zeros: kShadowHalf on the left, and on the right up to
    // whole blocks and kShadowHalf more. inside is 1 on the image; alphas and visibles hold
    // each pixel's alpha and 1 where it is visible, for the kernel's rows around the row
    // being softened: image row y in ring row y % kShadowKernelSize.
    const size_t padded = size_t(blocks) * kSoftenBlock + 2 * kShadowHalf;
    std::vector<double> inside(padded), alphas(padded * kShadowKernelSize),
        visibles(anyNegativeWeight ? alphas.size() : 0);
    std::fill_n(inside.begin() + kShadowHalf, w, 1.0);
    const auto ringRow = [padded](std::vector<double>& ring, int y) {
        return ring.data() + size_t(y % kShadowKernelSize) * padded;
    };
    const auto load = [&](int y) {
        const uint32_t* row = shadow.GetPixels() + size_t(y) * size_t(shadow.GetStride());
        double* alpha = ringRow(alphas, y) + kShadowHalf;
        for (int x = 0; x < w; ++x)
            alpha[x] = row[x] >> 24;
        if (anyNegativeWeight) {
            double* visible = ringRow(visibles, y) + kShadowHalf;
            for (int x = 0; x < w; ++x)
                visible[x] = row[x] >> 24 != 0 ? 1 : 0;
        }
    };
    for (int y = 0; y < std::min(kShadowHalf, h); ++y)
        load(y);
    // Per pixel of a row, the weights inside the image: they change only with the kernel rows
    // that lie inside it.
    std::vector<double> total(size_t(blocks) * kSoftenBlock);
    int totalFrom = 0, totalTo = -1;
    for (int y = 0; y < h; ++y) {
        if (y + kShadowHalf < h)
            load(y + kShadowHalf);
        const int from = std::max(-kShadowHalf, -y), to = std::min(kShadowHalf, h - 1 - y);
        const double* insideRows[kShadowKernelSize];
        const double* alphaRows[kShadowKernelSize];
        const double* visibleRows[kShadowKernelSize];
        for (int dy = from; dy <= to; ++dy) {
            insideRows[kShadowHalf + dy] = inside.data();
            alphaRows[kShadowHalf + dy] = ringRow(alphas, y + dy);
            visibleRows[kShadowHalf + dy] = anyNegativeWeight ? ringRow(visibles, y + dy) : nullptr;
        }
        if (from != totalFrom || to != totalTo) {
            std::fill(total.begin(), total.end(), 0.0);
            for (size_t x0 = 0; x0 < total.size(); x0 += kSoftenBlock)
                WeighBlock(insideRows, weights.data(), from, to, total.data() + x0);
            totalFrom = from;
            totalTo = to;
        }
        uint32_t* target = out->GetPixels() + size_t(y) * size_t(out->GetStride());
        for (int x0 = 0; x0 < w; x0 += kSoftenBlock) {
            // The weighted alphas, and the weights of visible neighbours.
            double alpha[kSoftenBlock] = {}, visible[kSoftenBlock] = {};
            WeighBlock(alphaRows, weights.data(), from, to, alpha);
            if (anyNegativeWeight)
                WeighBlock(visibleRows, weights.data(), from, to, visible);
            const double* seen = anyNegativeWeight ? visible : alpha;
            for (int j = 0; j < kSoftenBlock && x0 + j < w; ++j) {
                const double weight = total[size_t(x0 + j)];
                if (seen[j] == 0 || weight == 0)
                    continue;
                const auto softened = uint32_t(std::clamp(alpha[j] / weight + 0.5, 0.0, 255.0));
                target[x0 + j] = (softened << 24) | rgb;
            }
        }
    }
}

constexpr int kSmartBlurRadius = 2;
constexpr int kSmartBlurCells = (2 * kSmartBlurRadius + 1) * (2 * kSmartBlurRadius + 1);
// The threshold is a percentage of the largest colour distance, three channels of 256.
constexpr double kSmartBlurDistanceRange = 768;

} // namespace

bool RotateFree(const CDib& source, double degrees, CPaintDib* out)
{
    if (!out || !source.GetPixels())
        return false;
    const float theta = float(degrees) * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    const TurnBox box = TurnedBox(source.GetWidth(), source.GetHeight(), c, s);
    if (!out->Create(box.right - box.left, box.bottom - box.top, false))
        return false;
    TurnInto(source, box, c, s, out);
    return true;
}

bool RotateFreeSmooth(const CDib& source, double degrees, int factor, CPaintDib* out)
{
    if (!out || !source.GetPixels())
        return false;
    const int k = std::max(factor, 1);
    const int w = source.GetWidth() * k, h = source.GetHeight() * k;
    // Drawing onto another image needs both on the drawing surface.
    CDib surface, large;
    if (!surface.Create(source.GetWidth(), source.GetHeight(), false) || !large.Create(w, h, false))
        return false;
    surface.CopyFrom(&source, 0, 0);
    const RECT whole { 0, 0, w, h };
    surface.Draw(&large, &whole);

    const double theta = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    const TurnBox box = TurnedBox(w, h, c, s);
    // Sides rounded up to whole blocks of k, so the reduction divides evenly.
    const int turnedWidth = (box.right - box.left + k - 1) / k * k;
    const int turnedHeight = (box.bottom - box.top + k - 1) / k * k;
    CPaintDib turned;
    if (!turned.Create(turnedWidth, turnedHeight, false))
        return false;
    TurnInto(large, box, c, s, &turned);
    if (!out->Create(turnedWidth / k, turnedHeight / k, false))
        return false;
    turned.ReduceInto(out);
    return true;
}

void InvertRect(CDib* image, const RECT& area)
{
    if (!image || !image->GetPixels())
        return;
    const RECT r = IntersectRects(area, RECT { 0, 0, image->GetWidth(), image->GetHeight() });
    uint32_t* pixels = image->GetPixels();
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(image->GetStride());
        for (int x = r.left; x < r.right; ++x)
            row[x] = (row[x] & 0xFF000000) | InvertColor(row[x]);
    }
}

void DropShadow(CPaintDib* target, int blur, int dx, int dy, uint32_t color, bool inner)
{
    if (!target || !target->GetPixels())
        return;
    const int w = target->GetWidth(), h = target->GetHeight();
    CPaintDib a, b;
    if (!a.Create(w, h, false) || !b.Create(w, h, false))
        return;
    CastShadow(*target, dx, dy, color, inner, &b);
    if (blur < kShadowGaussianFrom) {
        SoftenShadow(b, color & 0x00FFFFFF, blur * 20, &a);
    } else {
        // A negative width selects the Gaussian filter of that width.
        b.ResampleTo(&a, -blur / 5.0, -1, -1, -1, -1, false, kResampleBilinear);
    }
    for (int y = 0; y < h; ++y) {
        uint32_t* row = target->GetPixels() + size_t(y) * size_t(target->GetStride());
        const uint32_t* shadow = a.GetPixels() + size_t(y) * size_t(w);
        if (inner) {
            for (int x = 0; x < w; ++x)
                row[x] = InnerShadowPixel(row[x], shadow[x]);
        } else {
            // The shape laid over its shadow.
            for (int x = 0; x < w; ++x)
                row[x] = BlendColors(shadow[x], row[x]);
        }
    }
}

void SmartBlurRect(CDib* image, const RECT& area, int strength, int threshold)
{
    if (!image || !image->GetPixels())
        return;
    const RECT r = IntersectRects(area, RECT { 0, 0, image->GetWidth(), image->GetHeight() });
    if (r.IsEmpty())
        return;
    const std::vector<uint32_t> copy(
        image->GetPixels(), image->GetPixels() + size_t(image->GetStride()) * size_t(image->GetHeight()));
    const int stride = image->GetStride();
    const int t = int(threshold * kSmartBlurDistanceRange / 100);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t p = copy[size_t(y) * size_t(stride) + size_t(x)];
            double weightSum = 0, redSum = 0, greenSum = 0, blueSum = 0;
            for (int j = -kSmartBlurRadius; j <= kSmartBlurRadius; ++j) {
                for (int i = -kSmartBlurRadius; i <= kSmartBlurRadius; ++i) {
                    const int nx = x + i, ny = y + j;
                    if (nx < r.left || ny < r.top || nx >= r.right || ny >= r.bottom)
                        continue;
                    const uint32_t q = copy[size_t(ny) * size_t(stride) + size_t(nx)];
                    if ((q >> 24) == 0)
                        continue;
                    const int d = std::abs(RedOf(q) - RedOf(p)) + std::abs(GreenOf(q) - GreenOf(p))
                        + std::abs(BlueOf(q) - BlueOf(p));
                    if (d > t)
                        continue;
                    double w = 1;
                    if (d > t / 2 && t > 0)
                        w *= double(t - d) / t * 0.5;
                    // Strength moves the weights from the centre alone to all of them.
                    if (i == 0 && j == 0)
                        w = kSmartBlurCells - (kSmartBlurCells - w) * strength / 100;
                    else
                        w = strength * w / 100;
                    weightSum += w;
                    redSum += w * RedOf(q);
                    greenSum += w * GreenOf(q);
                    blueSum += w * BlueOf(q);
                }
            }
            if (weightSum <= 0)
                continue;
            const auto channel
                = [weightSum](double sum) { return uint32_t(std::min(sum / weightSum + 0.5, 255.0)); };
            image->SetPixel(x, y,
                (p & 0xFF000000) | (channel(redSum) << 16) | (channel(greenSum) << 8) | channel(blueSum));
        }
    }
}
