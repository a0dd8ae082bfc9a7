/*
 * Parses printf-style placeholders itself and formats each value through snprintf with a format
 * string built here, so a pattern from a language file never reaches printf. nextPlaceholder is
 * the one scanner. FormatText uses it to copy literal text and fill placeholders in order;
 * SamePlaceholders uses it to compare two patterns by kind. Width and padding are applied by pad
 * after a number or text has been formatted.
 */
#include "support/TextFormat.h"

#include <cstdio>
#include <cstring>

namespace {

struct Placeholder
{
    // begin is the index of the '%', and end is one past the conversion letter.
    size_t begin = 0, end = 0; // the whole "%...x"
    bool leftAlign = false, zeroPad = false, plus = false, space = false, alt = false;
    int width = -1, precision = -1;
    char conversion = 0;
};

enum class Kind { Text, Integer, Floating, Character };

constexpr int kMaxWidth = 256; // wider fields are not interface texts

// d, i, u, x, X and o all fall to Integer, so "%d" and "%x" count as the same kind.
Kind kindOf(char c)
{
    switch (c) {
    case 's':
        return Kind::Text;
    case 'c':
        return Kind::Character;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        return Kind::Floating;
    default:
        return Kind::Integer;
    }
}

// The next placeholder at or after pos; "%%" is skipped as a literal percent sign,
// and a "%" that starts no valid placeholder is plain text. A blank is not taken
// as a flag, so prose such as "100% sure" holds no placeholder.
bool nextPlaceholder(std::string_view s, size_t& pos, Placeholder& p)
{
    while (pos < s.size()) {
        size_t at = s.find('%', pos);
        if (at == std::string_view::npos || at + 1 >= s.size()) {
            pos = s.size();
            return false;
        }
        if (s[at + 1] == '%') {
            pos = at + 2;
            continue;
        }
        Placeholder q;
        q.begin = at;
        size_t i = at + 1;
        for (; i < s.size(); ++i) {
            char c = s[i];
            if (c == '-')
                q.leftAlign = true;
            else if (c == '0')
                q.zeroPad = true;
            else if (c == '+')
                q.plus = true;
            else if (c == '#')
                q.alt = true;
            else
                break;
        }
        auto number = [&](int& out) {
            if (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                out = 0;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                    // Clamping at every digit keeps the int from overflowing: "%99999d" gets width
                    // 256, and a precision is clamped the same way.
                    out = std::min(out * 10 + (s[i] - '0'), kMaxWidth);
                    ++i;
                }
            }
        };
        number(q.width);
        if (i < s.size() && s[i] == '.') {
            ++i;
            q.precision = 0;
            number(q.precision);
        }
        while (i < s.size() && (s[i] == 'l' || s[i] == 'h'))
            ++i;
        // strchr also finds the string's terminating NUL, so the second test rejects a NUL byte in
        // the text.
        if (i < s.size() && std::strchr("sdiuxXofFeEgGc", s[i]) && s[i] != '\0') {
            q.conversion = s[i];
            q.end = i + 1;
            p = q;
            pos = q.end;
            return true;
        }
        // The scan resumes one byte on, so a '%' later within the rejected run can still start a
        // placeholder.
        pos = at + 1; // not a placeholder: the "%" is text
    }
    return false;
}

std::string pad(std::string text, const Placeholder& p, bool numeric)
{
    if (p.width > 0 && text.size() < size_t(p.width)) {
        size_t fill = size_t(p.width) - text.size();
        if (p.leftAlign)
            text.append(fill, ' ');
        else if (p.zeroPad && numeric) {
            // Zeros go after a sign: "-5" in width 4 becomes "-005".
            size_t signAt = (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) ? 1 : 0;
            text.insert(signAt, fill, '0');
        } else
            text.insert(0, fill, ' ');
    }
    return text;
}

