// A GoogleTest program whose one test skips, with the reason in QN_SKIP_REASON, when that is
// set, and passes otherwise: what the skip check of the test command is tried on.

#include <cstdlib>
#include <gtest/gtest.h>

TEST(SkipProbe, SkipsWhenAsked)
{
    if (const char* reason = std::getenv("QN_SKIP_REASON"))
        GTEST_SKIP() << reason;
}
