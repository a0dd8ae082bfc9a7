/*
 * Checks how fill settings pass through the profile. ReadFillSettings gives fixed defaults on a
 * fresh profile, returns what WriteFillSettings stored, and pulls out-of-range numbers back into
 * range. StopsFromStored rebuilds gradient stops from two binary values, a colour array and a
 * position array, and falls back to the default stops unless they form at least two whole stops
 * with real-number positions. Each test opens a TempSettings before touching the profile.
 */
#include "canvas/FillSettings.h"

#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using qn::test::TempSettings;

namespace {

// Packs each colour low byte first, so 0xFF010203 becomes 03 02 01 FF, then appends `extra` bytes
// of 0x55, too few to make another colour.
std::vector<uint8_t> Colors(std::vector<uint32_t> words, size_t extra = 0)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b)
            out.push_back(uint8_t(w >> (8 * b)));
    out.resize(out.size() + extra, 0x55);
    return out;
}

// Copies the doubles' raw bytes, eight per value in host order.
std::vector<uint8_t> Positions(std::vector<double> values)
{
    std::vector<uint8_t> out(values.size() * 8);
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

} // namespace

TEST(FillSettings, FreshProfileGivesTheDefaults)
{
    TempSettings settings;
    const SFillSettings s = ReadFillSettings();
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.areaFill, kAreaFill);
    EXPECT_EQ(s.angle, 180);
    EXPECT_EQ(s.offsetX, 0);
    EXPECT_EQ(s.offsetY, 0);
    EXPECT_EQ(s.stops, (std::vector<SGradientStop> { { 0xFF3B4F81, 0.0 }, { 0xFF3EDCFF, 1.0 } }));
}

TEST(FillSettings, WrittenValuesReadBack)
{
    TempSettings settings;
    SFillSettings s;
    s.type = 11;
    s.areaFill = kImageFill;
    s.angle = -45;
    s.offsetX = 12;
    s.offsetY = -7;
    s.stops = { { 0x00112233, 0.0 }, { 0x80FFFFFF, 0.25 }, { 0xFF000000, 1.0 } };
    WriteFillSettings(s);
    const SFillSettings back = ReadFillSettings();
    EXPECT_EQ(back.type, 11);
    EXPECT_EQ(back.areaFill, kImageFill);
    EXPECT_EQ(back.angle, -45);
    EXPECT_EQ(back.offsetX, 12);
    EXPECT_EQ(back.offsetY, -7);
    EXPECT_EQ(back.stops, s.stops);
}

TEST(FillSettings, StoredValuesOutOfRangeGiveSaneOnes)
{
    TempSettings settings;
    struct Case
    {
        int type, areaFill, angle;
        int expectedType, expectedArea, expectedAngle;
    };
    // Types 12 and -1 fall back to 0 while 7 is kept; an area fill of 5 or -1 becomes kImageFill;
    // angles of 900 and -900 stop at 180 and -180.
    for (const Case c : { Case { 12, 5, 900, 0, kImageFill, 180 }, Case { -1, -1, -900, 0, kImageFill, -180 },
             Case { 7, 0, 33, 7, kAreaFill, 33 } }) {
        WriteProfileInt(kFillSection, "Type", c.type);
        WriteProfileInt(kFillSection, "Area fill", c.areaFill);
        WriteProfileInt(kFillSection, "Angle", c.angle);
        const SFillSettings s = ReadFillSettings();
        EXPECT_EQ(s.type, c.expectedType) << c.type;
        EXPECT_EQ(s.areaFill, c.expectedArea) << c.areaFill;
        EXPECT_EQ(s.angle, c.expectedAngle) << c.angle;
    }
}

TEST(FillSettings, StoredStopsAreWholeOrTheDefault)
{
    const auto defaults = SFillSettings::DefaultGradientStops();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<uint8_t> colors, positions;
        std::vector<SGradientStop> expected;
    };
    // In the sorted case 7.0 and -2.0 are held to 1 and 0, then the stops are ordered by position,
    // so colour 2 comes first and colour 1 last.
    const Case cases[] = {
        { "nothing stored", {}, {}, defaults },
        { "one colour", Colors({ 0xFF010203 }, 3), Positions({ 0.0, 1.0 }), defaults },
        { "a position short", Colors({ 1, 2, 3 }), Positions({ 0.0, 1.0 }), defaults },
        { "not a number", Colors({ 1, 2 }), Positions({ 0.0, nan }), defaults },
        { "held to 0..1 and sorted", Colors({ 1, 2, 3 }), Positions({ 7.0, -2.0, 0.5 }),
            { { 2, 0.0 }, { 3, 0.5 }, { 1, 1.0 } } },
        { "spare bytes and positions ignored", Colors({ 1, 2 }, 3), Positions({ 0.0, 0.5, 0.75 }),
            { { 1, 0.0 }, { 2, 0.5 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StopsFromStored(c.colors, c.positions), c.expected) << c.what;

    // Three colours with only two positions: the profile read follows the same rule and gives the
    // defaults, not a partial list.
    TempSettings settings;
    WriteProfileBinary(kFillSection, "Colors", Colors({ 1, 2, 3 }));
    WriteProfileBinary(kFillSection, "Colors pos", Positions({ 0.0, 0.5 }));
    EXPECT_EQ(ReadFillSettings().stops, defaults);
}
