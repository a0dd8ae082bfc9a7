#include "iconfiles/AniFile.h"

#include "iconfiles/FileBytes.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconWriter.h"
#include "image/Dib.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>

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

IoResult Damaged(std::string reason)
{
    return IoResult::Fail(IoFailure::Damaged, std::move(reason));
}

// The frame's image is the first entry of its stream that decodes; every
// other entry stays raw, in file order.
IoResult ReadFrame(ByteSpan stream, SAniFrame& frame, uint16_t& type)
{
    SIconFileData data;
    const IoResult read = ReadIconEntries(stream, UINT16_MAX, 1, data);
    if (!read)
        return read;
    type = data.type;
    frame.image = std::move(data.images.front());
    frame.otherEntries = std::move(data.kept);
    return read;
}

// An animated cursor's chunks found and checked, its frames not yet decoded.
struct AniLayout
{
    size_t frameCount = 0; // as the header announces them, at most the limit asked for
    std::vector<Chunk> icons; // the frame list's "icon" chunks, in file order
    std::vector<uint32_t> sequence; // the frame of each step; empty when the steps are the frames
    std::vector<uint32_t> rates; // one per step
    std::string title;
    std::string author;

    size_t StepCount() const { return sequence.empty() ? frameCount : sequence.size(); }
};

// frameLimit and stepLimit bound what is taken of the header's frame count and of the
// sequence; the frame list may hold fewer frames than taken, which the caller decides on.
IoResult ParseAni(ByteSpan file, size_t frameLimit, size_t stepLimit, AniLayout& layout)
{
    layout = AniLayout {};
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0)
        return IoResult::Fail(IoFailure::NotThisFormat, "not an animated cursor");
    if (frameLimit == 0 || stepLimit == 0)
        return IoResult::Fail(IoFailure::TooLarge, "no room for another image");
    const uint64_t riffEnd = std::min<uint64_t>(kChunkHeader + LoadU32(file.data() + 4), file.size());
    const auto chunks = WalkChunks(file, 12, riffEnd);
    if (chunks.empty())
        return Damaged("the animated cursor holds nothing");

    if (const Chunk* info = FindList(file, chunks, "INFO")) {
        for (const auto& c : WalkChunks(file, info->data + 4, info->data + info->length)) {
            if (IdIs(c.id, "INAM"))
                layout.title = TextOf(file, c);
            else if (IdIs(c.id, "IART"))
                layout.author = TextOf(file, c);
        }
    }

    // Older readers took whatever chunk came first as the header when it was
    // not a LIST; files that rely on that still open.
    const Chunk* anih = FindChunk(chunks, "anih");
    if (!anih && !IdIs(chunks.front().id, "LIST"))
        anih = &chunks.front();
    if (!anih || anih->length < kAnihReadSize)
        return Damaged("the animated cursor has no header");
    const uint8_t* header = file.data() + anih->data;
    layout.frameCount = static_cast<size_t>(std::min<uint64_t>(LoadU32(header + 4), frameLimit));
    const uint64_t stepCount = LoadU32(header + 8);
    const uint32_t defaultRate = LoadU32(header + 28);
    if (layout.frameCount == 0)
        return Damaged("the animated cursor has no frame");

    if (const Chunk* seq = FindChunk(chunks, "seq ")) {
        const size_t steps
            = static_cast<size_t>(std::min<uint64_t>({ stepCount, seq->length / 4, uint64_t { stepLimit } }));
        for (size_t j = 0; j < steps; ++j) {
            const uint32_t frame = LoadU32(file.data() + seq->data + 4 * j);
            if (frame >= layout.frameCount)
                return Damaged("a step of the animation names a frame that does not exist");
            layout.sequence.push_back(frame);
        }
        if (steps == 0)
            return Damaged("the animation has no step");
    }

    const Chunk* fram = FindList(file, chunks, "fram");
    if (!fram)
        return Damaged("the animated cursor has no frame list");
    for (const auto& c : WalkChunks(file, fram->data + 4, fram->data + fram->length))
        if (IdIs(c.id, "icon"))
            layout.icons.push_back(c);

    // Steps the rate chunk does not reach (or every step, without one) take the default rate.
    // Without a sequence the steps are the frames the file holds, whatever its header claims.
    layout.rates.assign(
        layout.sequence.empty() ? std::min(layout.frameCount, layout.icons.size()) : layout.sequence.size(),
        defaultRate);
    if (const Chunk* rate = FindChunk(chunks, "rate")) {
        const size_t n = std::min<size_t>(static_cast<size_t>(rate->length / 4), layout.rates.size());
        for (size_t i = 0; i < n; ++i)
            layout.rates[i] = LoadU32(file.data() + rate->data + 4 * i);
    }
    return IoResult::Success();
}

