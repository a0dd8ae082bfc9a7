/*
 * Checks how BuildSiteUrl turns a path, a language part and a test flag into an address on one
 * fixed host, and how TestModeAddress swaps a leading www in the host for test. Where a path
 * starts with $LNG, the language becomes a folder after the host; an empty or rejected language
 * leaves the marker out and keeps the rest of the path.
 */
#include "app/SiteUrl.h"

#include <gtest/gtest.h>

using namespace qn::app;

namespace {

TEST(SiteUrl, LanguagePartAndTestModeOnTheFixedHost)
{
    struct SCase
    {
        const char* path;
        const char* language;
        bool test;
        const char* url;
    };
    // A path without $LNG never takes the language, as the forum case shows with de given. A
    // language of 21 letters is rejected like one with slashes, dots or an at sign.
    const SCase cases[] = {
        { "$LNG/stock-icons/?discount=tbr_nemi", "", false,
            "https://www.quindel-nemi.example/stock-icons/?discount=tbr_nemi" },
        { "$LNG/?discount=tbr_nemi", "de", false, "https://www.quindel-nemi.example/de/?discount=tbr_nemi" },
        { "$LNG/support/?discount=ico-qnd", "pt-br", true,
            "https://test.quindel-nemi.example/pt-br/support/?discount=ico-qnd" },
        { "/forum/", "de", false, "https://www.quindel-nemi.example/forum/" },
        // A language file cannot move the page elsewhere: anything but a plain word is left out.
        { "$LNG/support/", "@evil.example", false, "https://www.quindel-nemi.example/support/" },
        { "$LNG/support/", "../../x", false, "https://www.quindel-nemi.example/support/" },
        { "$LNG/support/", "de/../..", false, "https://www.quindel-nemi.example/support/" },
        { "$LNG/support/", "averyveryverylongword", false, "https://www.quindel-nemi.example/support/" },
    };
    for (const SCase& c : cases)
        EXPECT_EQ(BuildSiteUrl(c.path, c.language, c.test), c.url) << c.path << " " << c.language;
}

TEST(SiteUrl, TestModeChangesOnlyTheHostsWww)
{
    EXPECT_EQ(TestModeAddress("https://www.icon-collections.example/", true),
        "https://test.icon-collections.example/");
    EXPECT_EQ(TestModeAddress("https://www.icon-collections.example/", false),
        "https://www.icon-collections.example/");
    // Only the host is looked at: a www that stands in the path of another host stays as it is.
    EXPECT_EQ(TestModeAddress("https://example.org/www.page", true), "https://example.org/www.page");
}

} // namespace
