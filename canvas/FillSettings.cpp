/*
 * Loads and saves the fill panel's settings through the profile. Numbers are read within ranges,
 * and the stops are stored as two byte arrays: four little-endian colour bytes and eight
 * little-endian position bytes per stop. StopsFromStored rebuilds the stops from these arrays,
 * falling back to the default pair on too few or too many stops, too few position bytes, or a
 * non-finite position. StopsToStored writes the same layout back.
 */
#include "canvas/FillSettings.h"

#include "canvas/GradientFill.h"
#include "platform/AppProfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A gradient this long is no one's choice; the file was damaged.
constexpr size_t kMaxStoredStops = 1024;
// Offsets are preview pixels; far beyond the preview they only risk overflow.
constexpr int kMaxOffset = 10000;

} // namespace

std::vector<SGradientStop> SFillSettings::DefaultGradientStops()
{
    return { { 0xFF3B4F81, 0.0 }, { 0xFF3EDCFF, 1.0 } };
}

std::vector<SGradientStop> StopsFromStored(std::span<const uint8_t> colors, std::span<const uint8_t> positions)
{
    // The count comes from the colour bytes, and extra position bytes are ignored: 12 colour bytes
    // and 24 position bytes give three stops.
    const size_t count = colors.size() / 4;
    if (count < 2 || count > kMaxStoredStops || positions.size() / 8 < count)
        return SFillSettings::DefaultGradientStops();
    std::vector<SGradientStop> stops(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t color = 0;
        for (int b = 0; b < 4; ++b)
            color |= uint32_t(colors[i * 4 + size_t(b)]) << (8 * b);
        uint64_t bits = 0;
        for (int b = 0; b < 8; ++b)
            bits |= uint64_t(positions[i * 8 + size_t(b)]) << (8 * b);
        double position;
        // The eight bytes are the double's own bits, copied rather than converted.
        std::memcpy(&position, &bits, sizeof position);
        if (!std::isfinite(position))
            return SFillSettings::DefaultGradientStops();
        // Out-of-range positions are clamped; the stable sort keeps stops with equal positions in
        // their stored order.
        stops[i] = { color, std::clamp(position, 0.0, 1.0) };
    }
    std::stable_sort(stops.begin(), stops.end(),
        [](const SGradientStop& a, const SGradientStop& b) { return a.position < b.position; });
    return stops;
}

void StopsToStored(const std::vector<SGradientStop>& stops, std::vector<uint8_t>* colors, std::vector<uint8_t>* positions)
{
    colors->clear();
    positions->clear();
    for (const SGradientStop& stop : stops) {
        for (int b = 0; b < 4; ++b)
            colors->push_back(uint8_t(stop.color >> (8 * b)));
        uint64_t bits;
        // Positions are written as raw double bits, so reading them back gives exactly the same
        // values.
        std::memcpy(&bits, &stop.position, sizeof bits);
        for (int b = 0; b < 8; ++b)
            positions->push_back(uint8_t(bits >> (8 * b)));
    }
}

SFillSettings ReadFillSettings()
{
    SFillSettings s;
    s.type = ReadProfileIntInRange(kFillSection, "Type", 0, 0, kGradientTypeCount - 1);
    // kAreaFill is 0: any other number is the image fill.
    s.areaFill = ReadProfileFlag(kFillSection, "Area fill", false) ? kImageFill : kAreaFill;
    // The angle defaults to 180 and is read within -180..180; the offsets are bounded by
    // kMaxOffset.
    s.angle = ReadProfileInt(kFillSection, "Angle", 180, -180, 180);
    s.offsetX = ReadProfileInt(kFillSection, "X offset", 0, -kMaxOffset, kMaxOffset);
    s.offsetY = ReadProfileInt(kFillSection, "Y offset", 0, -kMaxOffset, kMaxOffset);
    std::vector<uint8_t> colors;
    std::vector<uint8_t> positions;
    // Four bytes of colour and eight of position a stop; a wrong length gives the default stops.
    ReadProfileBytes(kFillSection, "Colors", colors, 2 * 4, kMaxStoredStops * 4);
    ReadProfileBytes(kFillSection, "Colors pos", positions, 2 * 8, kMaxStoredStops * 8);
    // Byte arrays of the wrong length fall through to StopsFromStored, which returns the default
    // stops.
    s.stops = StopsFromStored(colors, positions);
    return s;
}

void WriteFillSettings(const SFillSettings& s)
{
    WriteProfileInt(kFillSection, "Type", s.type);
    WriteProfileInt(kFillSection, "Area fill", s.areaFill);
    WriteProfileInt(kFillSection, "Angle", s.angle);
    WriteProfileInt(kFillSection, "X offset", s.offsetX);
    WriteProfileInt(kFillSection, "Y offset", s.offsetY);
    std::vector<uint8_t> colors;
    std::vector<uint8_t> positions;
    StopsToStored(s.stops, &colors, &positions);
    WriteProfileBinary(kFillSection, "Colors", colors);
    WriteProfileBinary(kFillSection, "Colors pos", positions);
}
