#include "IconBytes.h"
#include "IconSlots.h"
#include "PixbufAni.h"
#include "ToolRunner.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/IconFile.h"
#include "image/Dib.h"
#include "testutil/LargestAllocation.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

using namespace qn::test;

namespace {

// An independent walk over RIFF chunks: id, data offset and length.
struct RiffChunk
{
    std::string id;
    size_t data;
    uint32_t length;
};

std::vector<RiffChunk> Chunks(const std::vector<uint8_t>& f, size_t begin, size_t end)
{
    std::vector<RiffChunk> out;
    for (size_t at = begin; at + 8 <= end;) {
        RiffChunk c { std::string(reinterpret_cast<const char*>(&f[at]), 4), at + 8, LoadU32(&f[at + 4]) };
        out.push_back(c);
        at = c.data + c.length + (c.length & 1);
    }
    return out;
}

const RiffChunk* Find(const std::vector<RiffChunk>& chunks, const std::string& id)
{
    for (const auto& c : chunks)
        if (c.id == id)
            return &c;
    return nullptr;
}

struct Frames
{
    explicit Frames(int n, int side = 32, uint32_t colour = 0xFF336699)
        : images(static_cast<size_t>(n))
        , depths(static_cast<size_t>(n), 32)
        , rates(static_cast<size_t>(n), 0)
    {
        for (int i = 0; i < n; ++i) {
            images[static_cast<size_t>(i)].Create(side, side, true);
            images[static_cast<size_t>(i)].Fill(colour + static_cast<uint32_t>(i));
            pointers.push_back(&images[static_cast<size_t>(i)]);
        }
    }
    std::vector<uint8_t> Write(
        const std::string& title = "", const std::string& author = "", uint16_t type = kCursorType)
    {
        std::vector<uint8_t> out;
        EXPECT_TRUE(WriteAniStream(out, pointers.data(), depths.data(), rates.data(),
            static_cast<int>(images.size()), type, 2, 3, title, author, {}));
        return out;
    }
    std::vector<CDib> images;
    std::vector<const CDib*> pointers;
    std::vector<uint32_t> depths, rates;
};

struct ReadResult
{
    int count = 0;
    IconSlots slots { 256 };
    std::vector<uint32_t> rates = std::vector<uint32_t>(256, 0);
    int16_t hx = 0, hy = 0;
    std::string title, author;
};

void Read(const std::vector<uint8_t>& file, ReadResult& r, int maxFrames = 256)
{
    r.count = ReadAniStream(file, r.slots.data(), maxFrames, r.slots.depths.data(), r.rates.data(), 4 * 256,
        &r.hx, &r.hy, &r.title, &r.author);
}

uint32_t StepPixelOf(const SAniSteps& steps, size_t s)
{
    return steps.steps[s].image.image.GetPixels()[0];
}

// Splices a chunk in front of the top-level chunk `before` (or drops `drop`).
std::vector<uint8_t> Edit(const std::vector<uint8_t>& f, const std::string& drop,
    const std::vector<uint8_t>& insert = {}, const std::string& before = "")
{
    std::vector<uint8_t> out(f.begin(), f.begin() + 12);
    for (const auto& c : Chunks(f, 12, f.size())) {
        if (c.id == before)
            out.insert(out.end(), insert.begin(), insert.end());
        if (c.id == drop)
            continue;
        const size_t end = c.data + c.length + (c.length & 1);
        out.insert(out.end(), f.begin() + static_cast<long>(c.data - 8), f.begin() + static_cast<long>(end));
    }
    StoreU32(&out[4], static_cast<uint32_t>(out.size() - 8));
    return out;
}

std::vector<uint8_t> MakeChunk(const std::string& id, const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> c(id.begin(), id.end());
    AppendU32(c, static_cast<uint32_t>(4 * words.size()));
    for (uint32_t w : words)
        AppendU32(c, w);
    return c;
}

} // namespace

TEST(AniFile, WrittenLayout)
{
    Frames frames(3);
    frames.rates = { 0, 5, 0 };
    const auto file = frames.Write();
    EXPECT_EQ(frames.rates, (std::vector<uint32_t> { 12, 5, 12 }));
    ASSERT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(LoadU32(&file[4]), file.size() - 8);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "ACON");

    const auto top = Chunks(file, 12, file.size());
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].id, "anih");
    EXPECT_EQ(top[1].id, "rate");
    EXPECT_EQ(top[2].id, "LIST");
    const uint32_t expected[9] = { 36, 3, 3, 0, 0, 0, 0, 10, 1 };
    ASSERT_EQ(top[0].length, 36u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(LoadU32(&file[top[0].data + 4 * i]), expected[i]);
    ASSERT_EQ(top[1].length, 12u);
    EXPECT_EQ(LoadU32(&file[top[1].data + 4]), 5u);
    EXPECT_EQ(std::string(file.begin() + static_cast<long>(top[2].data),
                  file.begin() + static_cast<long>(top[2].data) + 4),
        "fram");
    const auto icons = Chunks(file, top[2].data + 4, top[2].data + top[2].length);
    ASSERT_EQ(icons.size(), 3u);
    for (const auto& c : icons) {
        EXPECT_EQ(c.id, "icon");
        EXPECT_EQ(c.length, 4286u);
        EXPECT_EQ(LoadU16(&file[c.data + 2]), kCursorType);
        EXPECT_EQ(LoadU16(&file[c.data + 10]), 2); // hotspot
    }
    EXPECT_EQ(top[2].data + top[2].length, file.size());

    // Titles: text, zero byte, and a pad byte when that makes the length odd; the list that
    // holds them follows the frames.
    for (auto [title, length, padded] : { std::tuple { "four", 5u, true }, { "five!", 6u, false } }) {
        const auto f = frames.Write(title, "me");
        const auto chunks = Chunks(f, 12, f.size());
        ASSERT_EQ(chunks.size(), 4u);
        EXPECT_EQ(chunks[0].id, "anih");
        const auto list = chunks.back();
        ASSERT_EQ(list.id, "LIST");
        EXPECT_EQ(std::string(f.begin() + long(list.data), f.begin() + long(list.data) + 4), "INFO");
        EXPECT_EQ(list.data + list.length, f.size());
        const auto info = Chunks(f, list.data + 4, list.data + list.length);
        ASSERT_EQ(info.size(), 2u);
        EXPECT_EQ(info[0].id, "INAM");
        EXPECT_EQ(info[0].length, length);
        EXPECT_EQ(info[1].data - info[0].data, length + (padded ? 1 : 0) + 8);
        EXPECT_EQ(info[1].id, "IART");
    }
}

