#pragma once

// RIFF chunks, as animated cursors hold them: a four-character id, a 32-bit little-endian
// length and the data, padded to an even size; a "LIST" chunk's data is a form type and then
// chunks of its own. Reading walks them by their lengths and never past their parent; writing
// appends them with their lengths filled in once the data is there.

#include "platform/ByteOrder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace riff {

constexpr uint64_t kChunkHeader = 8; // the id and the length

struct Chunk
{
    char id[4];
    uint64_t data = 0; // file offset of the data
    uint64_t length = 0; // bytes of data inside the parent
    uint64_t claimed = 0; // bytes of data its header gives
};

bool IdIs(const char* id, const char* four);

// The chunks between begin and end, walked by their lengths with RIFF's padding to even sizes
// (or without it, where a writer left it out: knownIds, the ids of the chunks the form holds,
// tell a chunk written right after an odd one from a pad byte). A chunk that claims more than
// its parent holds is cut at the parent's end and ends the walk.
std::vector<Chunk> Walk(ByteSpan file, uint64_t begin, uint64_t end, std::span<const char* const> knownIds);

const Chunk* Find(const std::vector<Chunk>& chunks, const char* id);

// The "LIST" chunk of the given form type.
const Chunk* FindList(ByteSpan file, const std::vector<Chunk>& chunks, const char* form);

void AppendId(std::vector<uint8_t>& out, const char* id);

// Sets the length of the chunk that begins at chunkStart to the bytes that follow its header.
void PatchLength(std::vector<uint8_t>& out, size_t chunkStart);

// RIFF readers step over an odd chunk by its pad byte.
void PadToEven(std::vector<uint8_t>& out);

} // namespace riff
