/*
 * Table tests for the string helpers: splitting text into fields, counted and bounded
 * find-and-replace, inserting and deleting by position, case-blind and backward searches, and text
 * between markers. The same file also tests Base64 encoding with padding and its strict decoder.
 * It checks FormatText, which fills printf-style placeholders from a list of values and copes with
 * text from a file that does not fit them. It also checks SamePlaceholders, which compares the
 * placeholders of two texts.
 */
#include "support/Base64.h"
#include "support/StringEx.h"
#include "support/TextFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(StringEx, FieldsAndCounts)
{
    struct Case
    {
        const char* text;
        char delimiter;
        int count;
        std::vector<std::string> fields; // fields 0.. and one past the last
    };
    // An empty text still counts as one empty field. A delimiter at the end adds an empty last
    // field, so "a,b," counts 3.
    const Case cases[] = {
        { "", ',', 1, { "", "" } },
        { "a,b,", ',', 3, { "a", "b", "", "" } },
        { "a,,b", ',', 3, { "a", "", "b", "" } },
        { "one", ',', 1, { "one", "" } },
        { "x|y", '|', 2, { "x", "y", "" } },
        { "caf\xC3\xA9,th\xC3\xA9", ',', 2, { "caf\xC3\xA9", "th\xC3\xA9", "" } },
    };
    for (const auto& c : cases) {
        CStringEx s(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.GetFieldCount(c.delimiter), c.count);
        // Each row lists one extra empty field, so asking for the field just past the last returns
        // "" rather than failing.
        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(s.GetField(c.delimiter, int(i)), c.fields[i]) << i;
        // All fields at once: the same fields, without the empty one past the last.
        EXPECT_EQ(s.GetFields(c.delimiter), std::vector<std::string>(c.fields.begin(), c.fields.end() - 1));
    }
    // A NUL delimiter never matches, so the whole text is one field.
    EXPECT_EQ(CStringEx("a,b").GetFields('\0'), std::vector<std::string> { "a,b" });
    CStringEx s("a,b,");
    EXPECT_EQ(s.GetField(',', 5), "");
    // A negative index and an index past the end both give "".
    EXPECT_EQ(s.GetField(',', -1), "");
    CStringEx words("a::b::::c");
    // "a::b::::c" splits on each "::" into a, b, "" and c, so there are 4 fields and field 2 is
    // the empty one between the two separators.
    EXPECT_EQ(words.GetFieldCount("::"), 4);
    EXPECT_EQ(words.GetField("::", 2), "");
    EXPECT_EQ(words.GetField("::", 3), "c");
    EXPECT_EQ(words.GetFieldCount(""), 1);
}

TEST(StringEx, FindReplace)
{
    struct Case
    {
        const char* text;
        const char* find;
        const char* replacement;
        bool all;
        int count;
        const char* result;
    };
    // The returned count is the number of replacements made. A null search text replaces nothing,
    // and a null replacement deletes each match.
    const Case cases[] = {
        { "https://x/$LNG/a$LNG", "$LNG", "/de", true, 2, "https://x//de/a/de" },
        { "https://x/$LNG/a$LNG", "$LNG", "/de", false, 1, "https://x//de/a$LNG" },
        { "aaa", "a", "aa", true, 3, "aaaaaa" }, // the replacement is not searched again
        { "abc", "", "x", true, 0, "abc" }, // an empty search text replaces nothing
        { "abc", nullptr, "x", true, 0, "abc" },
        { "abc", "b", nullptr, true, 1, "ac" },
        { "", "a", "b", true, 0, "" },
    };
    for (const auto& c : cases) {
        CStringEx s(c.text);
        EXPECT_EQ(s.FindReplace(c.find, c.replacement, c.all), c.count) << c.text;
        EXPECT_EQ(s, c.result) << c.text;
    }
    CStringEx s("One one ONE");
    EXPECT_EQ(s.FindReplaceNoCase("one", "two!", true), 3);
    EXPECT_EQ(s, "two! two! two!");
    EXPECT_EQ(s.FindReplaceNoCase("", "x", true), 0);
}

TEST(StringEx, DeleteInsertReplace)
{
    CStringEx s("ab");
    // Inserting past the end pads with blanks: "ab" has length 2, so an insert at 5 adds three
    // blanks and then the x.
    s.Insert(5, "x");
    EXPECT_EQ(s, "ab   x");
    s = "abc";
    // A count of -1 deletes to the end. A start at the length deletes nothing, and a count past
    // the end is clipped to the text.
    s.Delete(1, -1);
    EXPECT_EQ(s, "a");
    s = "abc";
    s.Delete(3, 1);
    EXPECT_EQ(s, "abc");
    s.Delete(1, 10);
    EXPECT_EQ(s, "a");
    s = "abc";
    s.Insert(1, "");
    s.Insert(1, 'X');
    EXPECT_EQ(s, "aXbc");
    s.Replace(1, 2, "--");
    EXPECT_EQ(s, "a--c");
}

