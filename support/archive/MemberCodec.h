#pragma once

// How one archive member's bytes are packed and unpacked, chosen by its
// entry flags.

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <vector>

// The entry flags for the add options, and the packed bytes.
IoResult PackMember(ByteSpan data, unsigned options, uint32_t& flags, std::vector<uint8_t>& packed);

// Unpacks exactly size bytes; a stream that holds fewer fails. A zlib stream that holds more
// gives its first size bytes; the other coders' streams that hold more fail.
IoResult UnpackMember(ByteSpan packed, uint32_t flags, uint32_t size, std::vector<uint8_t>& bytes);