TEST(AniFile, OddFramesArePadded)
{
    // A 256-pixel frame is a PNG whose length may be odd; look for one that is.
    for (uint32_t colour = 0xFF000000; colour < 0xFF000040; ++colour) {
        Frames frames(2, 256, colour);
        const auto file = frames.Write();
        const auto top = Chunks(file, 12, file.size());
        const auto icons = Chunks(file, top[2].data + 4, top[2].data + top[2].length);
        ASSERT_EQ(icons.size(), 2u);
        if ((icons[0].length & 1) == 0)
            continue;
        EXPECT_EQ(file[icons[0].data + icons[0].length], 0);
        EXPECT_EQ(icons[1].id, "icon");
        EXPECT_EQ(file.size() % 2, 0u);
        return;
    }
    GTEST_SKIP() << "no odd-length frame among the colours tried";
}

TEST(AniFile, ReadsWhatItWrites)
{
    Frames frames(3);
    frames.rates = { 7, 8, 9 };
    ReadResult r;
    Read(frames.Write("Spinner", "Quindel"), r);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.rates[0], 7u);
    EXPECT_EQ(r.rates[2], 9u);
    EXPECT_EQ(r.slots.Pixel(2, 4, 4), 0xFF336699u + 2);
    EXPECT_EQ(r.slots.depths[1], 32u);
    EXPECT_EQ(r.hx, 2);
    EXPECT_EQ(r.hy, 3);
    EXPECT_EQ(r.title, "Spinner");
    EXPECT_EQ(r.author, "Quindel");

    // Icon frames give their planes and depth as the hotspot.
    Read(frames.Write("", "", kIconType), r);
    EXPECT_EQ(r.hx, 1);
    EXPECT_EQ(r.hy, 32);

    // 300 frames into room for 256.
    Frames many(300, 4);
    Read(many.Write(), r);
    EXPECT_EQ(r.count, 256);
}

TEST(AniFile, ChunksInAnyOrderSequencesAndDefaults)
{
    Frames frames(2);
    frames.rates = { 4, 6 };
    const auto file = frames.Write("title");
    ReadResult r;

    // No rate chunk: every frame gets the header's default rate.
    Read(Edit(file, "rate"), r);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.rates[0], 10u);
    EXPECT_EQ(r.rates[1], 10u);

    // A rate chunk shorter than the frames: the frames it misses take the
    // default rate, not whatever the caller's array held.
    std::fill(r.rates.begin(), r.rates.end(), 99u);
    Read(Edit(file, "rate", MakeChunk("rate", { 4 }), "anih"), r);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.rates[0], 4u);
    EXPECT_EQ(r.rates[1], 10u);
    EXPECT_EQ(r.rates[2], 99u);

    // A sequence 0, 1, 0, 1 gives four copies; the header says four steps.
    auto seqFile = Edit(file, "", MakeChunk("seq ", { 0, 1, 0, 1 }), "rate");
    const size_t anih = Find(Chunks(seqFile, 12, seqFile.size()), "anih")->data;
    StoreU32(&seqFile[anih + 8], 4);
    Read(seqFile, r);
    ASSERT_EQ(r.count, 4);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(r.slots.Pixel(j, 0, 0), 0xFF336699u + static_cast<uint32_t>(j % 2));

    // A step naming a frame that does not exist is refused.
    auto badSeq = Edit(file, "", MakeChunk("seq ", { 0, 5 }), "rate");
    Read(badSeq, r);
    EXPECT_EQ(r.count, 0);

    // Unknown chunks of any length are stepped over, at the top and inside INFO.
    std::vector<uint8_t> odd { 'j', 'u', 'n', 'k', 3, 0, 0, 0, 'a', 'b', 'c', 0 };
    Read(Edit(file, "", odd, "anih"), r);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.title, "title");

    // Files whose header chunk is not named "anih" but comes first still open.
    auto noInfo = frames.Write();
    std::memcpy(&noInfo[12], "xxxx", 4);
    Read(noInfo, r);
    EXPECT_EQ(r.count, 2);
}

TEST(AniFile, DamagedFilesFailCleanly)
{
    Frames frames(2);
    const auto file = frames.Write(std::string(3000, 't'), "a");
    ReadResult r;
    Read(file, r);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.title.size(), kAniTextRoom - 1); // the writer bounds what readers can hold

    // Cut before the end of its first frame, nothing is read; cut inside a later frame, the
    // frames before the cut are (the document says the others are missing); cut in the title
    // that follows them, every frame is.
    const auto chunks = Chunks(file, 12, file.size());
    ASSERT_EQ(chunks.back().id, "LIST");
    const RiffChunk& fram = chunks[chunks.size() - 2];
    ASSERT_EQ(std::string(file.begin() + long(fram.data), file.begin() + long(fram.data) + 4), "fram");
    const auto icons = Chunks(file, fram.data + 4, fram.data + fram.length);
    ASSERT_EQ(icons.size(), 2u);
    for (size_t n = 0; n < file.size(); n += 53) {
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(n));
        const int whole = int(std::count_if(
            icons.begin(), icons.end(), [&](const RiffChunk& c) { return c.data + c.length <= n; }));
        Read(cut, r);
        EXPECT_EQ(r.count, whole) << n;
        SAniSteps steps;
        const IoResult read = ReadAniSteps(cut, 256, steps);
        EXPECT_EQ(read.ok(), whole > 0) << n << ": " << read.reason;
        if (read) {
            EXPECT_EQ(steps.missing, size_t(2 - whole)) << n;
        }
    }
    // The RIFF length is no bound on the chunks: too long, too short or 0, they run to the
    // end of the file.
    for (const uint32_t riffLength : { 0xFFFFFFFFu, 40u, 4u, 0u }) {
        auto bent = file;
        StoreU32(&bent[4], riffLength);
        Read(bent, r);
        EXPECT_EQ(r.count, 2) << riffLength;
        EXPECT_EQ(r.author, "a") << riffLength;
    }
    auto noFrames = file;
    const auto top = Chunks(file, 12, file.size());
    StoreU32(&noFrames[Find(top, "anih")->data + 4], 0);
    Read(noFrames, r);
    EXPECT_EQ(r.count, 0);
}

