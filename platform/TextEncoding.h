#pragma once

// Text from files outside our control: strings in the program are UTF-8, and
// older files are in the Windows-1252 code page.

#include <string>
#include <string_view>

bool IsValidUtf8(std::string_view text);

// Each byte as the Windows-1252 character it stands for, in UTF-8. The five
// bytes that code page leaves undefined become the C1 control characters of
// the same number, so nothing is lost.
std::string Windows1252ToUtf8(std::string_view bytes);

// The text of a file as UTF-8: a leading UTF-8 byte-order mark is dropped;
// bytes that are not valid UTF-8 are read as Windows-1252.
std::string DecodeFileText(std::string_view bytes);

// Names (settings keys, INI sections, language names) compare without regard
// to case the way the registry does for ASCII letters; other bytes, and so
// every UTF-8 sequence, stay as they are.
constexpr char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
std::string AsciiLowered(std::string_view text);

// The value of one hexadecimal digit (either case), or -1 for any other character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// How many characters UTF-8 text holds (bytes that start one).
constexpr size_t Utf8Length(std::string_view text)
{
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The start of the UTF-8 character that holds byte pos (pos itself when it starts one).
size_t Utf8CharStart(std::string_view text, size_t pos);
