/*
 * Resamples 32-bit pixel rows with a separable filter: CalcWeights turns a filter and a pair of
 * lengths into per-pixel source ranges and normalised weights, PackedWeights flattens them to one
 * fixed stride, and Scale runs ScaleRows into a temporary image of the destination width and
 * source height, then ScaleColumns from that into the destination. The progress callback sees
 * 0..49 during the row pass and 50..99 during the column pass, and a false return stops both.
 * CDib::ResampleRectTo clips the rectangles, makes an unfiltered copy when that is asked for, and
 * otherwise builds row pointers and picks a filter.
 */
#include "image/TwoPassScale.h"

#include "image/Dib.h"
#include "platform/Stretch.h"

#include <algorithm>
#include <emmintrin.h>

namespace {

// A filter width whose magnitude is below this counts as zero.
constexpr double kNoWidth = 0.00001;

// One pass's weights in the form the inner loops read: per destination pixel the
// first source index, the count, and count floats at index * window.
struct PackedWeights
{
    // Stride between destination pixels in weights; at least 1 so the table has a slot per pixel
    // even for a zero window.
    int window = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;

    explicit PackedWeights(const SWeightTable& table)
        : window(std::max(table.windowSize, 1))
        , first(size_t(table.lineLength))
        , count(size_t(table.lineLength))
        , weights(size_t(table.lineLength) * size_t(window), 0.0f)
    {
        for (int u = 0; u < table.lineLength; ++u) {
            const SWeightList& list = table.lists[size_t(u)];
            first[size_t(u)] = list.first;
            // 0 when last is below first, as in a default SWeightList, so the inner loops then
            // read nothing; slots past count stay 0.
            count[size_t(u)] = std::max(list.last - list.first + 1, 0);
            for (int k = 0; k < count[size_t(u)]; ++k)
                weights[size_t(u) * size_t(window) + size_t(k)] = float(list.weights[size_t(k)]);
        }
    }
};

// Widens the four bytes, low byte first, to 16 then 32 bits with zeros and converts them to
// floats: blue, green, red, alpha in the lanes.
inline __m128 toFloats(uint32_t pixel)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int(pixel));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

// Colour scaled by the visible pixels' share, alpha as summed; +0.5, truncated
// toward zero and cut to 0..255.
inline uint32_t finishPixel(__m128 sums, float transparentWeight)
{
    // Example: weights 0.5 visible and 0.5 transparent give t 0.5 and factor 2, so a red of 200
    // summed as 100 is restored to 200. At t of 1 or more the division would be by zero or
    // negative, so t itself is used.
    const float factor = transparentWeight < 1.0f ? 1.0f / (1.0f - transparentWeight) : transparentWeight;
    const __m128 scaled
        = _mm_add_ps(_mm_mul_ps(sums, _mm_setr_ps(factor, factor, factor, 1.0f)), _mm_set1_ps(0.5f));
    // Truncation after +0.5 rounds positives; the signed pack then the unsigned pack saturate, so
    // negative lobes of bicubic or Lanczos give 0 and 256.2 gives 255.
    const __m128i ints = _mm_cvttps_epi32(scaled);
    const __m128i words = _mm_packs_epi32(ints, ints);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// The scalar alpha-only counterpart of finishPixel, with the same rounding and 0..255 limits.
inline uint8_t finishAlpha(float sum)
{
    const float v = sum + 0.5f;
    if (v <= 0.0f)
        return 0;
    return v >= 255.0f ? 255 : uint8_t(int(v));
}

inline void setAlpha(uint32_t& pixel, uint8_t alpha)
{
    // Keeps the destination's colour bytes and replaces only the alpha byte.
    pixel = (pixel & 0x00FFFFFF) | (uint32_t(alpha) << 24);
}

} // namespace

