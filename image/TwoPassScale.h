#pragma once

// The separable resampler: every row is filtered into a temporary image of the
// new width, then every column into the destination. Pixels whose alpha is 0
// give no colour: the colour of the visible ones is rescaled to full weight, so a
// transparent neighbour never darkens or tints an edge.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

class CGenericFilter
{
public:
    explicit CGenericFilter(double width)
        : m_width(width)
    {
    }
    virtual ~CGenericFilter() = default;
    virtual double Evaluate(double x) const = 0;
    double GetWidth() const { return m_width; }

protected:
    double m_width;
};

class CBoxFilter : public CGenericFilter
{
public:
    static constexpr double kDefaultWidth = 0.5;
    explicit CBoxFilter(double width = kDefaultWidth)
        : CGenericFilter(width)
    {
    }
    double Evaluate(double x) const override { return std::fabs(x) <= m_width ? 1.0 : 0.0; }
};

class CBilinearFilter : public CGenericFilter
{
public:
    static constexpr double kDefaultWidth = 0.7;
    explicit CBilinearFilter(double width = kDefaultWidth)
        : CGenericFilter(width)
    {
    }
    double Evaluate(double x) const override
    {
        const double a = std::fabs(x);
        return a < m_width ? m_width - a : 0.0;
    }
};

class CGaussianFilter : public CGenericFilter
{
public:
    static constexpr double kDefaultWidth = 3.0;
    explicit CGaussianFilter(double width = kDefaultWidth)
        : CGenericFilter(width)
    {
    }
    double Evaluate(double x) const override
    {
        if (std::fabs(x) > m_width)
            return 0.0;
        return std::exp(-x * x / m_width - 1.0) / std::sqrt(2.0 * std::numbers::pi);
    }
};

// The cubic of Mitchell and Netravali with B = C = 1/3; its support is always 2.
class CBicubicFilter : public CGenericFilter
{
public:
    static constexpr double kDefaultWidth = 2.0;
    explicit CBicubicFilter(double width = kDefaultWidth)
        : CGenericFilter(width)
    {
    }
    double Evaluate(double x) const override
    {
        const double a = std::fabs(x);
        if (a <= 1.0)
            return (m_p3 * a + m_p2) * a * a + m_p0;
        if (a <= 2.0)
            return ((m_q3 * a + m_q2) * a + m_q1) * a + m_q0;
        return 0.0;
    }

private:
    double m_p0 = 8.0 / 9.0, m_p2 = -2.0, m_p3 = 7.0 / 6.0;
    double m_q0 = 16.0 / 9.0, m_q1 = -10.0 / 3.0, m_q2 = 2.0, m_q3 = -7.0 / 18.0;
};

class CLanczos3Filter : public CGenericFilter
{
public:
    static constexpr double kDefaultWidth = 3.0;
    explicit CLanczos3Filter(double width = kDefaultWidth)
        : CGenericFilter(width)
    {
    }
    double Evaluate(double x) const override
    {
        const double a = std::fabs(x);
        if (a >= m_width)
            return 0.0;
        return sinc(a) * sinc(a / m_width);
    }

private:
    static double sinc(double t)
    {
        if (t == 0.0)
            return 1.0;
        const double p = std::numbers::pi * t;
        return std::sin(p) / p;
    }
};

// Whole pixels: colour, weighted by the visible pixels only, and alpha.
struct CDataPaintLib32
{
    static constexpr bool kAlphaOnly = false;
};
// The alpha byte alone; the colour bytes of the destination keep their values.
struct CDataPaintLib8
{
    static constexpr bool kAlphaOnly = true;
};

// The weights of one pass: for each destination pixel, the source pixels
// first..last and their weights.
struct SWeightList
{
    int first = 0;
    int last = -1;
    std::vector<double> weights;
};

struct SWeightTable
{
    int lineLength = 0;
    int windowSize = 0;
    std::vector<SWeightList> lists;
};

using ScaleProgress = bool (*)(uint8_t percent);

template <class Filter, class Data> class C2PassScale
{
public:
    // filterWidth below 0.00001 means the filter's own default width.
    explicit C2PassScale(double filterWidth = 0.0, ScaleProgress progress = nullptr)
        : m_progress(progress)
        , m_filterWidth(filterWidth)
    {
    }
    virtual ~C2PassScale() = default;

    // Rows are arrays of colour words; returns dst, or nullptr when the progress
    // callback cancelled (the destination is then partly written).
    uint32_t** Scale(
        const uint32_t* const* src, int srcWidth, int srcHeight, uint32_t** dst, int dstWidth, int dstHeight);

    SWeightTable CalcWeights(int dstLength, int srcLength, double scale) const;

private:
    double widthToUse() const { return m_filterWidth < 0.00001 ? Filter::kDefaultWidth : m_filterWidth; }
    void ScaleRows(const uint32_t* const* src, int srcWidth, int rows, uint32_t* const* tmp, int dstWidth);
    void ScaleColumns(uint32_t* const* tmp, int width, int tmpHeight, uint32_t** dst, int dstHeight);

    ScaleProgress m_progress;
    bool m_cancelled = false;
    double m_filterWidth;
};

// The filter codes of CDib::ResampleRectTo.
enum ResampleFilter : int {
    kResampleNone = 0,
    kResampleBox = 1,
    kResampleGaussian = 2,
    kResampleBilinear = 3,
    kResampleBicubic = 4,
    kResampleLanczos3 = 5,
};
