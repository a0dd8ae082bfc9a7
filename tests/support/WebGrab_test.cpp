/*
 * Tests CWebGrab against a local HTTPS test server shared by the whole suite. They cover status
 * codes and bodies, the kept response headers, the size cap, the redirect limit, certificate and
 * redirect checks, the timeout, stop requests and status callbacks. They also cover header-only
 * file info, the cache headers sent on reload, and the free functions that build status and
 * progress texts.
 */
#include "support/WebGrab.h"
#include "testutil/HttpsServer.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class WebGrabTest : public ::testing::Test
{
protected:
    // One server is created for the suite and deleted after the last test; s_server is reset to
    // null so no test uses it once it is gone.
    static void SetUpTestSuite() { s_server = new qn::test::HttpsServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->Running());
        // Each fixture download trusts the test server's authority; without it the download fails,
        // as the untrusted case below shows.
        grab.SetCertificateAuthorities(s_server->Authority());
    }

    static qn::test::HttpsServer* s_server;
    CWebGrab grab;
};

qn::test::HttpsServer* WebGrabTest::s_server = nullptr;

TEST_F(WebGrabTest, StatusCodesComeBackWithTheirBodies)
{
    // Error statuses still count as a successful download with their body. 204 has no body, so the
    // text is emptied.
    for (int code : { 200, 204, 404, 500 }) {
        std::string text = "before";
        ASSERT_TRUE(grab.DownloadToString(s_server->Url("/status/" + std::to_string(code)), text, "Dravik"))
            << code << ": " << grab.GetStatusText();
        EXPECT_EQ(grab.GetStatusCode(), code);
        EXPECT_EQ(text, code == 204 ? "" : "status " + std::to_string(code));
    }
}

TEST_F(WebGrabTest, HeadersOfTheLastResponseAreKept)
{
    std::string text;
    ASSERT_TRUE(grab.DownloadToString(s_server->Url("/headers"), text, "Dravik"));
    EXPECT_NE(grab.GetRawHeaders().find("X-Probe: here"), std::string::npos) << grab.GetRawHeaders();
    // After two redirects, only the final response's headers are kept: they start with "HTTP/1.1
    // 200" and lack the first request's X-Probe.
    ASSERT_TRUE(grab.DownloadToString(s_server->Url("/redirect/2"), text, "Dravik"));
    EXPECT_EQ(text, "arrived");
    EXPECT_EQ(grab.GetRawHeaders().find("X-Probe"), std::string::npos);
    EXPECT_EQ(grab.GetRawHeaders().rfind("HTTP/1.1 200", 0), 0u) << grab.GetRawHeaders();
}

TEST_F(WebGrabTest, ReplyIsCappedInSize)
{
    // With a cap of 1000 bytes, a reply of exactly 1000 passes. One of 1001 fails, leaves the text
    // unchanged and sets an error message.
    grab.SetMaxBytes(1000);
    std::string text = "kept";
    EXPECT_TRUE(grab.DownloadToString(s_server->Url("/bytes/1000"), text, "Dravik"));
    EXPECT_EQ(text.size(), 1000u);
    text = "kept";
    EXPECT_FALSE(grab.DownloadToString(s_server->Url("/bytes/1001"), text, "Dravik"));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(grab.HasErrorMessage());
}

TEST_F(WebGrabTest, RedirectsAreLimited)
{
    std::string text;
    // Five redirects are followed, and a sixth makes the download fail.
    EXPECT_TRUE(grab.DownloadToString(s_server->Url("/redirect/5"), text, "Dravik"));
    EXPECT_FALSE(grab.DownloadToString(s_server->Url("/redirect/6"), text, "Dravik"));
}

TEST_F(WebGrabTest, RefusesWhatWouldWeakenTheConnection)
{
    struct SCase
    {
        const char* what;
        std::string url;
        bool trustAuthority;
        const char* text = "kept";
    };
    // Reaching the server by address instead of by name gives a host name the certificate does not
    // carry.
    const std::string otherName = "https://127.0.0.1:" + std::to_string(s_server->Port()) + "/status/200";
    const SCase cases[] = {
        { "redirect from https to http", s_server->Url("/to-http"), true },
        { "host name the certificate does not carry", otherName, true },
        // The test-server mode checks host names too.
        { "host name not carried, test-server mode", otherName, true, "test" },
        { "authority not trusted", s_server->Url("/status/200"), false },
    };
    for (const SCase& c : cases) {
        // A fresh object per case keeps trust settings and any kept connection from carrying over
        // between cases.
        CWebGrab fresh;
        if (c.trustAuthority)
            fresh.SetCertificateAuthorities(s_server->Authority());
        fresh.SetReload(true);
        std::string text = c.text;
        EXPECT_FALSE(fresh.DownloadToString(c.url, text, "Dravik")) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        // Every refused case leaves a non-empty status text explaining the failure.
        EXPECT_FALSE(fresh.GetStatusText().empty()) << c.what;
    }
}