template <class Filter, class Data>
SWeightTable C2PassScale<Filter, Data>::CalcWeights(int dstLength, int srcLength, double scale) const
{
    const double width = widthToUse();
    const Filter filter(width);
    double fScale = 1.0;
    double support = width;
    // When shrinking, the support widens by 1/scale and the filter is stretched by the same
    // factor, so each output averages over every source pixel it covers. Example: box 0.5 at scale
    // 0.5 gives support 1 and a window of 3.
    if (scale < 1.0) {
        support = width / scale;
        fScale = scale;
    }
    SWeightTable table;
    table.lineLength = dstLength;
    // Example: support 1.4 gives ceil 2 and a window of 5.
    table.windowSize = 2 * int(std::ceil(support)) + 1;
    table.lists.resize(size_t(std::max(dstLength, 0)));
    for (int u = 0; u < dstLength; ++u) {
        // The first and last destination pixels sit exactly on the first and last source pixels.
        const double centre
            = dstLength == 1 ? (srcLength - 1) / 2.0 : double(u) * (srcLength - 1) / (dstLength - 1);
        int first = std::max(0, int(std::floor(centre - support)));
        int last = std::min(int(std::ceil(centre + support)), srcLength - 1);
        // Floor and ceil can span one pixel more than windowSize; dropping one keeps count within
        // the fixed stride that PackedWeights writes into.
        if (last - first + 1 > table.windowSize) {
            if (first < srcLength)
                ++first;
            else
                --last;
        }
        SWeightList& list = table.lists[size_t(u)];
        list.first = first;
        list.last = last;
        list.weights.assign(size_t(std::max(last - first + 1, 0)), 0.0);
        double total = 0.0;
        for (int i = first; i <= last; ++i) {
            const double w = fScale * filter.Evaluate(fScale * (centre - double(i)));
            list.weights[size_t(i - first)] = w;
            total += w;
        }
        // Normalising makes the weights sum to 1, so a flat area stays flat; a sum at or below 0
        // is left unnormalised.
        if (total > 0.0)
            for (double& w : list.weights)
                w /= total;
    }
    return table;
}

template <class Filter, class Data>
void C2PassScale<Filter, Data>::ScaleRows(
    const uint32_t* const* src, int srcWidth, int rows, uint32_t* const* tmp, int dstWidth)
{
    // The row pass changes width only, so the scale is the width ratio.
    const PackedWeights pw(CalcWeights(dstWidth, srcWidth, double(dstWidth) / double(srcWidth)));
    for (int r = 0; r < rows; ++r) {
        // Percent runs 0..49 here; a false return sets the flag Scale checks before the column
        // pass.
        if (m_progress && !m_progress(uint8_t(r * 50 / rows))) {
            m_cancelled = true;
            return;
        }
        const uint32_t* in = src[r];
        uint32_t* out = tmp[r];
        for (int u = 0; u < dstWidth; ++u) {
            const uint32_t* s = in + pw.first[size_t(u)];
            const float* w = pw.weights.data() + size_t(u) * size_t(pw.window);
            const int n = pw.count[size_t(u)];
            // Alpha-only: every weight counts, whether the pixel is visible or not.
            if constexpr (Data::kAlphaOnly) {
                float a = 0.0f;
                for (int k = 0; k < n; ++k)
                    a += float(s[k] >> 24) * w[k];
                setAlpha(out[u], finishAlpha(a));
            } else {
                __m128 sums = _mm_setzero_ps();
                float transparent = 0.0f;
                for (int k = 0; k < n; ++k) {
                    const uint32_t p = s[k];
                    // Only pixels with non-zero alpha add colour; the rest add their weight to
                    // transparent. Example: 0.25, 0.5, 0.25 with the middle pixel hidden gives
                    // transparent 0.5 and factor 2.
                    const float visible = (p >> 24) != 0 ? w[k] : 0.0f;
                    transparent += w[k] - visible;
                    sums = _mm_add_ps(sums, _mm_mul_ps(toFloats(p), _mm_set1_ps(visible)));
                }
                out[u] = finishPixel(sums, transparent);
            }
        }
    }
}

