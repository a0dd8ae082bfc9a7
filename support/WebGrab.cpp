#include "support/WebGrab.h"

#include "support/CurlLibrary.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

struct STransfer
{
    std::string body;
    std::string headers;
    size_t maxBytes = 0;
    bool tooLarge = false;
    std::stop_token stop;
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<STransfer*>(user);
    const size_t bytes = size * count;
    if (bytes > transfer.maxBytes - transfer.body.size()) {
        transfer.tooLarge = true;
        return 0; // makes libcurl end the transfer with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<STransfer*>(user);
    const size_t bytes = size * count;
    // Each response of a redirect chain starts with its status line; keep the last one's.
    if (bytes >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
        transfer.headers.clear();
    if (transfer.headers.size() + bytes <= transfer.maxBytes)
        transfer.headers.append(data, bytes);
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<STransfer*>(user)->stop.stop_requested() ? 1 : 0;
}

bool StartsWithHttps(const std::string& url)
{
    constexpr std::string_view scheme = "https:";
    if (url.size() < scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    return true;
}

} // namespace

CWebGrab::~CWebGrab()
{
    CloseSession();
}

void CWebGrab::SetProxy(const std::string& host, int port, bool use)
{
    m_proxyHost = host;
    m_proxyPort = port;
    m_useProxy = use;
}

bool CWebGrab::CreateSession()
{
    CloseSession();
    m_statusCode = 0;
    std::string error;
    m_library = CurlLibrary(error);
    if (!m_library) {
        m_statusText = error;
        return false;
    }
    m_session = m_library->easyInit();
    if (!m_session)
        m_statusText = "Cannot start a download";
    return m_session != nullptr;
}

void CWebGrab::CloseSession()
{
    if (m_session)
        m_library->easyCleanup(static_cast<CURL*>(m_session));
    m_session = nullptr;
}

bool CWebGrab::DownloadToString(
    const std::string& url, std::string& text, const std::string& agentName, std::stop_token stop)
{
    m_rawHeaders.clear();
    m_statusCode = 0;
    m_errorMessage.clear();
    if (!m_session && !CreateSession())
        return false;
    const SCurlLibrary& api = *m_library;
    CURL* curl = static_cast<CURL*>(m_session);
    api.easyReset(curl);

    STransfer transfer;
    transfer.maxBytes = m_maxBytes;
    transfer.stop = stop;
    char error[CURL_ERROR_SIZE] = {};
    const long totalMs = m_timeoutMs > 0 ? m_timeoutMs : kTotalTimeoutMs;

    api.easySetopt(curl, CURLOPT_URL, url.c_str());
    api.easySetopt(curl, CURLOPT_USERAGENT, agentName.c_str());
    api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that asked for a secure connection is never handed to a plain one.
    api.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithHttps(url) ? "https" : "http,https");
    api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easySetopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.empty())
        api.easySetopt(curl, CURLOPT_CAINFO, m_caFile.c_str());
    api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(kConnectTimeoutMs, totalMs));
    api.easySetopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    // Worker threads: no signals for name look-up time-outs.
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    api.easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    api.easySetopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    api.easySetopt(curl, CURLOPT_HEADERDATA, &transfer);
    api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    api.easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easySetopt(curl, CURLOPT_ERRORBUFFER, error);
    const std::string proxy = m_proxyHost + ":" + std::to_string(m_proxyPort);
    if (m_useProxy)
        api.easySetopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_slist* headers = api.slistAppend(nullptr, "Cache-Control: no-cache");
    api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);

    const auto start = std::chrono::steady_clock::now();
    const CURLcode result = api.easyPerform(curl);
    api.slistFreeAll(headers);
    if (result != CURLE_OK) {
        if (transfer.tooLarge)
            m_errorMessage = "The reply is larger than " + std::to_string(m_maxBytes) + " bytes";
        else if (result == CURLE_ABORTED_BY_CALLBACK)
            m_errorMessage = "The download was stopped";
        else
            m_errorMessage = error[0] ? error : api.easyStrerror(result);
        m_statusText = m_errorMessage;
        return false;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double kilobytes = double(transfer.body.size()) / 1024;
    m_rate = seconds >= 0.5 ? kilobytes / seconds : double(transfer.body.size());
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &m_statusCode);
    m_rawHeaders = std::move(transfer.headers);
    text.assign(transfer.body.c_str());
    m_statusText.clear();
    return true;
}
