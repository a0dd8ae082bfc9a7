/*
 * Neighbourhood filters for CPaintDib: a general odd-sized convolution whose strength mixes it
 * with the identity, a fixed 5 x 5 blur built on it, a separable box blur, and a shape burst that
 * turns coverage into a distance ramp. Each has a whole-image form. The rectangle filters cut
 * their inclusive corners through FilterRect, read from a copy of the pixels taken before writing
 * so that results never feed into neighbours, and write through SetPixel. Results pass through
 * ToByte, which rounds, clamps to 0..255 and maps NaN to 0.
 */
#include "image/PaintDib.h"
#include "image/PaintOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The weights sum to 325; ConvolveRect divides by the summed weights, so only their ratios matter.
constexpr int kBlurSize = 5;
constexpr double kBlurKernel[kBlurSize * kBlurSize] = {
    5, 10, 15, 10, 5, //
    10, 15, 20, 15, 10, //
    15, 20, 25, 20, 15, //
    10, 15, 20, 15, 10, //
    5, 10, 15, 10, 5, //
};

// Kernels whose entries cancel out (edge detectors) are centred on mid-grey.
constexpr double kZeroSumTolerance = 0.001;
// Mid-grey offset added to the unnormalised colour sums of a zero-sum kernel, so a flat area comes
// out as 127.
constexpr double kEdgeBias = 127;
// Below this total weight, the alpha sum of a zero-sum kernel is left undivided.
constexpr double kMinBiasedWeight = 0.00001;

int ToByte(double v)
{
    // Typed weights as large as a double holds can cancel into no number at all.
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v + 0.5, 0.0, 255.0));
}

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// The inclusive rectangle in any corner order, cut to the clip rectangle (when one is
// set) and to the image, as a half-open rectangle; empty when nothing is left.
RECT FilterRect(const CDib& image, const RECT& clip, int left, int top, int right, int bottom)
{
    // For example, corners (5, 8) and (2, 3) give the half-open {2, 3, 6, 9}; the +1 is skipped at
    // INT32_MAX so it cannot overflow.
    RECT r { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
    r.right = r.right < INT32_MAX ? r.right + 1 : r.right;
    r.bottom = r.bottom < INT32_MAX ? r.bottom + 1 : r.bottom;
    // A clip whose left edge is kUnsetRectLeft counts as no clip.
    if (clip.left != kUnsetRectLeft)
        r = IntersectRects(r, clip);
    return IntersectRects(r, { 0, 0, image.GetWidth(), image.GetHeight() });
}

} // namespace

