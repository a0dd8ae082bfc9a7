#include "iconfiles/IconSearchFilters.h"

#include <gtest/gtest.h>

TEST(IconSearchFilters, TypeRowOfAQueryMask)
{
    const struct
    {
        uint32_t mask;
        int row;
    } cases[] = {
        { kSearchIcons | kSearchSize16, 0 }, { kSearchCursors | kSearchDepth8, 1 }, { kSearchImages, 2 },
        { 0, 2 }, // no type at all shows as images
        { kSearchIcons | kSearchCursors, 3 }, { kSearchIcons | kSearchImages | kSearchDepth32, 4 },
        { kSearchEverything, 5 }, { kSearchCursors | kSearchImages, 1 }, // no such row: cursors win
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTypeSelection(c.mask), c.row) << std::hex << c.mask;
}

TEST(IconSearchFilters, QueryMaskOfTheChoices)
{
    const std::vector<bool> none;
    const std::vector<bool> allSizes(std::size(kSearchSizeChoices), true);
    const std::vector<bool> allColors(std::size(kSearchColorChoices), true);
    const struct
    {
        int type;
        std::vector<bool> sizes, colors;
        uint32_t current, mask;
    } cases[] = {
        { 3, { false, true }, { false, false, true }, 0,
            kSearchIcons | kSearchCursors | kSearchSize16 | kSearchDepth8 },
        // The sizes the window does not offer go; every size and colour it offers stays.
        { 5, allSizes, allColors, kSearchEverything, 0x39FF },
        { 2, none, { false, false, false, false, true }, kSearchIcons | kSearchSize48,
            kSearchImages | kSearchDepth32 },
        // No type row: the current type bits stay, and so does the rest of the current mask.
        { -1, { false, false, false, true }, none, kSearchCursors | kSearchSize48,
            kSearchCursors | kSearchSize48 | kSearchSize32 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchQueryMask(c.type, c.sizes, c.colors, c.current), c.mask) << c.type;
}

TEST(IconSearchFilters, EveryTypeRowReadsBackFromItsMask)
{
    for (int row = 0; row < static_cast<int>(std::size(kSearchTypes)); ++row)
        EXPECT_EQ(SearchTypeSelection(SearchQueryMask(row, { true }, { true }, 0)), row) << row;
}
