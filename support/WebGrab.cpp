/*
 * Fetches one address through libcurl's easy interface, keeping one session handle across requests
 * so connections can be reused. Perform sets every option again on that handle and hands this
 * object to the hooks in SWebGrabHooks. While easyPerform runs, m_transfer points at the caller's
 * STransfer, and the hooks read and fill it. The hooks turn libcurl's events into numbered steps,
 * which WebGrabStatusText words and SetStatus cuts and passes to the status window.
 * DownloadToString and GetFileInfo each build an STransfer on their stack, run Perform, then take
 * the body or the headers from it, while failures reach the status text through Fail.
 */
#include "support/WebGrab.h"

#include "platform/ByteOrder.h"
#include "platform/TextEncoding.h"
#include "support/CurlLibrary.h"
#include "support/TextFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Header names and the scheme are ASCII: compared without the locale's case rules.
bool SameLetters(std::string_view a, std::string_view b)
{
    // The size test comes first, so std::equal never reads past the end of b; each pair of
    // characters is then compared through AsciiLower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return AsciiLower(x) == AsciiLower(y);
    });
}

bool StartsWithHttps(std::string_view url)
{
    // A shorter address yields a shorter view, which fails the size test: "http:" is not secure.
    return SameLetters(url.substr(0, 6), "https:");
}

// Blanks go from the front but line ends go only from the back, so the value part of
// "Content-Length: 42\r\n" comes out as "42".
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && std::strchr(" \t\r\n", text.back()))
        text.remove_suffix(1);
    return text;
}

// The value of a header among the raw headers of one response; none when it is absent.
std::optional<std::string> HeaderValue(std::string_view headers, std::string_view name)
{
    // The lines are split at '\n', and a last line without one is taken whole. The first header
    // with a matching name wins. The headers hold only the last response of a redirect chain,
    // because OnHeader clears them at each status line.
    while (!headers.empty()) {
        const size_t end = headers.find('\n');
        const std::string_view line = headers.substr(0, end);
        headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 1);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos && SameLetters(Trimmed(line.substr(0, colon)), name))
            return std::string(Trimmed(line.substr(colon + 1)));
    }
    return std::nullopt;
}

// Up to 19 digits never overflow a uint64_t, whose largest value has 20. Signs, blanks and an
// empty value are refused, and value is written only on success.
bool ReadLength(std::string_view text, uint64_t& value)
{
    if (text.empty() || text.size() > 19)
        return false;
    uint64_t read = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        read = read * 10 + uint64_t(c - '0');
    }
    value = read;
    return true;
}

// The host part of an address, without user, port or the brackets of an IPv6 address.
std::string HostOfUrl(std::string_view url)
{
    const size_t scheme = url.find("://");
    std::string_view rest = url.substr(scheme == std::string_view::npos ? 0 : scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t user = rest.rfind('@'); user != std::string_view::npos)
        rest.remove_prefix(user + 1);
    if (!rest.empty() && rest.front() == '[')
        return std::string(rest.substr(1, rest.find(']') - 1));
    return std::string(rest.substr(0, rest.find(':')));
}

const uint8_t* Bytes(std::string_view text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

// Cut to at most chars bytes without splitting a UTF-8 sequence.
void CutText(std::string& text, size_t chars)
{
    // Text no longer than chars is left as it is.
    if (text.size() > chars)
        text.resize(Utf8CharStart(text, chars));
}

} // namespace

// An empty string clears the shown text, while nullopt leaves it as it was. Numbers outside the
// enum still get a text that shows the number.
std::optional<std::string> WebGrabStatusText(int status, std::string_view info)
{
    switch (status) {
    case kStatusResolvingName:
        return FormatText("Resolving name for %s", { info });
    case kStatusNameResolved:
        return FormatText("Resolved name for %s", { info });
    case kStatusConnecting:
        return std::string("Connecting to socket address ");
    case kStatusConnected:
        return std::string("Connected to socket address");
    case kStatusSendingRequest:
        return std::string("Sending request...");
    case kStatusRequestSent:
        return std::string("Request sent");
    case kStatusReceivingResponse:
    case kStatusHandleClosing:
        return std::nullopt;
    case kStatusResponseReceived:
        return std::string("Response received");
    case kStatusClosingConnection:
        return std::string("Closing the connection to the server");
    case kStatusConnectionClosed:
        return std::string("Connection to the server closed");
    case kStatusHandleCreated:
        return std::string();
    case kStatusRequestComplete:
        if (info.size() == 8)
            return FormatText("Request complete, dwResult = %8.8X, dwError = %8.8X",
                { unsigned(LoadU32(Bytes(info))), unsigned(LoadU32(Bytes(info) + 4)) });
        return std::string("Request complete");
    default:
        return FormatText("Unknown status: %d", { status });
    }
}