template <class Filter, class Data>
void C2PassScale<Filter, Data>::ScaleColumns(
    uint32_t* const* tmp, int width, int tmpHeight, uint32_t** dst, int dstHeight)
{
    const PackedWeights pw(CalcWeights(dstHeight, tmpHeight, double(dstHeight) / double(tmpHeight)));
    // Each destination row is summed over its source rows at once, walking memory
    // row by row; per pixel the result is the same as filtering its column.
    std::vector<float> sums(Data::kAlphaOnly ? 0 : size_t(width) * 4); // blue, green, red, alpha per pixel
    std::vector<float> extra(static_cast<size_t>(width)); // transparent weight, or the alpha sum
    for (int v = 0; v < dstHeight; ++v) {
        if (m_progress && !m_progress(uint8_t(50 + v * 50 / dstHeight))) {
            m_cancelled = true;
            return;
        }
        // Accumulators restart for each destination row.
        std::fill(sums.begin(), sums.end(), 0.0f);
        std::fill(extra.begin(), extra.end(), 0.0f);
        const float* w = pw.weights.data() + size_t(v) * size_t(pw.window);
        const int first = pw.first[size_t(v)];
        for (int k = 0; k < pw.count[size_t(v)]; ++k) {
            // first + k stays below tmpHeight because CalcWeights cut the range to the source
            // length.
            const uint32_t* row = tmp[first + k];
            const float wk = w[k];
            if constexpr (Data::kAlphaOnly) {
                for (int x = 0; x < width; ++x)
                    extra[size_t(x)] += float(row[x] >> 24) * wk;
            } else {
                const __m128 weight = _mm_set1_ps(wk);
                for (int x = 0; x < width; ++x) {
                    const uint32_t p = row[x];
                    float* acc = sums.data() + size_t(x) * 4;
                    // A hidden pixel adds weight to the transparent share instead of colour, as in
                    // the row pass.
                    if ((p >> 24) != 0)
                        _mm_storeu_ps(acc, _mm_add_ps(_mm_loadu_ps(acc), _mm_mul_ps(toFloats(p), weight)));
                    else
                        extra[size_t(x)] += wk;
                }
            }
        }
        uint32_t* out = dst[v];
        for (int x = 0; x < width; ++x) {
            if constexpr (Data::kAlphaOnly)
                setAlpha(out[x], finishAlpha(extra[size_t(x)]));
            else
                out[x] = finishPixel(_mm_loadu_ps(sums.data() + size_t(x) * 4), extra[size_t(x)]);
        }
    }
}

template <class Filter, class Data>
uint32_t** C2PassScale<Filter, Data>::Scale(
    const uint32_t* const* src, int srcWidth, int srcHeight, uint32_t** dst, int dstWidth, int dstHeight)
{
    // Cleared each call so an earlier cancellation does not stop this one.
    m_cancelled = false;
    // A zero or negative size leaves dst untouched.
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return dst;
    // The temporary has the destination's width and the source's height, and is freed when Scale
    // returns.
    std::vector<uint32_t> temporary(size_t(dstWidth) * size_t(srcHeight), 0);
    std::vector<uint32_t*> tmpRows(static_cast<size_t>(srcHeight));
    for (int r = 0; r < srcHeight; ++r)
        tmpRows[size_t(r)] = temporary.data() + size_t(r) * size_t(dstWidth);
    ScaleRows(src, srcWidth, srcHeight, tmpRows.data(), dstWidth);
    // A cancelled row pass skips the column pass and Scale returns nullptr.
    if (!m_cancelled)
        ScaleColumns(tmpRows.data(), dstWidth, srcHeight, dst, dstHeight);
    return m_cancelled ? nullptr : dst;
}

// The five filters times the two data types, built here so callers can use the class through the
// header.
template class C2PassScale<CBoxFilter, CDataPaintLib32>;
template class C2PassScale<CBilinearFilter, CDataPaintLib32>;
template class C2PassScale<CGaussianFilter, CDataPaintLib32>;
template class C2PassScale<CBicubicFilter, CDataPaintLib32>;
template class C2PassScale<CLanczos3Filter, CDataPaintLib32>;
template class C2PassScale<CBoxFilter, CDataPaintLib8>;
template class C2PassScale<CBilinearFilter, CDataPaintLib8>;
template class C2PassScale<CGaussianFilter, CDataPaintLib8>;
template class C2PassScale<CBicubicFilter, CDataPaintLib8>;
template class C2PassScale<CLanczos3Filter, CDataPaintLib8>;

namespace {

template <class Filter>
void runScale(
    bool alphaOnly, double width, const uint32_t* const* src, int sw, int sh, uint32_t** dst, int dw, int dh)
{
    // Alpha-only rescales just the alpha byte, keeping the destination colour bytes.
    if (alphaOnly)
        C2PassScale<Filter, CDataPaintLib8>(width).Scale(src, sw, sh, dst, dw, dh);
    else
        C2PassScale<Filter, CDataPaintLib32>(width).Scale(src, sw, sh, dst, dw, dh);
}

} // namespace