TEST(StringEx, Searches)
{
    CStringEx s("xbAya");
    // The start index is where the search begins. 'a' matches the 'A' at 2, from 3 the match is
    // the 'a' at 4, and a start past the end gives -1.
    EXPECT_EQ(s.FindNoCase('a', 0), 2);
    EXPECT_EQ(s.FindNoCase('A', 3), 4);
    EXPECT_EQ(CStringEx("bba").FindNoCase('A', 0), 2);
    EXPECT_EQ(s.FindNoCase('a', 9), -1);
    EXPECT_EQ(s.FindNoCase("AYA", 0), 2);
    EXPECT_EQ(s.FindNoCase("q", 0), -1);
    // With -1 the backward search starts at the end. With 2 it only finds matches that start at or
    // before index 2, so "abcabc" gives 0.
    EXPECT_EQ(CStringEx("abcabc").ReverseFind("abc", -1), 3);
    EXPECT_EQ(CStringEx("abcabc").ReverseFind("abc", 2), 0);
    EXPECT_EQ(CStringEx("abc").ReverseFind("", -1), -1);
    EXPECT_EQ(CStringEx("ABCabc").ReverseFindNoCase("aBc", 2), 0);
    EXPECT_EQ(CStringEx("ABCabc").ReverseFindNoCase('C', -1), 5);
    CStringEx between("<a>1</a><a>2</a>");
    // The index picks the nth start-end pair. A closing marker that is never found gives "".
    EXPECT_EQ(between.GetBetween("<a>", "</a>", 0), "1");
    EXPECT_EQ(between.GetBetween("<a>", "</a>", 1), "2");
    EXPECT_EQ(between.GetBetween("<a>", "</b>", 0), "");
}

TEST(Base64, EncodesWithPaddingAndDecodesBack)
{
    struct Case
    {
        std::string data, text;
    };
    // One input byte encodes to two characters and "==", two bytes to three characters and "=",
    // and three bytes to four characters. The case built with an explicit length keeps its NUL
    // byte.
    const Case cases[] = {
        { "", "" },
        { "M", "TQ==" },
        { "Ma", "TWE=" },
        { "Man", "TWFu" },
        { std::string("\0\xFF\xFE", 3), "AP/+" },
        { "prd=QN&ver=1.0", "cHJkPVFOJnZlcj0xLjA=" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.data), c.text);
        auto back = Base64Decode(c.text);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(back->begin(), back->end()), c.data);
    }
    // The decoder refuses a length that is not a multiple of four, a character outside the
    // alphabet, padding before the end, and padding alone.
    for (const char* bad : { "abc", "ab!d", "a=bc", "ab=c", "====" })
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

TEST(TextFormat, FillsPlaceholdersInOrderWithoutPrintf)
{
    EXPECT_EQ(FormatText("Cannot open %s (%d).", { "a.ico", 2 }), "Cannot open a.ico (2).");
    // Width, zero fill, left alignment and precision are honoured, and "%%" gives one percent
    // sign.
    EXPECT_EQ(FormatText("%02d:%-4s|%5.1f%%", { 7, "ab", 2.25 }), "07:ab  |  2.2%");
    // -1 under %u prints as the 32-bit unsigned value 4294967295.
    EXPECT_EQ(FormatText("%x %X %u", { 255, 255, -1 }), "ff FF 4294967295");
    // Text from a file: more placeholders than values, or a value of another kind, stays harmless.
    EXPECT_EQ(FormatText("%s %s %n %d", { "x" }), "x  %n ");
    // A value of another kind than its placeholder asks for is printed as its own text.
    EXPECT_EQ(FormatText("%d", { "text" }), "text");
    // The huge width is capped: the result is 257 characters, which is 256 for the padded field
    // plus the '|'.
    EXPECT_EQ(FormatText("%999999999d|", { 1 }).size(), 257u);
    // A '%' followed by no known conversion is kept as typed.
    EXPECT_EQ(FormatText("100% sure", {}), "100% sure");
}

TEST(TextFormat, PlaceholderSignatures)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool same;
    };
    // Placeholders must match in kind and order; %d and %i count as the same kind, and width or
    // flags do not matter. "%%" and a '%' followed by a blank are not placeholders, so those texts
    // match a text with none.
    const Case cases[] = {
        { "Open %s?",
            "%s \xC3\xB6"
            "ffnen?",
            true },
        { "%d of %d", "%i von %02d", true },
        { "%d of %s", "%s von %d", false },
        { "Saved", "Gespeichert %s", false },
        { "%s", "", false },
        { "100%% done", "fertig", true },
        { "50% off", "50 % weg", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SamePlaceholders(c.a, c.b), c.same) << c.a << " / " << c.b;
}

} // namespace
