#include "iconfiles/AniFile.h"

#include "iconfiles/IconFile.h"
#include "iconfiles/IconWriter.h"
#include "iconfiles/MappedFile.h"
#include "image/Dib.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr uint64_t kChunkHeader = 8;
constexpr uint32_t kAnihSize = 36;
constexpr uint64_t kAnihReadSize = 32; // up to the default rate
constexpr uint32_t kAnihFlagIcons = 1; // frames are icon or cursor streams, not raw bitmaps

struct Chunk
{
    char id[4];
    uint64_t data = 0; // file offset of the data
    uint64_t length = 0; // bytes of data inside the parent
};

bool IdIs(const char* id, const char* four)
{
    return std::memcmp(id, four, 4) == 0;
}

// The chunks between begin and end, walked by their lengths with RIFF's
// padding to even sizes. A chunk that claims more than its parent holds is
// cut at the parent's end and ends the walk.
std::vector<Chunk> WalkChunks(ByteSpan file, uint64_t begin, uint64_t end)
{
    std::vector<Chunk> chunks;
    uint64_t at = begin;
    while (RangeInside(at, kChunkHeader, end)) {
        Chunk c;
        std::memcpy(c.id, file.data() + at, 4);
        const uint64_t length = LoadU32(file.data() + at + 4);
        c.data = at + kChunkHeader;
        c.length = std::min(length, end - c.data);
        chunks.push_back(c);
        if (c.length < length)
            break;
        at = c.data + length + (length & 1);
    }
    return chunks;
}

const Chunk* FindChunk(const std::vector<Chunk>& chunks, const char* id)
{
    for (const auto& c : chunks)
        if (IdIs(c.id, id))
            return &c;
    return nullptr;
}

// The "LIST" chunk of the given form type.
const Chunk* FindList(ByteSpan file, const std::vector<Chunk>& chunks, const char* form)
{
    for (const auto& c : chunks)
        if (IdIs(c.id, "LIST") && c.length >= 4 && std::memcmp(file.data() + c.data, form, 4) == 0)
            return &c;
    return nullptr;
}

// Text up to its first zero byte and never more than the room allows.
std::string TextOf(ByteSpan file, const Chunk& c)
{
    const auto* p = reinterpret_cast<const char*>(file.data() + c.data);
    const size_t room = static_cast<size_t>(std::min<uint64_t>(c.length, kAniTextRoom - 1));
    return std::string(p, strnlen(p, room));
}

// A text cut to the room a reader gives it, on a character boundary.
std::string BoundedText(const std::string& text)
{
    if (text.size() < kAniTextRoom)
        return text;
    size_t n = kAniTextRoom - 1;
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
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

void AppendTextChunk(std::vector<uint8_t>& out, const char* id, const std::string& text)
{
    AppendId(out, id);
    AppendU32(out, static_cast<uint32_t>(text.size() + 1));
    AppendBytes(out, text.data(), text.size());
    out.push_back(0);
    PadToEven(out);
}

} // namespace