ByteSpan FrameStream(ByteSpan file, const AniLayout& layout, size_t frame)
{
    return file.subspan(layout.icons[frame].data, layout.icons[frame].length);
}

IoResult ReadNumberedFrame(ByteSpan stream, size_t index, SAniFrame& frame, uint16_t& type)
{
    IoResult read = ReadFrame(stream, frame, type);
    if (!read)
        read.reason = "frame " + std::to_string(index + 1) + ": " + read.reason;
    return read;
}

// firstWords: the planes and bit-count words of the first frame's first
// entry, which the array reader reports as the hotspot of icon frames.
IoResult ReadAni(ByteSpan file, int maxFrames, SAniFileData& data, POINT* firstWords)
{
    data = SAniFileData {};
    AniLayout layout;
    const size_t limit = static_cast<size_t>(std::max(maxFrames, 0));
    IoResult parsed = ParseAni(file, limit, std::min<size_t>(limit, kAniMaxSequence), layout);
    if (!parsed)
        return parsed;
    if (layout.icons.size() < layout.frameCount)
        return Damaged("the animated cursor holds fewer frames than it announces");
    data.title = std::move(layout.title);
    data.author = std::move(layout.author);
    data.sequence = std::move(layout.sequence);
    data.rates = std::move(layout.rates);
    data.frames.resize(layout.frameCount);
    for (size_t i = 0; i < layout.frameCount; ++i) {
        const ByteSpan stream = FrameStream(file, layout, i);
        if (i == 0 && firstWords && stream.size() >= 14)
            *firstWords = { static_cast<int16_t>(LoadU16(stream.data() + 10)),
                static_cast<int16_t>(LoadU16(stream.data() + 12)) };
        uint16_t type = kCursorType;
        if (IoResult frame = ReadNumberedFrame(stream, i, data.frames[i], type); !frame)
            return frame;
        if (i == 0)
            data.frameType = type;
    }
    return IoResult::Success();
}

