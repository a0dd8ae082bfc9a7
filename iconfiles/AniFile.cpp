// Reading animated cursors: the chunks found and checked, the frames decoded once, the steps
// in playing order; and the values that hold what a read keeps.

#include "iconfiles/AniFile.h"

#include "iconfiles/AniFileParts.h"
#include "iconfiles/FileBytes.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/RiffChunks.h"
#include "image/Dib.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>

namespace ani {

std::string BoundedText(const std::string& text)
{
    if (text.size() < kAniTextRoom)
        return text;
    size_t n = kAniTextRoom - 1;
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

} // namespace ani

namespace {

constexpr uint64_t kAnihReadSize = 32; // up to the default rate
// Held for each step kept past the room: its frame, its rate and its place.
constexpr uint64_t kKeptStepBytes = 2 * sizeof(uint32_t) + sizeof(size_t);
// The chunks an animated cursor holds: they tell a chunk written right after an odd one from a
// pad byte.
constexpr const char* kAniChunkIds[] = { "icon", "LIST", "anih", "rate", "seq ", "INAM", "IART" };

using riff::Chunk;
using riff::IdIs;

std::vector<Chunk> WalkChunks(ByteSpan file, uint64_t begin, uint64_t end)
{
    return riff::Walk(file, begin, end, kAniChunkIds);
}

// Text up to its first zero byte, cut as BoundedText cuts it; cut is set when it was.
std::string TextOf(ByteSpan file, const Chunk& c, bool& cut)
{
    const auto* p = reinterpret_cast<const char*>(file.data() + c.data);
    const std::string text(p, strnlen(p, static_cast<size_t>(std::min<uint64_t>(c.length, kAniTextRoom))));
    cut = cut || text.size() >= kAniTextRoom;
    return ani::BoundedText(text);
}

IoResult Damaged(std::string reason)
{
    return IoResult::Fail(IoFailure::Damaged, std::move(reason));
}

// What reading one file holds, against the bound its size sets.
class HeldBytes
{
public:
    explicit HeldBytes(size_t fileSize)
        : m_fileSize(fileSize)
    {
    }

    IoResult Take(uint64_t bytes)
    {
        m_held += bytes;
        if (m_held > HeldBytesAllowed(m_fileSize))
            return HeldBytesRefusal("the animation's steps", m_held, m_fileSize);
        return IoResult::Success();
    }

private:
    uint64_t m_fileSize;
    uint64_t m_held = 0;
};

uint64_t ImageBytes(const CDib& image)
{
    return uint64_t(std::max(image.GetWidth(), 0)) * uint64_t(std::max(image.GetHeight(), 0)) * 4;
}

// The frame's image is the first entry of its stream that decodes; every
// other entry stays raw, in file order.
IoResult ReadFrame(ByteSpan stream, SAniFrame& frame, uint16_t& type, HeldBytes& held)
{
    if (IoResult room = held.Take(IconEntryBytes(stream, UINT16_MAX)); !room)
        return room;
    SIconFileData data;
    const IoResult read = ReadIconEntries(stream, UINT16_MAX, 1, data);
    if (!read)
        return read;
    type = data.type;
    frame.image = std::move(data.images.front());
    frame.otherEntries = SharedRawEntries::OfFrame(std::move(data.kept));
    return held.Take(ImageBytes(frame.image.image));
}

// An animated cursor's chunks found and checked, its frames not yet decoded.
struct AniLayout
{
    size_t frameCount = 0; // as the header announces them
    uint32_t flags = ani::kAnihFlagIcons; // the header's, when it has them
    std::vector<Chunk> icons; // the frame list's "icon" chunks held whole, in file order
    std::vector<uint32_t> sequence; // the frame of each step; empty when the steps are the frames
    std::vector<uint32_t> rates; // one per step
    std::string title;
    std::string author;
    bool textsCut = false; // the title or the author was longer than kAniTextRoom holds

    size_t HeldFrames() const { return std::min(frameCount, icons.size()); }
};

IoResult ParseAni(ByteSpan file, AniLayout& layout)
{
    layout = AniLayout {};
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0)
        return IoResult::Fail(IoFailure::NotThisFormat, "not an animated cursor");
    // The RIFF length is not trusted to end the chunks: writers that left it short (or 0)
    // still made files that play, and their chunks run on to the end of the file.
    const auto chunks = WalkChunks(file, 12, file.size());
    if (chunks.empty())
        return Damaged("the animated cursor holds nothing");