TEST(AniFile, FilesOnDisk)
{
    TempDir dir;
    const auto path = dir / "a.ani";
    WriteBytes(path, { 'o', 'l', 'd' });
    Frames frames(2);
    CDib empty;
    frames.pointers[1] = &empty;
    IoResult error;
    EXPECT_FALSE(WriteAniFile(path.string(), frames.pointers.data(), frames.depths.data(),
        frames.rates.data(), 2, kCursorType, 0, 0, "", "", {}, &error));
    EXPECT_EQ(error.failure, IoFailure::Unsupported);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t> { 'o', 'l', 'd' }));
    frames.pointers[1] = &frames.images[1];
    EXPECT_TRUE(WriteAniFile(path.string(), frames.pointers.data(), frames.depths.data(), frames.rates.data(),
        2, kCursorType, 0, 0, "", "", {}));
    ReadResult r;
    int16_t hx = 0, hy = 0;
    EXPECT_EQ(ReadAniFile(path.string(), r.slots.data(), 256, r.slots.depths.data(), r.rates.data(), 1024,
                  &hx, &hy, &r.title, &r.author),
        2);
    EXPECT_EQ(ReadAniFile((dir / "none.ani").string(), r.slots.data(), 256, r.slots.depths.data(),
                  r.rates.data(), 1024, &hx, &hy, &r.title, &r.author, &error),
        0);
    EXPECT_EQ(error.failure, IoFailure::CannotRead);
}

TEST(AniFile, FramesKeepEverySizeWithItsHotspot)
{
    // Two frames, each a cursor in five sizes with a click point of its own
    // per size, put together without our writer.
    const std::pair<int, int> sizes[] = { { 96, 47 }, { 64, 31 }, { 48, 23 }, { 32, 15 }, { 24, 11 } };
    std::vector<uint8_t> file { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N' };
    const auto header = MakeChunk("anih", { 36, 2, 2, 0, 0, 0, 0, 6, 1 });
    const auto rate = MakeChunk("rate", { 3, 9 });
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), rate.begin(), rate.end());
    std::vector<uint8_t> list { 'f', 'r', 'a', 'm' };
    std::vector<std::vector<uint8_t>> streams;
    for (uint32_t frame = 0; frame < 2; ++frame) {
        std::vector<RawEntry> entries;
        for (auto [side, hot] : sizes)
            entries.push_back({ side, side, static_cast<uint16_t>(hot), static_cast<uint16_t>(hot),
                MakeDibBlock32({ side, side, 0xFF000010 + frame }) });
        streams.push_back(MakeIconFileFromBlocks(entries, kCursorType));
        list.insert(list.end(), { 'i', 'c', 'o', 'n' });
        AppendU32(list, static_cast<uint32_t>(streams.back().size()));
        list.insert(list.end(), streams.back().begin(), streams.back().end());
    }
    file.insert(file.end(), { 'L', 'I', 'S', 'T' });
    AppendU32(file, static_cast<uint32_t>(list.size()));
    file.insert(file.end(), list.begin(), list.end());
    StoreU32(&file[4], static_cast<uint32_t>(file.size() - 8));

    SAniFileData data;
    ASSERT_TRUE(ReadAniStreamData(file, 256, data));
    ASSERT_EQ(data.frames.size(), 2u);
    EXPECT_EQ(data.rates, (std::vector<uint32_t> { 3, 9 }));
    EXPECT_EQ(data.frameType, kCursorType);
    for (const auto& frame : data.frames) {
        EXPECT_EQ(frame.image.image.GetWidth(), 32);
        EXPECT_EQ(frame.image.hotspot, (POINT { 15, 15 }));
        ASSERT_EQ(frame.otherEntries.size(), 4u);
        EXPECT_EQ(frame.otherEntries[0].hotspot, (POINT { 47, 47 }));
        EXPECT_EQ(frame.otherEntries[3].hotspot, (POINT { 11, 11 }));
    }

    std::vector<uint8_t> written;
    ASSERT_TRUE(WriteAniStreamData(written, data, {}));
    const auto top = Chunks(written, 12, written.size());
    const RiffChunk* fram = Find(top, "LIST");
    ASSERT_NE(fram, nullptr);
    const auto icons = Chunks(written, fram->data + 4, fram->data + fram->length);
    ASSERT_EQ(icons.size(), 2u);
    TempDir dir;
    for (size_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const std::vector<uint8_t> stream(written.begin() + static_cast<long>(icons[f].data),
            written.begin() + static_cast<long>(icons[f].data + icons[f].length));
        // Every size is there, with the hotspot it came with.
        std::map<int, std::pair<int, int>> hotspots, expected;
        for (int i = 0; i < LoadU16(&stream[4]); ++i) {
            const uint8_t* e = &stream[static_cast<size_t>(6 + 16 * i)];
            hotspots[e[0]] = { LoadU16(e + 4), LoadU16(e + 6) };
        }
        for (auto [side, hot] : sizes)
            expected[side] = { hot, hot };
        EXPECT_EQ(hotspots, expected);

        if (ToolPresent(kIcotool)) {
            const auto path = dir / ("frame" + std::to_string(f) + ".cur");
            WriteBytes(path, stream);
            std::string listing;
            ASSERT_EQ(RunTool(std::string(kIcotool) + " -l " + Quote(path), &listing), 0);
            for (auto [side, hot] : sizes)
                EXPECT_NE(listing.find("--width=" + std::to_string(side) + " --height=" + std::to_string(side)
                              + " --bit-depth=32 --palette-size=0 --hotspot-x=" + std::to_string(hot)
                              + " --hotspot-y=" + std::to_string(hot)),
                    std::string::npos)
                    << listing;
        }
    }

    // The arrays see the first frame's image and its own hotspot.
    ReadResult r;
    Read(written, r);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.hx, 15);
    EXPECT_EQ(r.hy, 15);
    EXPECT_EQ(r.slots.Pixel(1, 3, 3), 0xFF000011u);
}

