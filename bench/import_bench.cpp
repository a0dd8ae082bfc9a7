// The import window's work: cutting an icon out of a 4000 x 3000 picture with
// the nearest pixel (what a drag shows) and with the bilinear filter (what the
// release shows), beside Pillow's resize of the same area to the same size in
// the same run (bench/pillow_resize.py --import); and the folder scan of 10,000
// files, beside find(1) listing the same folder. Run in Release:
// scripts/bench import_bench.

#include "BenchPhoto.h"
#include "canvas/ImportFromImage.h"
#include "canvas/ImportScan.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kIconSide = 32;
constexpr int kFolderFiles = 10000;

CDib& Photo()
{
    // Not memory-only: the nearest-pixel cut draws whole words onto the result.
    static CDib dib = MakeBenchPhoto(false);
    return dib;
}

// Seconds per run of a command's own report ("name: 12.3 ms" lines), or -1.
double PillowMs(const char* filter)
{
    static std::string report = [] {
        std::string out;
        const std::string command
            = "/usr/bin/python3 " QN_SOURCE_DIR "/bench/pillow_resize.py --import 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            pclose(pipe);
        }
        return out;
    }();
    const std::string key = std::string("Pillow import ") + filter + ": ";
    const size_t at = report.find(key);
    return at == std::string::npos ? -1.0 : std::stod(report.substr(at + key.size()));
}

void CutArea(benchmark::State& state, double level, const char* pillowFilter)
{
    CDib& photo = Photo();
    CDib result;
    for (auto _ : state) {
        ::CutArea(photo, { 0, 0, 4000, 3000 }, kIconSide, kIconSide, false, level, &result);
        benchmark::DoNotOptimize(result.GetPixels());
    }
    state.counters["pillow_ms"] = PillowMs(pillowFilter);
}

void BM_CutAreaNearest(benchmark::State& state)
{
    CutArea(state, 0.0, "nearest");
}
void BM_CutAreaFiltered(benchmark::State& state)
{
    CutArea(state, 0.7, "bilinear");
}
BENCHMARK(BM_CutAreaNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutAreaFiltered)->Unit(benchmark::kMillisecond);

// 10,000 pictures of a few bytes; made once, removed when the program ends.
struct Folder
{
    Folder()
    {
        path = std::filesystem::temp_directory_path() / ("qn-import-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        for (int i = 0; i < kFolderFiles; ++i)
            std::ofstream(path / ("picture" + std::to_string(i) + (i % 2 ? ".png" : ".jpg")))
                << "not decoded";
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

Folder& ScanFolder()
{
    static Folder folder;
    return folder;
}

double FindMs(const std::filesystem::path& path)
{
    const std::string command = "find '" + path.string() + "' > /dev/null";
    constexpr int runs = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        if (std::system(command.c_str()) != 0)
            return -1.0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_ScanFolder(benchmark::State& state)
{
    const Folder& folder = ScanFolder();
    const SImportScanRequest request { folder.path.string() + "/", "*.png,*.jpg", true };
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        ScanImportFolder(request, {}, [&](SFoundFile) { ++found; });
    }
    state.counters["files"] = double(found);
    state.counters["find_ms"] = FindMs(folder.path);
}
BENCHMARK(BM_ScanFolder)->Unit(benchmark::kMillisecond);

} // namespace
