#include "iconfiles/AniFile.h"

#include "iconfiles/FileBytes.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconWriter.h"
#include "iconfiles/RiffChunks.h"
#include "image/Dib.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>

namespace {

constexpr uint32_t kAnihSize = 36;
constexpr uint64_t kAnihReadSize = 32; // up to the default rate
constexpr uint32_t kAnihFlagIcons = 1; // frames are icon or cursor streams, not raw bitmaps
// A "seq " chunk names the frame of each step. Readers that go by the flags (gdk-pixbuf)
// take the steps to be the frames without it, and refuse the chunk as malformed.
constexpr uint32_t kAnihFlagSequence = 2;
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

// Text up to its first zero byte, cut as BoundedText cuts it; cut is set when it was.
std::string TextOf(ByteSpan file, const Chunk& c, bool& cut)
{
    const auto* p = reinterpret_cast<const char*>(file.data() + c.data);
    const std::string text(p, strnlen(p, static_cast<size_t>(std::min<uint64_t>(c.length, kAniTextRoom))));
    cut = cut || text.size() >= kAniTextRoom;
    return BoundedText(text);
}

void AppendTextChunk(std::vector<uint8_t>& out, const char* id, const std::string& text)
{
    riff::AppendId(out, id);
    AppendU32(out, static_cast<uint32_t>(text.size() + 1));
    AppendBytes(out, text.data(), text.size());
    out.push_back(0);
    riff::PadToEven(out);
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
    uint32_t flags = kAnihFlagIcons; // the header's, when it has them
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
    if (anih->length >= kAnihSize)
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
        if (!(layout.flags & kAnihFlagIcons) && !ParseIconDirectory(stream, 1, type, entries))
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
    riff::AppendId(file, "RIFF");
    AppendU32(file, 0);
    riff::AppendId(file, "ACON");

    riff::AppendId(file, "anih");
    AppendU32(file, kAnihSize);
    const uint32_t flags = kAnihFlagIcons | (sequence.empty() ? 0 : kAnihFlagSequence);
    const uint32_t header[9] = { kAnihSize, static_cast<uint32_t>(frameCount), static_cast<uint32_t>(steps),
        0, 0, 0, 0, kAniDefaultRate, flags };
    for (uint32_t v : header)
        AppendU32(file, v);

    riff::AppendId(file, "rate");
    AppendU32(file, static_cast<uint32_t>(4 * steps));
    for (size_t i = 0; i < steps; ++i)
        AppendU32(file, WrittenAniRate(i < rates.size() ? rates[i] : 0));

    if (!sequence.empty()) {
        riff::AppendId(file, "seq ");
        AppendU32(file, static_cast<uint32_t>(4 * sequence.size()));
        for (uint32_t frame : sequence)
            AppendU32(file, frame);
    }

    const size_t fram = file.size();
    riff::AppendId(file, "LIST");
    AppendU32(file, 0);
    riff::AppendId(file, "fram");
    for (size_t i = 0; i < frameCount; ++i) {
        const size_t chunk = file.size();
        riff::AppendId(file, "icon");
        AppendU32(file, 0);
        if (IoResult written = writeFrame(file, i); !written) {
            written.reason = "frame " + std::to_string(i + 1) + ": " + written.reason;
            return written;
        }
        if (file.size() > UINT32_MAX)
            return IoResult::Fail(IoFailure::TooLarge, "the frames are too large for an animated cursor");
        riff::PatchLength(file, chunk);
        riff::PadToEven(file); // RIFF readers step over odd chunks by their pad byte
    }
    riff::PatchLength(file, fram);

    // The title and author come last: readers that take chunks in file order (gdk-pixbuf)
    // refuse them before the header, and readers that stop at the first LIST after the
    // header would take them for the frames.
    const std::string name = BoundedText(title), author = BoundedText(artist);
    if (!name.empty() || !author.empty()) {
        const size_t list = file.size();
        riff::AppendId(file, "LIST");
        AppendU32(file, 0);
        riff::AppendId(file, "INFO");
        if (!name.empty())
            AppendTextChunk(file, "INAM", name);
        if (!author.empty())
            AppendTextChunk(file, "IART", author);
        riff::PatchLength(file, list);
    }
    if (file.size() > UINT32_MAX)
        return IoResult::Fail(IoFailure::TooLarge, "the frames are too large for an animated cursor");
    riff::PatchLength(file, 0);
    if (out.empty())
        out.swap(file);
    else
        out.insert(out.end(), file.begin(), file.end());
    return IoResult::Success();
}

bool SamePixels(const CDib& a, const CDib& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const uint32_t* ra = a.GetPixels() + size_t(y) * size_t(a.GetStride());
        const uint32_t* rb = b.GetPixels() + size_t(y) * size_t(b.GetStride());
        if (!std::equal(ra, ra + a.GetWidth(), rb))
            return false;
    }
    return true;
}

