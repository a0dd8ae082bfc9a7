#pragma once

// The CRC-32 every archive member carries over its uncompressed bytes: the
// standard one (reflected polynomial 0xEDB88320), computed by zlib.

#include "platform/ByteOrder.h"

#include <cstdint>

class CCrc32
{
public:
    void Reset() { m_value = 0; }
    void Update(uint8_t b) { UpdateBlock(&b, 1); }
    void UpdateBlock(const uint8_t* data, size_t length);
    // The finished checksum.
    uint32_t Value() const { return m_value; }

private:
    uint32_t m_value = 0;
};

uint32_t Crc32(ByteSpan data);