void CPaintDib::ConvolveRect(
    int left, int top, int right, int bottom, const double* kernel, int size, int strength, bool keepAlpha)
{
    // Only odd sizes have a centre cell, so an even size, a null kernel or an empty image does
    // nothing.
    if (!HasPixels() || !kernel || size < 1 || size % 2 == 0)
        return;
    const RECT rect = FilterRect(*this, m_clipRect, left, top, right, bottom);
    if (rect.IsEmpty())
        return;
    const int half = size / 2;
    const int cells = size * size;
    double sum = 0;
    for (int i = 0; i < cells; ++i)
        sum += kernel[i];
    // Kernels whose weights cancel to within the tolerance take the biased path below.
    const bool biased = std::abs(sum) <= kZeroSumTolerance;
    // Strength mixes the kernel with the identity: the centre keeps the difference.
    std::vector<double> weights(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i)
        weights[size_t(i)] = kernel[i] * strength / 255.0;
    // The weights always total the kernel's sum. With the blur kernel at strength 255 the centre
    // stays 25; at strength 0 every other weight is 0 and the centre holds the full 325, so after
    // division each pixel keeps its value.
    weights[size_t(half * size + half)] = sum - (sum - kernel[half * size + half]) * strength / 255.0;

    const std::vector<uint32_t> source = m_pixels;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            double w = 0, v = 0, sa = 0, sr = 0, sg = 0, sb = 0;
            for (int dy = -half; dy <= half; ++dy) {
                const int ny = y + dy;
                if (ny < 0 || ny >= m_height)
                    continue;
                const uint32_t* row = source.data() + size_t(ny) * size_t(m_stride);
                // Points at the centre column of the kernel row, so that it can be indexed by dx
                // from -half to half.
                const double* weightRow = weights.data() + size_t((dy + half) * size + half);
                for (int dx = -half; dx <= half; ++dx) {
                    const int nx = x + dx;
                    // Neighbours outside the image are skipped, so at the edges the sums divide by
                    // fewer weights instead of assuming a border colour.
                    if (nx < 0 || nx >= m_width)
                        continue;
                    const double k = weightRow[dx];
                    w += k;
                    const uint32_t p = row[nx];
                    // A fully transparent neighbour adds its weight to w but nothing to v: alpha
                    // averages over every neighbour, colours only over visible ones, so
                    // transparent colour bytes never tint the result.
                    if ((p >> 24) == 0)
                        continue;
                    v += k;
                    sa += Channel(p, 24) * k;
                    sr += Channel(p, 16) * k;
                    sg += Channel(p, 8) * k;
                    sb += Channel(p, 0) * k;
                }
            }
            const uint32_t own = source[size_t(y) * size_t(m_stride) + size_t(x)];
            int a, r, g, b;
            if (!biased) {
                // A pixel with no visible neighbours, or with weights cancelling to zero, is left
                // unchanged.
                if (v == 0 || w == 0)
                    continue;
                a = keepAlpha ? int(own >> 24) : ToByte(sa / w);
                r = ToByte(sr / v);
                g = ToByte(sg / v);
                b = ToByte(sb / v);
            } else {
                // The colours of a zero-sum kernel are not divided; they are the raw response
                // offset by kEdgeBias.
                if (w > kMinBiasedWeight)
                    sa /= w;
                a = keepAlpha ? int(own >> 24) : ToByte(sa);
                r = ToByte(kEdgeBias + sr);
                g = ToByte(kEdgeBias + sg);
                b = ToByte(kEdgeBias + sb);
            }
            SetPixel(x, y, (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b));
        }
    }
}

void CPaintDib::Convolve(const double* kernel, int size, int strength, bool keepAlpha)
{
    ConvolveRect(0, 0, m_width - 1, m_height - 1, kernel, size, strength, keepAlpha);
}

void CPaintDib::BlurRect(int left, int top, int right, int bottom, int strength, bool keepAlpha)
{
    ConvolveRect(left, top, right, bottom, kBlurKernel, kBlurSize, strength, keepAlpha);
}

void CPaintDib::Blur(int strength, bool keepAlpha)
{
    BlurRect(0, 0, m_width - 1, m_height - 1, strength, keepAlpha);
}

// A row pass and then a column pass over the row pass's result, each with a window
// centred on the pixel; colours are weighted by alpha so transparent pixels add none.
void CPaintDib::BoxBlurRect(int left, int top, int right, int bottom, int size, int strength, bool keepAlpha)
{
    if (!HasPixels() || size <= 1)
        return;
    const RECT rect = FilterRect(*this, m_clipRect, left, top, right, bottom);
    if (rect.IsEmpty())
        return;
    // Because half is size / 2, an even size such as 4 spans -2..2, the same window as 5.
    const int half = size / 2;
    // The same weight scales every sum and cancels in each quotient; it matters only in that
    // strength 0 makes ws zero, which leaves every pixel unchanged.
    const double weight = strength / 255.0;
    // The row pass runs first; the column pass takes a fresh copy, so it blurs the row pass's
    // output.
    for (bool rows : { true, false }) {
        const std::vector<uint32_t> source = m_pixels;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                double ws = 0, as = 0, cws = 0, rs = 0, gs = 0, bs = 0;
                // Only the part of the window inside the image counts, so only that part is walked.
                const int at = rows ? x : y, extent = rows ? m_width : m_height;
                // For example, with half 2 at x = 0 only offsets 0..2 are walked, and the quotient
                // averages three pixels.
                const int from = std::max(-half, -at), to = std::min(half, extent - 1 - at);
                for (int d = from; d <= to; ++d) {
                    const int nx = rows ? x + d : x, ny = rows ? y : y + d;
                    const uint32_t p = source[size_t(ny) * size_t(m_stride) + size_t(nx)];
                    // The colour weight follows each pixel's alpha, so a half-transparent pixel
                    // adds half as much colour.
                    const double cw = weight * Channel(p, 24) / 255.0;
                    ws += weight;
                    as += weight * Channel(p, 24);
                    cws += cw;
                    rs += cw * Channel(p, 16);
                    gs += cw * Channel(p, 8);
                    bs += cw * Channel(p, 0);
                }
                // A window with no visible pixels leaves the pixel unchanged.
                if (ws == 0 || cws == 0)
                    continue;
                const uint32_t own = source[size_t(y) * size_t(m_stride) + size_t(x)];
                const int a = keepAlpha ? int(own >> 24) : ToByte(as / ws);
                SetPixel(x, y,
                    (uint32_t(a) << 24) | (uint32_t(ToByte(rs / cws)) << 16)
                        | (uint32_t(ToByte(gs / cws)) << 8) | uint32_t(ToByte(bs / cws)));
            }
        }
    }
}