SWebGrabReadProgress WebGrabReadProgress(size_t total, double seconds)
{
    // The seconds are rounded to the nearest whole second. Example: 2048 bytes after 1.6 s gives
    // elapsed 2 and a rate of 1.0. Under half a second, elapsed is 0 and the rate is the byte
    // count itself.
    const long long elapsed = std::llround(seconds);
    if (elapsed > 0) {
        const double rate = double(total) / 1024 / double(elapsed);
        return { rate, FormatText("Read %d bytes (%0.1f Kb/s)", { total, rate }) };
    }
    return { double(total), FormatText("Read %d bytes", { total }) };
}

// The state of one request, owned by the caller of Perform. maxBytes caps the body and the headers
// separately.
struct CWebGrab::STransfer
{
    std::string body;
    std::string headers;
    size_t maxBytes = 0;
    bool tooLarge = false;
    // The answer is wanted up to its body, which is not read.
    bool headersOnly = false;
    bool reachedBody = false;
    bool resolving = false;
    // A connection of this request's own, not one kept from an earlier request.
    bool connecting = false;
    bool inHeaders = false;
    // Reset when the headers end, so the read rate counts only the time spent on the body.
    Clock::time_point answerStart = Clock::now();
    std::stop_token stop;
};

struct SWebGrabHooks
{
    static CWebGrab& Grab(void* user) { return *static_cast<CWebGrab*>(user); }

    // Returning fewer bytes than libcurl handed over ends the transfer with CURLE_WRITE_ERROR.
    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        CWebGrab& grab = Grab(user);
        CWebGrab::STransfer& transfer = *grab.m_transfer;
        const size_t bytes = size * count;
        // Perform counts that write error as success when reachedBody is set.
        if (transfer.headersOnly) {
            transfer.reachedBody = true;
            return 0; // ends the transfer: the headers are all that was asked for
        }
        // The body never grows past maxBytes, so this subtraction cannot wrap. Example: with a cap
        // of 1024, a body of 1000 and a chunk of 30, 30 > 24 marks the reply too large.
        if (bytes > transfer.maxBytes - transfer.body.size()) {
            transfer.tooLarge = true;
            return 0; // makes libcurl end the transfer with a write error
        }
        transfer.body.append(data, bytes);
        const double seconds = std::chrono::duration<double>(Clock::now() - transfer.answerStart).count();
        SWebGrabReadProgress progress = WebGrabReadProgress(transfer.body.size(), seconds);
        grab.m_rate = progress.rate;
        grab.SetStatus(std::move(progress.text));
        return bytes;
    }

    // A header line beyond the cap is dropped, but the transfer goes on.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        CWebGrab& grab = Grab(user);
        CWebGrab::STransfer& transfer = *grab.m_transfer;
        const size_t bytes = size * count;
        // Each response of a redirect chain starts with its status line; keep the last one's.
        if (bytes >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
            transfer.headers.clear();
            transfer.inHeaders = true;
            grab.OnStatusCallback(kStatusRequestSent, {});
            grab.OnStatusCallback(kStatusReceivingResponse, {});
        } else if (transfer.inHeaders && Trimmed(std::string_view(data, bytes)).empty()) {
            transfer.inHeaders = false;
            transfer.answerStart = Clock::now();
            grab.OnStatusCallback(kStatusResponseReceived, {});
        }
        if (transfer.headers.size() + bytes <= transfer.maxBytes)
            transfer.headers.append(data, bytes);
        return bytes;
    }

    // A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which Perform reports as
    // a stopped download. A default stop_token never asks for a stop.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return Grab(user).m_transfer->stop.stop_requested() ? 1 : 0;
    }

    // The resolving flag holds "name resolved" back until the first connecting socket is opened.
    static int OnResolverStart(void*, void*, void* user)
    {
        CWebGrab& grab = Grab(user);
        grab.m_transfer->resolving = true;
        grab.OnStatusCallback(kStatusResolvingName, ResolvedName(grab));
        return 0;
    }

    // Only sockets opened for a connection while a request runs are reported. SOCK_CLOEXEC keeps
    // the socket out of any program this process starts, and a failure reaches libcurl as
    // CURL_SOCKET_BAD.
    static curl_socket_t OnOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address)
    {
        CWebGrab& grab = Grab(user);
        if (purpose == CURLSOCKTYPE_IPCXN && grab.m_transfer) {
            if (grab.m_transfer->resolving) {
                grab.m_transfer->resolving = false;
                grab.OnStatusCallback(kStatusNameResolved, ResolvedName(grab));
            }
            grab.m_transfer->connecting = true;
            grab.OnStatusCallback(kStatusConnecting, {});
        }
        const int socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        return socket < 0 ? CURL_SOCKET_BAD : socket;
    }

    // The connection is up (or one kept from before is taken) and the request about to go.
    static int OnPrerequest(void* user, char*, char*, int, int)
    {
        // The connecting flag is set only by OnOpenSocket, so a reused connection reports
        // "sending" without "connected".
        CWebGrab& grab = Grab(user);
        if (grab.m_transfer->connecting) {
            grab.m_transfer->connecting = false;
            grab.OnStatusCallback(kStatusConnected, {});
        }
        grab.OnStatusCallback(kStatusSendingRequest, {});
        return CURL_PREREQFUNC_OK;
    }

    // Also called for a kept connection when the session closes, after the request's end.
    static int OnCloseSocket(void* user, curl_socket_t socket)
    {
        // The result of close goes back to libcurl unchanged.
        CWebGrab& grab = Grab(user);
        grab.OnStatusCallback(kStatusClosingConnection, {});
        const int result = ::close(socket);
        grab.OnStatusCallback(kStatusConnectionClosed, {});
        return result;
    }

    // The name being looked up: the proxy's when one is set, else the address's host.
    static std::string ResolvedName(CWebGrab& grab)
    {
        // With a proxy in use, libcurl looks up the proxy's name and not the host's.
        if (grab.m_useProxy)
            return grab.m_proxyHost;
        char* url = nullptr;
        grab.m_library->easyGetinfo(static_cast<CURL*>(grab.m_session), CURLINFO_EFFECTIVE_URL, &url);
        return url ? HostOfUrl(url) : std::string();
    }
};