int ReadAniStream(ByteSpan file, CDib* const* frames, int maxFrames, uint32_t* bitCounts, uint32_t* rates,
    int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY, std::string* title, std::string* artist)
{
    if (title)
        title->clear();
    if (artist)
        artist->clear();
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || maxFrames <= 0)
        return 0;
    const uint64_t riffEnd = std::min<uint64_t>(kChunkHeader + LoadU32(file.data() + 4), file.size());
    const auto chunks = WalkChunks(file, 12, riffEnd);
    if (chunks.empty())
        return 0;

    if (const Chunk* info = FindList(file, chunks, "INFO")) {
        for (const auto& c : WalkChunks(file, info->data + 4, info->data + info->length)) {
            if (IdIs(c.id, "INAM") && title)
                *title = TextOf(file, c);
            else if (IdIs(c.id, "IART") && artist)
                *artist = TextOf(file, c);
        }
    }

    // Older readers took whatever chunk came first as the header when it was
    // not a LIST; files that rely on that still open.
    const Chunk* anih = FindChunk(chunks, "anih");
    if (!anih && !IdIs(chunks.front().id, "LIST"))
        anih = &chunks.front();
    if (!anih || anih->length < kAnihReadSize)
        return 0;
    const uint8_t* header = file.data() + anih->data;
    const int frameCount
        = static_cast<int>(std::min<uint64_t>(LoadU32(header + 4), static_cast<uint64_t>(maxFrames)));
    const uint64_t stepCount = LoadU32(header + 8);
    const uint32_t defaultRate = LoadU32(header + 28);
    if (frameCount == 0)
        return 0;

    const size_t rateRoom = static_cast<size_t>(std::max(maxRateBytes, 0)) / 4;
    std::vector<uint32_t> sequence;
    if (const Chunk* seq = FindChunk(chunks, "seq ")) {
        const uint64_t entries = std::min<uint64_t>(seq->length / 4, kAniMaxSequence);
        for (uint64_t j = 0; j < entries; ++j)
            sequence.push_back(LoadU32(file.data() + seq->data + 4 * j));
    }
    const bool hasSequence = FindChunk(chunks, "seq ") != nullptr;
    size_t steps = 0;
    if (hasSequence) {
        steps = static_cast<size_t>(
            std::min<uint64_t>({ stepCount, sequence.size(), static_cast<uint64_t>(maxFrames) }));
        for (size_t j = 0; j < steps; ++j)
            if (sequence[j] >= static_cast<uint32_t>(frameCount))
                return 0; // a step naming a frame that does not exist
        if (steps == 0)
            return 0;
    }

    // Images the rate chunk does not reach (or every image, without one) take the default rate.
    const size_t ratesNeeded = std::min(hasSequence ? steps : static_cast<size_t>(frameCount), rateRoom);
    size_t ratesRead = 0;
    if (const Chunk* rate = FindChunk(chunks, "rate")) {
        ratesRead = std::min<size_t>(static_cast<size_t>(rate->length / 4), rateRoom);
        for (size_t i = 0; i < ratesRead; ++i)
            rates[i] = LoadU32(file.data() + rate->data + 4 * i);
    }
    if (ratesRead < ratesNeeded)
        std::fill(rates + ratesRead, rates + ratesNeeded, defaultRate);

    const Chunk* fram = FindList(file, chunks, "fram");
    if (!fram)
        return 0;
    std::vector<Chunk> icons;
    for (const auto& c : WalkChunks(file, fram->data + 4, fram->data + fram->length))
        if (IdIs(c.id, "icon"))
            icons.push_back(c);
    if (icons.size() < static_cast<size_t>(frameCount))
        return 0;

    // With a sequence the frames go to a scratch array and the steps are copies of them.
    std::vector<CDib> scratch(hasSequence ? static_cast<size_t>(frameCount) : 0);
    std::vector<CDib*> scratchSlots;
    for (auto& d : scratch)
        scratchSlots.push_back(&d);
    std::vector<uint32_t> scratchDepths(scratch.size(), 0);
    CDib* const* target = hasSequence ? scratchSlots.data() : frames;
    uint32_t* targetDepths = hasSequence ? scratchDepths.data() : bitCounts;
    const int capacity = hasSequence ? frameCount : maxFrames;

    for (int i = 0; i < frameCount; ++i) {
        const ByteSpan stream
            = file.subspan(icons[static_cast<size_t>(i)].data, icons[static_cast<size_t>(i)].length);
        if (i == 0 && stream.size() >= 14) {
            if (hotspotX)
                *hotspotX = static_cast<int16_t>(LoadU16(stream.data() + 10));
            if (hotspotY)
                *hotspotY = static_cast<int16_t>(LoadU16(stream.data() + 12));
        }
        if (ReadIconStream(stream, target + i, capacity - i, targetDepths + i, nullptr) == 0)
            return 0;
    }
    if (!hasSequence)
        return frameCount;

    for (size_t j = 0; j < steps; ++j) {
        if (!scratch[sequence[j]].CopyTo(frames[j]))
            return 0;
        bitCounts[j] = scratchDepths[sequence[j]];
    }
    return static_cast<int>(steps);
}