// Frames that show the same picture with the very same kept entries: the steps of one frame
// of a read file that nothing changed since.
bool SameFrame(const SAniFrame& a, const SAniFrame& b)
{
    return a.otherEntries.SameAs(b.otherEntries) && a.image.bitCount == b.image.bitCount
        && a.image.hotspot == b.image.hotspot && SamePixels(a.image.image, b.image.image);
}

// A kept frame's stream as a frame of `type`: an icon's entries turned into cursor entries
// click at their top-left pixel, as the editor's own cursor frames without a hotspot do; a
// cursor's entries turned into icon entries give their depth. A stream without a directory
// we know goes as it came.
void AppendFrameAs(std::vector<uint8_t>& out, const std::vector<uint8_t>& frame, uint16_t type)
{
    uint16_t was = 0;
    std::vector<SIconDirEntry> entries;
    const ByteSpan stream(frame.data(), frame.size());
    const size_t at = out.size();
    AppendBytes(out, frame.data(), frame.size());
    if (!ParseIconDirectory(stream, UINT16_MAX, was, entries) || was == type)
        return;
    StoreU16(out.data() + at + 2, type);
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = out.data() + at + kIconHeaderSize + kIconEntrySize * i;
        uint16_t planes = 0, bitCount = 0;
        if (type == kIconType) {
            planes = 1;
            if (RangeInside(entries[i].imageOffset, entries[i].bytesInRes, stream.size()))
                bitCount = static_cast<uint16_t>(
                    IconBlockBitCount(stream.subspan(entries[i].imageOffset, entries[i].bytesInRes)));
        }
        StoreU16(e + 4, planes);
        StoreU16(e + 6, bitCount);
    }
}

// Where a written step's frame comes from: a frame of the data, or a kept one.
struct SStepSource
{
    bool kept;
    size_t frame;
    auto operator<=>(const SStepSource&) const = default;
};

// For each frame of the data, the first frame the same as it (itself when none is).
std::vector<size_t> FirstOfSame(const SAniFileData& data)
{
    std::vector<size_t> first(data.frames.size());
    for (size_t f = 0; f < data.frames.size(); ++f) {
        first[f] = f;
        for (size_t earlier = 0; earlier < f; ++earlier)
            if (SameFrame(data.frames[earlier], data.frames[f])) {
                first[f] = first[earlier];
                break;
            }
    }
    return first;
}

// For each kept frame, where its steps take their frame from: a frame of the data read from the
// same frame of the file and still showing it as the file holds it, or else the kept frame.
std::vector<SStepSource> KeptFrameSources(const SAniFileData& data, const std::vector<size_t>& firstOfSame)
{
    const SAniRawSteps& raw = data.rawSteps;
    std::vector<SStepSource> sources(raw.frames.size());
    for (size_t k = 0; k < raw.frames.size(); ++k) {
        sources[k] = { true, k };
        if (k >= raw.readAs.size() || raw.readAs[k].Key() == nullptr)
            continue;
        SIconFileData read;
        const auto& stream = raw.frames[k];
        if (!ReadIconEntries({ stream.data(), stream.size() }, UINT16_MAX, 1, read) || read.images.empty())
            continue;
        const SIconImage& original = read.images.front();
        for (size_t f = 0; f < data.frames.size(); ++f) {
            const SAniFrame& frame = data.frames[f];
            if (firstOfSame[f] == f && frame.otherEntries.SameAs(raw.readAs[k])
                && frame.image.bitCount == original.bitCount && frame.image.hotspot == original.hotspot
                && SamePixels(frame.image.image, original.image)) {
                sources[k] = { false, f };
                break;
            }
        }
    }
    return sources;
}