void CDib::ResampleRectTo(CDib* dst, int srcLeft, int srcTop, int srcRight, int srcBottom, double filterWidth,
    int dstLeft, int dstTop, int dstRight, int dstBottom, bool alphaOnly, int filter) const
{
    // Nothing happens without a destination or with an empty source.
    if (!dst || GetWidth() == 0)
        return;
    // An empty destination is first created at the source's size.
    if (dst->GetWidth() == 0 && !dst->Create(GetWidth(), GetHeight(), IsMemoryOnly()))
        return;
    RECT dstRect { dstLeft, dstTop, dstRight, dstBottom };
    // All four at -1 means the whole destination.
    if (dstLeft == -1 && dstTop == -1 && dstRight == -1 && dstBottom == -1)
        dstRect = { 0, 0, dst->GetWidth(), dst->GetHeight() };
    // Rectangles reaching outside their images are cut to them: nothing outside an
    // image is ever read or written.
    const RECT srcRect
        = IntersectRects({ srcLeft, srcTop, srcRight, srcBottom }, { 0, 0, GetWidth(), GetHeight() });
    dstRect = IntersectRects(dstRect, { 0, 0, dst->GetWidth(), dst->GetHeight() });
    if (srcRect.IsEmpty() || dstRect.IsEmpty())
        return;

    // The unfiltered path is taken only for images that are not memory-only; otherwise a zero
    // width falls through to a filter, where a width below 0.00001 means that filter's default.
    if ((std::fabs(filterWidth) < kNoWidth || filter == kResampleNone) && !IsMemoryOnly()) {
        // Whole words, nearest neighbour: a dropped pixel is skipped, never combined.
        StretchPixels({ GetPixels(), GetWidth(), GetHeight(), GetStride() }, srcRect,
            { dst->GetPixels(), dst->GetWidth(), dst->GetHeight(), dst->GetStride() }, dstRect);
        return;
    }
    // A negative width selects the Gaussian filter with the width's magnitude.
    if (filterWidth < 0) {
        filterWidth = -filterWidth;
        filter = kResampleGaussian;
    }
    // 0.5 is what callers pass for "the filter's own width".
    if (std::fabs(filterWidth - 0.5) < 0.0001)
        filterWidth = 0.0;

    // GetStride offsets a pointer to colour words, so rows start at the rectangle's left edge in
    // pixels.
    std::vector<const uint32_t*> srcRows(static_cast<size_t>(srcRect.Height()));
    for (int r = 0; r < srcRect.Height(); ++r)
        srcRows[size_t(r)]
            = GetPixels() + size_t(srcRect.top + r) * size_t(GetStride()) + size_t(srcRect.left);
    std::vector<uint32_t*> dstRows(static_cast<size_t>(dstRect.Height()));
    for (int r = 0; r < dstRect.Height(); ++r)
        dstRows[size_t(r)]
            = dst->GetPixels() + size_t(dstRect.top + r) * size_t(dst->GetStride()) + size_t(dstRect.left);
    const int sw = srcRect.Width(), sh = srcRect.Height(), dw = dstRect.Width(), dh = dstRect.Height();
    // Bilinear, and any code not listed, including kResampleNone on a memory-only image, takes the
    // default case.
    switch (filter) {
    case kResampleBox:
        runScale<CBoxFilter>(alphaOnly, filterWidth, srcRows.data(), sw, sh, dstRows.data(), dw, dh);
        break;
    case kResampleGaussian:
        runScale<CGaussianFilter>(alphaOnly, filterWidth, srcRows.data(), sw, sh, dstRows.data(), dw, dh);
        break;
    case kResampleBicubic:
        runScale<CBicubicFilter>(alphaOnly, filterWidth, srcRows.data(), sw, sh, dstRows.data(), dw, dh);
        break;
    case kResampleLanczos3:
        runScale<CLanczos3Filter>(alphaOnly, filterWidth, srcRows.data(), sw, sh, dstRows.data(), dw, dh);
        break;
    default:
        runScale<CBilinearFilter>(alphaOnly, filterWidth, srcRows.data(), sw, sh, dstRows.data(), dw, dh);
        break;
    }
}

void CDib::ResampleTo(CDib* dst, double filterWidth, int dstLeft, int dstTop, int dstRight, int dstBottom,
    bool alphaOnly, int filter) const
{
    // The whole source image is resampled into the destination rectangle.
    ResampleRectTo(dst, 0, 0, GetWidth(), GetHeight(), filterWidth, dstLeft, dstTop, dstRight, dstBottom,
        alphaOnly, filter);
}
