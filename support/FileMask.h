#pragma once

#include <string>

// True when name matches the file mask as the file dialogs match: '*' and '?' wildcards,
// letters in any case, and "*.*" also matching names without a dot.
bool MatchFileMask(const std::string& mask, const std::string& name);
