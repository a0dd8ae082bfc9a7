#pragma once

// What the reading (IconLibraryFile.cpp) and the writing (IconLibraryWriter.cpp) of icon
// libraries share. For those two files alone.

#include "platform/IoResult.h"

#include <cstdint>
#include <utility>

namespace icl {

// A 16-bit executable's resource identifier with this bit set is a number, not a name.
constexpr uint16_t kIdBit = 0x8000;

// Stores the outcome where the caller asked for it; true when it is a success.
inline bool Tell(IoResult* result, IoResult outcome)
{
    const bool ok = outcome.ok();
    if (result)
        *result = std::move(outcome);
    return ok;
}

} // namespace icl