TEST(AniFile, SequencesSurviveAValueRoundTrip)
{
    Frames frames(2);
    frames.rates = { 4, 6 };
    auto file = Edit(frames.Write(), "rate", MakeChunk("rate", { 1, 2, 3 }), "anih");
    file = Edit(file, "", MakeChunk("seq ", { 1, 0, 1 }), "rate");
    StoreU32(&file[Find(Chunks(file, 12, file.size()), "anih")->data + 8], 3);

    SAniFileData data;
    ASSERT_TRUE(ReadAniStreamData(file, 256, data));
    EXPECT_EQ(data.sequence, (std::vector<uint32_t> { 1, 0, 1 }));
    EXPECT_EQ(data.rates, (std::vector<uint32_t> { 1, 2, 3 }));
    std::vector<uint8_t> written;
    ASSERT_TRUE(WriteAniStreamData(written, data, {}));
    // Readers that go by the header's flags (gdk-pixbuf) take the steps to be the frames
    // unless the sequence bit is set beside the icon bit.
    EXPECT_EQ(LoadU32(&written[Find(Chunks(written, 12, written.size()), "anih")->data + 32]), 3u);
    SAniFileData again;
    ASSERT_TRUE(ReadAniStreamData(written, 256, again));
    EXPECT_EQ(again.sequence, data.sequence);
    EXPECT_EQ(again.rates, data.rates);
    ASSERT_EQ(again.frames.size(), 2u);
    EXPECT_EQ(again.frames[1].image.image.GetPixels()[0], 0xFF336699u + 1);

    // Reasons for the user, by kind.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        IoFailure failure;
    };
    auto noFrames = file;
    StoreU32(&noFrames[Find(Chunks(file, 12, file.size()), "anih")->data + 4], 0);
    const Case cases[] = {
        { "no RIFF", { 'R', 'I', 'F', 'X', 0, 0, 0, 0, 'A', 'C', 'O', 'N' }, IoFailure::NotThisFormat },
        { "no frame", noFrames, IoFailure::Damaged },
        { "step past the frames", Edit(file, "seq ", MakeChunk("seq ", { 0, 2, 0 }), "rate"),
            IoFailure::Damaged },
        { "frames too large", Frames(2, 48).Write(), IoFailure::Unsupported },
    };
    for (const auto& c : cases) {
        SAniFileData d;
        const IoResult result = ReadAniStreamData(c.bytes, 256, d);
        EXPECT_EQ(result.failure, c.failure) << c.what;
        EXPECT_FALSE(result.reason.empty()) << c.what;
    }
    SAniFileData badStep;
    badStep.frames.resize(1);
    badStep.sequence = { 1 };
    EXPECT_EQ(WriteAniStreamData(written, badStep, {}).failure, IoFailure::Unsupported);
}

namespace {

uint32_t StepPixel(const SAniSteps& steps, size_t s)
{
    return steps.steps[s].image.image.GetPixels()[0];
}

} // namespace

// Read step by step, the steps past the room keep their frames' bytes and rates, a frame they
// share is kept once, and a save puts them back after the others in the order they played.
TEST(AniFile, StepsPastTheRoomAreKeptAndWrittenBack)
{
    Frames frames(3);
    frames.rates = { 1, 2, 3 };
    const auto plain = frames.Write();
    auto sequenced = Edit(plain, "rate", MakeChunk("rate", { 5, 6, 7, 8, 9 }), "anih");
    sequenced = Edit(sequenced, "", MakeChunk("seq ", { 1, 0, 2, 2, 1 }), "rate");
    StoreU32(&sequenced[Find(Chunks(sequenced, 12, sequenced.size()), "anih")->data + 8], 5);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<uint32_t> frameOfStep, rates;
        size_t keptFrames;
    } cases[] = {
        { "frames", plain, { 0, 1, 2 }, { 1, 2, 3 }, 1 },
        { "a sequence", sequenced, { 1, 0, 2, 2, 1 }, { 5, 6, 7, 8, 9 }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t steps = c.frameOfStep.size();
        SAniSteps read;
        ASSERT_TRUE(ReadAniSteps(c.file, 2, read));
        ASSERT_EQ(read.steps.size(), 2u);
        EXPECT_EQ(read.rest.sequence.size(), steps - 2);
        EXPECT_EQ(read.rest.frames.size(), c.keptFrames);
        EXPECT_EQ(read.rest.rates, std::vector<uint32_t>(c.rates.begin() + 2, c.rates.end()));

        SAniFileData edited;
        for (size_t s = 0; s < 2; ++s) {
            SAniFrame& frame = edited.frames.emplace_back();
            read.steps[s].image.image.CopyTo(&frame.image.image);
            frame.image.bitCount = 32;
        }
        edited.rates = read.rates;
        edited.rawSteps = read.rest;
        std::vector<uint8_t> written;
        ASSERT_TRUE(WriteAniStreamData(written, edited, {}));
        SAniSteps back;
        ASSERT_TRUE(ReadAniSteps(written, 256, back));
        ASSERT_EQ(back.steps.size(), steps);
        EXPECT_TRUE(back.rest.empty());
        EXPECT_EQ(back.rates, c.rates);
        for (size_t s = 0; s < steps; ++s)
            EXPECT_EQ(StepPixel(back, s), 0xFF336699u + c.frameOfStep[s]) << s;
    }

    // Kept steps of two files follow one another.
    SAniSteps first, second;
    ASSERT_TRUE(ReadAniSteps(plain, 1, first));
    ASSERT_TRUE(ReadAniSteps(sequenced, 3, second));
    first.rest.Append(std::move(second.rest));
    EXPECT_EQ(first.rest.sequence, (std::vector<uint32_t> { 0, 1, 2, 3 }));
    EXPECT_EQ(first.rest.rates, (std::vector<uint32_t> { 2, 3, 8, 9 }));
    ASSERT_EQ(first.rest.frames.size(), 4u);
}

