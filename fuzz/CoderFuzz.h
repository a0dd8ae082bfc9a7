#pragma once

// One check for the archive's coders on outside data: the decoder stays inside
// the limit it is given, and whatever it decodes survives a round trip.

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"

#include <cstdlib>
#include <vector>

using FuzzDecoder = IoResult (*)(ByteSpan, size_t, std::vector<uint8_t>&);
using FuzzEncoder = IoResult (*)(ByteSpan, std::vector<uint8_t>&);

inline void CheckCoder(FuzzDecoder decode, FuzzEncoder encode, ByteSpan stream, size_t limit)
{
    std::vector<uint8_t> out;
    const IoResult r = decode(stream, limit, out);
    if (out.size() > limit)
        std::abort();
    if (!r.ok())
        return;
    std::vector<uint8_t> packed;
    if (!encode(out, packed).ok())
        std::abort();
    std::vector<uint8_t> again;
    if (!decode(packed, out.size(), again).ok() || again != out)
        std::abort();
}
