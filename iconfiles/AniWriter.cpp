// Writing animated cursors: the RIFF file of the header, the rates, the sequence, the frame
// list and the texts, and the frames a read file kept written back among the edited ones.

#include "iconfiles/AniFile.h"
#include "iconfiles/AniFileParts.h"
#include "iconfiles/FileBytes.h"
#include "iconfiles/IconWriter.h"
#include "iconfiles/RiffChunks.h"
#include "image/Dib.h"

#include <algorithm>
#include <functional>
#include <map>
#include <span>

uint32_t WrittenAniRate(uint32_t rate)
{
    return rate == 0 ? kAniZeroRateReplacement : rate;
}

namespace {

// A "seq " chunk names the frame of each step. Readers that go by the flags (gdk-pixbuf)
// take the steps to be the frames without it, and refuse the chunk as malformed.
constexpr uint32_t kAnihFlagSequence = 2;

void AppendTextChunk(std::vector<uint8_t>& out, const char* id, const std::string& text)
{
    riff::AppendId(out, id);
    AppendU32(out, static_cast<uint32_t>(text.size() + 1));
    AppendBytes(out, text.data(), text.size());
    out.push_back(0);
    riff::PadToEven(out);
}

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
    AppendU32(file, ani::kAnihSize);
    const uint32_t flags = ani::kAnihFlagIcons | (sequence.empty() ? 0 : kAnihFlagSequence);
    const uint32_t header[9] = { ani::kAnihSize, static_cast<uint32_t>(frameCount),
        static_cast<uint32_t>(steps), 0, 0, 0, 0, kAniDefaultRate, flags };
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
    const std::string name = ani::BoundedText(title), author = ani::BoundedText(artist);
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
