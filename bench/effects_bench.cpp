// One live-preview step of an effect dialog on a 32 x 32 current image with
// 255 more 32 x 32 images selected in the strip: every image back to its
// snapshot and the effect applied to all 256. A step must stay under 16 ms so
// that the preview follows the slider.
//
// Beside it, ImageMagick's convert reads the same 256 images from PNG files and
// blurs them in one process (imagemagick_blur_ms), and only reads them
// (imagemagick_read_ms): the difference is what its blur takes.

#include "effects/Blur.h"
#include "effects/BrightnessContrast.h"
#include "effects/EffectSession.h"
// The in-memory document the session tests use.
#include "tests/effects/FakeEffectTarget.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using qn::test::FakeEffectTarget;

namespace {

constexpr int kImages = 256;
constexpr int kSide = 32;

struct Document
{
    Document()
    {
        target.Make(kImages, kSide, kSide, 0);
        target.selected.resize(kImages - 1);
        std::iota(target.selected.begin(), target.selected.end(), 1);
    }
    FakeEffectTarget target;
};

double MillisecondsOf(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The best of three runs of ImageMagick over the document's images written as PNG files.
struct ImageMagickYardstick
{
    ImageMagickYardstick()
    {
        if (!fs::exists("/usr/bin/convert"))
            return;
        const fs::path folder
            = fs::temp_directory_path() / ("qn-effects-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        Document document;
        std::string files;
        for (int i = 0; i < kImages; ++i) {
            const fs::path file = folder / ("image" + std::to_string(i) + ".png");
            const CPaintDib& image
                = i == 0 ? document.target.canvas.image : document.target.images[size_t(i)];
            if (!image.SavePng(file.string(), 32, 0))
                return;
            files += " " + file.string();
        }
        blurMs = Best("/usr/bin/convert" + files + " -blur 2x1 null:");
        readMs = Best("/usr/bin/convert" + files + " null:");
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    static double Best(const std::string& command)
    {
        double best = -1;
        for (int run = 0; run < 3; ++run) {
            const double ms = MillisecondsOf(command);
            if (ms >= 0 && (best < 0 || ms < best))
                best = ms;
        }
        return best;
    }
    double blurMs = -1;
    double readMs = -1;
};

void PreviewSteps(benchmark::State& state, const PixelEffect& effect)
{
    Document document;
    CEffectSession session(document.target, { .selectedImages = true });
    for (auto _ : state)
        session.Preview(effect);
    state.SetItemsProcessed(state.iterations() * kImages);
}

void BM_BlurPreview255(benchmark::State& state)
{
    PreviewSteps(state, [](CPaintDib& image) { BlurImage(image, { 255, true }); });
    static const ImageMagickYardstick yardstick;
    state.counters["imagemagick_blur_ms"] = yardstick.blurMs;
    state.counters["imagemagick_read_ms"] = yardstick.readMs;
}
BENCHMARK(BM_BlurPreview255)->Unit(benchmark::kMillisecond);

void BM_BrightnessContrastPreview(benchmark::State& state)
{
    PreviewSteps(state, [](CPaintDib& image) { AdjustBrightnessContrast(image, { 30, 20, 40 }); });
}
BENCHMARK(BM_BrightnessContrastPreview)->Unit(benchmark::kMillisecond);

} // namespace
