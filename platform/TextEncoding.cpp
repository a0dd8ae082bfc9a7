/*
 * Checks byte strings and converts them into the UTF-8 the program uses. It holds a strict UTF-8
 * check, a Windows-1252 converter built on a small encoder, and DecodeFileText, which either
 * passes the bytes through or converts them.
 */
#include "platform/TextEncoding.h"

#include <cstdint>

bool IsValidUtf8(std::string_view s)
{
    // These are the smallest code points each sequence length may carry. For example, C0 80
    // decodes to 0, which is below 0x80, so it is refused as an overlong form.
    static constexpr uint32_t kSmallest[] = { 0, 0x80, 0x800, 0x10000 };
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // Continuation bytes 0x80 to 0xBF cannot start a character, and neither can bytes from
            // 0xF8 up.
            return false;
        }
        // i + extra is the index of the last continuation byte, so it must lie inside s.
        if (i + extra >= s.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Surrogates from D800 to DFFF, and anything past 10FFFF, are refused.
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr uint16_t kHighControls[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

void appendUtf8(std::string& out, uint32_t cp)
{
    // Three bytes at most are enough here, because every table entry and every single byte is
    // below 0x10000.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Bytes from 0x80 up grow to two or three bytes, so reserving a quarter more is a guess for
    // mostly ASCII text.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c < 0xA0)
            appendUtf8(out, kHighControls[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string DecodeFileText(std::string_view bytes)
{
    // After a byte-order mark, the rest is returned as it stands, without the UTF-8 check.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Windows1252ToUtf8(bytes);
}

size_t Utf8CharStart(std::string_view text, size_t pos)
{
    // Steps back over continuation bytes. A pos of 0, or one at or past the end, comes back
    // unchanged.
    while (pos > 0 && pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        --pos;
    return pos;
}

std::string AsciiLowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}
