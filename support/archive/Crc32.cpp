/*
 * Computes CRC-32 through zlib's crc32, carrying the running value in the accumulator from zero;
 * Crc32 runs one fresh accumulator over a whole span.
 */
#include "support/archive/Crc32.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

void CCrc32::UpdateBlock(const uint8_t* data, size_t length)
{
    // zlib takes a uInt length: long blocks go in slices.
    while (length > 0) {
        const size_t slice = std::min<size_t>(length, UINT_MAX);
        // Each slice continues from m_value, so slicing matches one call.
        m_value = static_cast<uint32_t>(crc32(m_value, data, static_cast<uInt>(slice)));
        data += slice;
        length -= slice;
    }
}

uint32_t Crc32(ByteSpan data)
{
    CCrc32 crc;
    crc.UpdateBlock(data.data(), data.size());
    return crc.Value();
}