// A frame list shorter than the header says gives the frames it holds and counts the others;
// a step that names a frame the list does not hold makes the file damaged.
TEST(AniFile, StepsOfAShortFrameList)
{
    Frames frames(3);
    auto file = frames.Write();
    const size_t anih = Find(Chunks(file, 12, file.size()), "anih")->data;
    StoreU32(&file[anih + 4], 5);
    StoreU32(&file[anih + 8], 5);
    SAniSteps read;
    ASSERT_TRUE(ReadAniSteps(file, 256, read));
    EXPECT_EQ(read.steps.size(), 3u);
    EXPECT_EQ(read.rates.size(), 3u);
    EXPECT_EQ(read.missing, 2u);

    // A header may announce four billion frames: nothing is sized by that before the frames
    // are found.
    StoreU32(&file[anih + 4], 0xFFFFFFFF);
    g_largestAllocation = 0;
    ASSERT_TRUE(ReadAniSteps(file, 256, read));
    EXPECT_LT(g_largestAllocation.load(), size_t(1) << 20);
    EXPECT_EQ(read.rates.size(), 3u);

    // A step whose frame the list does not hold is missing, as such a frame is without a
    // sequence; one naming a frame the header does not announce is damage.
    StoreU32(&file[anih + 4], 5);
    auto sequenced = Edit(file, "", MakeChunk("seq ", { 0, 4, 2 }), "rate");
    StoreU32(&sequenced[Find(Chunks(sequenced, 12, sequenced.size()), "anih")->data + 8], 3);
    ASSERT_TRUE(ReadAniSteps(sequenced, 256, read));
    EXPECT_EQ(read.steps.size(), 2u);
    EXPECT_EQ(read.missing, 1u);
    EXPECT_EQ(StepPixelOf(read, 1), 0xFF336699u + 2);
    auto pastHeader = Edit(file, "", MakeChunk("seq ", { 0, 5 }), "rate");
    StoreU32(&pastHeader[Find(Chunks(pastHeader, 12, pastHeader.size()), "anih")->data + 8], 2);
    EXPECT_EQ(ReadAniSteps(pastHeader, 256, read).failure, IoFailure::Damaged);
}

namespace {

// An animated cursor put together without our writer: its frame streams, one rate per step and
// the frame of each step (none: the steps are the frames).
std::vector<uint8_t> BuildAni(const std::vector<std::vector<uint8_t>>& streams,
    const std::vector<uint32_t>& rates, const std::vector<uint32_t>& sequence = {}, bool padOdd = true)
{
    const uint32_t steps = uint32_t(sequence.empty() ? streams.size() : sequence.size());
    std::vector<uint8_t> file { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N' };
    for (const auto& chunk :
        { MakeChunk(
              "anih", { 36, uint32_t(streams.size()), steps, 0, 0, 0, 0, 10, sequence.empty() ? 1u : 3u }),
            MakeChunk("rate", rates) })
        file.insert(file.end(), chunk.begin(), chunk.end());
    if (!sequence.empty()) {
        const auto seq = MakeChunk("seq ", sequence);
        file.insert(file.end(), seq.begin(), seq.end());
    }
    std::vector<uint8_t> list { 'f', 'r', 'a', 'm' };
    for (const auto& stream : streams) {
        list.insert(list.end(), { 'i', 'c', 'o', 'n' });
        AppendU32(list, static_cast<uint32_t>(stream.size()));
        list.insert(list.end(), stream.begin(), stream.end());
        if ((stream.size() & 1) && padOdd)
            list.push_back(0);
    }
    file.insert(file.end(), { 'L', 'I', 'S', 'T' });
    AppendU32(file, static_cast<uint32_t>(list.size()));
    file.insert(file.end(), list.begin(), list.end());
    StoreU32(&file[4], static_cast<uint32_t>(file.size() - 8));
    return file;
}

// The frame streams of a file, in order, by an independent walk.
std::vector<std::vector<uint8_t>> FrameStreams(const std::vector<uint8_t>& file)
{
    std::vector<std::vector<uint8_t>> streams;
    for (const auto& c : Chunks(file, 12, file.size()))
        if (c.id == "LIST"
            && std::string(file.begin() + long(c.data), file.begin() + long(c.data) + 4) == "fram")
            for (const auto& icon : Chunks(file, c.data + 4, c.data + c.length))
                streams.emplace_back(
                    file.begin() + long(icon.data), file.begin() + long(icon.data + icon.length));
    return streams;
}

uint32_t AnihFlags(const std::vector<uint8_t>& file)
{
    return LoadU32(&file[Find(Chunks(file, 12, file.size()), "anih")->data + 32]);
}

// A frame as the document holds a step: a copy of the step's image, sharing its other entries.
SAniFrame StepCopy(const SAniFrame& step)
{
    SAniFrame frame;
    step.image.image.CopyTo(&frame.image.image);
    frame.image.bitCount = step.image.bitCount;
    frame.image.hotspot = step.image.hotspot;
    frame.otherEntries = step.otherEntries;
    return frame;
}

} // namespace

// A frame shown at many steps is read once, its steps share its other sizes, and writing the
// steps back writes that frame once with a sequence: what a file holds never grows with the
// number of its steps.
TEST(AniFile, AFrameShownAtManyStepsIsHeldAndWrittenOnce)
{
    const auto large = MakeDibBlock32({ 128, 128, 0x80FF8000 });
    const std::vector<std::vector<uint8_t>> streams {
        MakeIconFileFromBlocks(
            { { 32, 32, 4, 5, MakeDibBlock32({ 32, 32, 0xFF0000FF }) }, { 128, 128, 16, 20, large } },
            kCursorType),
        MakeIconFileFromBlocks({ { 32, 32, 4, 5, MakeDibBlock32({ 32, 32, 0xFF00FF00 }) } }, kCursorType),
    };
    constexpr size_t kSteps = 250;
    std::vector<uint32_t> sequence, rates;
    for (size_t s = 0; s < kSteps; ++s) {
        sequence.push_back(s % 5 == 4 ? 1 : 0);
        rates.push_back(uint32_t(1 + s % 7));
    }
    const auto file = BuildAni(streams, rates, sequence);

    SAniSteps read;
    ASSERT_TRUE(ReadAniSteps(file, 256, read));
    ASSERT_EQ(read.steps.size(), kSteps);
    EXPECT_EQ(read.frames, 2u);
    for (size_t s = 0; s < kSteps; ++s)
        EXPECT_EQ(read.steps[s].otherEntries.SameAs(read.steps[0].otherEntries), sequence[s] == 0) << s;

    SAniFileData steps;
    for (const SAniFrame& step : read.steps)
        steps.frames.push_back(StepCopy(step));
    steps.rates = read.rates;
    std::vector<uint8_t> written;
    ASSERT_TRUE(WriteAniStreamData(written, steps, {}));
    // Each frame once, the one without other sizes too.
    EXPECT_LT(written.size(), file.size() + 64);
    EXPECT_EQ(AnihFlags(written), 3u);
    const auto frames = FrameStreams(written);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_GT(frames[0].size(), large.size());

    SAniSteps back;
    ASSERT_TRUE(ReadAniSteps(written, 256, back));
    ASSERT_EQ(back.steps.size(), kSteps);
    EXPECT_EQ(back.rates, rates);
    for (size_t s = 0; s < kSteps; ++s)
        EXPECT_EQ(StepPixel(back, s), sequence[s] == 0 ? 0xFF0000FFu : 0xFF00FF00u) << s;

    // A step whose image changed is a frame of its own, with the same other sizes.
    steps.frames[3].image.image.Fill(0xFFFFFFFF);
    written.clear();
    ASSERT_TRUE(WriteAniStreamData(written, steps, {}));
    EXPECT_EQ(FrameStreams(written).size(), 3u);
}

namespace {

// The document of a read animation, as the editor holds it: a copy of each step it took, and
// the steps past them kept.
SAniFileData AsDocument(const SAniSteps& read)
{
    SAniFileData data;
    data.frameType = read.frameType;
    for (const SAniFrame& step : read.steps)
        data.frames.push_back(StepCopy(step));
    data.rates = read.rates;
    data.rawSteps = read.rest;
    data.title = read.title;
    data.author = read.author;
    return data;
}

} // namespace

// A frame of one size shown at more steps than the editor takes is written once, the steps
// taken and the steps kept pointing at it, and a file saved untouched comes back byte for
// byte; frames the file holds apart stay apart, however alike.
TEST(AniFile, AFrameOfOneSizeShownAtEveryStepIsWrittenOnce)
{
    const auto stream
        = MakeIconFileFromBlocks({ { 32, 32, 4, 5, MakeDibBlock32({ 32, 32, 0xFF2080C0 }) } }, 2);
    constexpr uint32_t kSteps = 1000;
    std::vector<uint32_t> rates;
    for (uint32_t s = 0; s < kSteps; ++s)
        rates.push_back(1 + s % 9);
    const auto file = BuildAni({ stream }, rates, std::vector<uint32_t>(kSteps, 0));

    SAniSteps read;
    ASSERT_TRUE(ReadAniSteps(file, 256, read));
    ASSERT_EQ(read.rest.sequence.size(), kSteps - 256);
    std::vector<uint8_t> saved;
    ASSERT_TRUE(WriteAniStreamData(saved, AsDocument(read), {}));
    EXPECT_LE(saved.size(), file.size() * 11 / 10);
    EXPECT_EQ(FrameStreams(saved).size(), 1u);
    EXPECT_EQ(AnihFlags(saved), 3u);
    const auto chunks = Chunks(saved, 12, saved.size());
    const uint8_t* anih = &saved[Find(chunks, "anih")->data];
    EXPECT_EQ(LoadU32(anih + 4), 1u) << "frames";
    EXPECT_EQ(LoadU32(anih + 8), kSteps) << "steps";
    const RiffChunk* seq = Find(chunks, "seq ");
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->length, 4 * kSteps);
    const RiffChunk* rate = Find(chunks, "rate");
    ASSERT_NE(rate, nullptr);
    ASSERT_EQ(rate->length, 4 * kSteps);
    for (uint32_t s = 0; s < kSteps; ++s) {
        ASSERT_EQ(LoadU32(&saved[seq->data + 4 * s]), 0u) << s;
        ASSERT_EQ(LoadU32(&saved[rate->data + 4 * s]), rates[s]) << s;
    }