// The steps up to the room, each decoded from its frame (a frame shown at several steps is
// decoded once); the steps past it keep their frames' bytes.
IoResult ReadSteps(ByteSpan file, size_t room, SAniSteps& out)
{
    out = SAniSteps {};
    AniLayout layout;
    IoResult parsed = ParseAni(file, SIZE_MAX, SIZE_MAX, layout);
    if (!parsed)
        return parsed;
    const size_t held = std::min(layout.frameCount, layout.icons.size());
    if (layout.sequence.empty()) {
        out.missing = layout.frameCount - held;
        layout.frameCount = held;
    }
    out.title = std::move(layout.title);
    out.author = std::move(layout.author);
    std::map<uint32_t, SAniFrame> decoded;
    // A frame that several kept steps show is kept once, so that the copies never outgrow the file.
    std::map<uint32_t, uint32_t> keptAt;
    const size_t steps = layout.StepCount();
    for (size_t s = 0; s < steps; ++s) {
        const uint32_t frame = layout.sequence.empty() ? uint32_t(s) : layout.sequence[s];
        if (frame >= held)
            return Damaged("a step of the animation names a frame the file does not hold");
        if (s >= room) {
            const auto [at, added] = keptAt.emplace(frame, uint32_t(out.rest.frames.size()));
            if (added) {
                const ByteSpan stream = FrameStream(file, layout, frame);
                out.rest.frames.emplace_back(stream.begin(), stream.end());
            }
            out.rest.sequence.push_back(at->second);
            out.rest.rates.push_back(layout.rates[s]);
            continue;
        }
        auto known = decoded.find(frame);
        if (known == decoded.end()) {
            uint16_t type = kCursorType;
            known = decoded.emplace(frame, SAniFrame {}).first;
            if (IoResult read
                = ReadNumberedFrame(FrameStream(file, layout, frame), frame, known->second, type);
                !read)
                return read;
            if (s == 0)
                out.frameType = type;
        }
        SAniFrame& step = out.steps.emplace_back();
        if (!known->second.image.image.CopyTo(&step.image.image))
            return IoResult::Fail(IoFailure::TooLarge, "not enough memory for the animation");
        step.image.bitCount = known->second.image.bitCount;
        step.image.hotspot = known->second.image.hotspot;
        step.otherEntries = known->second.otherEntries;
        out.rates.push_back(layout.rates[s]);
    }
    return IoResult::Success();
}

} // namespace

IoResult ReadAniStreamData(ByteSpan file, int maxFrames, SAniFileData& data)
{
    return ReadAni(file, maxFrames, data, nullptr);
}

IoResult ReadAniFileData(const std::string& path, int maxFrames, SAniFileData& data)
{
    return ReadFileBytes(path, [&](ByteSpan bytes) { return ReadAniStreamData(bytes, maxFrames, data); });
}

IoResult ReadAniSteps(ByteSpan file, size_t room, SAniSteps& steps)
{
    return ReadSteps(file, room, steps);
}

IoResult ReadAniStepsFile(const std::string& path, size_t room, SAniSteps& steps)
{
    return ReadFileBytes(path, [&](ByteSpan bytes) { return ReadSteps(bytes, room, steps); });
}

namespace {

int StoreSteps(IoResult read, SAniFileData& data, POINT firstWords, CDib* const* frames, uint32_t* bitCounts,
    uint32_t* rates, int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY, std::string* title,
    std::string* artist, IoResult* result)
{
    if (title)
        *title = data.title;
    if (artist)
        *artist = data.author;
    const size_t steps = data.StepCount();
    for (size_t j = 0; read && j < steps; ++j) {
        SAniFrame& frame = data.frames[data.sequence.empty() ? j : data.sequence[j]];
        bitCounts[j] = frame.image.bitCount;
        // A frame that several steps show is copied into each of them.
        if (data.sequence.empty())
            *frames[j] = std::move(frame.image.image);
        else if (!frame.image.image.CopyTo(frames[j]))
            read = IoResult::Fail(IoFailure::TooLarge, "not enough memory for the animation");
    }
    if (result)
        *result = read;
    if (!read)
        return 0;
    const size_t rateRoom = static_cast<size_t>(std::max(maxRateBytes, 0)) / 4;
    std::copy_n(data.rates.begin(), std::min(rateRoom, data.rates.size()), rates);
    const POINT hotspot = data.frameType == kCursorType ? data.frames.front().image.hotspot : firstWords;
    if (hotspotX)
        *hotspotX = static_cast<int16_t>(hotspot.x);
    if (hotspotY)
        *hotspotY = static_cast<int16_t>(hotspot.y);
    return static_cast<int>(steps);
}

} // namespace

int ReadAniStream(ByteSpan file, CDib* const* frames, int maxFrames, uint32_t* bitCounts, uint32_t* rates,
    int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY, std::string* title, std::string* artist,
    IoResult* result)
{
    SAniFileData data;
    POINT firstWords;
    const IoResult read = ReadAni(file, maxFrames, data, &firstWords);
    return StoreSteps(read, data, firstWords, frames, bitCounts, rates, maxRateBytes, hotspotX, hotspotY,
        title, artist, result);
}