int ReadAniFile(const std::string& path, CDib* const* frames, int maxFrames, uint32_t* bitCounts,
    uint32_t* rates, int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY, std::string* title,
    std::string* artist, std::string* error)
{
    MappedFile file;
    if (!file.Open(path, MappedFile::Access::ReadSmall)) {
        if (error)
            *error = file.Error();
        return 0;
    }
    const int count = ReadAniStream(
        file.Bytes(), frames, maxFrames, bitCounts, rates, maxRateBytes, hotspotX, hotspotY, title, artist);
    if (count == 0 && error)
        *error = path + ": not a readable animated cursor";
    return count;
}

bool WriteAniStream(std::vector<uint8_t>& out, const CDib* const* frames, const uint32_t* bitCounts,
    uint32_t* rates, int count, uint16_t frameType, int hotspotX, int hotspotY, const std::string& title,
    const std::string& artist, const SIconEncodeOptions& options)
{
    if (count <= 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (rates[i] == 0)
            rates[i] = kAniZeroRateReplacement;

    std::vector<uint8_t> file;
    AppendId(file, "RIFF");
    AppendU32(file, 0);
    AppendId(file, "ACON");

    const std::string name = BoundedText(title), author = BoundedText(artist);
    if (!name.empty() || !author.empty()) {
        const size_t list = file.size();
        AppendId(file, "LIST");
        AppendU32(file, 0);
        AppendId(file, "INFO");
        if (!name.empty())
            AppendTextChunk(file, "INAM", name);
        if (!author.empty())
            AppendTextChunk(file, "IART", author);
        PatchLength(file, list);
    }

    AppendId(file, "anih");
    AppendU32(file, kAnihSize);
    const uint32_t header[9] = { kAnihSize, static_cast<uint32_t>(count), static_cast<uint32_t>(count), 0, 0,
        0, 0, kAniDefaultRate, kAnihFlagIcons };
    for (uint32_t v : header)
        AppendU32(file, v);

    AppendId(file, "rate");
    AppendU32(file, static_cast<uint32_t>(4 * count));
    for (int i = 0; i < count; ++i)
        AppendU32(file, rates[i]);

    const size_t fram = file.size();
    AppendId(file, "LIST");
    AppendU32(file, 0);
    AppendId(file, "fram");
    for (int i = 0; i < count; ++i) {
        const size_t chunk = file.size();
        AppendId(file, "icon");
        AppendU32(file, 0);
        if (!WriteIconStream(file, frames + i, bitCounts + i, 1, frameType, hotspotX, hotspotY, options))
            return false;
        PatchLength(file, chunk);
        PadToEven(file); // RIFF readers step over odd chunks by their pad byte
    }
    PatchLength(file, fram);
    if (file.size() > UINT32_MAX)
        return false;
    PatchLength(file, 0);
    out.insert(out.end(), file.begin(), file.end());
    return true;
}

bool WriteAniFile(const std::string& path, const CDib* const* frames, const uint32_t* bitCounts,
    uint32_t* rates, int count, uint16_t frameType, int hotspotX, int hotspotY, const std::string& title,
    const std::string& artist, const SIconEncodeOptions& options, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!WriteAniStream(
            bytes, frames, bitCounts, rates, count, frameType, hotspotX, hotspotY, title, artist, options)) {
        if (error)
            *error = "a frame could not be encoded";
        return false;
    }
    const IoResult written
        = WriteFileAtomically(path, { reinterpret_cast<const char*>(bytes.data()), bytes.size() });
    if (!written && error)
        *error = written.reason;
    return static_cast<bool>(written);
}
