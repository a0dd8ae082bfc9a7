#include "support/WebGrab.h"

#include "testutil/HttpsServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class WebGrabTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new qn::test::HttpsServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->Running());
        grab.SetCertificateAuthorities(s_server->Authority());
    }

    static qn::test::HttpsServer* s_server;
    CWebGrab grab;
};

qn::test::HttpsServer* WebGrabTest::s_server = nullptr;

TEST_F(WebGrabTest, StatusCodesComeBackWithTheirBodies)
{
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
    ASSERT_TRUE(grab.DownloadToString(s_server->Url("/redirect/2"), text, "Dravik"));
    EXPECT_EQ(text, "arrived");
    EXPECT_EQ(grab.GetRawHeaders().find("X-Probe"), std::string::npos);
    EXPECT_EQ(grab.GetRawHeaders().rfind("HTTP/1.1 200", 0), 0u) << grab.GetRawHeaders();
}

TEST_F(WebGrabTest, ReplyIsCappedInSize)
{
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
    };
    const SCase cases[] = {
        { "redirect from https to http", s_server->Url("/to-http"), true },
        { "host name the certificate does not carry",
            "https://127.0.0.1:" + std::to_string(s_server->Port()) + "/status/200", true },
        { "authority not trusted", s_server->Url("/status/200"), false },
    };
    for (const SCase& c : cases) {
        CWebGrab fresh;
        if (c.trustAuthority)
            fresh.SetCertificateAuthorities(s_server->Authority());
        std::string text = "kept";
        EXPECT_FALSE(fresh.DownloadToString(c.url, text, "Dravik")) << c.what;
        EXPECT_EQ(text, "kept") << c.what;
        EXPECT_FALSE(fresh.GetStatusText().empty()) << c.what;
    }
}

TEST_F(WebGrabTest, SlowAnswerTimesOut)
{
    grab.SetTimeout(300);
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(grab.DownloadToString(s_server->Url("/hold/3000"), text, "Dravik"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}

TEST_F(WebGrabTest, StopRequestEndsTheDownload)
{
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(grab.DownloadToString(s_server->Url("/hold/3000"), text, "Dravik", stop.get_token()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    stopper.join();
}

TEST(WebGrab, UnreachableHostFailsAndKeepsText)
{
    CWebGrab grab;
    std::string text = "kept";
    // Port 1 on the loopback: nothing listens there.
    EXPECT_FALSE(grab.DownloadToString("https://localhost:1/", text, "Dravik"));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(grab.GetStatusText().empty());
}

} // namespace
