/*
 * Implements CStringEx's byte-indexed operations on top of std::string, reading null C-string
 * arguments as empty through view. The field functions split at each non-overlapping occurrence of
 * a delimiter. The case-insensitive functions compare ASCII-lowered bytes. Delete, Insert and
 * Replace clamp or pad indices that are out of range instead of throwing.
 */
#include "support/StringEx.h"

#include "platform/TextEncoding.h"

#include <cstddef>

namespace {

std::string_view view(const char* s)
{
    return s ? std::string_view(s) : std::string_view();
}

// Field index of text split at every occurrence of delimiter (searching on after the whole delimiter).
std::string fieldOf(std::string_view text, std::string_view delimiter, int index)
{
    if (index < 0)
        return std::string();
    if (delimiter.empty())
        return index == 0 ? std::string(text) : std::string();
    size_t pos = 0;
    std::string_view field;
    for (int i = 0; i <= index; ++i) {
        // A pos past the end means the previous field was the last. For example, "a,b" with index
        // 2 takes "a", then "b" (setting pos to 4), then stops with an empty result.
        if (pos > text.size())
            return std::string();
        size_t end = text.find(delimiter, pos);
        if (end == std::string_view::npos) {
            // A trailing delimiter leaves one empty last field: in "a," field 1 is "".
            field = text.substr(pos);
            pos = text.size() + 1;
        } else {
            field = text.substr(pos, end - pos);
            pos = end + delimiter.size();
        }
    }
    return std::string(field);
}

int countOf(std::string_view text, std::string_view delimiter)
{
    if (delimiter.empty())
        return 1;
    int n = 1;
    // Counting resumes after the whole delimiter, so matches never overlap: "aaa" split at "aa"
    // has 2 fields.
    for (size_t pos = text.find(delimiter); pos != std::string_view::npos;
         pos = text.find(delimiter, pos + delimiter.size()))
        ++n;
    return n;
}

} // namespace

std::string CStringEx::GetField(char delimiter, int index) const
{
    // A NUL char becomes the empty delimiter, so field 0 is the whole text and every other index
    // gives an empty string.
    if (delimiter == '\0')
        return fieldOf(*this, {}, index);
    return fieldOf(*this, std::string_view(&delimiter, 1), index);
}

std::string CStringEx::GetField(const char* delimiter, int index) const
{
    return fieldOf(*this, view(delimiter), index);
}

int CStringEx::GetFieldCount(char delimiter) const
{
    if (delimiter == '\0')
        return 1;
    return countOf(*this, std::string_view(&delimiter, 1));
}

int CStringEx::GetFieldCount(const char* delimiter) const
{
    return countOf(*this, view(delimiter));
}

std::vector<std::string> CStringEx::GetFields(char delimiter) const
{
    if (delimiter == '\0')
        return { *this };
    std::vector<std::string> fields;
    size_t pos = 0;
    // Empty fields are kept: "a,,b" gives "a", "", "b", and an empty text gives one empty field.
    for (size_t end = find(delimiter); end != npos; end = find(delimiter, pos)) {
        fields.emplace_back(*this, pos, end - pos);
        pos = end + 1;
    }
    fields.emplace_back(*this, pos);
    return fields;
}

int CStringEx::FindReplace(const char* find, const char* replacement, bool all)
{
    std::string_view f = view(find), r = view(replacement);
    if (f.empty())
        return 0;
    int count = 0;
    size_t p = 0;
    while (p < size()) {
        size_t i = std::string::find(f, p);
        if (i == npos)
            break;
        std::string::replace(i, f.size(), r);
        ++count;
        // Searching resumes after the inserted text, so a replacement that contains find is not
        // scanned again: replacing "a" with "aa" in "aa" makes "aaaa" with a count of 2.
        p = i + r.size();
        if (!all)
            break;
    }
    return count;
}

int CStringEx::FindReplaceNoCase(const char* find, const char* replacement, bool all)
{
    std::string_view f = view(find), r = view(replacement);
    if (f.empty())
        return 0;
    // Lower-casing ASCII keeps every byte where it is, so positions in the lowered
    // copy are positions in the text once earlier replacements are accounted for.
    const std::string haystack = AsciiLowered(*this);
    const std::string needle = AsciiLowered(f);
    int count = 0;
    std::ptrdiff_t shift = 0;
    size_t p = 0;
    while (p < haystack.size()) {
        size_t i = haystack.find(needle, p);
        if (i == npos)
            break;
        std::string::replace(size_t(std::ptrdiff_t(i) + shift), f.size(), r);
        // shift is the total growth from earlier replacements. For example, replacing "ab" with
        // "x" in "Ab ab": the second match at 3 in the lowered copy is replaced at 3 + (-1) = 2,
        // giving "x x".
        shift += std::ptrdiff_t(r.size()) - std::ptrdiff_t(f.size());
        ++count;
        // The search runs on the unchanged lowered copy, so the next search starts after the match
        // there and never sees replacement text.
        p = i + f.size();
        if (!all)
            break;
    }
    return count;
}

