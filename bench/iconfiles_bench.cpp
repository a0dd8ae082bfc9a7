// Reading icon files and enumerating the icon groups of executables, each
// measured per file beside an independent program doing the same on the same
// files (Pillow opening and loading the icons; wrestool -l listing the
// executables), reported as counters in seconds per file.

#include "iconfiles/IconFile.h"
#include "iconfiles/IconWriter.h"
#include "iconfiles/PEResourceFile.h"
#include "image/Dib.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both folders hold this many files, and each benchmark divides its time by the number of files it
// went through.
constexpr int kIconFiles = 40;
constexpr int kExecutables = 40;
const int kSizes[] = { 16, 24, 32, 48, 64, 128, 256 };

// Wall time of the whole shell command, including the shell's own start, with all output thrown
// away; -1 when the command exits non-zero, so callers can tell a failed run from a measured one.
double SecondsOf(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Folder
{
    // The serial makes each Folder of the process distinct, so the IconFolder built inside
    // ExecutableFolder gets its own directory; the destructor removes the tree unless
    // QN_BENCH_KEEP is set, and ignores errors through ec.
    Folder()
    {
        static int serial = 0;
        path = fs::temp_directory_path()
            / ("qn-iconfiles-bench-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ec;
        if (!std::getenv("QN_BENCH_KEEP"))
            fs::remove_all(path, ec);
    }
    fs::path path;
};

// Icons as editors write them: 32-bit images from 16 to 256 pixels, PNG at 256.
struct IconFolder : Folder
{
    IconFolder()
    {
        for (int f = 0; f < kIconFiles; ++f) {
            // Three parallel arrays (images, pointers, depths) of seven entries each go to
            // WriteIconFile; every depth is 32.
            std::vector<CDib> images(std::size(kSizes));
            std::vector<const CDib*> pointers;
            std::vector<uint32_t> depths(std::size(kSizes), 32);
            for (size_t i = 0; i < images.size(); ++i) {
                const int s = kSizes[i];
                images[i].Create(s, s, true);
                for (int y = 0; y < s; ++y)
                    for (int x = 0; x < s; ++x) {
                        // d is the distance from the centre as a fraction of the side: alpha is
                        // 255 inside 0.45, 128 in the ring up to 0.5, 0 outside; red also shifts
                        // with f so files differ, e.g. s = 16, x = y = 8 gives d = 0, alpha 255,
                        // red (127 + f) & 255, green 127, blue 0.
                        const double d = std::hypot(x - s / 2.0, y - s / 2.0) / s;
                        const uint32_t a = d < 0.45 ? 255 : (d < 0.5 ? 128 : 0);
                        images[i].GetPixels()[y * s + x] = a << 24 | uint32_t((x * 255 / s + f) & 255) << 16
                            | uint32_t(y * 255 / s) << 8 | uint32_t(d * 400) % 256;
                    }
                pointers.push_back(&images[i]);
            }
            const auto file = path / ("icon" + std::to_string(f) + ".ico");
            WriteIconFile(file.string(), pointers.data(), depths.data(), static_cast<int>(pointers.size()),
                kIconType, 0, 0, {});
            files.push_back(file.string());
        }
        // The script loads every file once untimed, then times five passes and writes seconds per
        // file to pillow.txt, so interpreter start and first reads are left out of the figure.
        const std::string script = "import sys, time\nfrom PIL import Image\nfiles = sys.argv[1:]\n"
                                   "for f in files:\n    Image.open(f).load()\n"
                                   "t = time.perf_counter()\nfor r in range(5):\n    for f in files:\n"
                                   "        Image.open(f).load()\n"
                                   "open('"
            + (path / "pillow.txt").string()
            + "', 'w').write(str((time.perf_counter() - t) / 5 / len(files)))\n";
        std::ofstream(path / "pillow.py") << script;
        std::string command = "/usr/bin/python3 " + (path / "pillow.py").string();
        for (const auto& f : files)
            command += " " + f;
        // pillowSecondsPerFile stays -1 when python3 is absent or the script exits non-zero.
        if (fs::exists("/usr/bin/python3") && SecondsOf(command) >= 0)
            std::ifstream(path / "pillow.txt") >> pillowSecondsPerFile;
    }
    std::vector<std::string> files;
    double pillowSecondsPerFile = -1;
};

// Executables with icon and cursor groups, built by the MinGW tools.
struct ExecutableFolder : Folder
{
    ExecutableFolder()
    {
        // Without both tools files stays empty, and BM_EnumerateExecutableGroups skips with an
        // error.
        if (!fs::exists("/usr/bin/x86_64-w64-mingw32-windres")
            || !fs::exists("/usr/bin/x86_64-w64-mingw32-ld"))
            return;
        {
            // The inner IconFolder and its directory are removed at the end of this block, after
            // its first icon is copied.
            IconFolder icons; // reuse an icon of every size as the resource
            fs::copy_file(icons.files[0], path / "a.ico");
        }
        std::ofstream rc(path / "r.rc");
        // Twelve icon groups, all from the same file.
        for (int g = 1; g <= 12; ++g)
            rc << g << " ICON \"a.ico\"\n";
        rc.close();
        // The resource script goes through cat rather than a C preprocessor, and is compiled to a
        // COFF object once for all the executables.
        const std::string tools = "cd " + path.string()
            + " && /usr/bin/x86_64-w64-mingw32-windres --preprocessor=cat r.rc -O coff -o r.o";
        if (std::system(tools.c_str()) != 0)
            return;
        // Each executable is linked from the same object with entry 0 and no libraries; a failed
        // link returns, leaving files with only those made so far.
        for (int f = 0; f < kExecutables; ++f) {
            const auto exe = path / ("lib" + std::to_string(f) + ".dll");
            const std::string link = "/usr/bin/x86_64-w64-mingw32-ld --entry 0 -nostdlib "
                + (path / "r.o").string() + " -o " + exe.string();
            if (std::system(link.c_str()) != 0)
                return;
            files.push_back(exe.string());
        }
        std::string command = "/usr/bin/wrestool -l";
        for (const auto& f : files)
            command += " " + f;
        if (fs::exists("/usr/bin/wrestool")) {
            // One untimed run, then the average of five, divided by the number of files.
            SecondsOf(command); // warm the cache
            double total = 0;
            for (int r = 0; r < 5; ++r)
                total += SecondsOf(command);
            wrestoolSecondsPerFile = total / 5 / static_cast<double>(files.size());
        }
    }
    std::vector<std::string> files;
    double wrestoolSecondsPerFile = -1;
};

void BM_ReadIconFolder(benchmark::State& state)
{
    // Static, so the folder is built once, before the first timed loop, and shared by every run;
    // reads go into up to 16 slots.
    static IconFolder folder;
    std::vector<CDib> images(16);
    std::vector<CDib*> slots;
    for (auto& i : images)
        slots.push_back(&i);
    std::vector<uint32_t> depths(16);
    std::vector<SIconRawEntry> kept;
    for (auto _ : state)
        for (const auto& f : folder.files) {
            kept.clear();
            benchmark::DoNotOptimize(ReadIconFile(f, slots.data(), 16, depths.data(), nullptr, &kept));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(folder.files.size()));
    // kIsRate with kInvert turns files per second into seconds per file.
    state.counters["s_per_file"]
        = benchmark::Counter(static_cast<double>(state.iterations() * folder.files.size()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pillow_s_per_file"] = folder.pillowSecondsPerFile;
}
BENCHMARK(BM_ReadIconFolder)->Unit(benchmark::kMillisecond);

void BM_EnumerateExecutableGroups(benchmark::State& state)
{
    static ExecutableFolder folder;
    if (folder.files.empty()) {
        state.SkipWithError("MinGW binutils missing");
        return;
    }
    for (auto _ : state)
        for (const auto& f : folder.files) {
            CPEResourceFile file(f);
            benchmark::DoNotOptimize(ReadResourceGroups(file, kResourceGroupIcon).size());
            benchmark::DoNotOptimize(ReadResourceGroups(file, kResourceGroupCursor).size());
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(folder.files.size()));
    state.counters["s_per_file"]
        = benchmark::Counter(static_cast<double>(state.iterations() * folder.files.size()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["wrestool_s_per_file"] = folder.wrestoolSecondsPerFile;
}
BENCHMARK(BM_EnumerateExecutableGroups)->Unit(benchmark::kMillisecond);

} // namespace
