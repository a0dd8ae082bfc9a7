// One live-preview step of an effect dialog on a 32 x 32 current image with
// 255 more 32 x 32 images selected in the strip: every image back to its
// snapshot and the effect applied to all 256. A step must stay under 16 ms so
// that the preview follows the slider.
//
// Beside it, ImageMagick's blur of the same 256 images, one pass on one thread with
// its start and its reading of the PNG files taken off (imagemagick_blur_ms), and
// the ratio of ours to it; imagemagick_read_ms is its start and reading alone.

#include "EffectsBenchSupport.h"
#include "effects/Blur.h"
#include "effects/BrightnessContrast.h"
#include "effects/EffectSession.h"

#include <benchmark/benchmark.h>

using namespace effects_bench;

namespace {

// ImageMagick's times over the document's images.
struct ImageMagickYardstick
{
    ImageMagickYardstick()
    {
        const ImageMagickInput input;
        blurMs = input.OperationMilliseconds("-blur 2x1");
        readMs = input.ReadMilliseconds();
    }
    double blurMs = -1;
    double readMs = -1;
};

void BM_BlurPreview255(benchmark::State& state)
{
    const double ours = PreviewSteps(state, [](CPaintDib& image) { BlurImage(image, { 255, true }); });
    static const ImageMagickYardstick yardstick;
    state.counters["imagemagick_blur_ms"] = yardstick.blurMs;
    state.counters["imagemagick_read_ms"] = yardstick.readMs;
    if (yardstick.blurMs > 0)
        state.counters["ratio"] = ours / yardstick.blurMs;
}
BENCHMARK(BM_BlurPreview255)->Unit(benchmark::kMillisecond);

void BM_BrightnessContrastPreview(benchmark::State& state)
{
    PreviewSteps(state, [](CPaintDib& image) { AdjustBrightnessContrast(image, { 30, 20, 40 }); });
}
BENCHMARK(BM_BrightnessContrastPreview)->Unit(benchmark::kMillisecond);

} // namespace