int ReadAniFile(const std::string& path, CDib* const* frames, int maxFrames, uint32_t* bitCounts,
    uint32_t* rates, int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY, std::string* title,
    std::string* artist, IoResult* result)
{
    SAniFileData data;
    POINT firstWords;
    const IoResult read
        = ReadFileBytes(path, [&](ByteSpan bytes) { return ReadAni(bytes, maxFrames, data, &firstWords); });
    return StoreSteps(read, data, firstWords, frames, bitCounts, rates, maxRateBytes, hotspotX, hotspotY,
        title, artist, result);
}

void SAniRawSteps::Append(SAniRawSteps&& more)
{
    const auto offset = static_cast<uint32_t>(frames.size());
    for (uint32_t frame : more.sequence)
        sequence.push_back(offset + frame);
    rates.insert(rates.end(), more.rates.begin(), more.rates.end());
    frames.insert(frames.end(), std::make_move_iterator(more.frames.begin()),
        std::make_move_iterator(more.frames.end()));
    more = SAniRawSteps {};
}

uint32_t WrittenAniRate(uint32_t rate)
{
    return rate == 0 ? kAniZeroRateReplacement : rate;
}

namespace {

// A frame's stream: its image, then its other entries.
using FrameWriter = std::function<IoResult(std::vector<uint8_t>&, size_t)>;

IoResult WriteAni(std::vector<uint8_t>& out, size_t frameCount, std::span<const uint32_t> sequence,
    std::span<const uint32_t> rates, const std::string& title, const std::string& artist,
    const FrameWriter& writeFrame)
{
    if (frameCount == 0)
        return IoResult::Fail(IoFailure::Unsupported, "an animated cursor needs at least one frame");
    if (frameCount > UINT32_MAX || sequence.size() > UINT32_MAX / 4)
        return IoResult::Fail(IoFailure::TooLarge, "too many frames for an animated cursor");
    for (uint32_t frame : sequence)
        if (frame >= frameCount)
            return IoResult::Fail(
                IoFailure::Unsupported, "a step of the animation names a frame that does not exist");
    const size_t steps = sequence.empty() ? frameCount : sequence.size();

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
    const uint32_t header[9] = { kAnihSize, static_cast<uint32_t>(frameCount), static_cast<uint32_t>(steps),
        0, 0, 0, 0, kAniDefaultRate, kAnihFlagIcons };
    for (uint32_t v : header)
        AppendU32(file, v);

    AppendId(file, "rate");
    AppendU32(file, static_cast<uint32_t>(4 * steps));
    for (size_t i = 0; i < steps; ++i)
        AppendU32(file, WrittenAniRate(i < rates.size() ? rates[i] : 0));

    if (!sequence.empty()) {
        AppendId(file, "seq ");
        AppendU32(file, static_cast<uint32_t>(4 * sequence.size()));
        for (uint32_t frame : sequence)
            AppendU32(file, frame);
    }

    const size_t fram = file.size();
    AppendId(file, "LIST");
    AppendU32(file, 0);
    AppendId(file, "fram");
    for (size_t i = 0; i < frameCount; ++i) {
        const size_t chunk = file.size();
        AppendId(file, "icon");
        AppendU32(file, 0);
        if (IoResult written = writeFrame(file, i); !written) {
            written.reason = "frame " + std::to_string(i + 1) + ": " + written.reason;
            return written;
        }
        if (file.size() > UINT32_MAX)
            return IoResult::Fail(IoFailure::TooLarge, "the frames are too large for an animated cursor");
        PatchLength(file, chunk);
        PadToEven(file); // RIFF readers step over odd chunks by their pad byte
    }
    PatchLength(file, fram);
    PatchLength(file, 0);
    out.insert(out.end(), file.begin(), file.end());
    return IoResult::Success();
}

} // namespace

