#include "iconfiles/RiffChunks.h"

#include <algorithm>
#include <cstring>

namespace riff {

namespace {

// Four characters a chunk id may hold, and room for the length after them.
bool ChunkIdAt(ByteSpan file, uint64_t at, uint64_t end)
{
    if (!RangeInside(at, kChunkHeader, end))
        return false;
    return std::all_of(file.begin() + static_cast<std::ptrdiff_t>(at),
        file.begin() + static_cast<std::ptrdiff_t>(at + 4), [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

bool KnownChunkIdAt(ByteSpan file, uint64_t at, uint64_t end, std::span<const char* const> knownIds)
{
    if (!ChunkIdAt(file, at, end))
        return false;
    const char* id = reinterpret_cast<const char*>(file.data() + at);
    return std::any_of(knownIds.begin(), knownIds.end(), [&](const char* known) { return IdIs(id, known); });
}

// Where the chunk after one of odd length begins. RIFF pads it to an even size with a zero
// byte, and most writers do; others write the next chunk right after it, and their readers
// seek to its end. A byte that is no zero pad, beginning a chunk id where the padded position
// holds none (or none we know beside one we know), is such a next chunk.
uint64_t NextChunkAfterOdd(
    ByteSpan file, uint64_t dataEnd, uint64_t end, std::span<const char* const> knownIds)
{
    if (dataEnd >= end || file[dataEnd] == 0 || !ChunkIdAt(file, dataEnd, end))
        return dataEnd + 1;
    if (!ChunkIdAt(file, dataEnd + 1, end)
        || (KnownChunkIdAt(file, dataEnd, end, knownIds)
            && !KnownChunkIdAt(file, dataEnd + 1, end, knownIds)))
        return dataEnd;
    return dataEnd + 1;
}

} // namespace

bool IdIs(const char* id, const char* four)
{
    return std::memcmp(id, four, 4) == 0;
}

std::vector<Chunk> Walk(ByteSpan file, uint64_t begin, uint64_t end, std::span<const char* const> knownIds)
{
    std::vector<Chunk> chunks;
    uint64_t at = begin;
    while (RangeInside(at, kChunkHeader, end)) {
        Chunk c;
        std::memcpy(c.id, file.data() + at, 4);
        const uint64_t length = LoadU32(file.data() + at + 4);
        c.data = at + kChunkHeader;
        c.length = std::min(length, end - c.data);
        c.claimed = length;
        chunks.push_back(c);
        if (c.length < length)
            break;
        at = c.data + length;
        if (length & 1)
            at = NextChunkAfterOdd(file, at, end, knownIds);
    }
    return chunks;
}

const Chunk* Find(const std::vector<Chunk>& chunks, const char* id)
{
    for (const auto& c : chunks)
        if (IdIs(c.id, id))
            return &c;
    return nullptr;
}

const Chunk* FindList(ByteSpan file, const std::vector<Chunk>& chunks, const char* form)
{
    for (const auto& c : chunks)
        if (IdIs(c.id, "LIST") && c.length >= 4 && std::memcmp(file.data() + c.data, form, 4) == 0)
            return &c;
    return nullptr;
}

void AppendId(std::vector<uint8_t>& out, const char* id)
{
    AppendBytes(out, id, 4);
}

void PatchLength(std::vector<uint8_t>& out, size_t chunkStart)
{
    StoreU32(out.data() + chunkStart + 4, static_cast<uint32_t>(out.size() - chunkStart - kChunkHeader));
}

void PadToEven(std::vector<uint8_t>& out)
{
    if (out.size() & 1)
        out.push_back(0);
}

} // namespace riff
