// Loading executables as icon libraries: crafted files up to 2 MB that make a
// reader look up, decode or hold far more than the file carries, beside an
// honest library of the same size. Target: each loads in under 100 ms and
// under 64 MB. The heap's peak during one load is reported as peak_MB.
//
// The first icon of a recent library, which a history menu shows: a library of
// 4 MB of 256-pixel icons, whose first icon costs what its one group costs,
// beside opening the whole library. Target: the first icon in under 10 ms and
// no more memory than the file read plus 2 MB; the whole library within the
// bound the reader holds every library to (32 MB plus 256 times its size:
// peak_MB under bound_MB). The first icon of an executable of 1 MB and of
// 128 MB (its icon group ahead of the rest, as in programs of that size):
// target, the same time and memory for both, under 10 ms.

#include "SharedGroupExecutable.h"
#include "iconfiles/FirstIcon.h"
#include "iconfiles/IconEncoders.h"
#include "iconfiles/IconLibraryFile.h"
#include "image/Dib.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <unistd.h>

namespace {

std::atomic<int64_t> g_live { 0 };
std::atomic<int64_t> g_peak { 0 };

void* Allocate(size_t size)
{
    // The size rides in front of the block so that a free can subtract it.
    auto* block = static_cast<int64_t*>(std::malloc(size + 16));
    if (!block)
        throw std::bad_alloc();
    *block = static_cast<int64_t>(size);
    const int64_t live = g_live += static_cast<int64_t>(size);
    int64_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) { }
    return block + 2;
}

void Release(void* p) noexcept
{
    if (!p)
        return;
    auto* block = static_cast<int64_t*>(p) - 2;
    g_live -= *block;
    std::free(block);
}

} // namespace

void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Release(p);
}

