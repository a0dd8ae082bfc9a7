#pragma once

// One check for the archive's coders on outside data: the decoder stays inside
// the capacity it is given, and whatever it decodes survives a round trip.

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"

#include <cstdlib>
#include <span>
#include <vector>

using FuzzDecoder = IoResult (*)(ByteSpan, std::span<uint8_t>, size_t&);
using FuzzEncoder = IoResult (*)(ByteSpan, std::vector<uint8_t>&);

inline void CheckCoder(FuzzDecoder decode, FuzzEncoder encode, ByteSpan stream, size_t capacity)
{
    std::vector<uint8_t> out(capacity);
    size_t written = 0;
    const IoResult r = decode(stream, out, written);
    if (written > capacity)
        std::abort();
    if (!r.ok())
        return;
    out.resize(written);
    std::vector<uint8_t> packed;
    if (!encode(out, packed).ok())
        std::abort();
    std::vector<uint8_t> again(written);
    size_t rewritten = 0;
    if (!decode(packed, again, rewritten).ok() || rewritten != written || again != out)
        std::abort();
}
