#pragma once

// Whether a newer version of the program exists: the request to the version endpoint, the
// reading of its reply, the comparison with the running version and the message the user
// then sees. The download itself runs on the main window's worker (QuindelDlgWidget).
//
// The reply is a first line holding the newest version ("11.2", "11.2.1") and optional
// further lines of a short notice in UTF-8 that may carry a few tags (<br>, <li>, <span>).

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace qn::app {

// Who asked, which is also the id of the check's timer.
constexpr int kCheckByUser = 100;
constexpr int kCheckAtStartup = 101;
constexpr int kCheckFromAbout = 102;
// The start-up check waits this long, so that the window is up before the network is asked.
constexpr int kStartupCheckDelayMs = 1000;

constexpr const char* kRunningVersion = "11.1";
constexpr const char* kProductCode = "quindel-nemi";
constexpr const char* kUpdateAgent = "Dravik";
constexpr const char* kUpdateError = "error";
// The version reply is a line and a short notice; anything larger is not one.
constexpr size_t kMaxVersionReply = 64 * 1024;
// The download page, on the program's site.
constexpr const char* kDownloadPage = "$LNG/icon-editor/download/?nemi";

// The address the check asks: site's version endpoint with the product, the language's part
// of the site's paths (only a plain word of at most 16 letters, digits, '-' and '_', else
// nothing), who asked and the running version.
std::string UpdateRequestUrl(std::string_view site, std::string_view languagePart, int code);

struct SUpdateReply
{
    std::string result; // the newest version, or kUpdateError
    std::string extra; // the notice as plain text, ending in "\n"; empty when none
};

// A downloaded reply read: a failed download, a status other than 2xx, a first line that is
// not a version (digits and dots, at most 16 characters) all give kUpdateError.
SUpdateReply ReadUpdateReply(bool downloaded, long status, std::string_view body);

// The notice's few tags turned into plain text, every other tag removed.
std::string NoticeToText(std::string notice);

// 1 when a is newer than b, -1 when older, 0 when equal; fields 0, 1 and 2 between dots are
// compared in turn as 64-bit numbers, a missing or non-numeric field counting 0. In test
// mode every reply is newer.
int CompareVersions(std::string_view a, std::string_view b, bool testMode);

// What the user is told at the end of a check.
struct SUpdateMessage
{
    bool show = false;
    std::string text;
    unsigned icon = 0;
    int buttons = 0;
    // Yes opens the download page.
    bool offersDownload = false;
};

// Looks up the text of key in the language's "Msg" section, or its English default.
using MessageText = std::function<std::string(const char* key, const char* defaultText)>;

SUpdateMessage UpdateMessage(int code, const SUpdateReply& reply, bool testMode, const MessageText& text);

// The whole check as the worker runs it: the download (through fetch, which returns whether it
// ran to its end and fills status and body) and the reading. Waits first for a start-up check.
using FetchReply = std::function<bool(const std::string& url, long& status, std::string& body)>;
SUpdateReply RunUpdateCheck(int code, const std::string& url, const FetchReply& fetch, std::stop_token stop);

} // namespace qn::app
