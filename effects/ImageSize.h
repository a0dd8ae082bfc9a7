#pragma once

// The custom image-size dialog's values: a box and a slider for each side.
// The width box is rewritten with the width it stands for as soon as it
// changes; the height box keeps what was typed while its slider shows it
// within range. OK takes both sides from the sliders, so the size returned is
// always within range.

#include "platform/WinTypes.h"

#include <string>
#include <string_view>

class CImageSizeValues
{
public:
    static constexpr int kMinSide = 1;
    static constexpr int kMaxSide = 32;

    // The boxes show the image's own size, the sliders the same within their ranges (1 to 32
    // unless given; a range whose ends are the wrong way round is its lower end alone).
    CImageSizeValues(int width, int height, SIZE minSlider = { kMinSide, kMinSide },
        SIZE maxSlider = { kMaxSide, kMaxSide });

    // Typing in a box; a number is read as decimal, or as hexadecimal after
    // "0x". A width of 0 (or no number) stands for the largest width; other
    // widths are brought within 1 to 32, and its slider within its range.
    void TypeWidth(std::string_view text);
    void TypeHeight(std::string_view text);
    // Moving a slider writes its position into its box.
    void MoveWidthSlider(int position);
    void MoveHeightSlider(int position);

    const std::string& WidthText() const { return m_widthText; }
    const std::string& HeightText() const { return m_heightText; }
    int WidthSlider() const { return m_widthSlider; }
    int HeightSlider() const { return m_heightSlider; }
    // The sliders' ranges as they hold: a reversed range is its lower end alone.
    SIZE MinSlider() const { return m_minSlider; }
    SIZE MaxSlider() const { return m_maxSlider; }
    // What OK hands back.
    SIZE Result() const { return { m_widthSlider, m_heightSlider }; }

private:
    int WidthInRange(int side) const;
    int HeightInRange(int side) const;

    SIZE m_minSlider;
    SIZE m_maxSlider;
    std::string m_widthText;
    std::string m_heightText;
    int m_widthSlider;
    int m_heightSlider;
};