    // Opened and saved again untouched: the very same file.
    SAniSteps again;
    ASSERT_TRUE(ReadAniSteps(saved, 256, again));
    std::vector<uint8_t> resaved;
    ASSERT_TRUE(WriteAniStreamData(resaved, AsDocument(again), {}));
    EXPECT_EQ(resaved, saved);

    // A kept step's frame whose steps in the editor all changed goes as it came.
    SAniFileData edited = AsDocument(read);
    for (SAniFrame& frame : edited.frames)
        frame.image.image.Fill(0xFF000000);
    resaved.clear();
    ASSERT_TRUE(WriteAniStreamData(resaved, edited, {}));
    EXPECT_EQ(FrameStreams(resaved).size(), 2u);

    // Two frames alike that the file holds apart stay two frames.
    const auto twins = BuildAni({ stream, stream }, { 3, 4, 5, 6 }, { 0, 1, 0, 1 });
    ASSERT_TRUE(ReadAniSteps(twins, 256, read));
    resaved.clear();
    ASSERT_TRUE(WriteAniStreamData(resaved, AsDocument(read), {}));
    EXPECT_EQ(FrameStreams(resaved).size(), 2u);
    EXPECT_EQ(LoadU32(&resaved[Find(Chunks(resaved, 12, resaved.size()), "seq ")->data + 4]), 1u);

    // gdk-pixbuf plays the saved file step by step as it plays the original.
    if (!PixbufPresent())
        GTEST_SKIP() << "gdk-pixbuf for Python is not installed";
    TempDir dir;
    WriteBytes(dir / "original.ani", file);
    WriteBytes(dir / "saved.ani", saved);
    constexpr size_t kPlayed = 300; // past the steps the editor takes
    std::vector<PixbufStep> original, played;
    ASSERT_TRUE(PlayWithPixbuf(dir / "original.ani", kPlayed, original));
    ASSERT_TRUE(PlayWithPixbuf(dir / "saved.ani", kPlayed, played)) << "gdk-pixbuf refuses the file";
    ASSERT_EQ(played.size(), kPlayed + 1);
    ASSERT_EQ(original.size(), kPlayed + 1);
    for (size_t s = 0; s <= kPlayed; ++s) {
        EXPECT_EQ(played[s].delayMs, PixbufDelay(rates[s])) << s;
        EXPECT_EQ(played[s].delayMs, original[s].delayMs) << s;
        EXPECT_EQ(played[s].pixels, original[s].pixels) << s;
    }
    EXPECT_EQ(played[kPlayed].pixels[0], 0xFF2080C0u);
}

