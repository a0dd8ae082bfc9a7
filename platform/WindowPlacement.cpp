/*
 * Reads and writes stored window placements as comma-separated integers and fits a restored
 * rectangle into a screen area. ParsePlacement reads up to six numbers and picks the form from how
 * many it got. FormatPlacement writes each form's numbers in the order ParsePlacement reads them,
 * so written text parses back to the same form.
 */
#include "platform/WindowPlacement.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

std::optional<SPlacement> ParsePlacement(const std::string& text)
{
    std::vector<int> numbers;
    const char* p = text.data();
    const char* end = p + text.size();
    // Spaces and tabs before a number are skipped. The scan stops at a non-number, a missing comma
    // or the sixth number, so "10, 20,x" yields 10 and 20.
    while (p < end && numbers.size() < 6) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        int value = 0;
        auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc())
            break;
        // Out-of-range values are pulled in: 99999 reads as 32767.
        numbers.push_back(std::clamp(value, -kMaxWindowCoordinate, kMaxWindowCoordinate));
        p = next;
        if (p >= end || *p != ',')
            break;
        ++p;
    }
    SPlacement placement;
    // Five numbers are read as four, three as two; fewer than two give nothing.
    if (numbers.size() == 6) {
        placement.form = SPlacement::Form::Full;
        placement.rect = RECT { numbers[0], numbers[1], numbers[2], numbers[3] };
        placement.showCmd = numbers[4];
        placement.flags = numbers[5];
    } else if (numbers.size() >= 4) {
        placement.form = SPlacement::Form::PositionOnly;
        placement.rect = RECT { numbers[0], numbers[1], 0, 0 };
        placement.showCmd = numbers[2];
        placement.flags = numbers[3];
    } else if (numbers.size() >= 2) {
        placement.form = SPlacement::Form::SizeOnly;
        placement.rect = RECT { 0, 0, numbers[0], numbers[1] };
    } else {
        return std::nullopt;
    }
    return placement;
}

std::string FormatPlacement(const SPlacement& p)
{
    // Six ints of at most 11 characters plus five commas need 71 bytes.
    char buffer[96];
    if (p.form == SPlacement::Form::PositionOnly)
        std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", p.rect.left, p.rect.top, p.showCmd, p.flags);
    else if (p.form == SPlacement::Form::SizeOnly)
        std::snprintf(buffer, sizeof buffer, "%d,%d", p.rect.right, p.rect.bottom);
    else
        std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d,%d,%d", p.rect.left, p.rect.top, p.rect.right,
            p.rect.bottom, p.showCmd, p.flags);
    return buffer;
}

// Example: wanted 800 wide at left 1500 in area 0..1920 gives x 1120. minSize applies after the
// area limit, so a minimum larger than the area wins and the window takes the area's left edge.
RECT FitToArea(const RECT& wanted, const RECT& area, SIZE minSize)
{
    int w = std::max(std::min(wanted.Width(), area.Width()), minSize.cx);
    int h = std::max(std::min(wanted.Height(), area.Height()), minSize.cy);
    int x = w >= area.Width() ? area.left : std::clamp(wanted.left, area.left, area.right - w);
    int y = h >= area.Height() ? area.top : std::clamp(wanted.top, area.top, area.bottom - h);
    return RECT { x, y, x + w, y + h };
}
