/*
 * Checks that the smart blur and aqua settings read their defaults under TempSettings and come
 * back as written, with values outside their ranges brought back in.
 */
#include "effects/StoredEffects.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

TEST(StoredEffects, SmartBlurKeepsLevelAndThresholdUnderDither)
{
    TempSettings settings;
    EXPECT_EQ(ReadSmartBlurValues().level, 100);
    EXPECT_EQ(ReadSmartBlurValues().threshold, 21);
    WriteSmartBlurValues({ 40, 0 });
    EXPECT_EQ(ReadSmartBlurValues().level, 40);
    // 0 is below the slider's range.
    EXPECT_EQ(ReadSmartBlurValues().threshold, 1);
}

TEST(StoredEffects, AquaKeepsItsSixValues)
{
    TempSettings settings;
    const SAquaValues defaults = ReadAquaValues();
    EXPECT_EQ(defaults.lightIntensity, 50);
    EXPECT_EQ(defaults.lightSize, 88);
    EXPECT_EQ(defaults.shadowIntensity, 30);
    EXPECT_EQ(defaults.color, 0xFFFFFFu);
    EXPECT_TRUE(defaults.sphere);
    // The fields in order are light intensity, light size, reflex intensity, shadow intensity,
    // colour and sphere; a light size of 20 comes back as 60, and the rest come back unchanged.
    WriteAquaValues({ 10, 20, 30, 40, 0x0000FF, false });
    const SAquaValues stored = ReadAquaValues();
    EXPECT_EQ(stored.lightIntensity, 10);
    EXPECT_EQ(stored.lightSize, 60);
    EXPECT_EQ(stored.reflexIntensity, 30);
    EXPECT_EQ(stored.shadowIntensity, 40);
    EXPECT_EQ(stored.color, 0x0000FFu);
    EXPECT_FALSE(stored.sphere);
}

} // namespace