std::string formatInteger(int64_t v, const Placeholder& p)
{
    char buf[80];
    switch (p.conversion) {
    case 'x':
        // Unsigned conversions use the low 32 bits: -1 with "%x" gives "ffffffff".
        std::snprintf(buf, sizeof buf, p.alt ? "%#llx" : "%llx", (unsigned long long)(uint32_t(v)));
        break;
    case 'X':
        std::snprintf(buf, sizeof buf, p.alt ? "%#llX" : "%llX", (unsigned long long)(uint32_t(v)));
        break;
    case 'o':
        std::snprintf(buf, sizeof buf, "%llo", (unsigned long long)(uint32_t(v)));
        break;
    case 'u':
        std::snprintf(buf, sizeof buf, "%llu", (unsigned long long)(uint32_t(v)));
        break;
    default:
        std::snprintf(buf, sizeof buf, p.plus ? "%+lld" : (p.space ? "% lld" : "%lld"), (long long)v);
        break;
    }
    std::string text = buf;
    // A precision of 0 adds nothing; 5 with "%.3d" gives "005".
    if (p.precision > 0) { // minimum digits
        size_t signAt = (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) ? 1 : 0;
        size_t digits = text.size() - signAt;
        if (digits < size_t(p.precision))
            text.insert(signAt, size_t(p.precision) - digits, '0');
    }
    return pad(text, p, true);
}

std::string formatFloating(double v, const Placeholder& p)
{
    // The conversion letter and precision come from the checked placeholder;
    // the format handed to snprintf is built here, never taken from the text.
    char spec[16];
    // With no precision, 6 digits are used, and never more than 40; "%.2f" with the plus flag
    // builds "%+.2f".
    int precision = p.precision < 0 ? 6 : std::min(p.precision, 40);
    // Only '+' is passed to snprintf; width, zero padding and alignment are added afterwards by
    // pad.
    std::snprintf(spec, sizeof spec, "%%%s.%d%c", p.plus ? "+" : "", precision, p.conversion);
    char buf[400];
    std::snprintf(buf, sizeof buf, spec, v);
    return pad(buf, p, true);
}

} // namespace

std::string WithSubject(const std::string& text, const std::string& subject)
{
    return subject.empty() ? text : text + "\n\n" + subject;
}

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args)
{
    std::string out;
    out.reserve(pattern.size() + 16);
    auto arg = args.begin();
    size_t copied = 0, pos = 0;
    Placeholder p;
    auto appendLiteral = [&](size_t upTo) {
        // Copy text, turning "%%" into "%".
        for (size_t i = copied; i < upTo; ++i) {
            out += pattern[i];
            // copied starts after the previous placeholder, and a "%%" is emitted here as one '%':
            // "5%% of %d" with 3 gives "5% of 3".
            if (pattern[i] == '%' && i + 1 < upTo && pattern[i + 1] == '%')
                ++i;
        }
    };
    while (nextPlaceholder(pattern, pos, p)) {
        appendLiteral(p.begin);
        copied = p.end;
        // A placeholder without an argument is dropped: copied already points past it, so neither
        // the placeholder nor a value appears.
        if (arg == args.end())
            continue;
        const auto& value = arg->value();
        ++arg;
        if (auto* text = std::get_if<std::string_view>(&value)) {
            std::string s(*text);
            // A precision on "%s" cuts the text to that many bytes before padding, so "%.2s" with
            // "abc" gives "ab".
            if (p.conversion == 's' && p.precision >= 0 && s.size() > size_t(p.precision))
                s.resize(size_t(p.precision));
            out += pad(s, p, false);
        } else if (auto* n = std::get_if<int64_t>(&value)) {
            // An integer for "%c" becomes one byte; for a floating conversion it is converted to
            // double.
            if (p.conversion == 'c')
                out += pad(std::string(1, char(*n)), p, false);
            else if (kindOf(p.conversion) == Kind::Floating)
                out += formatFloating(double(*n), p);
            else
                out += formatInteger(*n, p);
        } else {
            double d = std::get<double>(value);
            if (kindOf(p.conversion) == Kind::Floating)
                out += formatFloating(d, p);
            else
                out += formatInteger(int64_t(d), p);
        }
    }
    // Whatever follows the last placeholder is copied the same way, with "%%" collapsed.
    appendLiteral(pattern.size());
    return out;
}

bool SamePlaceholders(std::string_view a, std::string_view b)
{
    size_t pa = 0, pb = 0;
    Placeholder x, y;
    for (;;) {
        bool hasA = nextPlaceholder(a, pa, x);
        bool hasB = nextPlaceholder(b, pb, y);
        // Different counts fail: "%s" against "%s %d" runs out on one side first.
        if (hasA != hasB)
            return false;
        if (!hasA)
            return true;
        // Only kinds are compared, so flags, width and precision may differ: "%d" matches "%05u",
        // but "%s" does not match "%d".
        if (kindOf(x.conversion) != kindOf(y.conversion))
            return false;
    }
}