// The server holds its answer for ten minutes; the bound on the wait, well below the download's
// own 30 s limit, only tells a download that gave up at once from one that waited, however slow
// the machine.
TEST_F(WebGrabTest, SlowAnswerTimesOut)
{
    grab.SetTimeout(300);
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(grab.DownloadToString(s_server->Url("/hold/600000"), text, "Dravik"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(WebGrabTest, StopRequestEndsTheDownload)
{
    // The stop is requested from another thread 200 ms in, while the download is waiting on the
    // held answer.
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(grab.DownloadToString(s_server->Url("/hold/600000"), text, "Dravik", stop.get_token()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The thread is joined after the checks, so it has always finished before the test ends.
    stopper.join();
}

// The status window sees every step of a download in order, ending with an empty text; a
// second download on the kept connection starts at its request.
TEST_F(WebGrabTest, StatusWindowFollowsTheSteps)
{
    std::vector<std::string> shown;
    {
        CWebGrab watched;
        watched.SetCertificateAuthorities(s_server->Authority());
        std::string text;
        ASSERT_TRUE(watched.DownloadToString(s_server->Url("/status/200"), text, "Dravik", {},
            [&](const std::string& status) { shown.push_back(status); }));
        const std::vector<std::string> steps = { "Resolving name for localhost",
            "Resolved name for localhost", "Connecting to socket address ", "Connected to socket address",
            "Sending request...", "Request sent", "Response received", "Read 10 bytes" };
        // Each step is searched for from the last match onward, so the steps must come in this
        // order but other statuses may lie between them. "Read 10 bytes" matches the body "status
        // 200".
        auto at = shown.begin();
        for (const std::string& step : steps) {
            at = std::find(at, shown.end(), step);
            ASSERT_NE(at, shown.end()) << step << " missing or out of order";
        }
        ASSERT_FALSE(shown.empty());
        // The first and last statuses shown are empty, and the status text is left empty after a
        // successful download.
        EXPECT_EQ(shown.front(), "");
        EXPECT_EQ(shown.back(), "");
        EXPECT_EQ(watched.GetStatusText(), "");

        shown.clear();
        ASSERT_TRUE(watched.DownloadToString(s_server->Url("/status/404"), text, "Dravik"));
        // The second download reuses the kept connection, so it shows no name resolution but still
        // sends its request and reads its body.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "Resolving name for localhost"), 0);
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Sending request..."), shown.end());
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Read 10 bytes"), shown.end());
        shown.clear();
    }
    // Closing the kept connection at the end is not shown: the window may be gone by then.
    EXPECT_TRUE(shown.empty());
}

// Asked for a file's date and length, the answer is read up to its body; a status of 400 or
// more fails only when a header is missing.
TEST_F(WebGrabTest, FileInfoReadsDateAndLength)
{
    struct SCase
    {
        const char* path;
        bool ok;
        const char* lastModified;
        uint64_t length;
        long status; // -1: not set
    };
    // A path whose reply carries no Last-Modified header leaves the date at "kept". The status
    // stays -1 for /dated, and lengths come from the reply headers.
    const SCase cases[] = {
        { "/dated", true, "Wed, 21 Oct 2015 07:28:00 GMT", 10, -1 },
        { "/status/200", true, "kept", 10, 200 },
        { "/headers", true, "kept", 0, 200 },
        { "/status/404", false, "kept", 10, 404 },
        { "/status/500", false, "kept", 10, 500 },
    };
    for (const SCase& c : cases) {
        std::string lastModified = "kept";
        uint64_t length = 99;
        long status = -1;
        EXPECT_EQ(grab.GetFileInfo(s_server->Url(c.path), lastModified, length, status, "Dravik"), c.ok)
            << c.path;
        EXPECT_EQ(lastModified, c.lastModified) << c.path;
        EXPECT_EQ(length, c.length) << c.path;
        EXPECT_EQ(status, c.status) << c.path;
    }
    // The body is not read, so its size is no limit.
    grab.SetMaxBytes(1000);
    std::string lastModified;
    uint64_t length = 0;
    long status = -1;
    // The length of 5000 is reported even though it is over the cap.
    EXPECT_TRUE(grab.GetFileInfo(s_server->Url("/bytes/5000"), lastModified, length, status, "Dravik"));
    EXPECT_EQ(length, 5000u);
}

TEST_F(WebGrabTest, ReloadAsksCachesForAFreshCopy)
{
    std::string text;
    ASSERT_TRUE(grab.DownloadToString(s_server->Url("/echo-headers"), text, "Dravik"));
    EXPECT_NE(text.find("Cache-Control: no-cache"), std::string::npos) << text;
    EXPECT_EQ(text.find("Pragma"), std::string::npos) << text;
    grab.SetReload(true);
    ASSERT_TRUE(grab.DownloadToString(s_server->Url("/echo-headers"), text, "Dravik"));
    EXPECT_NE(text.find("Pragma: no-cache"), std::string::npos) << text;
}

TEST(WebGrab, UnreachableHostFailsAndKeepsText)
{
    std::vector<std::string> shown;
    CWebGrab grab;
    std::string text = "kept";
    // Port 1 on the loopback: nothing listens there.
    EXPECT_FALSE(grab.DownloadToString("https://localhost:1/", text, "Dravik", {},
        [&](const std::string& status) { shown.push_back(status); }));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(grab.GetStatusText().empty());
    ASSERT_FALSE(shown.empty());
    // The last status passed to the callback is the same text the object keeps as its status text.
    EXPECT_EQ(shown.back(), grab.GetStatusText());

    std::string lastModified = "kept";
    uint64_t length = 7;
    long status = -1;
    // GetFileInfo also leaves every output untouched when the connection fails.
    EXPECT_FALSE(grab.GetFileInfo("https://localhost:1/", lastModified, length, status, "Dravik"));
    EXPECT_EQ(lastModified, "kept");
    EXPECT_EQ(length, 7u);
    EXPECT_FALSE(grab.GetStatusText().empty());
}

TEST(WebGrab, StatusTextsOfEachStep)
{
    const struct
    {
        int status;
        std::string info;
        std::optional<std::string> text;
    } cases[] = {
        { kStatusResolvingName, "example.org", "Resolving name for example.org" },
        { kStatusNameResolved, "example.org", "Resolved name for example.org" },
        // A name is shown as it is, never read as a pattern.
        { kStatusResolvingName, "%s%d%n", "Resolving name for %s%d%n" },
        { kStatusConnecting, "", "Connecting to socket address " },
        { kStatusConnected, "", "Connected to socket address" },
        { kStatusSendingRequest, "", "Sending request..." },
        { kStatusRequestSent, "", "Request sent" },
        { kStatusReceivingResponse, "", std::nullopt },
        { kStatusResponseReceived, "", "Response received" },
        { kStatusClosingConnection, "", "Closing the connection to the server" },
        { kStatusConnectionClosed, "", "Connection to the server closed" },
        { kStatusHandleCreated, "", "" },
        { kStatusHandleClosing, "", std::nullopt },
        { kStatusRequestComplete, std::string("\xCD\xAB\0\0\x05\0\0\0", 8),
            "Request complete, dwResult = 0000ABCD, dwError = 00000005" },
        { kStatusRequestComplete, "", "Request complete" },
        { 99, "", "Unknown status: 99" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebGrabStatusText(c.status, c.info), c.text) << c.status << " " << c.info;

    // Long texts are cut, never inside a character.
    CWebGrab grab;
    // A 600-character status is cut to kMaxStatusChars.
    grab.SetStatus(std::string(600, 'x'));
    EXPECT_EQ(grab.GetStatusText(), std::string(CWebGrab::kMaxStatusChars, 'x'));
    // A text one byte over the limit that ends in a two-byte character loses that whole character,
    // so no half character is kept.
    grab.SetStatus(std::string(CWebGrab::kMaxStatusChars - 1, 'x') + "\xC3\xA9");
    EXPECT_EQ(grab.GetStatusText(), std::string(CWebGrab::kMaxStatusChars - 1, 'x'));
}

TEST(WebGrab, ReadTextsCountBytesAndRate)
{
    const struct
    {
        size_t total;
        double seconds;
        double rate;
        const char* text;
    } cases[] = {
        { 4095, 0.2, 4095, "Read 4095 bytes" },
        { 1000, 0.49, 1000, "Read 1000 bytes" },
        { 2048, 1.0, 2.0, "Read 2048 bytes (2.0 Kb/s)" },
        { 3072, 1.6, 1.5, "Read 3072 bytes (1.5 Kb/s)" },
        { 0, 3.0, 0, "Read 0 bytes (0.0 Kb/s)" },
    };
    for (const auto& c : cases) {
        const SWebGrabReadProgress progress = WebGrabReadProgress(c.total, c.seconds);
        EXPECT_DOUBLE_EQ(progress.rate, c.rate) << c.total;
        EXPECT_EQ(progress.text, c.text) << c.total;
    }
}

} // namespace