// Entries of a frame that name one large block over and over would be held as so many
// copies: a file whose steps would hold far more than its size is refused as too large,
// before the copies are made, and so is such a cursor file. A large frame shown at every
// step is no such file.
TEST(AniFile, StepsThatWouldHoldFarMoreThanTheFileAreRefused)
{
    const auto large = MakeDibBlock32({ 128, 128, 0x80FF8000 });
    std::vector<RawEntry> entries { { 32, 32, 0, 0, MakeDibBlock32({ 32, 32, 0xFF0000FF }) },
        { 128, 128, 0, 0, large } };
    auto stream = MakeIconFileFromBlocks(entries, kCursorType);
    // 4,000 more entries name the large block: a quarter of a gigabyte from a few hundred KB.
    constexpr uint16_t kRepeats = 4000;
    std::vector<uint8_t> directory(stream.begin(), stream.begin() + 6 + 2 * 16);
    const std::vector<uint8_t> largeEntry(directory.begin() + 6 + 16, directory.begin() + 6 + 32);
    for (int i = 0; i < kRepeats; ++i)
        directory.insert(directory.end(), largeEntry.begin(), largeEntry.end());
    StoreU16(&directory[4], uint16_t(2 + kRepeats));
    for (size_t e = 0; e < size_t(2 + kRepeats); ++e) {
        uint8_t* offset = &directory[6 + 16 * e + 12];
        StoreU32(offset, LoadU32(offset) + 16u * kRepeats);
    }
    std::vector<uint8_t> crafted = directory;
    crafted.insert(crafted.end(), stream.begin() + 6 + 2 * 16, stream.end());
    const auto file = BuildAni({ crafted }, { 5 });

    g_largestAllocation = 0;
    SAniSteps steps;
    EXPECT_EQ(ReadAniSteps(file, 256, steps).failure, IoFailure::TooLarge);
    SAniFileData data;
    EXPECT_EQ(ReadAniStreamData(file, 256, data).failure, IoFailure::TooLarge);
    ReadResult r;
    Read(file, r);
    EXPECT_EQ(r.count, 0);
    // The frame alone, as a cursor file, is refused the same way.
    SIconFileData cursor;
    EXPECT_EQ(ReadIconStreamData(crafted, 0xFFFF, cursor).failure, IoFailure::TooLarge);
    EXPECT_LT(g_largestAllocation.load(), size_t(1) << 20);

    // The honest frame with its large size, shown at 256 steps, opens with the size held once.
    const std::vector<uint32_t> rates(256, 3), sequence(256, 0);
    ASSERT_TRUE(ReadAniSteps(BuildAni({ stream }, rates, sequence), 256, steps));
    ASSERT_EQ(steps.steps.size(), 256u);
    ASSERT_EQ(steps.steps[255].otherEntries.size(), 1u);
    EXPECT_TRUE(steps.steps[255].otherEntries.SameAs(steps.steps[0].otherEntries));
}

// The steps kept past the room play in their places among the others, and their frames are
// written as frames of the file's kind: an icon frame kept in a cursor clicks at its top-left
// pixel as the editor's own frames without a hotspot do, a cursor frame kept in an icon
// animation gives its depth.
TEST(AniFile, KeptStepsAreWrittenInTheirPlacesAsFramesOfTheFilesKind)
{
    for (const uint16_t kind : { kCursorType, kIconType }) {
        SCOPED_TRACE(kind);
        const uint16_t other = kind == kCursorType ? kIconType : kCursorType;
        Frames frames(4);
        frames.rates = { 1, 2, 3, 4 };
        SAniSteps source;
        ASSERT_TRUE(ReadAniSteps(frames.Write("", "", other), 2, source));
        ASSERT_EQ(source.rest.sequence.size(), 2u);
        EXPECT_EQ(source.rest.imagesBefore, (std::vector<size_t> { 2, 2 }));

        SAniFileData data;
        data.frameType = kind;
        for (const SAniFrame& step : source.steps) {
            data.frames.push_back(StepCopy(step));
            data.frames.back().image.hotspot = POINT { 0, 0 };
        }
        data.rates = source.rates;
        data.rawSteps = source.rest;
        data.rawSteps.imagesBefore = { 1, 1 }; // as if a step were added at the end
        std::vector<uint8_t> written;
        ASSERT_TRUE(WriteAniStreamData(written, data, {}));
        EXPECT_EQ(AnihFlags(written), 1u) << "the frames play in order";
        const auto streams = FrameStreams(written);
        ASSERT_EQ(streams.size(), 4u);
        TempDir dir;
        for (size_t f = 0; f < streams.size(); ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(LoadU16(&streams[f][2]), kind);
            EXPECT_EQ(LoadU16(&streams[f][10]), kind == kCursorType ? 0 : 1);
            EXPECT_EQ(LoadU16(&streams[f][12]), kind == kCursorType ? 0 : 32);
            if (!ToolPresent(kIcotool))
                continue;
            const auto path = dir / (std::to_string(f) + (kind == kCursorType ? ".cur" : ".ico"));
            WriteBytes(path, streams[f]);
            std::string listing;
            ASSERT_EQ(RunTool(std::string(kIcotool) + " -l " + Quote(path), &listing), 0);
            EXPECT_NE(listing.find(kind == kCursorType ? "--hotspot-x=0 --hotspot-y=0" : "--icon"),
                std::string::npos)
                << listing;
        }
        SAniSteps back;
        ASSERT_TRUE(ReadAniSteps(written, 256, back));
        ASSERT_EQ(back.steps.size(), 4u);
        const uint32_t order[] = { 0, 2, 3, 1 };
        for (size_t s = 0; s < 4; ++s) {
            EXPECT_EQ(StepPixel(back, s), 0xFF336699u + order[s]) << s;
            EXPECT_EQ(back.rates[s], order[s] + 1) << s;
            EXPECT_EQ(back.steps[s].image.hotspot, (POINT { 0, 0 })) << s;
        }
    }
}

namespace {

// Frames as a user draws them: shapes of several colours over transparent pixels that still
// carry a colour, at several depths, with a click point.
SAniFileData UserAnimation()
{
    SAniFileData data;
    data.title = "Hourglass";
    data.author = "Quindel tests";
    const uint32_t depths[] = { 32, 8, 4, 32, 1 };
    const uint32_t inks[] = { 0xFFC03020, 0xFF2060E0, 0xFF20A040, 0xC0F0C000, 0xFF000000 };
    for (size_t f = 0; f < std::size(depths); ++f) {
        SAniFrame& frame = data.frames.emplace_back();
        CDib& image = frame.image.image;
        image.Create(32, 32, true);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int dx = x - 16, dy = y - 16;
                const bool inside = dx * dx + dy * dy < int(60 + 40 * f);
                const bool rim = inside && dx * dx + dy * dy > int(30 + 40 * f);
                uint32_t pixel = 0x00FF00FFu + uint32_t(x); // transparent, with a colour under it
                if (rim)
                    pixel = 0xFFFFFFFF;
                else if (inside)
                    pixel = inks[f];
                image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)] = pixel;
            }
        frame.image.bitCount = depths[f];
        frame.image.hotspot = POINT { 15, 2 };
    }
    return data;
}

