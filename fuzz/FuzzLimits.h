#pragma once

#include <cstdint>

// Large pictures are legal but only slow the search down.
constexpr int64_t kMaxFuzzPixels = int64_t(1) << 22;
