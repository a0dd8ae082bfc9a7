#pragma once

// Addresses of the program's web pages. The host is fixed here; a language file only
// chooses its part of the path, and only when that part is a plain word, so nothing read
// from a file can send the browser elsewhere.

#include <string>
#include <string_view>

namespace qn::app {

// The page at pathAndQuery on the program's site: "$LNG" becomes "/" and the language's
// part (nothing when it is empty or not a plain word of letters, digits, '-' and '_');
// in test mode the site's "www." becomes "test.".
std::string BuildSiteUrl(std::string_view pathAndQuery, std::string_view languagePart, bool testMode);

// The address as it is, or in test mode with its host's "www." changed to "test.".
std::string TestModeAddress(std::string address, bool testMode);

// Whether a language file's part of the path can stand in an address as it is.
bool IsPlainPathWord(std::string_view word);

} // namespace qn::app
