#pragma once

// The translators' tool: completes language files from a reference language.
//
//   quindel-translator find-diffs <reference title> <target title | *>
//
// It works on the language files beside it, as the program finds its own
// (install it in the program's folder). Beside each target F it writes F_NEW
// and F_DIFFS, then shows each value of F that F_NEW would change and asks
// whether to stop checking F.

#include <iosfwd>
#include <string>
#include <vector>

// The tool's run: args without the program's own name; questions go to out and
// are answered from answers (y or Y ends the check of that language); errors go
// to err. The exit code: 0 done, 1 failed, 2 wrong arguments.
int RunTranslatorTool(
    const std::vector<std::string>& args, std::istream& answers, std::ostream& out, std::ostream& err);
