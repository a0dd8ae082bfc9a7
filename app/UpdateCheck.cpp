/*
 * Runs the check for a newer program version. UpdateRequestUrl builds the query address.
 * RunUpdateCheck, after an optional start-up delay that a stop request can cut short, fetches it
 * through the caller's function and hands the result to ReadUpdateReply. That reply is a version
 * line, optionally followed by an HTML notice that NoticeToText flattens to plain text.
 * UpdateMessage then compares the version with the running one and chooses the text, icon and
 * buttons, staying silent on errors or no news unless the user asked.
 */
#include "app/UpdateCheck.h"

#include "app/DocumentPorts.h"
#include "app/SiteUrl.h"
#include "support/TextFormat.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qn::app {
namespace {

constexpr size_t kMaxVersionLength = 16;

std::string PercentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Only the unreserved URL characters pass unchanged, and every other byte becomes %XX.
        // "pt-BR" stays as it is, and a blank becomes "%20".
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool IsVersionLine(std::string_view line)
{
    // A version line is 1 to 16 characters long, made of digits and single dots, and neither
    // starts nor ends with a dot. "1.2.3" passes, while "1..2" and ".1" fail.
    if (line.empty() || line.size() > kMaxVersionLength || line.front() == '.' || line.back() == '.')
        return false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '.') {
            // Reading line[i + 1] stays in range because a dot is never the last character here.
            if (line[i + 1] == '.')
                return false;
        } else if (line[i] < '0' || line[i] > '9') {
            return false;
        }
    }
    return true;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not matched again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Field index of a dotted version as a number: its leading digits, saturated rather than
// wrapped, so that a long field is large instead of negative.
int64_t VersionField(std::string_view version, int index)
{
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        // A missing field counts as 0, so field 2 of "1.2" is 0. A field reads only its leading
        // digits, so field 1 of "1.2a" is 2.
        start = version.find('.', start);
        if (start == std::string_view::npos)
            return 0;
        ++start;
    }
    int64_t value = 0;
    for (size_t i = start; i < version.size() && version[i] >= '0' && version[i] <= '9'; ++i) {
        const int digit = version[i] - '0';
        if (value > (INT64_MAX - digit) / 10)
            return INT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::string UpdateRequestUrl(std::string_view site, std::string_view languagePart, int code)
{
    const char* source = code == kCheckAtStartup ? "auto" : code == kCheckFromAbout ? "about" : "main";
    std::string url(site);
    // Trailing slashes are trimmed so that the path joins with exactly one slash.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    url += "/version/?prd=";
    url += kProductCode;
    // A language part that is not a plain word is sent as an empty "lng".
    url += "&lng=" + (IsPlainPathWord(languagePart) ? PercentEncode(languagePart) : std::string());
    url += "&src=";
    url += source;
    url += "&ver=";
    url += kRunningVersion;
    return url;
}

std::string NoticeToText(std::string notice)
{
    // Line breaks come only from "<br>" and "</li>", so the source's own newlines are removed
    // first.
    ReplaceAll(notice, "\n", "");
    ReplaceAll(notice, "<br>", "\n");
    for (std::string_view quote : { "<span class=\"btn\">", "<span class=\"mdl\">", "<span>", "</span>" })
        ReplaceAll(notice, quote, "\"");
    ReplaceAll(notice, "<li>", "-  ");
    ReplaceAll(notice, "</li>", "\n");
    // Every remaining tag is dropped. An unclosed '<' drops the rest of the text.
    // "<ul><li>Fix</li></ul>" becomes "-  Fix\n", and then gains a final newline.
    for (size_t open = notice.find('<'); open != std::string::npos; open = notice.find('<', open)) {
        const size_t close = notice.find('>', open);
        notice.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    }
    if (!notice.empty())
        notice += '\n';
    return notice;
}

SUpdateReply ReadUpdateReply(bool downloaded, long status, std::string_view body)
{
    if (!downloaded || status < 200 || status > 299)
        return { kUpdateError, {} };
    std::string text;
    for (char c : body)
        if (c != '\r' && c != '\t')
            text += c;
    std::string notice;
    // The first line is the version and the rest is the notice. A body starting with a newline
    // keeps it in the version text, which then fails the version check. For example,
    // "1.4.2\n<b>New</b>" gives "1.4.2" with the notice "New\n".
    if (const size_t p = text.find('\n'); p != std::string::npos && p > 0) {
        notice = NoticeToText(text.substr(p + 1));
        text.resize(p);
    }
    if (!IsVersionLine(text))
        return { kUpdateError, {} };
    return { text, notice };
}

int CompareVersions(std::string_view a, std::string_view b, bool testMode)
{
    // In test mode any reply counts as newer.
    if (testMode)
        return 1;
    for (int field = 0; field < 3; ++field) {
        const int64_t x = VersionField(a, field);
        const int64_t y = VersionField(b, field);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

SUpdateMessage UpdateMessage(int code, const SUpdateReply& reply, bool testMode, const MessageText& text)
{
    SUpdateMessage message;
    const bool byUser = code == kCheckByUser;
    const std::string openDownload = text("check_opendownload", "Open the download page?");
    if (reply.result.empty() || reply.result == kUpdateError) {
        // Checks the user did not ask for give no message on an error.
        if (!byUser)
            return message;
        message = { true, text("check_error", "Error occured while checking new version.") + " " + openDownload,
            kIconQuestion, kButtonsYesNo, true };
        return message;
    }
    // A result below 1 means the reply is not newer than the running version.
    if (CompareVersions(reply.result, kRunningVersion, testMode) < 1) {
        if (byUser)
            message = { true, text("check_uptodate", "Your version is up to date."), kIconInformation, kButtonsOk, false };
        return message;
    }
    // The version was checked to be digits and dots; the notice is appended as it is, never
    // read as a pattern.
    std::string line = FormatText(text("check_versionavailable", "New version %s is available."), { reply.result });
    if (reply.extra.empty()) {
        // A text ending in ':' introduces a notice. Without a notice the colon becomes a full
        // stop.
        if (!line.empty() && line.back() == ':')
            line.back() = '.';
        line += ' ';
    } else {
        line += "\n\n" + reply.extra;
    }
    message = { true, line + openDownload, kIconInformation, kButtonsYesNo, true };
    return message;
}

SUpdateReply RunUpdateCheck(int code, const std::string& url, const FetchReply& fetch, std::stop_token stop)
{
    if (code == kCheckAtStartup) {
        std::mutex lock;
        std::condition_variable_any wake;
        std::unique_lock hold(lock);
        // The predicate is always false, so the wait ends only after the delay or on a stop
        // request.
        wake.wait_for(hold, stop, std::chrono::milliseconds(kStartupCheckDelayMs), [] { return false; });
    }
    // A stopped check returns an error without fetching, and checks the user did not ask for stay
    // silent on an error.
    if (stop.stop_requested())
        return { kUpdateError, {} };
    long status = 0;
    std::string body;
    const bool downloaded = fetch(url, status, body);
    return ReadUpdateReply(downloaded, status, body);
}

} // namespace qn::app
