#include "effects/ImageSize.h"

#include "support/TypedNumber.h"

#include <algorithm>

namespace {

int InRange(int side)
{
    return std::clamp(side, CImageSizeValues::kMinSide, CImageSizeValues::kMaxSide);
}

} // namespace

CImageSizeValues::CImageSizeValues(int width, int height)
    : m_widthText(std::to_string(width))
    , m_heightText(std::to_string(height))
    , m_widthSlider(InRange(width))
    , m_heightSlider(InRange(height))
{
}

void CImageSizeValues::TypeWidth(std::string_view text)
{
    const int typed = ReadTypedNumberOrHex(text);
    m_widthSlider = typed == 0 ? kMaxSide : InRange(typed);
    m_widthText = std::to_string(m_widthSlider);
}

void CImageSizeValues::TypeHeight(std::string_view text)
{
    m_heightText = text;
    m_heightSlider = InRange(ReadTypedNumberOrHex(text));
}

void CImageSizeValues::MoveWidthSlider(int position)
{
    m_widthSlider = InRange(position);
    m_widthText = std::to_string(m_widthSlider);
}

void CImageSizeValues::MoveHeightSlider(int position)
{
    m_heightSlider = InRange(position);
    m_heightText = std::to_string(m_heightSlider);
}
