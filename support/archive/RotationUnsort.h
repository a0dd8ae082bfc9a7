#pragma once

// Undoing the rotation sort: the block from the last column of its sorted
// rotations and the row at which the block itself stands.

#include <cstddef>
#include <cstdint>
#include <vector>

// block receives the lastColumn.size() bytes; origin lies inside the column.
// The column's room goes to the block (lastColumn is left with the block's old
// room); links is room the caller may keep from block to block.
void UnsortRotations(std::vector<uint8_t>& lastColumn, size_t origin, std::vector<uint32_t>& links,
    std::vector<uint8_t>& block);
