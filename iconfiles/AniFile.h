#pragma once

// Animated cursors (.ani): a RIFF file of form "ACON" whose frames are whole
// one-image cursor (or icon) streams in "icon" chunks, with per-frame rates
// in jiffies (1/60 s), an optional sequence of frame indexes, a title and an
// author.

#include "iconfiles/IconEncoders.h"
#include "iconfiles/IconFile.h"

#include <memory>
#include <span>
#include <string>

// Room of the title and author texts, terminating zero included.
constexpr size_t kAniTextRoom = 1024;
// Entries of a "seq " chunk that are read.
constexpr int kAniMaxSequence = 256;
constexpr uint32_t kAniDefaultRate = 10;
// The rate written for a frame whose rate is 0.
constexpr uint32_t kAniZeroRateReplacement = 12;

// Entries of a frame kept as they came, shared by every step that shows the frame: a file that
// shows one frame at many steps holds its other sizes once, however many steps there are.
class SharedRawEntries
{
public:
    SharedRawEntries() = default;
    SharedRawEntries(std::vector<SIconRawEntry> entries);
    // The entries of one frame as read, shared even when there are none: the steps that show
    // the frame are known to show one frame, whatever its sizes.
    static SharedRawEntries OfFrame(std::vector<SIconRawEntry> entries);

    size_t size() const { return m_entries ? m_entries->size() : 0; }
    bool empty() const { return size() == 0; }
    void clear() { m_entries.reset(); }
    const SIconRawEntry& operator[](size_t i) const { return (*m_entries)[i]; }
    const SIconRawEntry* begin() const { return m_entries ? m_entries->data() : nullptr; }
    const SIconRawEntry* end() const { return begin() + size(); }
    operator std::span<const SIconRawEntry>() const { return { begin(), size() }; }
    // The very same entries (those of one frame, shared), not merely equal ones.
    bool SameAs(const SharedRawEntries& other) const { return m_entries && m_entries == other.m_entries; }
    // Equal for entries shared with one another: frames that share them count them once.
    const void* Key() const { return m_entries.get(); }

private:
    std::shared_ptr<const std::vector<SIconRawEntry>> m_entries;
};

// One frame: the image the document edits and the frame's other entries as
// they came (real animated cursors carry every frame in several sizes), so
// that a frame written back holds every size it had.
struct SAniFrame
{
    SIconImage image;
    SharedRawEntries otherEntries;
};

// Steps of an animation kept as the file holds them, past those an editor took: each step
// names one of the frame streams (a frame shown at several steps is kept once) and has its rate.
struct SAniRawSteps
{
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint32_t> sequence; // per step, an index into frames
    std::vector<uint32_t> rates; // per step
    // Per step, how many of the steps an editor took play before it; SIZE_MAX (or none given):
    // after all of them.
    std::vector<size_t> imagesBefore;
    // Per frame, the entries shared by the steps an editor took that show the same frame of
    // the file (none when no such step was read): while one of those steps is unchanged, the
    // kept steps show it rather than a second copy of the frame.
    std::vector<SharedRawEntries> readAs;

    bool empty() const { return sequence.empty(); }
    size_t PlaceOf(size_t step) const { return step < imagesBefore.size() ? imagesBefore[step] : SIZE_MAX; }
    // The steps of more follow these, each keeping its place.
    void Append(SAniRawSteps&& more);
    // The editor's step at index is gone: the steps kept after it stay before the step that followed it.
    void StepRemoved(size_t index);
};

// A whole animated cursor as the file holds it.
struct SAniFileData
{
    uint16_t frameType = kCursorType; // the type of the frames' streams (that of the first frame when read)
    std::vector<SAniFrame> frames;
    std::vector<uint32_t> rates; // jiffies, one per step (per frame when there is no sequence)
    std::vector<uint32_t> sequence; // the frame of each step; empty when the steps are the frames
    std::string title;
    std::string author;
    // Steps kept as they came, each written in its place among the steps above.
    SAniRawSteps rawSteps;

    size_t StepCount() const { return sequence.empty() ? frames.size() : sequence.size(); }
};

