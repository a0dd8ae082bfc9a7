// The icon search's walk over a generated tree of 2,000 executables and icon libraries (1,000
// MinGW executables with two icon groups, one of them with a 48-pixel image that the search
// leaves out, and a cursor group; 1,000 .icl files from our writer):
// - listing without thumbnails, beside `wrestool -l` given the same files in one process; the
//   counters compare the images each found (equal when the sets agree). Target: under half of
//   wrestool's time, as the listing reads directories, groups and image headers and decodes nothing;
// - the full scan with thumbnails, beside the input floor: `find` reading every file. Target:
//   within 1.2 times find's time, as only the images that pass the filters are decoded;
// - the listing of one large executable whose resources lie at its end;
// - a mask list of 100,000 commas.
// The same files are read by each in the same run, from the page cache after the first.

#include "SearchTree.h"
#include "iconfiles/IconSearch.h"
#include "testutil/TempDir.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <regex>

namespace fs = std::filesystem;
using namespace qn::test;

namespace {

constexpr int kPerKind = 1000;

struct Tree
{
    TempDir dir;
    bool ok = false;
    Tree()
    {
        const fs::path build = dir / "build";
        fs::create_directories(build);
        const fs::path exe = BuildSearchExecutable(build, "app");
        if (exe.empty() || !WriteSearchLibrary(build / "lib.icl"))
            return;
        for (int i = 0; i < kPerKind; ++i) {
            const fs::path folder = dir / "tree" / ("d" + std::to_string(i / 100));
            fs::create_directories(folder);
            fs::copy_file(exe, folder / ("p" + std::to_string(i) + ".exe"));
            fs::copy_file(build / "lib.icl", folder / ("l" + std::to_string(i) + ".icl"));
        }
        ok = true;
    }
    fs::path Root() const { return dir / "tree"; }
};

const Tree& TheTree()
{
    static Tree tree;
    return tree;
}

size_t Scan(bool decode)
{
    SIconSearchQuery query;
    query.root = TheTree().Root().string();
    query.masks = "*.exe,*.icl";
    query.decode = decode;
    size_t found = 0;
    std::stop_source stop;
    CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo>) { ++found; }).Run();
    return found;
}

// Ours: decode off lists the images; decode on makes every thumbnail too.
void BM_Search(benchmark::State& state, bool decode)
{
    if (!TheTree().ok) {
        state.SkipWithError("MinGW binutils missing");
        return;
    }
    size_t found = 0;
    for (auto _ : state)
        found = Scan(decode);
    state.SetLabel(std::to_string(found) + " images");
}
BENCHMARK_CAPTURE(BM_Search, Listing, false)->Unit(benchmark::kMillisecond);

void BM_WrestoolListing(benchmark::State& state)
{
    if (!TheTree().ok || !ToolPresent(kWrestool)) {
        state.SkipWithError("MinGW binutils or wrestool missing");
        return;
    }
    const std::string command
        = "find " + Quote(TheTree().Root()) + " -type f -print0 | xargs -0 " + kWrestool + " -l";
    size_t images = 0;
    for (auto _ : state) {
        std::string out;
        RunTool(command, &out);
        // Images of at most 32 pixels: every icon and cursor image of these files but the
        // executable's 48-pixel icon.
        images = 0;
        for (size_t at = out.find("--type=3 "); at != std::string::npos; at = out.find("--type=3 ", at + 1))
            ++images;
        for (size_t at = out.find("--type=1 "); at != std::string::npos; at = out.find("--type=1 ", at + 1))
            ++images;
        images -= kPerKind;
    }
    state.SetLabel(std::to_string(images) + " images");
}
BENCHMARK(BM_WrestoolListing)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Search, WithThumbnails, true)->Unit(benchmark::kMillisecond);

void BM_FindReadingEveryFile(benchmark::State& state)
{
    if (!TheTree().ok) {
        state.SkipWithError("MinGW binutils missing");
        return;
    }
    const std::string command = "find " + Quote(TheTree().Root()) + " -type f -exec cat {} + >/dev/null";
    for (auto _ : state)
        RunTool(command);
}
BENCHMARK(BM_FindReadingEveryFile)->Unit(benchmark::kMillisecond);

// One executable of the given size in megabytes whose resources lie at its end, as in a large
// program, listed alone: what the listing reads of it.
void BM_ListingOneLargeExecutable(benchmark::State& state)
{
    TempDir dir;
    fs::create_directories(dir / "build");
    const fs::path exe = BuildSearchExecutable(dir / "build", "app");
    const std::vector<uint8_t> large = exe.empty()
        ? std::vector<uint8_t>()
        : WithResourcesMovedBy(ReadBytes(exe), uint32_t(state.range(0)) << 20);
    if (large.empty()) {
        state.SkipWithError("MinGW binutils missing");
        return;
    }
    fs::create_directories(dir / "tree");
    WriteBytes(dir / "tree" / "large.exe", large);
    SIconSearchQuery query;
    query.root = (dir / "tree").string();
    query.decode = false;
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        std::stop_source stop;
        CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo>) { ++found; }).Run();
    }
    state.SetLabel(std::to_string(found) + " images");
}
BENCHMARK(BM_ListingOneLargeExecutable)->Arg(6)->Arg(15)->Unit(benchmark::kMicrosecond);

// A mask list of the given number of commas before one mask, over a folder of one cursor, as a
// pasted list may hold: its splitting costs its length (target: well under 50 ms at 100,000).
void BM_ManyMaskSeparators(benchmark::State& state)
{
    TempDir dir;
    fs::create_directories(dir / "tree");
    WriteBytes(dir / "tree" / "p.cur", MakeIconFile({ { 32, 32 } }, 2, 1, 2));
    SIconSearchQuery query;
    query.root = (dir / "tree").string();
    query.masks = std::string(size_t(state.range(0)), ',') + "*.cur";
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        std::stop_source stop;
        CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo>) { ++found; }).Run();
    }
    if (found != 1)
        state.SkipWithError("the cursor was not found");
}
BENCHMARK(BM_ManyMaskSeparators)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
