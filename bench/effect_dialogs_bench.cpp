// One live-preview step of each effect dialog on the 256-image document of
// EffectsBenchSupport.h: every image back to its snapshot and the effect
// applied to all 256. Each step must stay under 16 ms so that the preview
// follows the slider. Where ImageMagick has a near operation, its time for one
// pass of it over the same images on one thread, its start and its reading of
// the PNG files taken off, is reported beside it (imagemagick_ms), with the
// ratio of ours to it; its start and reading alone is imagemagick_read_ms.
//
// The 3D rotate preview renders one turned 32 x 32 image into the canvas and
// must stay under 2 ms.

#include "EffectsBenchSupport.h"
#include "effects/EffectSession.h"
#include "effects/Hls.h"
#include "effects/Kernels.h"
#include "effects/Posterize.h"
#include "effects/Rotate3d.h"
#include "effects/Shadow.h"

#include <benchmark/benchmark.h>
#include <map>

using namespace effects_bench;

namespace {

const ImageMagickInput& Input()
{
    static const ImageMagickInput input;
    return input;
}

double ImageMagickMs(const std::string& operation)
{
    static std::map<std::string, double> times;
    auto found = times.find(operation);
    if (found == times.end())
        found = times.emplace(operation, Input().OperationMilliseconds(operation)).first;
    return found->second;
}

double ImageMagickReadMs()
{
    static const double ms = Input().ReadMilliseconds();
    return ms;
}

void PreviewSteps(benchmark::State& state, const PixelEffect& effect, const char* imageMagick)
{
    const double ours = effects_bench::PreviewSteps(state, effect);
    if (imageMagick) {
        const double theirs = ImageMagickMs(imageMagick);
        state.counters["imagemagick_ms"] = theirs;
        state.counters["imagemagick_read_ms"] = ImageMagickReadMs();
        if (theirs > 0 && state.iterations())
            state.counters["ratio"] = ours / theirs;
    }
}

void BM_HlsPreview(benchmark::State& state)
{
    PreviewSteps(state, [](CPaintDib& image) { ShiftHls(image, { 40, 20, -50 }); }, "-modulate 120,50,122");
}
BENCHMARK(BM_HlsPreview)->Unit(benchmark::kMillisecond);

void BM_ColorizePreview(benchmark::State& state)
{
    PreviewSteps(state, [](CPaintDib& image) { Colorize(image, 0xFF0000); }, nullptr);
}
BENCHMARK(BM_ColorizePreview)->Unit(benchmark::kMillisecond);

void BM_CustomBlurPreview(benchmark::State& state)
{
    const Kernel3 mask { 1, 1, 1, 9, 9, 9, 1, 1, 1 };
    PreviewSteps(state, [&](CPaintDib& image) { ConvolveArea(image, mask, 200, true); }, nullptr);
}
BENCHMARK(BM_CustomBlurPreview)->Unit(benchmark::kMillisecond);

void BM_EmbossPreview(benchmark::State& state)
{
    PreviewSteps(state, [](CPaintDib& image) { EmbossImage(image, { 50, 35 }); }, "-emboss 1");
}
BENCHMARK(BM_EmbossPreview)->Unit(benchmark::kMillisecond);

void BM_SharpenPreview(benchmark::State& state)
{
    PreviewSteps(state, [](CPaintDib& image) { SharpenImage(image, { 255, true }); }, "-sharpen 0x1");
}
BENCHMARK(BM_SharpenPreview)->Unit(benchmark::kMillisecond);

void BM_PosterizePreview(benchmark::State& state)
{
    // Undithered, as ours: ImageMagick dithers a posterize by default, which takes it some
    // most of a second per 32 x 32 image.
    PreviewSteps(state, [](CPaintDib& image) { PosterizeImage(image, 16); }, "+dither -posterize 3");
}
BENCHMARK(BM_PosterizePreview)->Unit(benchmark::kMillisecond);

void BM_ShadowPreview(benchmark::State& state)
{
    PreviewSteps(state, [](CPaintDib& image) { ShadowImage(image, {}); }, "-shadow 85x2+1+1");
}
BENCHMARK(BM_ShadowPreview)->Unit(benchmark::kMillisecond);

void BM_BevelPreview(benchmark::State& state)
{
    PreviewSteps(state, [](CPaintDib& image) { BevelImage(image, {}); }, nullptr);
}
BENCHMARK(BM_BevelPreview)->Unit(benchmark::kMillisecond);

void BM_Rotate3dPreview(benchmark::State& state)
{
    qn::test::FakeEffectTarget target;
    target.Make(1, kSide, kSide, 0);
    C3DImageScene scene;
    scene.Create(target.canvas.image);
    scene.BuildQuad();
    scene.BuildTexture();
    CEffectSession session(target, {});
    const S3DPlacement turned { 30, -40, 15, 20, -10, 90, 80 };
    for (auto _ : state)
        session.Preview([&](CPaintDib& image) { scene.RenderRotated(turned, image); });
}
BENCHMARK(BM_Rotate3dPreview)->Unit(benchmark::kMicrosecond);

} // namespace
