#pragma once

// A string with field, search and replace operations. It adds no data to
// std::string, so any string can be used as one. Indices and lengths are in
// bytes; the text is UTF-8, so a search for ASCII text never matches inside a
// multi-byte character, and case is ignored for ASCII letters only.

#include <string>
#include <string_view>
#include <vector>

class CStringEx : public std::string
{
public:
    using std::string::string;
    CStringEx() = default;
    CStringEx(const std::string& s)
        : std::string(s)
    {
    }
    CStringEx(std::string&& s)
        : std::string(std::move(s))
    {
    }

    // The index-th field (from 0) between delimiters; empty past the last field or for a negative index.
    std::string GetField(char delimiter, int index) const;
    std::string GetField(const char* delimiter, int index) const;
    // Delimiters + 1; an empty text has one field. A NUL or empty delimiter splits nothing.
    int GetFieldCount(char delimiter) const;
    int GetFieldCount(const char* delimiter) const;
    // Every field between delimiters, in one pass: GetFieldCount fields, field i being GetField(i).
    std::vector<std::string> GetFields(char delimiter) const;

    // Replaces the first (all false) or every occurrence of find, going on after each
    // inserted replacement; returns the number of replacements. An empty find replaces nothing.
    int FindReplace(const char* find, const char* replacement, bool all);
    int FindReplaceNoCase(const char* find, const char* replacement, bool all);

    // count < 0 or past the end removes to the end; an index at or past the end, or negative, changes
    // nothing.
    void Delete(int index, int count);
    // Past the end the string is first padded with blanks up to index.
    void Insert(int index, const char* text);
    void Insert(int index, char ch);
    void Replace(int index, int count, const char* text);

    int FindNoCase(char ch, int start) const;
    int FindNoCase(const char* text, int start) const;
    // The text between the index-th pair of first and second; empty when either is missing.
    std::string GetBetween(const char* first, const char* second, int index) const;
    // The last position at or before start (-1 or past the end: the last character) where text occurs.
    int ReverseFind(const char* text, int start) const;
    int ReverseFindNoCase(const char* text, int start) const;
    int ReverseFindNoCase(char ch, int start) const;
};
