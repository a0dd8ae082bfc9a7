/*
 * Checks that FormatRgbView uses a stored format only when it holds exactly three %d and no other
 * %, and otherwise gives the default "1 22 255" layout.
 */
#include "canvas/RgbViewFormat.h"

#include <gtest/gtest.h>

TEST(RgbViewFormat, OnlyThreeDecimalPlaceholdersAreUsed)
{
    struct Case
    {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        { "%d %d %d", "1 22 255" },
        { "R%d G%d B%d", "R1 G22 B255" },
        { "%d,%d,%d!", "1,22,255!" },
        // Anything else falls back to the default, and is never read as a printf format.
        { "%02X %02X %02X", "1 22 255" },
        { "%d %d", "1 22 255" },
        { "%d %d %d %d", "1 22 255" },
        { "%d %d %d %s", "1 22 255" },
        { "%d %d %d%", "1 22 255" },
        { "%d %d %d 100%%", "1 22 255" },
        { "%n%n%n", "1 22 255" },
        { "", "1 22 255" },
    };
    // The values 1, 22 and 255 have different digit counts, so a lost or swapped placeholder shows
    // in the text.
    for (const Case& c : cases)
        EXPECT_EQ(FormatRgbView(c.format, 1, 22, 255), c.expected) << c.format;
}
