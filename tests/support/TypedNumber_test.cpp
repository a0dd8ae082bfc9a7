/*
 * Checks the two number readers used for typed text. ReadTypedNumber reads decimal only, skipping
 * leading blanks and accepting a sign, whatever the leading zeros. It stops at the first
 * non-digit, gives 0 when no digits come first, and clamps out-of-range values to the int limits.
 * ReadTypedNumberOrHex also accepts a 0x or 0X prefix.
 */
#include "support/TypedNumber.h"

#include <climits>
#include <gtest/gtest.h>

TEST(TypedNumber, ReadsDecimalWhateverTheLeadingZeros)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        { "016", 16 },
        { "010", 10 },
        { "08", 8 },
        { "0x10", 0 },
        { "12px", 12 },
        { "  -7", -7 },
        { "+5", 5 },
        { "", 0 },
        { "abc", 0 },
        { "-", 0 },
        { "99999999999", INT_MAX },
        { "-99999999999", INT_MIN },
        { "2147483647", INT_MAX },
        { "-2147483648", INT_MIN },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadTypedNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(TypedNumber, SizeBoxesAlsoTakeHexadecimalButNeverOctal)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        { "0x10", 16 },
        { "0X1f", 31 },
        { " -0x2", -2 },
        { "010", 10 },
        { "08", 8 },
        { "0x", 0 },
        { "0xg", 0 },
        { "x10", 0 },
        { "12", 12 },
        { "0x7fffffff", INT_MAX },
        { "0xffffffffff", INT_MAX },
        { "-0x80000000", INT_MIN },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadTypedNumberOrHex(c.text), c.value) << '"' << c.text << '"';
}
