// The translators' tool: completes language files from a reference language.
//
//   quindel-translator find-diffs <reference title> <target title | *>
//
// It works on the language files beside it, as the program finds its own
// (install it in the program's folder). Beside each target F it writes F_NEW
// and F_DIFFS, then shows each value of F that F_NEW would change and asks
// whether to stop checking F.

#include "support/LanguageManager.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: quindel-translator find-diffs <reference title> <target title | *>\n";
    return 2;
}

// Yes ends the check of this language; the end of the input answers no.
bool askCancel(const std::string& caption, const std::string& text)
{
    std::cout << caption << "\n" << text << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "find-diffs")
        return usage();
    if (g_languageManager.GetLanguageCount() == 0) {
        std::cerr << "quindel-translator: no language files beside the program\n";
        return 1;
    }
    IoResult r = g_languageManager.FindDiffs(argv[2], argv[3], askCancel);
    if (!r.ok()) {
        std::cerr << "quindel-translator: " << r.reason << "\n";
        return 1;
    }
    return 0;
}