CWebGrab::~CWebGrab()
{
    // Closing the kept connection reports its steps; nobody watches them any more.
    m_statusWnd = nullptr;
    CloseSession();
}

void CWebGrab::SetProxy(const std::string& host, int port, bool use)
{
    m_proxyHost = host;
    m_proxyPort = port;
    m_useProxy = use;
}

void CWebGrab::OnStatusCallback(int status, std::string_view info)
{
    if (std::optional<std::string> text = WebGrabStatusText(status, info))
        SetStatus(std::move(*text));
}

void CWebGrab::SetStatus(std::string text)
{
    CutText(text, kMaxStatusChars);
    m_statusText = std::move(text);
    if (m_statusWnd)
        m_statusWnd(m_statusText);
}

void CWebGrab::Fail(std::string message)
{
    CutText(message, kMaxErrorChars);
    m_errorMessage = message;
    SetStatus(std::move(message));
}

// Any earlier session is closed first, and the library is looked up again on each call.
bool CWebGrab::CreateSession()
{
    CloseSession();
    m_statusCode = 0;
    std::string error;
    m_library = CurlLibrary(error);
    if (!m_library) {
        Fail(error);
        return false;
    }
    m_session = m_library->easyInit();
    if (!m_session)
        Fail("Cannot start a download");
    return m_session != nullptr;
}

// A null session makes the next Perform create a new one.
void CWebGrab::CloseSession()
{
    if (m_session)
        m_library->easyCleanup(static_cast<CURL*>(m_session));
    m_session = nullptr;
}

