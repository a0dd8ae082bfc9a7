/*
 * Turns a query mask into the type combo's row, and a type row plus the checked size and colour
 * choices back into a mask, using the choice tables.
 */
#include "iconfiles/IconSearchFilters.h"

#include <iterator>

namespace {

template <size_t N> uint32_t CheckedBits(const SSearchChoice (&choices)[N], const std::vector<bool>& checked)
{
    uint32_t bits = 0;
    // Stops at the shorter of the table and the list, so entries missing from the list count as
    // unchecked.
    for (size_t i = 0; i < N && i < checked.size(); ++i)
        if (checked[i])
            bits |= choices[i].bit;
    return bits;
}

} // namespace

int SearchTypeSelection(uint32_t queryMask)
{
    uint32_t bits = queryMask & (kSearchIcons | kSearchCursors | kSearchImages);
    // Without icons the combo has no mixed row: cursors win over images.
    if (!(bits & kSearchIcons))
        bits = (bits & kSearchCursors) ? kSearchCursors : kSearchImages;
    // Mask 0x2002 (cursors and images, no icons) becomes cursors here, so it shows as row 1.
    int row = 0; // every value of bits has its row
    while (kSearchTypes[row].bits != bits)
        ++row;
    return row;
}

uint32_t SearchQueryMask(
    int type, const std::vector<bool>& sizesChecked, const std::vector<bool>& colorsChecked, uint32_t current)
{
    uint32_t mask = current;
    if (type >= 0 && type < static_cast<int>(std::size(kSearchTypes)))
        mask = kSearchTypes[type].bits;
    return mask | CheckedBits(kSearchSizeChoices, sizesChecked)
        | CheckedBits(kSearchColorChoices, colorsChecked);
}
