// Opening and saving crafted animated cursors through the document, as the Open and Save
// commands run them: one frame whose other size is a block of the given number of megabytes,
// shown at 256 steps and then at 100,000 more steps past the document's images. What opening
// holds at once (peak_MB), the time it takes and what a save writes (written_MB) grow with
// the file's size, not with its steps times its frame (target: peak under 6 x file_MB + 8 MB,
// written under file_MB + 2 MB: the frame goes once, the document's steps and the steps it
// keeps pointing at it).
//
// Beside them, a file of one 32-pixel frame shown at 256 or 1,000,000 steps opened and saved
// untouched: saved_over_read is the saved file's size over the opened one's (target: at most
// 1.1, the frame written once whatever its number of steps).

#include "CountedHeap.h"
#include "IconBytes.h"
#include "ToolRunner.h"
#include "app/QuindelDlg.h"
#include "iconfiles/AniFile.h"
#include "testutil/TempDir.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;
using namespace qn::test;

namespace {

constexpr uint32_t kDecodedSteps = 256;
constexpr uint32_t kKeptSteps = 100000;

// A window that answers every question with Yes and shows nothing.
class SilentHost : public qn::app::CDocumentPrompt
{
public:
    int ShowMessage(const std::string&, unsigned, int) override { return IDYES; }
};

void AppendChunk(std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& data)
{
    file.insert(file.end(), id, id + 4);
    AppendU32(file, uint32_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    if (data.size() & 1)
        file.push_back(0);
}

// An animated cursor of one frame shown at every one of `steps` steps, at rates 1 to 20.
std::vector<uint8_t> OneFrameAni(const std::vector<uint8_t>& frame, uint32_t steps)
{
    std::vector<uint8_t> anih, rates, sequence(size_t(4) * steps, 0), list { 'f', 'r', 'a', 'm' };
    for (uint32_t word : { 36u, 1u, steps, 0u, 0u, 0u, 0u, 6u, 3u })
        AppendU32(anih, word);
    for (uint32_t s = 0; s < steps; ++s)
        AppendU32(rates, 1 + s % 20);
    AppendChunk(list, "icon", frame);
    std::vector<uint8_t> file { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N' };
    AppendChunk(file, "anih", anih);
    AppendChunk(file, "rate", rates);
    AppendChunk(file, "seq ", sequence);
    AppendChunk(file, "LIST", list);
    StoreU32(&file[4], uint32_t(file.size() - 8));
    return file;
}

// One cursor frame: its 32-pixel image and a 256-pixel entry of `megabytes` of bytes, which
// the editor keeps as they are; every step shows it.
std::vector<uint8_t> CraftedAni(int megabytes)
{
    std::vector<uint8_t> large(size_t(megabytes) << 20);
    std::mt19937 random(1);
    for (uint8_t& byte : large)
        byte = uint8_t(random());
    const std::vector<uint8_t> frame = MakeIconFileFromBlocks(
        { { 32, 32, 4, 4, MakeDibBlock32({ 32, 32, 0xFF2080C0 }) }, { 256, 256, 9, 9, large } }, 2);
    return OneFrameAni(frame, kDecodedSteps + kKeptSteps);
}

struct Fixture
{
    explicit Fixture(int megabytes)
    {
        const std::vector<uint8_t> file = CraftedAni(megabytes);
        WriteBytes(path, file);
        fileBytes = file.size();
    }
    TempDir folder;
    std::string path = (folder / "crafted.ani").string();
    size_t fileBytes = 0;
};

void BM_OpenCraftedAni(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    SilentHost host;
    CQuindelDlg doc(qn::app::SDocumentPorts { &host });
    double peak = 0;
    bool opened = false;
    for (auto _ : state)
        peak = std::max(peak, peakMegabytes([&] { opened = doc.LoadFile(fixture.path, false); }));
    if (!opened || doc.GetImageCount() != int(kDecodedSteps))
        state.SkipWithError("the document did not open the file");
    state.counters["file_MB"] = double(fixture.fileBytes) / (1 << 20);
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_OpenCraftedAni)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SaveCraftedAni(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    SilentHost host;
    CQuindelDlg doc(qn::app::SDocumentPorts { &host });
    if (!doc.LoadFile(fixture.path, false)) {
        state.SkipWithError("the document did not open the file");
        return;
    }
    double peak = 0;
    bool saved = false;
    for (auto _ : state)
        peak = std::max(peak, peakMegabytes([&] { saved = doc.WriteDocument(false, true); }));
    if (!saved)
        state.SkipWithError("the document was not saved");
    state.counters["file_MB"] = double(fixture.fileBytes) / (1 << 20);
    state.counters["written_MB"] = double(fs::file_size(fixture.path)) / (1 << 20);
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_SaveCraftedAni)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// One 32-pixel cursor frame of one size, shown at every one of `steps` steps.
std::vector<uint8_t> RepeatedFrameAni(uint32_t steps)
{
    const std::vector<uint8_t> frame
        = MakeIconFileFromBlocks({ { 32, 32, 4, 4, MakeDibBlock32({ 32, 32, 0xFF2080C0 }) } }, 2);
    return OneFrameAni(frame, steps);
}

void BM_SaveRepeatedFrameAni(benchmark::State& state)
{
    TempDir folder;
    const std::string path = (folder / "repeated.ani").string();
    const std::vector<uint8_t> file = RepeatedFrameAni(uint32_t(state.range(0)));
    bool saved = false;
    for (auto _ : state) {
        WriteBytes(path, file);
        SilentHost host;
        CQuindelDlg doc(qn::app::SDocumentPorts { &host });
        saved = doc.LoadFile(path, false) && doc.WriteDocument(false, true);
    }
    if (!saved)
        state.SkipWithError("the document was not opened and saved");
    state.counters["read_KB"] = double(file.size()) / 1024;
    state.counters["saved_KB"] = double(fs::file_size(path)) / 1024;
    state.counters["saved_over_read"] = double(fs::file_size(path)) / double(file.size());
}
BENCHMARK(BM_SaveRepeatedFrameAni)->Arg(256)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
