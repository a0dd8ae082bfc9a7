#include "support/TypedNumber.h"

#include <climits>
#include <cstdint>

int ReadTypedNumber(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // One past INT_MAX is where reading can stop: both ends of the range fit below it.
    constexpr int64_t kLimit = int64_t(INT_MAX) + 1;
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value >= kLimit ? kLimit : value * 10 + (text[at] - '0');
    if (negative)
        return value >= kLimit ? INT_MIN : int(-value);
    return value >= kLimit ? INT_MAX : int(value);
}