IoResult WriteAniStreamData(
    std::vector<uint8_t>& out, const SAniFileData& data, const SIconEncodeOptions& options)
{
    const SAniRawSteps& raw = data.rawSteps;
    const size_t encoded = data.frames.size();
    auto writeFrame = [&](std::vector<uint8_t>& file, size_t i) {
        if (i >= encoded) {
            AppendBytes(file, raw.frames[i - encoded].data(), raw.frames[i - encoded].size());
            return IoResult::Success();
        }
        const SAniFrame& frame = data.frames[i];
        return WriteIconStreamData(file, data.frameType, { &frame.image, 1 }, frame.otherEntries, options);
    };
    if (raw.empty())
        return WriteAni(out, encoded, data.sequence, data.rates, data.title, data.author, writeFrame);
    if (encoded == 0)
        return IoResult::Fail(IoFailure::Unsupported, "an animated cursor needs at least one frame");
    // The kept steps follow the others, their frames after the encoded ones.
    const size_t steps = data.StepCount();
    std::vector<uint32_t> rates(data.rates.begin(), data.rates.begin() + std::min(steps, data.rates.size()));
    rates.resize(steps, 0);
    rates.insert(rates.end(), raw.rates.begin(), raw.rates.end());
    rates.resize(steps + raw.sequence.size(), 0);
    std::vector<uint32_t> sequence;
    bool inOrder = data.sequence.empty();
    for (size_t k = 0; k < raw.sequence.size(); ++k)
        inOrder = inOrder && raw.sequence[k] == k;
    if (!inOrder || raw.frames.size() != raw.sequence.size()) {
        sequence = data.sequence;
        if (sequence.empty())
            for (size_t i = 0; i < encoded; ++i)
                sequence.push_back(static_cast<uint32_t>(i));
        for (uint32_t frame : raw.sequence)
            sequence.push_back(static_cast<uint32_t>(encoded + frame));
    }
    return WriteAni(out, encoded + raw.frames.size(), sequence, rates, data.title, data.author, writeFrame);
}

IoResult WriteAniFileData(
    const std::string& path, const SAniFileData& data, const SIconEncodeOptions& options)
{
    return WriteFileBytes(
        path, [&](std::vector<uint8_t>& bytes) { return WriteAniStreamData(bytes, data, options); });
}

bool WriteAniStream(std::vector<uint8_t>& out, const CDib* const* frames, const uint32_t* bitCounts,
    uint32_t* rates, int count, uint16_t frameType, int hotspotX, int hotspotY, const std::string& title,
    const std::string& artist, const SIconEncodeOptions& options, IoResult* result)
{
    const size_t n = static_cast<size_t>(std::max(count, 0));
    for (size_t i = 0; i < n; ++i)
        rates[i] = WrittenAniRate(rates[i]);
    const IoResult written
        = WriteAni(out, n, {}, { rates, n }, title, artist, [&](std::vector<uint8_t>& file, size_t i) {
              IoResult frame;
              WriteIconStream(
                  file, frames + i, bitCounts + i, 1, frameType, hotspotX, hotspotY, options, {}, &frame);
              return frame;
          });
    if (result)
        *result = written;
    return written.ok();
}

bool WriteAniFile(const std::string& path, const CDib* const* frames, const uint32_t* bitCounts,
    uint32_t* rates, int count, uint16_t frameType, int hotspotX, int hotspotY, const std::string& title,
    const std::string& artist, const SIconEncodeOptions& options, IoResult* result)
{
    std::vector<uint8_t> bytes;
    IoResult written;
    if (WriteAniStream(bytes, frames, bitCounts, rates, count, frameType, hotspotX, hotspotY, title, artist,
            options, &written))
        written = WriteBytesAtomically(path, bytes);
    if (result)
        *result = written;
    return written.ok();
}
