#pragma once

// The search window's choice lists, without the window: the masks it offers, the object
// types with their filter bits, the size and colour choices, and the way a query mask and
// those lists turn into each other.

#include "iconfiles/IconSearch.h"

#include <cstdint>
#include <vector>

// The masks combo's list; the user may type other masks.
inline constexpr const char* kSearchMaskLists[] = {
    "*.*",
    "*.ico,*.icl",
    "*.ico,*.png,*.gif",
    "*.cur,*.ani",
    "*.exe,*.dll,*.mun,*.ocx,*.vbx,*.drv,*.cpl",
    "*.png,*.gif,*.jpg,*.tif,*.webp,*.bmp",
    "*.ico,*.icl,*.exe,*.dll,*.mun,*.ocx,*.vbx,*.drv,*.cpl,*.cur,*.ani,*.png,*.gif,*.jpg,*.tif,*.webp,*.bmp",
};

struct SSearchType
{
    const char* text;
    uint32_t bits;
};
// The type combo, in its order.
inline constexpr SSearchType kSearchTypes[] = {
    { "icons", kSearchIcons },
    { "cursors", kSearchCursors },
    { "images", kSearchImages },
    { "icons & cursors", kSearchIcons | kSearchCursors },
    { "icons & images", kSearchIcons | kSearchImages },
    { "all", kSearchIcons | kSearchCursors | kSearchImages },
};

struct SSearchChoice
{
    const char* key; // the language key; null: the text is not translated
    const char* text;
    uint32_t bit;
};
inline constexpr SSearchChoice kSearchSizeChoices[] = {
    { "all_formats", "all formats", kSearchAllSizes },
    { nullptr, "16x16", kSearchSize16 },
    { nullptr, "24x24", kSearchSize24 },
    { nullptr, "32x32", kSearchSize32 },
};
inline constexpr SSearchChoice kSearchColorChoices[] = {
    { "1_bit", "2 colors", kSearchDepth1 },
    { "4_bits", "16 colors", kSearchDepth4 },
    { "8_bits", "256 colors", kSearchDepth8 },
    { "24_bits", "True-color", kSearchDepth24 },
    { "32_bits", "32 bits color", kSearchDepth32 },
};

// The type combo's row that shows a query mask; a mask with neither icons nor cursors shows
// as images.
int SearchTypeSelection(uint32_t queryMask);

// The query mask of the type combo's row and the size and colour choices checked (indexed
// like their tables). A type outside the combo keeps the whole current mask and adds the
// checked choices to it.
uint32_t SearchQueryMask(int type, const std::vector<bool>& sizesChecked,
    const std::vector<bool>& colorsChecked, uint32_t current);