// An animation as a list of steps, the way an editor without a step list holds it: each
// step a copy of its frame, with its rate; the steps past the room kept as they are.
struct SAniSteps
{
    uint16_t frameType = kCursorType; // that of the first step's frame
    std::vector<SAniFrame> steps;
    std::vector<uint32_t> rates; // one per step
    SAniRawSteps rest; // placed after the steps above
    size_t frames = 0; // the frames the file holds
    size_t missing = 0; // steps the file announces whose frames it does not hold
    std::string title;
    std::string author;
    bool textsCut = false; // the title or the author was cut to the room of kAniTextRoom
};

// Every way of reading an animated cursor goes through one reading of it: the frames the file
// holds whole, each decoded once (its image the first entry of its stream that decodes), and its
// steps in playing order. A frame cut off by the end of the file is not held, as the frames after
// it are not: the steps that show such frames are missing, and the others are read. The reading
// fails with NotThisFormat when the file is no RIFF file, Damaged when its chunks do not hold
// together (no header, no frame list, a step naming a frame the header does not announce) or it
// holds no step's frame, Unsupported when its frames are raw bitmaps, TooLarge when its frames or
// steps would hold far more than the file's size, and with a frame's reason when a frame the
// file holds yields no image. The functions below take parts of it.

// The reading as frames and a sequence (none when the steps are the frames in turn): at most
// maxFrames frames, or maxFrames steps with a sequence.
IoResult ReadAniStreamData(ByteSpan file, int maxFrames, SAniFileData& data);

// ReadAniStreamData over the whole file at path; CannotRead when it cannot be read.
IoResult ReadAniFileData(const std::string& path, int maxFrames, SAniFileData& data);

// The reading as a list of steps: the first `room` steps as images, each a copy of its frame
// (the steps of one frame share its other entries); with keepRest the others kept as bytes.
// `missing` counts the steps the file announces but does not hold.
IoResult ReadAniSteps(ByteSpan file, size_t room, SAniSteps& steps, bool keepRest = true);
IoResult ReadAniStepsFile(const std::string& path, size_t room, SAniSteps& steps);

// The whole file in memory: every frame a stream of its image and then its
// other entries, each entry with its own hotspot; the kept steps (rawSteps) in
// their places among the others, their frames turned into frames of frameType.
// Steps that show one frame (the same shared entries under an equal image) are
// written as one frame, and a "seq " chunk names each step's frame whenever
// the steps are not the frames in order. Rates of 0 are written as
// WrittenAniRate gives them. Fails, with `out` as it was, when there is no
// frame, a step names a missing frame (Unsupported), a frame cannot be encoded
// or the file would outgrow RIFF's 32-bit lengths (TooLarge).
IoResult WriteAniStreamData(
    std::vector<uint8_t>& out, const SAniFileData& data, const SIconEncodeOptions& options);

// WriteAniStreamData into a temporary file renamed over path; on failure the
// old file stays as it was.
IoResult WriteAniFileData(
    const std::string& path, const SAniFileData& data, const SIconEncodeOptions& options);

// The rate a file is given for a frame's rate: 0 becomes 12.
uint32_t WrittenAniRate(uint32_t rate);

// The same as arrays. Returns the number of images stored (frames, or steps,
// each a copy of its frame, when the file has a sequence, at most 256 of them),
// 0 on failure with a reason in result. hotspotX/Y: the first frame's hotspot for cursor frames,
// the planes and bit-count words of its first entry for icon frames.
int ReadAniStream(ByteSpan file, CDib* const* frames, int maxFrames, uint32_t* bitCounts, uint32_t* rates,
    int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY, std::string* title, std::string* artist,
    IoResult* result = nullptr);

int ReadAniFile(const std::string& path, CDib* const* frames, int maxFrames, uint32_t* bitCounts,
    uint32_t* rates, int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY, std::string* title,
    std::string* artist, IoResult* result = nullptr);

// Rates of 0 in the caller's array become 12. frameType kCursorType gives
// cursor frames with the one hotspot, kIconType icons.
bool WriteAniStream(std::vector<uint8_t>& out, const CDib* const* frames, const uint32_t* bitCounts,
    uint32_t* rates, int count, uint16_t frameType, int hotspotX, int hotspotY, const std::string& title,
    const std::string& artist, const SIconEncodeOptions& options, IoResult* result = nullptr);

bool WriteAniFile(const std::string& path, const CDib* const* frames, const uint32_t* bitCounts,
    uint32_t* rates, int count, uint16_t frameType, int hotspotX, int hotspotY, const std::string& title,
    const std::string& artist, const SIconEncodeOptions& options, IoResult* result = nullptr);
