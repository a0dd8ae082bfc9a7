// The download library is looked up at the first download; what is missing is named.

#include "support/CurlLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(CurlLibrary, OpensTheSystemLibraryAndNamesWhatIsMissing)
{
    SCurlLibrary library;
    std::string error;
    ASSERT_TRUE(OpenCurlLibrary(kCurlLibraryFile, library, error)) << error;
    EXPECT_NE(library.easySetopt, nullptr);
    EXPECT_NE(library.slistFreeAll, nullptr);

    struct SCase
    {
        const char* file;
        const char* named;
    };
    // A library that is not there, and one that is there without curl's functions.
    const SCase cases[] = {
        { "libqn-no-such-download-library.so.4", "libqn-no-such-download-library.so.4" },
        { "libz.so.1", "curl_global_init" },
    };
    for (const SCase& c : cases) {
        SCurlLibrary missing;
        error.clear();
        EXPECT_FALSE(OpenCurlLibrary(c.file, missing, error)) << c.file;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(missing.easyInit, nullptr) << c.file;
    }
}

} // namespace