    if (const Chunk* info = riff::FindList(file, chunks, "INFO")) {
        for (const auto& c : WalkChunks(file, info->data + 4, info->data + info->length)) {
            if (IdIs(c.id, "INAM"))
                layout.title = TextOf(file, c, layout.textsCut);
            else if (IdIs(c.id, "IART"))
                layout.author = TextOf(file, c, layout.textsCut);
        }
    }

    // Older readers took whatever chunk came first as the header when it was
    // not a LIST; files that rely on that still open.
    const Chunk* anih = riff::Find(chunks, "anih");
    if (!anih && !IdIs(chunks.front().id, "LIST"))
        anih = &chunks.front();
    if (!anih || anih->length < kAnihReadSize)
        return Damaged("the animated cursor has no header");
    const uint8_t* header = file.data() + anih->data;
    layout.frameCount = LoadU32(header + 4);
    const uint64_t stepCount = LoadU32(header + 8);
    const uint32_t defaultRate = LoadU32(header + 28);
    if (anih->length >= ani::kAnihSize)
        layout.flags = LoadU32(header + 32);
    if (layout.frameCount == 0)
        return Damaged("the animated cursor has no frame");

    if (const Chunk* seq = riff::Find(chunks, "seq ")) {
        const size_t steps = static_cast<size_t>(std::min<uint64_t>(stepCount, seq->length / 4));
        for (size_t j = 0; j < steps; ++j) {
            const uint32_t frame = LoadU32(file.data() + seq->data + 4 * j);
            if (frame >= layout.frameCount)
                return Damaged("a step of the animation names a frame that does not exist");
            layout.sequence.push_back(frame);
        }
        if (steps == 0)
            return Damaged("the animation has no step");
    }

    const Chunk* fram = riff::FindList(file, chunks, "fram");
    if (!fram)
        return Damaged("the animated cursor has no frame list");
    // A frame cut off by the end of the file is not there, as the frames after it are not.
    for (const auto& c : WalkChunks(file, fram->data + 4, fram->data + fram->length)) {
        if (!IdIs(c.id, "icon"))
            continue;
        if (!RangeInside(c.data, c.claimed, file.size()))
            break;
        layout.icons.push_back(c);
        layout.icons.back().length = c.claimed;
    }