namespace {

using namespace qn::test;

void LoadAndReport(benchmark::State& state, const std::vector<uint8_t>& file)
{
    IconRecords records;
    IoResult result;
    int icons = 0;
    int64_t peak = 0;
    for (auto _ : state) {
        g_peak = g_live.load();
        const int64_t before = g_live;
        icons = LoadLibraryBytes(file, records, 0xFFFFFF, &result);
        records.clear();
        peak = std::max(peak, g_peak - before);
    }
    state.counters["file_MB"] = static_cast<double>(file.size()) / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["icons"] = icons;
    state.counters["failure"] = static_cast<int>(result.failure);
}

// Each crafted file is loaded once, as opening it in the program would.
void BM_LoadCraftedExecutable(benchmark::State& state, SharedGroupShape shape)
{
    LoadAndReport(state, MakeSharedGroupExecutable(shape));
}

// 20,000 groups sharing one record of 65,535 members that name none of 16 icons.
BENCHMARK_CAPTURE(
    BM_LoadCraftedExecutable, groups_share_members, SharedGroupShape { 20000, 65535, 16, 17, 16 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// One group naming one 256 x 256 icon 4,000 times.
BENCHMARK_CAPTURE(BM_LoadCraftedExecutable, one_icon_named_often, SharedGroupShape { 1, 4000, 1, 1, 256 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// 65,535 members looked up among 65,535 icons that do not match.
BENCHMARK_CAPTURE(BM_LoadCraftedExecutable, members_by_entries, SharedGroupShape { 1, 65535, 65535, 0, 16 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// As many groups and members as the format allows, all naming a 256 x 256 icon.
BENCHMARK_CAPTURE(
    BM_LoadCraftedExecutable, everything_named_often, SharedGroupShape { 65535, 65535, 16, 16, 256 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The most a file of this shape may hold: a 256 x 256 icon named 75 times,
// beside 65,535 icon entries that make the file large enough to carry it.
BENCHMARK_CAPTURE(BM_LoadCraftedExecutable, copies_under_the_bound, SharedGroupShape { 1, 75, 65535, 1, 256 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// An honest library of about 2 MB, as the program writes it: 480 icons of
// one 32 x 32 image at 32 bits.
void BM_LoadHonestLibrary(benchmark::State& state)
{
    static std::vector<uint8_t> file;
    if (file.empty()) {
        IconRecords images;
        std::vector<const CIconInfo*> view;
        for (int i = 0; i < 480; ++i) {
            auto& r = images.emplace_back(std::make_unique<CIconInfo>());
            r->m_nIndex = i;
            r->m_nWidth = r->m_nHeight = 32;
            r->m_nBitCount = 32;
            r->m_pPixels = std::make_unique<uint32_t[]>(32 * 32);
            std::fill_n(r->m_pPixels.get(), 32 * 32, 0xFF000000u | static_cast<uint32_t>(i));
            view.push_back(r.get());
        }
        const auto path = std::filesystem::temp_directory_path()
            / ("qn-library-bench-" + std::to_string(::getpid()) + ".icl");
        if (!SaveIclFile(path.string(), 480, view, {})) {
            state.SkipWithError("cannot write the library");
            return;
        }
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
        std::filesystem::remove(path);
    }
    LoadAndReport(state, file);
}
BENCHMARK(BM_LoadHonestLibrary)->Unit(benchmark::kMillisecond);

// The library's file, removed when the benchmarks end.
struct TemporaryFile
{
    std::filesystem::path path;
    ~TemporaryFile()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove(path, ignored);
    }
} g_largeLibrary;

// About this large: a large icon library as users keep them.
constexpr uint64_t kLargeLibraryBytes = uint64_t(4) << 20;

// A library of 256-pixel PNG icons, each a disc on a clear ground in its own
// colours; kept in a file for the first-icon reader, which takes a path.
const std::filesystem::path& LargeLibrary()
{
    std::filesystem::path& path = g_largeLibrary.path;
    if (!path.empty())
        return path;
    IconRecords images;
    std::vector<const CIconInfo*> view;
    std::vector<uint8_t> block;
    uint64_t bytes = 0;
    for (int icon = 0; bytes < kLargeLibraryBytes; ++icon) {
        CDib image;
        image.Create(256, 256, true);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int dx = x - 128, dy = y - 128;
                image.GetPixels()[y * image.GetStride() + x]
                    = (dx * dx + dy * dy < 110 * 110 ? 0xFF000000u : 0u) | uint32_t((x ^ icon) & 0xFF) << 16
                    | uint32_t((y * 3 + icon) & 0xFF) << 8 | uint32_t((x * y) >> 8 & 0xFF);
            }
        block.clear();
        WritePngIconImage(block, image, 32, {});
        auto& r = images.emplace_back(std::make_unique<CIconInfo>());
        r->m_nIndex = icon;
        r->m_nWidth = r->m_nHeight = 256;
        r->m_nBitCount = 32;
        r->m_blockData = std::make_shared<const std::vector<uint8_t>>(block);
        view.push_back(r.get());
        bytes += (block.size() + 127) / 128 * 128 + 128 + 24; // its block, its group and table entries
    }
    path = std::filesystem::temp_directory_path()
        / ("qn-large-library-bench-" + std::to_string(::getpid()) + ".icl");
    if (!SaveIclFile(path.string(), static_cast<int>(view.size()), view, {}))
        path.clear();
    return path;
}

// Runs read(path) over the large library once an iteration, as opening its
// menu or the library would; reports the heap's peak beside the bound.
template <class Read> void OnLargeLibrary(benchmark::State& state, Read read)
{
    const auto& path = LargeLibrary();
    if (path.empty()) {
        state.SkipWithError("cannot write the library");
        return;
    }
    int64_t peak = 0;
    for (auto _ : state) {
        g_peak = g_live.load();
        const int64_t before = g_live;
        read(path.string());
        peak = std::max(peak, g_peak - before);
    }
    const double size = static_cast<double>(std::filesystem::file_size(path));
    state.counters["file_MB"] = size / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["bound_MB"] = 32 + 256 * size / (1 << 20);
}

void BM_FirstIconOfLargeLibrary(benchmark::State& state)
{
    bool shown = false;
    OnLargeLibrary(state, [&](const std::string& path) {
        CDib image;
        shown = ReadFirstIconImage(path, image);
    });
    state.counters["shown"] = shown;
}
BENCHMARK(BM_FirstIconOfLargeLibrary)->Unit(benchmark::kMillisecond);

// An executable of state.range(0) MB: one icon group at its start, then the rest of the program
// (bytes that are not zero, so that each page would cost a read).
void BM_FirstIconOfLargeExecutable(benchmark::State& state)
{
    std::vector<uint8_t> bytes = qn::test::MakeSharedGroupExecutable({ .side = 32 });
    const size_t size = size_t(state.range(0)) << 20;
    bytes.reserve(size);
    for (size_t i = bytes.size(); i < size; ++i)
        bytes.push_back(uint8_t(i * 2654435761u >> 24));
    TemporaryFile file;
    file.path = std::filesystem::temp_directory_path()
        / ("qn-large-executable-bench-" + std::to_string(::getpid()) + ".exe");
    std::ofstream(file.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes = {};
    bool shown = false;
    int64_t peak = 0;
    for (auto _ : state) {
        g_peak = g_live.load();
        const int64_t before = g_live;
        CDib image;
        shown = ReadFirstIconImage(file.path.string(), image);
        peak = std::max(peak, g_peak - before);
    }
    state.counters["file_MB"] = double(state.range(0));
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["shown"] = shown;
}
BENCHMARK(BM_FirstIconOfLargeExecutable)->Arg(1)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_OpenLargeLibrary(benchmark::State& state)
{
    int icons = 0;
    OnLargeLibrary(state, [&](const std::string& path) {
        IconRecords records;
        icons = LoadLibraryFile(path, records, 0xFFFFFF);
    });
    state.counters["icons"] = icons;
}
BENCHMARK(BM_OpenLargeLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
