// The import window's work: cutting an icon out of a 4000 x 3000 picture with
// the nearest pixel (what a drag shows) and with the bilinear filter (what the
// release shows), beside Pillow's resize of the same area to the same size in
// the same run (bench/pillow_resize.py --import); and the folder scan of 10,000
// files, beside find(1) listing the same folder; and the pictures that cost far more than
// their size (a 1-bit PNG and a CCITT TIFF of 16384 x 16384 pixels, a few kilobytes each, made
// by Pillow) read as the import window reads a picture, beside valid files of the same size;
// and the pictures users import whole (12-megapixel photos as JPEG, BMP and PNG, a 24-megapixel
// PNG, a 5000 x 5000 GIF, an A4 page scanned at 600 dpi as TIFF), made by Pillow, each read as the
// import window reads it, beside Pillow opening the same file (bench/pillow_open.py). Target for
// those: taken at their own size, each with a peak under 12 bytes a pixel plus 64 MB (target_mb).
// Peaks are those of a child process that does one reading (ChildPeak.h).
// Run in Release: scripts/bench import_bench.

#include "BenchPhoto.h"
#include "ChildPeak.h"
#include "canvas/ImageAreaSelection.h"
#include "canvas/ImportFromImage.h"
#include "canvas/ImportScan.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Pictures made by Pillow once, removed when the program ends.
struct Pictures
{
    Pictures()
    {
        path = std::filesystem::temp_directory_path() / ("qn-import-pictures-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        const std::string script = "cd '" + path.string() + R"(' && /usr/bin/python3 -c "
from PIL import Image
line = Image.new('1', (16384, 16384), 1)
line.save('hostile-1bit.png', optimize=True)
line.save('hostile-ccitt.tif', compression='group4')
Image.effect_noise((136, 136), 90).convert('RGB').save('valid-photo.png')
Image.effect_noise((100, 100), 90).convert('RGB').save('valid-photo.tif', compression='tiff_lzw')
")";
        made = std::system(script.c_str()) == 0;
    }
    ~Pictures()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
    bool made = false;
};

Pictures& TestPictures()
{
    static Pictures pictures;
    return pictures;
}

void LoadPicture(benchmark::State& state, const char* name)
{
    const Pictures& pictures = TestPictures();
    if (!pictures.made) {
        state.SkipWithError("Pillow could not make the pictures");
        return;
    }
    const std::string file = (pictures.path / name).string();
    int width = 0, height = 0;
    std::string failure;
    const auto load = [&] {
        CImageAreaSelection area;
        IoResult why;
        area.LoadFile(file, true, &why);
        width = area.Picture().GetWidth();
        height = area.Picture().GetHeight();
        failure = why.reason;
    };
    const double peak = qn::bench::ChildPeakMegabytes(load);
    for (auto _ : state)
        load();
    state.counters["file_kb"] = double(std::filesystem::file_size(file)) / 1024.0;
    state.counters["peak_mb"] = peak;
    state.counters["kept_w"] = width;
    state.counters["kept_h"] = height;
    if (width == 0)
        state.SetLabel("refused: " + failure);
}

void BM_LoadHostile1BitPng(benchmark::State& state)
{
    LoadPicture(state, "hostile-1bit.png");
}
void BM_LoadValidPngOfTheSameSize(benchmark::State& state)
{
    LoadPicture(state, "valid-photo.png");
}
void BM_LoadHostileCcittTiff(benchmark::State& state)
{
    LoadPicture(state, "hostile-ccitt.tif");
}
void BM_LoadValidTiffOfTheSameSize(benchmark::State& state)
{
    LoadPicture(state, "valid-photo.tif");
}
BENCHMARK(BM_LoadHostile1BitPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadValidPngOfTheSameSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHostileCcittTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadValidTiffOfTheSameSize)->Unit(benchmark::kMillisecond);

// The pictures users import whole, made by Pillow once, removed when the program ends; and
// Pillow's own opening of each, in the same run.
struct WholePictures
{
    WholePictures()
    {
        path = std::filesystem::temp_directory_path() / ("qn-import-whole-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        const std::string script = "cd '" + path.string() + R"(' && /usr/bin/python3 -c "
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
def photo(w, h):
    return Image.merge('RGB', (Image.linear_gradient('L').resize((w, h)),
        Image.radial_gradient('L').resize((w, h)), Image.effect_noise((w, h), 48)))
twelve = photo(4000, 3000)
twelve.save('photo-12mp.jpg', quality=90)
twelve.save('photo-12mp.bmp')
twelve.save('photo-12mp.png')
photo(6000, 4000).save('photo-24mp.png')
photo(5000, 5000).convert('P').save('large-5000.gif')
photo(4960, 7016).save('page-a4-600dpi.tif', compression='tiff_lzw', dpi=(600, 600))
")";
        made = std::system(script.c_str()) == 0;
        if (!made)
            return;
        // One process a picture: Pillow keeps the memory of a picture closed for the next one.
        for (const char* name : kNames) {
            const std::string command = "/usr/bin/python3 " QN_SOURCE_DIR "/bench/pillow_open.py '"
                + (path / name).string() + "' 2>/dev/null";
            if (FILE* pipe = popen(command.c_str(), "r")) {
                char buffer[512];
                while (fgets(buffer, sizeof buffer, pipe))
                    pillow += buffer;
                pclose(pipe);
            }
        }
    }
    ~WholePictures()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Pillow's time (ms) or peak (MB) for the file, from its report; -1 when it gave none.
    double Pillow(const std::string& name, bool peak) const
    {
        const size_t at = pillow.find(name + ": ");
        if (at == std::string::npos)
            return -1;
        double ms = -1, mb = -1;
        if (std::sscanf(pillow.c_str() + at + name.size() + 2, "%lf ms %lf MB", &ms, &mb) != 2)
            return -1;
        return peak ? mb : ms;
    }

    static constexpr const char* kNames[] = { "photo-12mp.jpg", "photo-12mp.bmp", "photo-12mp.png",
        "photo-24mp.png", "large-5000.gif", "page-a4-600dpi.tif" };
    std::filesystem::path path;
    std::string pillow;
    bool made = false;
};

WholePictures& TheWholePictures()
{
    static WholePictures pictures;
    return pictures;
}

void BM_ImportWhole(benchmark::State& state, const std::string& name)
{
    const WholePictures& pictures = TheWholePictures();
    if (!pictures.made) {
        state.SkipWithError("Pillow could not make the pictures");
        return;
    }
    const std::string file = (pictures.path / name).string();
    int width = 0, height = 0;
    const auto load = [&] {
        CImageAreaSelection area;
        area.LoadFile(file, true);
        width = area.Picture().GetWidth();
        height = area.Picture().GetHeight();
    };
    const double peak = qn::bench::ChildPeakMegabytes(load);
    for (auto _ : state)
        load();
    const double pixels = double(width) * double(height);
    state.counters["width"] = width;
    state.counters["height"] = height;
    state.counters["file_mb"] = double(std::filesystem::file_size(file)) / double(1 << 20);
    state.counters["peak_mb"] = peak;
    state.counters["target_mb"] = (12 * pixels) / double(1 << 20) + 64;
    state.counters["pillow_ms"] = pictures.Pillow(name, false);
    state.counters["pillow_peak_mb"] = pictures.Pillow(name, true);
}

BENCHMARK_CAPTURE(BM_ImportWhole, photo_12mp_jpg, std::string("photo-12mp.jpg"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ImportWhole, photo_12mp_bmp, std::string("photo-12mp.bmp"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ImportWhole, photo_12mp_png, std::string("photo-12mp.png"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ImportWhole, photo_24mp_png, std::string("photo-24mp.png"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ImportWhole, gif_5000, std::string("large-5000.gif"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ImportWhole, tiff_a4_600dpi, std::string("page-a4-600dpi.tif"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
