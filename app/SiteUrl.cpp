#include "app/SiteUrl.h"

#include "app/Globals.h"

namespace qn::app {
namespace {

constexpr std::string_view kLanguageMarker = "$LNG";
constexpr size_t kMaxPathWord = 16;

} // namespace

bool IsPlainPathWord(std::string_view word)
{
    if (word.empty() || word.size() > kMaxPathWord)
        return false;
    for (char c : word) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

std::string TestModeAddress(std::string address, bool testMode)
{
    if (testMode) {
        if (const size_t www = address.find("://www."); www != std::string::npos)
            address.replace(www + 3, 4, "test.");
    }
    return address;
}

std::string BuildSiteUrl(std::string_view pathAndQuery, std::string_view languagePart, bool testMode)
{
    std::string site(kSiteAddress);
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    site = TestModeAddress(std::move(site), testMode);
    const std::string language = IsPlainPathWord(languagePart) ? "/" + std::string(languagePart) : "";
    std::string path(pathAndQuery);
    // Searching on past the inserted text keeps a replacement from being scanned again.
    for (size_t at = path.find(kLanguageMarker); at != std::string::npos;
         at = path.find(kLanguageMarker, at + language.size()))
        path.replace(at, kLanguageMarker.size(), language);
    if (path.empty() || path.front() != '/')
        path.insert(path.begin(), '/');
    return site + path;
}

} // namespace qn::app
