#pragma once

// Numbers the user types into a box. They are read as decimal: a leading zero
// is how people pad a number ("016" is 16), not a request for octal.

#include <string_view>

// Leading blanks and one sign are skipped, then decimal digits are read up to
// the first character that is not one; no digits give 0, and a number beyond
// the int range gives its nearest end.
int ReadTypedNumber(std::string_view text);

// The same, except that "0x" or "0X" after the sign starts a hexadecimal
// number ("0x10" is 16): the size boxes take that form. A leading zero alone
// still pads a decimal number.
int ReadTypedNumberOrHex(std::string_view text);
