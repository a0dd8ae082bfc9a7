/*
 * Tests the update check from the request address through the reply, the version comparison and
 * the message, to a whole run with its start-up delay and against a local HTTPS server.
 * UpdateRequestUrl builds the address that RunUpdateCheck fetches through a FetchReply callback.
 * ReadUpdateReply turns the download's outcome into a version or kUpdateError plus notice text.
 * UpdateMessage then decides, from that reply and from who asked, what the user sees, through a
 * translation callback.
 */
#include "app/UpdateCheck.h"

#include "app/DocumentPorts.h"
#include "app/LoopbackUpdateFetch.h"
#include "support/WebGrab.h"
#include "testutil/HttpsServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace qn::app;

namespace {

// Translation callback that ignores the key and returns the built-in text, so the expected strings
// below are the defaults.
std::string English(const char*, const char* defaultText)
{
    return defaultText;
}

// The base address may end with a slash or not: one slash comes before version/ either way. The
// check code picks src: main from the user, auto at start-up, about from the about box. Capitals,
// a hyphen and an underscore still count as a plain word.
TEST(UpdateCheck, RequestCarriesProductLanguageSourceAndVersion)
{
    EXPECT_EQ(UpdateRequestUrl("https://www.site.example/", "", kCheckByUser),
        "https://www.site.example/version/?prd=quindel-nemi&lng=&src=main&ver=11.1");
    EXPECT_EQ(UpdateRequestUrl("https://www.site.example", "de", kCheckAtStartup),
        "https://www.site.example/version/?prd=quindel-nemi&lng=de&src=auto&ver=11.1");
    EXPECT_EQ(UpdateRequestUrl("https://h", "pt-BR_x", kCheckFromAbout), "https://h/version/?prd=quindel-nemi&lng=pt-BR_x&src=about&ver=11.1");
    // A language part that is not a plain word never reaches the address.
    for (const char* bad : { "de&src=x", "a/b", "x y", "12345678901234567", "%41", "é" })
        EXPECT_EQ(UpdateRequestUrl("https://h", bad, kCheckByUser), "https://h/version/?prd=quindel-nemi&lng=&src=main&ver=11.1")
            << bad;
}

// Only a 200 reply whose first line is dotted decimal fields is accepted; a missed download, a
// redirect, an empty body, a leading line break, a space with a word, an empty field or a format
// pattern all give kUpdateError. A tab inside the version is dropped. The limit is 16 characters:
// 1234567890.23456 passes, one more digit fails. Lines after the first become the notice, with
// tags read as text: br a line break, li a dash item, span text quoted, b dropped, an unclosed tag
// at the end cut off, a notice of empty tags nothing.
TEST(UpdateCheck, ReplyIsReadStrictly)
{
    struct SCase
    {
        bool downloaded;
        long status;
        std::string body;
        std::string result;
        std::string extra;
    };
    const SCase cases[] = {
        { true, 200, "11.2\r\n", "11.2", "" },
        { true, 200, "11.2.1", "11.2.1", "" },
        { true, 200, "1\t1.2", "11.2", "" },
        { true, 200, "11.2\nNew:<br><li>Fix</li>", "11.2", "New:\n-  Fix\n\n" },
        { true, 200, "11.2\n<span class=\"btn\">Get</span> <b>it</b><i", "11.2", "\"Get\" it\n" },
        { true, 200, "11.2\n<p></p>", "11.2", "" },
        { false, 0, "11.2", kUpdateError, "" },
        { true, 404, "11.2", kUpdateError, "" },
        { true, 302, "11.2", kUpdateError, "" },
        { true, 200, "", kUpdateError, "" },
        { true, 200, "<html>11.2</html>", kUpdateError, "" },
        { true, 200, "\n11.2", kUpdateError, "" },
        { true, 200, "11.2 beta", kUpdateError, "" },
        { true, 200, "11..2", kUpdateError, "" },
        { true, 200, ".11", kUpdateError, "" },
        { true, 200, "11.", kUpdateError, "" },
        { true, 200, "%s%s%n", kUpdateError, "" },
        { true, 200, "1234567890.234567", kUpdateError, "" },
        { true, 200, "1234567890.23456", "1234567890.23456", "" },
    };
    for (const SCase& c : cases) {
        const SUpdateReply reply = ReadUpdateReply(c.downloaded, c.status, c.body);
        EXPECT_EQ(reply.result, c.result) << c.body;
        EXPECT_EQ(reply.extra, c.extra) << c.body;
    }
}

TEST(UpdateCheck, VersionsCompareFieldByField)
{
    struct SCase
    {
        const char* a;
        const char* b;
        int expected;
    };
    const SCase cases[] = {
        { "11.2", "11.1", 1 },
        { "11.1", "11.1", 0 },
        { "11.1.0", "11.1", 0 },
        { "11.0.9", "11.1", -1 },
        { "10.99999", "11.1", -1 }, // a field never spills into the next
        { "11.1.10000", "11.2", -1 },
        { "3000000000", "11.1", 1 }, // beyond 32 bits
        { "99999999999999999999", "11.1", 1 }, // saturates instead of wrapping
        { "11.1.5.9", "11.1.5", 0 },
        { "abc", "11.1", -1 },
    };
    for (const SCase& c : cases) {
        // Each case is checked both ways: swapping the arguments must negate the result.
        EXPECT_EQ(CompareVersions(c.a, c.b, false), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersions(c.b, c.a, false), -c.expected) << c.b << " vs " << c.a;
    }
    // With the third argument true the result is 1 even though 1.0 is the lower version.
    EXPECT_EQ(CompareVersions("1.0", "11.1", true), 1);
}

// A newer version shows Yes/No with the information icon whoever asked. Up to date, including an
// older reply, shows OK to the user and nothing at start-up. An error or an empty reply asks, with
// the question icon, whether to open the download page, but only when the user asked.
TEST(UpdateCheck, MessageByOutcomeAndWhoAsked)
{
    struct SCase
    {
        const char* what;
        int code;
        SUpdateReply reply;
        bool show;
        std::string text;
        unsigned icon;
        int buttons;
    };
    const SCase cases[] = {
        { "newer", kCheckByUser, { "11.2", "" }, true, "New version 11.2 is available. Open the download page?",
            kIconInformation, kButtonsYesNo },
        { "newer at start-up", kCheckAtStartup, { "11.2", "" }, true,
            "New version 11.2 is available. Open the download page?", kIconInformation, kButtonsYesNo },
        { "newer with notice", kCheckByUser, { "11.2", "New:\n-  Fix\n\n" }, true,
            "New version 11.2 is available.\n\nNew:\n-  Fix\n\nOpen the download page?", kIconInformation,
            kButtonsYesNo },
        { "same", kCheckByUser, { "11.1", "" }, true, "Your version is up to date.", kIconInformation, kButtonsOk },
        { "older", kCheckByUser, { "10.9", "" }, true, "Your version is up to date.", kIconInformation, kButtonsOk },
        { "same at start-up", kCheckAtStartup, { "11.1", "" }, false, "", 0, 0 },
        { "error", kCheckByUser, { kUpdateError, "" }, true,
            "Error occured while checking new version. Open the download page?", kIconQuestion, kButtonsYesNo },
        { "empty", kCheckByUser, { "", "" }, true, "Error occured while checking new version. Open the download page?",
            kIconQuestion, kButtonsYesNo },
        { "error at start-up", kCheckAtStartup, { kUpdateError, "" }, false, "", 0, 0 },
    };
    for (const SCase& c : cases) {
        const SUpdateMessage m = UpdateMessage(c.code, c.reply, false, English);
        EXPECT_EQ(m.show, c.show) << c.what;
        EXPECT_EQ(m.text, c.text) << c.what;
        if (c.show) {
            EXPECT_EQ(m.icon, c.icon) << c.what;
            EXPECT_EQ(m.buttons, c.buttons) << c.what;
            // offersDownload is set exactly when the message has Yes/No buttons.
            EXPECT_EQ(m.offersDownload, c.buttons == kButtonsYesNo) << c.what;
        }
    }
}

// The translated pattern ends in a colon: with no notice that colon becomes a full stop before the
// question. With a notice the colon stays and the notice follows after a blank line, copied as it
// is, so %s and %d are not filled in.
TEST(UpdateCheck, TranslatedTextEndingInColonGetsAFullStop)
{
    const auto colon = [](const char* key, const char* defaultText) -> std::string {
        return std::string(key) == "check_versionavailable" ? "Version %s:" : defaultText;
    };
    EXPECT_EQ(UpdateMessage(kCheckByUser, { "11.2", "" }, false, colon).text, "Version 11.2. Open the download page?");
    // A notice is never read as a pattern.
    EXPECT_EQ(UpdateMessage(kCheckByUser, { "11.2", "%s %d\n" }, false, colon).text,
        "Version 11.2:\n\n%s %d\nOpen the download page?");
}

// Only the start-up code waits kStartupCheckDelayMs before fetching; the user's check returns
// sooner.
TEST(UpdateCheck, StartupCheckWaitsUnlessStopped)
{
    int fetched = 0;
    const FetchReply fetch = [&](const std::string&, long& status, std::string& body) {
        ++fetched;
        status = 200;
        body = "11.2";
        return true;
    };
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunUpdateCheck(kCheckByUser, "u", fetch, {}).result, "11.2");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kStartupCheckDelayMs));
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunUpdateCheck(kCheckAtStartup, "u", fetch, {}).result, "11.2");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kStartupCheckDelayMs));
    // The thread is joined before the call, so the token is already stopped when the wait begins.
    // The check then gives kUpdateError without fetching, which leaves fetched at 2.
    std::stop_source stop;
    std::thread stopper([&] { stop.request_stop(); });
    stopper.join();
    EXPECT_EQ(RunUpdateCheck(kCheckAtStartup, "u", fetch, stop.get_token()).result, kUpdateError);
    EXPECT_EQ(fetched, 2);
}

TEST(UpdateCheck, AgainstALoopbackServer)
{
    struct SCase
    {
        const char* reply;
        const char* result;
    };
    // A fresh server runs for each case. A reply beginning with a version passes, and an HTML body
    // fails the strict reading.
    for (const SCase& c : { SCase { "11.2\\r\\nFixes", "11.2" }, SCase { "<html>", kUpdateError } }) {
        qn::test::HttpsServer server({ "--version-reply", c.reply });
        ASSERT_TRUE(server.Running());
        const FetchReply fetch = qn::test::LoopbackUpdateFetch(server);
        const std::string url = UpdateRequestUrl(server.Url("/"), "", kCheckByUser);
        EXPECT_EQ(RunUpdateCheck(kCheckByUser, url, fetch, {}).result, c.result) << c.reply;
        // Each server sees exactly one request, for the path and query UpdateRequestUrl built.
        EXPECT_EQ(server.Requests(), "/version/?prd=quindel-nemi&lng=&src=main&ver=11.1 Dravik\n");
    }
}

} // namespace
