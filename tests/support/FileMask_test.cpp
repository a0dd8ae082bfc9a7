/*
 * Checks MatchFileMask: * matches any run, ? matches exactly one character, letter case is
 * ignored, and the mask must cover the whole name.
 */
#include "support/FileMask.h"

#include <gtest/gtest.h>

TEST(FileMask, MatchesLikeTheFileDialogs)
{
    struct Case
    {
        const char* mask;
        const char* name;
        bool match;
    };
    // *.* also matches names without a dot (README, noext). *.ico rejects a.ico.bak because the
    // match is anchored at the end of the name.
    const Case cases[] = {
        { "*.*", "README", true },
        { "*.*", "noext", true },
        { "*.ico", "A.ICO", true },
        { "*.png", "a.png", true },
        { "*.ico", "a.ico.bak", false },
        { "*.png", "a.png.txt", false },
        { "*.ico", "ico", false },
        { "*tif", "b.tif", true },
        { "*tif", "xtif", true },
        { "*tif", "b.tiff", false },
        { "a?c.*", "abc.dll", true },
        { "a?c.*", "ac.dll", false },
        { "a?.gif", "ab.gif", true },
        { "a?.gif", "a.gif", false },
        { "*a*a*", "banana", true },
        { "a*b*c", "abc", true },
        { "a*b*c", "acb", false },
        { "*.exe", "x.exe", true },
        { "exact.cur", "exact.cur", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchFileMask(c.mask, c.name), c.match) << c.mask << " " << c.name;
}