    // Steps the rate chunk does not reach (or every step, without one) take the default rate.
    // Without a sequence the steps are the frames the file holds, whatever its header claims.
    layout.rates.assign(layout.sequence.empty() ? layout.HeldFrames() : layout.sequence.size(), defaultRate);
    if (const Chunk* rate = riff::Find(chunks, "rate")) {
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

IoResult ReadNumberedFrame(ByteSpan stream, size_t index, SAniFrame& frame, uint16_t& type, HeldBytes& held)
{
    IoResult read = ReadFrame(stream, frame, type, held);
    if (!read)
        read.reason = "frame " + std::to_string(index + 1) + ": " + read.reason;
    return read;
}

// An animated cursor as every way of reading one takes it: each frame the file holds decoded
// once, and the steps it holds in playing order. A way that shows less takes a part of it.
struct AniReading
{
    AniLayout layout;
    std::vector<SAniFrame> frames; // every frame the file holds
    std::vector<uint16_t> types; // the type of each frame's stream
    std::vector<uint32_t> steps; // the frame of each step the file holds
    std::vector<uint32_t> rates; // beside steps
    size_t missing = 0; // steps the file announces whose frames it does not hold
    // The planes and bit-count words of the first frame's first entry, which the array reader
    // reports as the hotspot of icon frames.
    POINT firstWords;

    uint16_t FirstStepType() const { return types[steps.front()]; }
};

IoResult ReadAniOnce(ByteSpan file, AniReading& r, HeldBytes& held)
{
    r = AniReading {};
    if (IoResult parsed = ParseAni(file, r.layout); !parsed)
        return parsed;
    const AniLayout& layout = r.layout;
    const size_t heldFrames = layout.HeldFrames();
    r.frames.resize(heldFrames);
    r.types.assign(heldFrames, kCursorType);
    for (size_t i = 0; i < heldFrames; ++i) {
        const ByteSpan stream = FrameStream(file, layout, i);
        if (i == 0 && stream.size() >= 14)
            r.firstWords = { static_cast<int16_t>(LoadU16(stream.data() + 10)),
                static_cast<int16_t>(LoadU16(stream.data() + 12)) };
        uint16_t type = 0;
        std::vector<SIconDirEntry> entries;
        if (!(layout.flags & ani::kAnihFlagIcons) && !ParseIconDirectory(stream, 1, type, entries))
            return IoResult::Fail(IoFailure::Unsupported,
                "its frames are raw bitmaps, a form of animated cursor the program does not read");
        if (IoResult frame = ReadNumberedFrame(stream, i, r.frames[i], r.types[i], held); !frame)
            return frame;
    }
    if (layout.sequence.empty()) {
        r.missing = layout.frameCount - heldFrames;
        for (uint32_t f = 0; f < heldFrames; ++f)
            r.steps.push_back(f);
        r.rates = layout.rates;
    } else {
        for (size_t s = 0; s < layout.sequence.size(); ++s) {
            if (layout.sequence[s] >= heldFrames) {
                ++r.missing;
                continue;
            }
            r.steps.push_back(layout.sequence[s]);
            r.rates.push_back(layout.rates[s]);
        }
    }
    if (r.steps.empty())
        return Damaged("the animated cursor is cut short: the file holds none of its frames whole");
    return IoResult::Success();
}

// The whole reading as frames and a sequence (none when the steps are the frames in turn),
// at most maxFrames frames without a sequence and maxFrames steps with one.
IoResult ReadAni(ByteSpan file, int maxFrames, SAniFileData& data, POINT* firstWords)
{
    data = SAniFileData {};
    if (maxFrames <= 0)
        return IoResult::Fail(IoFailure::TooLarge, "no room for another image");
    AniReading r;
    HeldBytes held(file.size());
    if (IoResult read = ReadAniOnce(file, r, held); !read)
        return read;
    const size_t limit = static_cast<size_t>(maxFrames);
    data.title = std::move(r.layout.title);
    data.author = std::move(r.layout.author);
    data.frameType = r.FirstStepType();
    if (firstWords)
        *firstWords = r.firstWords;
    if (r.layout.sequence.empty()) {
        r.frames.resize(std::min(r.frames.size(), limit));
        r.rates.resize(r.frames.size());
    } else {
        data.sequence = std::move(r.steps);
        data.sequence.resize(std::min(data.sequence.size(), limit));
        r.rates.resize(data.sequence.size());
    }
    data.frames = std::move(r.frames);
    data.rates = std::move(r.rates);
    return IoResult::Success();
}

// The steps up to the room, each a copy of its frame (a frame shown at several steps is
// decoded once, and its steps share its other entries); with keepRest, the steps past it
// keep their frames' bytes, each frame once.
IoResult ReadSteps(ByteSpan file, size_t room, SAniSteps& out, bool keepRest)
{
    out = SAniSteps {};
    AniReading r;
    HeldBytes budget(file.size());
    if (IoResult read = ReadAniOnce(file, r, budget); !read)
        return read;
    out.frames = r.frames.size();
    out.missing = r.missing;
    out.title = std::move(r.layout.title);
    out.author = std::move(r.layout.author);
    out.textsCut = r.layout.textsCut;
    out.frameType = r.FirstStepType();
    std::vector<bool> shown(r.frames.size(), false);
    std::map<uint32_t, uint32_t> keptAt;
    for (size_t s = 0; s < r.steps.size(); ++s) {
        const uint32_t frame = r.steps[s];
        if (s >= room) {
            if (!keepRest)
                break;
            const auto [at, added] = keptAt.emplace(frame, uint32_t(out.rest.frames.size()));
            const ByteSpan stream = FrameStream(file, r.layout, frame);
            if (IoResult taken = budget.Take(kKeptStepBytes + (added ? stream.size() : 0)); !taken)
                return taken;
            if (added) {
                out.rest.frames.emplace_back(stream.begin(), stream.end());
                out.rest.readAs.push_back(shown[frame] ? r.frames[frame].otherEntries : SharedRawEntries {});
            }
            out.rest.sequence.push_back(at->second);
            out.rest.rates.push_back(r.rates[s]);
            out.rest.imagesBefore.push_back(out.steps.size());
            continue;
        }
        const SAniFrame& known = r.frames[frame];
        shown[frame] = true;
        SAniFrame& step = out.steps.emplace_back();
        if (IoResult taken = budget.Take(ImageBytes(known.image.image)); !taken)
            return taken;
        if (!known.image.image.CopyTo(&step.image.image))
            return IoResult::Fail(IoFailure::TooLarge, "not enough memory for the animation");
        step.image.bitCount = known.image.bitCount;
        step.image.hotspot = known.image.hotspot;
        step.otherEntries = known.otherEntries;
        out.rates.push_back(r.rates[s]);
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

IoResult ReadAniSteps(ByteSpan file, size_t room, SAniSteps& steps, bool keepRest)
{
    return ReadSteps(file, room, steps, keepRest);
}

IoResult ReadAniStepsFile(const std::string& path, size_t room, SAniSteps& steps)
{
    return ReadFileBytes(path, [&](ByteSpan bytes) { return ReadSteps(bytes, room, steps, true); });
}

namespace {

int StoreSteps(IoResult read, SAniFileData& data, POINT firstWords, CDib* const* frames, int maxFrames,
    uint32_t* bitCounts, uint32_t* rates, int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY,
    std::string* title, std::string* artist, IoResult* result)
{
    if (title)
        *title = data.title;
    if (artist)
        *artist = data.author;
    // A sequence is read up to its first 256 steps, as many as a document holds.
    const size_t room = data.sequence.empty() ? static_cast<size_t>(std::max(maxFrames, 0))
                                              : std::min<size_t>(std::max(maxFrames, 0), kAniMaxSequence);
    const size_t steps = std::min(data.StepCount(), room);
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
    std::copy_n(data.rates.begin(), std::min({ rateRoom, data.rates.size(), steps }), rates);
    const SAniFrame& first = data.frames[data.sequence.empty() ? 0 : data.sequence.front()];
    const POINT hotspot = data.frameType == kCursorType ? first.image.hotspot : firstWords;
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
    return StoreSteps(read, data, firstWords, frames, maxFrames, bitCounts, rates, maxRateBytes, hotspotX,
        hotspotY, title, artist, result);
}

int ReadAniFile(const std::string& path, CDib* const* frames, int maxFrames, uint32_t* bitCounts,
    uint32_t* rates, int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY, std::string* title,
    std::string* artist, IoResult* result)
{
    SAniFileData data;
    POINT firstWords;
    const IoResult read
        = ReadFileBytes(path, [&](ByteSpan bytes) { return ReadAni(bytes, maxFrames, data, &firstWords); });
    return StoreSteps(read, data, firstWords, frames, maxFrames, bitCounts, rates, maxRateBytes, hotspotX,
        hotspotY, title, artist, result);
}

SharedRawEntries::SharedRawEntries(std::vector<SIconRawEntry> entries)
{
    if (!entries.empty())
        m_entries = std::make_shared<const std::vector<SIconRawEntry>>(std::move(entries));
}

SharedRawEntries SharedRawEntries::OfFrame(std::vector<SIconRawEntry> entries)
{
    SharedRawEntries shared;
    shared.m_entries = std::make_shared<const std::vector<SIconRawEntry>>(std::move(entries));
    return shared;
}

void SAniRawSteps::Append(SAniRawSteps&& more)
{
    const auto offset = static_cast<uint32_t>(frames.size());
    imagesBefore.resize(sequence.size(), SIZE_MAX);
    for (size_t k = 0; k < more.sequence.size(); ++k) {
        sequence.push_back(offset + more.sequence[k]);
        imagesBefore.push_back(more.PlaceOf(k));
    }
    rates.insert(rates.end(), more.rates.begin(), more.rates.end());
    readAs.resize(frames.size());
    more.readAs.resize(more.frames.size());
    readAs.insert(readAs.end(), more.readAs.begin(), more.readAs.end());
    frames.insert(frames.end(), std::make_move_iterator(more.frames.begin()),
        std::make_move_iterator(more.frames.end()));
    more = SAniRawSteps {};
}

void SAniRawSteps::StepRemoved(size_t index)
{
    for (size_t& place : imagesBefore)
        if (place > index && place != SIZE_MAX)
            --place;
}
