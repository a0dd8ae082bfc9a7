#pragma once

// Fetches one resource over HTTP or HTTPS into a string, on libcurl's easy interface (opened at
// the first download, support/CurlLibrary.h).
// Certificates and host names are always checked; proxies come from the environment
// (http_proxy, https_proxy, no_proxy) unless SetProxy names one. Redirects are followed at
// most kMaxRedirects times, and a request that starts on HTTPS never leaves it. The reply is
// capped in size and the transfer in time, so a slow or endless answer cannot hold a caller.

#include <cstddef>
#include <stop_token>
#include <string>

struct SCurlLibrary;

class CWebGrab
{
public:
    static constexpr long kMaxRedirects = 5;
    static constexpr long kConnectTimeoutMs = 10000;
    static constexpr long kTotalTimeoutMs = 30000;
    static constexpr size_t kDefaultMaxBytes = 1024 * 1024;

    CWebGrab() = default;
    ~CWebGrab();
    CWebGrab(const CWebGrab&) = delete;
    CWebGrab& operator=(const CWebGrab&) = delete;

    // Downloads url into text. True when the transfer ran to its end, whatever the HTTP
    // status (a 404 page comes back as text; read GetStatusCode). False when the transfer
    // failed (connection, certificate, time-out, reply over the cap, a refused redirect,
    // stop requested, no download library); text is then left as it was and GetStatusText
    // says why. The body is taken as text, so it ends at its first NUL byte.
    bool DownloadToString(
        const std::string& url, std::string& text, const std::string& agentName, std::stop_token stop = {});

    // Receive time-out of later downloads in milliseconds; 0 = kTotalTimeoutMs.
    void SetTimeout(long ms) { m_timeoutMs = ms; }
    void SetProxy(const std::string& host, int port, bool use);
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

private:
    bool CreateSession();
    void CloseSession();

    // Opened at the first download; a missing library fails that download with its reason.
    const SCurlLibrary* m_library = nullptr;
    void* m_session = nullptr; // CURL*
    long m_timeoutMs = 0;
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
