// One live-preview step of an effect dialog on a 32 x 32 current image with
// 255 more 32 x 32 images selected in the strip: every image back to its
// snapshot and the effect applied to all 256. A step must stay under 16 ms so
// that the preview follows the slider.
//
// Beside it, ImageMagick's convert reads the same 256 images from PNG files and
// blurs them in one process (imagemagick_blur_ms), and only reads them
// (imagemagick_read_ms): the difference is what its blur takes.

#include "EffectsBenchSupport.h"
#include "effects/Blur.h"
#include "effects/BrightnessContrast.h"
#include "effects/EffectSession.h"

#include <benchmark/benchmark.h>

using namespace effects_bench;

namespace {

// The best of three runs of ImageMagick over the document's images.
struct ImageMagickYardstick
{
    ImageMagickYardstick()
    {
        const ImageMagickInput input;
        blurMs = input.Milliseconds("-blur 2x1");
        readMs = input.Milliseconds("");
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