// easyReset drops the options of the earlier request but keeps the session's open connections, so
// every option is set again here.
bool CWebGrab::Perform(const std::string& url, const std::string& agentName, STransfer& transfer)
{
    if (!m_session && !CreateSession())
        return false;
    const SCurlLibrary& api = *m_library;
    CURL* curl = static_cast<CURL*>(m_session);
    api.easyReset(curl);

    char error[CURL_ERROR_SIZE] = {};
    const long totalMs = m_timeoutMs > 0 ? m_timeoutMs : kTotalTimeoutMs;
    void* self = this;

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
    // The connect time-out never exceeds the total: with SetTimeout(5000), both are 5000 ms.
    api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(kConnectTimeoutMs, totalMs));
    api.easySetopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    // Worker threads: no signals for name look-up time-outs.
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, SWebGrabHooks::OnBody);
    api.easySetopt(curl, CURLOPT_WRITEDATA, self);
    api.easySetopt(curl, CURLOPT_HEADERFUNCTION, SWebGrabHooks::OnHeader);
    api.easySetopt(curl, CURLOPT_HEADERDATA, self);
    api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, SWebGrabHooks::OnProgress);
    api.easySetopt(curl, CURLOPT_XFERINFODATA, self);
    api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easySetopt(curl, CURLOPT_RESOLVER_START_FUNCTION, SWebGrabHooks::OnResolverStart);
    api.easySetopt(curl, CURLOPT_RESOLVER_START_DATA, self);
    api.easySetopt(curl, CURLOPT_OPENSOCKETFUNCTION, SWebGrabHooks::OnOpenSocket);
    api.easySetopt(curl, CURLOPT_OPENSOCKETDATA, self);
    api.easySetopt(curl, CURLOPT_PREREQFUNCTION, SWebGrabHooks::OnPrerequest);
    api.easySetopt(curl, CURLOPT_PREREQDATA, self);
    // A connection keeps the hook it was opened with, so it may close after this request:
    // the hook is handed this object, which outlives every connection of its session.
    api.easySetopt(curl, CURLOPT_CLOSESOCKETFUNCTION, SWebGrabHooks::OnCloseSocket);
    api.easySetopt(curl, CURLOPT_CLOSESOCKETDATA, self);
    api.easySetopt(curl, CURLOPT_ERRORBUFFER, error);
    const std::string proxy = m_proxyHost + ":" + std::to_string(m_proxyPort);
    if (m_useProxy)
        api.easySetopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_slist* headers = nullptr;
    // No-cache is asked for on every body download, but on a header request only when reload is
    // set.
    if (!transfer.headersOnly || m_reload)
        headers = api.slistAppend(headers, "Cache-Control: no-cache");
    if (m_reload)
        headers = api.slistAppend(headers, "Pragma: no-cache");
    api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);

    OnStatusCallback(kStatusHandleCreated, {});
    // m_transfer is set only around easyPerform, because the hooks that read it run inside that
    // call.
    m_transfer = &transfer;
    const CURLcode result = api.easyPerform(curl);
    m_transfer = nullptr;
    // Nothing of this call's stack stays with the handle, which may close connections later.
    api.easySetopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    api.easySetopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    api.slistFreeAll(headers);
    // The response code is read even after a failure, so GetStatusCode shows whatever code libcurl
    // got.
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &m_statusCode);
    // A header request ends on purpose with a write error once the body starts, and that counts as
    // success.
    if (result == CURLE_OK || (transfer.headersOnly && transfer.reachedBody && result == CURLE_WRITE_ERROR))
        return true;
    // tooLarge is tested first, because an over-long reply also ends in a write error and would
    // otherwise be reported by libcurl's message.
    if (transfer.tooLarge)
        Fail("The reply is larger than " + std::to_string(m_maxBytes) + " bytes");
    else if (result == CURLE_ABORTED_BY_CALLBACK)
        Fail("The download was stopped");
    else
        Fail(error[0] ? error : api.easyStrerror(result));
    return false;
}

// A status window is replaced only when a non-empty one is given.
bool CWebGrab::DownloadToString(const std::string& url, std::string& text, const std::string& agentName,
    std::stop_token stop, WebGrabStatusWindow statusWnd)
{
    m_rawHeaders.clear();
    m_statusCode = 0;
    m_errorMessage.clear();
    if (statusWnd)
        m_statusWnd = std::move(statusWnd);
    STransfer transfer;
    transfer.maxBytes = m_maxBytes;
    transfer.stop = std::move(stop);
    if (!Perform(url, agentName, transfer))
        return false;
    // OnBody never ran for an empty body, so the rate of an earlier download is cleared here.
    if (transfer.body.empty())
        m_rate = 0;
    m_rawHeaders = std::move(transfer.headers);
    text.assign(transfer.body.c_str());
    // On success the status text is cleared.
    SetStatus({});
    return true;
}

bool CWebGrab::GetFileInfo(const std::string& url, std::string& lastModified, uint64_t& contentLength,
    long& status, const std::string& agentName, WebGrabStatusWindow statusWnd)
{
    m_errorMessage.clear();
    if (statusWnd)
        m_statusWnd = std::move(statusWnd);
    STransfer transfer;
    transfer.maxBytes = m_maxBytes;
    transfer.headersOnly = true;
    if (!Perform(url, agentName, transfer))
        return false;
    // contentLength starts at 0, because ReadLength writes only a valid number. lastModified keeps
    // its old text when the header is absent.
    contentLength = 0;
    const std::optional<std::string> modified = HeaderValue(transfer.headers, "Last-Modified");
    if (modified)
        lastModified = *modified;
    const std::optional<std::string> length = HeaderValue(transfer.headers, "Content-Length");
    const bool lengthRead = length && ReadLength(*length, contentLength);
    // With both headers present the answer is true and status is left untouched, whatever the
    // code. Without both, a 200 reply is still true, with status set to 200.
    if (modified && lengthRead)
        return true;
    status = m_statusCode;
    return m_statusCode < 400;
}
