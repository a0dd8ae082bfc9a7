/*
 * Matches file-dialog masks case-insensitively. A '*' first matches nothing, and each mismatch
 * lets the latest star take one more name character; earlier stars are never revisited. "*" and
 * "*.*" match everything outright, so "*.*" also matches dotless names such as README.
 */
#include "support/FileMask.h"

#include <cctype>

bool MatchFileMask(const std::string& mask, const std::string& name)
{
    if (mask == "*.*" || mask == "*")
        return true;
    // Iterative wildcard match: '*' backtracks to the last star only.
    size_t m = 0, n = 0, star = std::string::npos, resume = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && same(mask[m], name[n])))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = n;
        } else if (star != std::string::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match the empty rest of the name.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}
