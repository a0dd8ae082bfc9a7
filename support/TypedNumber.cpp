#include "support/TypedNumber.h"

#include "platform/TextEncoding.h"

#include <climits>
#include <cstdint>

namespace {

// A digit's value in bases up to 16; any other character stops a number in every base.
int DigitValue(char c)
{
    const int value = HexDigitValue(c);
    return value < 0 ? 16 : value;
}

int ReadNumber(std::string_view text, bool hexAllowed)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int base = 10;
    if (hexAllowed && text.size() - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')
        && DigitValue(text[at + 2]) < 16) {
        base = 16;
        at += 2;
    }
    // One past INT_MAX is where reading can stop: both ends of the range fit below it.
    constexpr int64_t kLimit = int64_t(INT_MAX) + 1;
    int64_t value = 0;
    for (; at < text.size() && DigitValue(text[at]) < base; ++at)
        value = value >= kLimit ? kLimit : value * base + DigitValue(text[at]);
    if (negative)
        return value >= kLimit ? INT_MIN : int(-value);
    return value >= kLimit ? INT_MAX : int(value);
}

} // namespace

int ReadTypedNumber(std::string_view text)
{
    return ReadNumber(text, false);
}

int ReadTypedNumberOrHex(std::string_view text)
{
    return ReadNumber(text, true);
}
