#include "support/WebGrab.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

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
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_session = curl_easy_init();
    return m_session != nullptr;
}

void CWebGrab::CloseSession()
{
    if (m_session)
        curl_easy_cleanup(static_cast<CURL*>(m_session));
    m_session = nullptr;
}

bool CWebGrab::DownloadToString(
    const std::string& url, std::string& text, const std::string& agentName, std::stop_token stop)
{
    m_rawHeaders.clear();
    m_statusCode = 0;
    m_errorMessage.clear();
    if (!m_session && !CreateSession()) {
        m_statusText = "Cannot start a download";
        return false;
    }
    CURL* curl = static_cast<CURL*>(m_session);
    curl_easy_reset(curl);

    STransfer transfer;
    transfer.maxBytes = m_maxBytes;
    transfer.stop = stop;
    char error[CURL_ERROR_SIZE] = {};
    const long totalMs = m_timeoutMs > 0 ? m_timeoutMs : kTotalTimeoutMs;

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agentName.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that asked for a secure connection is never handed to a plain one.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithHttps(url) ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(kConnectTimeoutMs, totalMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    // Worker threads: no signals for name look-up time-outs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const std::string proxy = m_proxyHost + ":" + std::to_string(m_proxyPort);
    if (m_useProxy)
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const auto start = std::chrono::steady_clock::now();
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (result != CURLE_OK) {
        if (transfer.tooLarge)
            m_errorMessage = "The reply is larger than " + std::to_string(m_maxBytes) + " bytes";
        else if (result == CURLE_ABORTED_BY_CALLBACK)
            m_errorMessage = "The download was stopped";
        else
            m_errorMessage = error[0] ? error : curl_easy_strerror(result);
        m_statusText = m_errorMessage;
        return false;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double kilobytes = double(transfer.body.size()) / 1024;
    m_rate = seconds >= 0.5 ? kilobytes / seconds : double(transfer.body.size());
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &m_statusCode);
    m_rawHeaders = std::move(transfer.headers);
    text.assign(transfer.body.c_str());
    m_statusText.clear();
    return true;
}