// Every step of the data in playing order with its rate: its own steps (each frame taken as
// the first the same as it), and the kept ones in their places among them.
void StepsInPlayingOrder(const SAniFileData& data, const std::vector<size_t>& firstOfSame,
    std::vector<SStepSource>& steps, std::vector<uint32_t>& rates)
{
    const std::vector<SStepSource> keptSources = KeptFrameSources(data, firstOfSame);
    const SAniRawSteps& raw = data.rawSteps;
    std::vector<size_t> keptOrder(raw.sequence.size());
    for (size_t k = 0; k < keptOrder.size(); ++k)
        keptOrder[k] = k;
    std::sort(keptOrder.begin(), keptOrder.end(),
        [&](size_t a, size_t b) { return std::pair(raw.PlaceOf(a), a) < std::pair(raw.PlaceOf(b), b); });
    size_t nextKept = 0;
    auto keptUpTo = [&](size_t place) {
        for (; nextKept < keptOrder.size() && raw.PlaceOf(keptOrder[nextKept]) <= place; ++nextKept) {
            const size_t k = keptOrder[nextKept];
            steps.push_back(keptSources[raw.sequence[k]]);
            rates.push_back(k < raw.rates.size() ? raw.rates[k] : 0);
        }
    };
    for (size_t s = 0; s < data.StepCount(); ++s) {
        keptUpTo(s);
        steps.push_back({ false, firstOfSame[data.sequence.empty() ? s : data.sequence[s]] });
        rates.push_back(s < data.rates.size() ? data.rates[s] : 0);
    }
    keptUpTo(SIZE_MAX);
}

// Each frame the steps show, once: a sequence's own frames in the data's order (those the
// steps never show too), the others in the order the steps first show them; and the frame of
// each step, left empty when the steps are simply the frames in turn.
void FramesOfSteps(const SAniFileData& data, const std::vector<size_t>& firstOfSame,
    const std::vector<SStepSource>& steps, std::vector<SStepSource>& frames, std::vector<uint32_t>& sequence)
{
    std::map<SStepSource, uint32_t> written;
    auto add = [&](const SStepSource& source) {
        const auto [at, added] = written.emplace(source, static_cast<uint32_t>(frames.size()));
        if (added)
            frames.push_back(source);
        return at->second;
    };
    if (!data.sequence.empty())
        for (size_t f = 0; f < firstOfSame.size(); ++f)
            if (firstOfSame[f] == f)
                add({ false, f });
    for (const SStepSource& step : steps)
        sequence.push_back(add(step));
    bool inTurn = frames.size() == steps.size();
    for (size_t s = 0; inTurn && s < sequence.size(); ++s)
        inTurn = sequence[s] == s;
    if (inTurn)
        sequence.clear();
}

} // namespace

IoResult WriteAniStreamData(
    std::vector<uint8_t>& out, const SAniFileData& data, const SIconEncodeOptions& options)
{
    const SAniRawSteps& raw = data.rawSteps;
    if (data.frames.empty())
        return IoResult::Fail(IoFailure::Unsupported, "an animated cursor needs at least one frame");
    for (uint32_t frame : data.sequence)
        if (frame >= data.frames.size())
            return IoResult::Fail(
                IoFailure::Unsupported, "a step of the animation names a frame that does not exist");
    for (uint32_t frame : raw.sequence)
        if (frame >= raw.frames.size())
            return IoResult::Fail(
                IoFailure::Unsupported, "a kept step of the animation names a frame that does not exist");

    std::vector<SStepSource> steps, frames;
    std::vector<uint32_t> rates, sequence;
    const std::vector<size_t> firstOfSame = FirstOfSame(data);
    StepsInPlayingOrder(data, firstOfSame, steps, rates);
    FramesOfSteps(data, firstOfSame, steps, frames, sequence);
    auto writeFrame = [&](std::vector<uint8_t>& file, size_t i) {
        const SStepSource& source = frames[i];
        if (source.kept) {
            AppendFrameAs(file, raw.frames[source.frame], data.frameType);
            return IoResult::Success();
        }
        const SAniFrame& frame = data.frames[source.frame];
        return WriteIconStreamData(file, data.frameType, { &frame.image, 1 }, frame.otherEntries, options);
    };
    return WriteAni(out, frames.size(), sequence, rates, data.title, data.author, writeFrame);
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
