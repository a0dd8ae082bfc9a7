#pragma once

// Numbers the user types into a box. They are read as decimal: a leading zero
// is how people pad a number ("016" is 16), not a request for octal.

#include <string_view>

// Leading blanks and one sign are skipped, then decimal digits are read up to
// the first character that is not one; no digits give 0, and a number beyond
// the int range gives its nearest end.
int ReadTypedNumber(std::string_view text);
