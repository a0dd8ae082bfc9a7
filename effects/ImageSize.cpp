/*
 * Keeps each side's box text and slider position in step: typing a width rewrites its box with the
 * width it stands for, typing a height keeps the text as typed, and moving either slider writes
 * its position into its box.
 */
#include "effects/ImageSize.h"

#include "support/TypedNumber.h"

#include <algorithm>

namespace {

// The fixed 1..32 range, apart from the sliders' own ranges.
int InRange(int side)
{
    return std::clamp(side, CImageSizeValues::kMinSide, CImageSizeValues::kMaxSide);
}

} // namespace

// The maximum is raised to the minimum on each axis, so std::clamp never gets a reversed range.
CImageSizeValues::CImageSizeValues(int width, int height, SIZE minSlider, SIZE maxSlider)
    : m_minSlider(minSlider)
    , m_maxSlider(SIZE { std::max(maxSlider.cx, minSlider.cx), std::max(maxSlider.cy, minSlider.cy) })
    , m_widthText(std::to_string(width))
    , m_heightText(std::to_string(height))
    , m_widthSlider(WidthInRange(width))
    , m_heightSlider(HeightInRange(height))
{
}

int CImageSizeValues::WidthInRange(int side) const
{
    return std::clamp(side, m_minSlider.cx, m_maxSlider.cx);
}

int CImageSizeValues::HeightInRange(int side) const
{
    return std::clamp(side, m_minSlider.cy, m_maxSlider.cy);
}

void CImageSizeValues::TypeWidth(std::string_view text)
{
    const int typed = ReadTypedNumberOrHex(text);
    // Example: "0" gives 32, "40" gives 32 and "0x10" gives 16.
    const int width = typed == 0 ? kMaxSide : InRange(typed);
    m_widthText = std::to_string(width);
    m_widthSlider = WidthInRange(width);
}

void CImageSizeValues::TypeHeight(std::string_view text)
{
    m_heightText = text;
    // The slider shows the typed number clamped to its range; the box keeps the text.
    m_heightSlider = HeightInRange(ReadTypedNumberOrHex(text));
}

void CImageSizeValues::MoveWidthSlider(int position)
{
    m_widthSlider = WidthInRange(position);
    m_widthText = std::to_string(m_widthSlider);
}

void CImageSizeValues::MoveHeightSlider(int position)
{
    m_heightSlider = HeightInRange(position);
    m_heightText = std::to_string(m_heightSlider);
}