// gdk-pixbuf plays the file with the steps and times the data gives, each step the picture
// our own reader reads (the same pixels where they show, transparent where they do not).
void ExpectPlaysInPixbuf(const std::vector<uint8_t>& file, const SAniFileData& data)
{
    TempDir dir;
    const auto path = dir / "played.ani";
    WriteBytes(path, file);
    const size_t steps = data.StepCount();
    std::vector<PixbufStep> played;
    ASSERT_TRUE(PlayWithPixbuf(path, steps, played)) << "gdk-pixbuf refuses the file";
    ASSERT_EQ(played.size(), steps + 1);
    SAniSteps ours;
    ASSERT_TRUE(ReadAniSteps(file, 256, ours));
    ASSERT_EQ(ours.steps.size(), steps);
    for (size_t s = 0; s <= steps; ++s) {
        SCOPED_TRACE(s);
        const size_t step = s % steps;
        EXPECT_EQ(played[s].delayMs, PixbufDelay(WrittenAniRate(data.rates[step])));
        const CDib& image = ours.steps[step].image.image;
        ASSERT_EQ(played[s].width, image.GetWidth());
        ASSERT_EQ(played[s].height, image.GetHeight());
        const SAniFrame& source = data.frames[data.sequence.empty() ? step : data.sequence[step]];
        for (size_t p = 0; p < played[s].pixels.size(); ++p) {
            const uint32_t theirs = played[s].pixels[p], mine = image.GetPixels()[p];
            ASSERT_EQ(theirs >> 24, mine >> 24) << "alpha of pixel " << p;
            if (mine >> 24) {
                ASSERT_EQ(theirs, mine) << "pixel " << p;
            }
            if (source.image.bitCount == 32 && (mine >> 24)) {
                ASSERT_EQ(theirs, source.image.image.GetPixels()[p]) << "pixel " << p;
            }
        }
    }
}

} // namespace

// Every animated cursor we write plays in gdk-pixbuf: steps that are the frames, a sequence that
// shows frames again (its flag set beside the chunk), a title and an author, the arrays' writer.
TEST(AniFile, WrittenFilesPlayInGdkPixbuf)
{
    if (!PixbufPresent())
        GTEST_SKIP() << "gdk-pixbuf for Python is not installed";
    SAniFileData frames = UserAnimation();
    frames.rates = { 6, 12, 0, 20, 1 };
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteAniStreamData(file, frames, {}));
    EXPECT_EQ(AnihFlags(file), 1u);
    ExpectPlaysInPixbuf(file, frames);

    SAniFileData sequenced = UserAnimation();
    sequenced.sequence = { 0, 1, 2, 1, 3, 4, 0, 3 };
    sequenced.rates = { 6, 12, 3, 20, 1, 9, 30, 2 };
    file.clear();
    ASSERT_TRUE(WriteAniStreamData(file, sequenced, {}));
    EXPECT_EQ(AnihFlags(file), 3u);
    ExpectPlaysInPixbuf(file, sequenced);

    std::vector<const CDib*> images;
    std::vector<uint32_t> depths;
    for (const SAniFrame& frame : frames.frames) {
        images.push_back(&frame.image.image);
        depths.push_back(frame.image.bitCount);
    }
    std::vector<uint32_t> rates = frames.rates;
    file.clear();
    ASSERT_TRUE(WriteAniStream(file, images.data(), depths.data(), rates.data(), int(images.size()),
        kCursorType, 15, 2, "Hourglass", "Quindel tests", {}));
    ExpectPlaysInPixbuf(file, frames);
}

// RIFF pads a chunk of odd length with a zero byte, but some writers put the next chunk right
// after it (their reader seeks to the chunk's end): both forms read every frame, also where the
// padded position happens to hold four printable bytes.
TEST(AniFile, OddFramesReadWithAndWithoutTheirPadByte)
{
    const uint32_t colours[] = { 0xFF102030, 0xFF405060, 0xFF708090 };
    struct Case
    {
        const char* what;
        bool padded;
        size_t filler; // bytes after each frame's image, making its chunk odd
    };
    // 4286 + 131 = 0x1141: without the pad, the padded position reads "con" and 'A'.
    const Case cases[] = { { "padded", true, 1 }, { "unpadded", false, 1 },
        { "unpadded, printable at the padded position", false, 131 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<uint8_t>> streams;
        for (uint32_t colour : colours) {
            auto stream = MakeIconFileFromBlocks({ { 32, 32, 4, 5, MakeDibBlock32({ 32, 32, colour }) } }, 2);
            stream.resize(stream.size() + c.filler, 0xAB);
            ASSERT_EQ(stream.size() & 1, 1u);
            streams.push_back(stream);
        }
        const auto file = BuildAni(streams, { 7, 8, 9 }, {}, c.padded);
        SAniSteps steps;
        const IoResult read = ReadAniSteps(file, 256, steps);
        ASSERT_TRUE(read) << read.reason;
        ASSERT_EQ(steps.steps.size(), 3u);
        EXPECT_EQ(steps.missing, 0u);
        EXPECT_EQ(steps.rates, (std::vector<uint32_t> { 7, 8, 9 }));
        for (size_t s = 0; s < 3; ++s)
            EXPECT_EQ(StepPixelOf(steps, s), colours[s]) << s;
        ReadResult r;
        Read(file, r);
        EXPECT_EQ(r.count, 3);
    }

    // The title and author too, in a LIST of odd texts without pad bytes.
    Frames frames(1);
    const auto written = frames.Write();
    std::vector<uint8_t> info { 'I', 'N', 'F', 'O' };
    for (const auto& [id, text] : { std::pair { "INAM", std::string("abcd") }, { "IART", std::string("xy") } }) {
        info.insert(info.end(), id, id + 4);
        AppendU32(info, uint32_t(text.size() + 1));
        info.insert(info.end(), text.begin(), text.end());
        info.push_back(0);
    }
    std::vector<uint8_t> list { 'L', 'I', 'S', 'T' };
    AppendU32(list, uint32_t(info.size()));
    list.insert(list.end(), info.begin(), info.end());
    ReadResult r;
    Read(Edit(written, "", list, "anih"), r);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.title, "abcd");
    EXPECT_EQ(r.author, "xy");
}
