#pragma once

// Sorting all rotations of a block, the heart of the block-sorting compressor.

#include "platform/ByteOrder.h"

#include <cstdint>
#include <vector>

// order[row] receives the start position of the rotation that sorts at that
// row. Rotations that are equal as a whole (a periodic block) may come in any
// order: the inverse transformation gives back the same block for each.
void SortRotations(ByteSpan block, std::vector<int32_t>& order);