void CStringEx::Delete(int index, int count)
{
    if (index < 0 || size_t(index) >= size())
        return;
    if (count < 0 || size_t(index) + size_t(count) > size())
        erase(size_t(index));
    else
        erase(size_t(index), size_t(count));
}

void CStringEx::Insert(int index, const char* text)
{
    std::string_view t = view(text);
    if (t.empty())
        return;
    if (index < 0)
        index = 0;
    // Padding also covers index == size, where resize does nothing and the text is simply
    // appended; "ab" with Insert(4, "x") becomes "ab  x".
    if (size_t(index) >= size()) {
        resize(size_t(index), ' ');
        append(t);
    } else {
        insert(size_t(index), t);
    }
}

void CStringEx::Insert(int index, char ch)
{
    const char text[2] = { ch, '\0' };
    if (ch == '\0')
        return;
    Insert(index, text);
}

void CStringEx::Replace(int index, int count, const char* text)
{
    // Insert goes at the same index after the deletion, so for an index past the end Delete does
    // nothing and Insert pads with blanks.
    Delete(index, count);
    Insert(index, text);
}

int CStringEx::FindNoCase(char ch, int start) const
{
    if (start < 0 || size_t(start) >= size())
        return -1;
    const char l = AsciiLower(ch);
    for (size_t i = size_t(start); i < size(); ++i)
        if (AsciiLower((*this)[i]) == l)
            return int(i);
    return -1;
}

int CStringEx::FindNoCase(const char* text, int start) const
{
    // start may equal the size, so an empty text is found at the end. Both texts are lowered into
    // new copies on each call.
    if (start < 0 || size_t(start) > size())
        return -1;
    size_t i = AsciiLowered(*this).find(AsciiLowered(view(text)), size_t(start));
    return i == npos ? -1 : int(i);
}

std::string CStringEx::GetBetween(const char* first, const char* second, int index) const
{
    std::string_view a = view(first), b = view(second);
    if (index < 0)
        return std::string();
    size_t posFirst = 0, posSecond = 0, searchFrom = 0;
    for (int i = 0; i <= index; ++i) {
        posFirst = find(a, searchFrom);
        if (posFirst == npos)
            return std::string();
        posSecond = find(b, posFirst + a.size());
        if (posSecond == npos)
            return std::string();
        searchFrom = posFirst + b.size();
    }
    // The result runs from just after first to the next second after it; e.g. "[a][b]" with "["
    // and "]" at index 0 gives "a".
    return substr(posFirst + a.size(), posSecond - posFirst - a.size());
}

namespace {

int reverseFind(std::string_view text, std::string_view find, int start, bool noCase)
{
    if (find.empty() || text.empty())
        return -1;
    size_t from = (start < 0 || size_t(start) >= text.size()) ? text.size() - 1 : size_t(start);
    // p runs from `from` down to 0. Counting from from + 1 and decrementing in the test keeps the
    // unsigned index from wrapping below zero.
    for (size_t p = from + 1; p-- > 0;) {
        // Positions too near the end to hold the whole text are skipped. A match may start at
        // start and reach past it: "abcabc" with "bc" and start -1 gives 4.
        if (p + find.size() > text.size())
            continue;
        bool match = true;
        for (size_t k = 0; k < find.size() && match; ++k)
            match = noCase ? AsciiLower(text[p + k]) == AsciiLower(find[k]) : text[p + k] == find[k];
        if (match)
            return int(p);
    }
    return -1;
}

} // namespace

int CStringEx::ReverseFind(const char* text, int start) const
{
    return reverseFind(*this, view(text), start, false);
}

int CStringEx::ReverseFindNoCase(const char* text, int start) const
{
    return reverseFind(*this, view(text), start, true);
}

int CStringEx::ReverseFindNoCase(char ch, int start) const
{
    return reverseFind(*this, std::string_view(&ch, 1), start, true);
}