void CPaintDib::BoxBlur(int size, int strength, bool keepAlpha)
{
    BoxBlurRect(0, 0, m_width - 1, m_height - 1, size, strength, keepAlpha);
}

// Erodes the coverage (low byte) one ring per pass and stamps each pixel with the pass
// in which it vanished, giving a distance-from-edge ramp.
void CPaintDib::ShapeBurst()
{
    if (!HasPixels())
        return;
    constexpr double kDiagonalDivisor = 1.6;
    constexpr double kNeighbourDivisor = 6.5;
    constexpr int kMinPasses = 3;
    const int w = m_width, h = m_height;
    // Coverage is copied into a packed width x height grid, dropping the stride.
    std::vector<int> previous(size_t(w) * size_t(h)), current;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            previous[size_t(y) * size_t(w) + size_t(x)]
                = int(m_pixels[size_t(y) * size_t(m_stride) + size_t(x)] & 0xFF);
    std::vector<int> stamps(previous.size(), 0);
    int passes = 0;
    for (;;) {
        const int pass = passes + 1;
        current = previous;
        bool stamped = false;
        // Only interior pixels change; the one-pixel border keeps its coverage and is never
        // stamped.
        for (int y = 1; y + 1 < h; ++y) {
            for (int x = 1; x + 1 < w; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                const size_t up = i - size_t(w), down = i + size_t(w);
                const double sides = previous[i - 1] + previous[i + 1] + previous[up] + previous[down];
                const double corners
                    = previous[up - 1] + previous[up + 1] + previous[down - 1] + previous[down + 1];
                const double s = sides + corners / kDiagonalDivisor;
                // Fully covered neighbours give s = 1020 + 1020 / 1.6 = 1657.5 and s / 6.5 = 255,
                // so v equals the pixel's own coverage. Each missing neighbour lowers v, and a
                // pixel with no covered neighbours drops to 0.
                const int v = std::max(0, int(s / kNeighbourDivisor + 0.5) - 255 + previous[i]);
                current[i] = v;
                if (previous[i] != 0 && v == 0) {
                    stamps[i] = pass;
                    stamped = true;
                }
            }
        }
        previous.swap(current);
        passes = pass;
        // At least three passes run; after that, the first pass that stamps nothing ends the loop.
        if (passes >= kMinPasses && !stamped)
            break;
    }
    const bool colored = g_fillPattern.GetWidth() > 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int n = stamps[size_t(y) * size_t(w) + size_t(x)];
            // Alpha is the stamp, capped at 255, over black; unstamped pixels become 0.
            uint32_t out = uint32_t(std::min(n, 255)) << 24;
            if (n != 0 && colored) {
                // With a fill pattern, the stamp picks a row of the pattern's first column in
                // proportion to the passes; for example, height 64, 10 passes and stamp 5 give row
                // 31.
                const int row = int((long long)(g_fillPattern.GetHeight() - 1) * n / passes);
                out = g_fillPattern.GetPixels()[size_t(row) * size_t(g_fillPattern.GetStride())];
            }
            m_pixels[size_t(y) * size_t(m_stride) + size_t(x)] = out;
        }
    }
}
