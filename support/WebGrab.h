#pragma once

// Fetches one resource over HTTP or HTTPS into a string, on libcurl's easy interface (opened at
// the first download, support/CurlLibrary.h).
// Certificates and host names are always checked; proxies come from the environment
// (http_proxy, https_proxy, no_proxy) unless SetProxy names one. Redirects are followed at
// most kMaxRedirects times, and a request that starts on HTTPS never leaves it. The reply is
// capped in size and the transfer in time, so a slow or endless answer cannot hold a caller.
// A status window, when one is given, is shown every step of a download as a short text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

struct SCurlLibrary;

// Shows a download's status texts as they come, on the thread of the download. A text can
// hold what a server or a name sent: it is plain text.
using WebGrabStatusWindow = std::function<void(const std::string& text)>;

// The steps of a download, numbered as the status texts know them.
enum EWebGrabStatus : int {
    kStatusResolvingName = 10,
    kStatusNameResolved = 11,
    kStatusConnecting = 20,
    kStatusConnected = 21,
    kStatusSendingRequest = 30,
    kStatusRequestSent = 31,
    kStatusReceivingResponse = 40,
    kStatusResponseReceived = 41,
    kStatusClosingConnection = 50,
    kStatusConnectionClosed = 51,
    kStatusHandleCreated = 60,
    kStatusHandleClosing = 70,
    kStatusRequestComplete = 100,
};

// The text of a step; none for the steps that leave the text as it was (receiving a response,
// closing the handle). info: the host name of 10 and 11; for 100, when it holds 8 bytes, the
// two little-endian 32-bit words of the result and the error.
std::optional<std::string> WebGrabStatusText(int status, std::string_view info);

// The rate and the text shown after each read: KB/s over the whole seconds since the answer
// began, or the byte count itself as the rate while less than half a second has passed.
struct SWebGrabReadProgress
{
    double rate = 0;
    std::string text;
};
SWebGrabReadProgress WebGrabReadProgress(size_t total, double seconds);

class CWebGrab
{
public:
    static constexpr long kMaxRedirects = 5;
    static constexpr long kConnectTimeoutMs = 10000;
    static constexpr long kTotalTimeoutMs = 30000;
    static constexpr size_t kDefaultMaxBytes = 1024 * 1024;
    // Longest status text, and longest error message within it.
    static constexpr size_t kMaxStatusChars = 511;
    static constexpr size_t kMaxErrorChars = 255;

    CWebGrab() = default;
    ~CWebGrab();
    CWebGrab(const CWebGrab&) = delete;
    CWebGrab& operator=(const CWebGrab&) = delete;

    // Downloads url into text. True when the transfer ran to its end, whatever the HTTP
    // status (a 404 page comes back as text; read GetStatusCode). False when the transfer
    // failed (connection, certificate, time-out, reply over the cap, a refused redirect,
    // stop requested, no download library); text is then left as it was and GetStatusText
    // says why. The body is taken as text, so it ends at its first NUL byte. A status window
    // given here replaces the one of earlier downloads.
    bool DownloadToString(const std::string& url, std::string& text, const std::string& agentName,
        std::stop_token stop = {}, WebGrabStatusWindow statusWnd = {});

    // Asks for url without reading its body: lastModified gets the "Last-Modified" header's
    // text and contentLength the "Content-Length" number (0 when there is none). When either
    // header is missing, status gets the HTTP status code and a code of 400 or more answers
    // false. A failed connection answers false with its message as the status text.
    bool GetFileInfo(const std::string& url, std::string& lastModified, uint64_t& contentLength, long& status,
        const std::string& agentName, WebGrabStatusWindow statusWnd = {});

    // Receive time-out of later downloads in milliseconds; 0 = kTotalTimeoutMs.
    void SetTimeout(long ms) { m_timeoutMs = ms; }
    void SetProxy(const std::string& host, int port, bool use);
    // Later requests ask every cache on the way for a fresh copy from the server.
    void SetReload(bool reload) { m_reload = reload; }
    // Replies longer than this fail.
    void SetMaxBytes(size_t bytes) { m_maxBytes = bytes; }
    // Trusts the authorities in this PEM file in place of the system's; verification stays
    // on. Empty: the system's store.
    void SetCertificateAuthorities(const std::string& pemFile) { m_caFile = pemFile; }

    long GetStatusCode() const { return m_statusCode; }
    const std::string& GetRawHeaders() const { return m_rawHeaders; }
    double GetTransferRate() const { return m_rate; }
    bool HasErrorMessage() const { return !m_errorMessage.empty(); }
    const std::string& GetStatusText() const { return m_statusText; }

    // A step of the download: its text, if it has one, goes to SetStatus.
    void OnStatusCallback(int status, std::string_view info);
    // Keeps text (cut to kMaxStatusChars) as the status text and shows it in the status window.
    void SetStatus(std::string text);

private:
    struct STransfer;
    bool CreateSession();
    void CloseSession();
    // Runs one request on the session; false with the status text set when it failed.
    bool Perform(const std::string& url, const std::string& agentName, STransfer& transfer);
    void Fail(std::string message);

    // libcurl's hooks (support/WebGrab.cpp); each is handed this object.
    friend struct SWebGrabHooks;

    // Opened at the first download; a missing library fails that download with its reason.
    const SCurlLibrary* m_library = nullptr;
    void* m_session = nullptr; // CURL*
    // The request under way, while Perform runs.
    STransfer* m_transfer = nullptr;
    WebGrabStatusWindow m_statusWnd;
    long m_timeoutMs = 0;
    bool m_reload = false;
    double m_rate = 0;
    bool m_useProxy = false;
    int m_proxyPort = 0;
    long m_statusCode = 0;
    size_t m_maxBytes = kDefaultMaxBytes;
    std::string m_errorMessage;
    std::string m_proxyHost;
    std::string m_rawHeaders;
    std::string m_statusText;
    std::string m_caFile;
};
