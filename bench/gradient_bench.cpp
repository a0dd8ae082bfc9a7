// The fill panel's preview: every change of a stop, the type or the placement renders the
// 128 x 128 gradient and composites it over the checkerboard, synchronously, so each of
// the twelve types must stay under 2 ms. A gradient fill of a whole 32 x 32 image with
// anti-aliasing 8 (the pattern stretched over it through the mask) must stay under 1 ms.
//
// Beside them, ImageMagick's convert draws a 128 x 128 linear and a radial gradient of the
// same two colours in one process (imagemagick_gradients_ms), and only starts and writes
// nothing (imagemagick_startup_ms): the difference is what its gradients take.

#include "bench/CommandTime.h"
#include "canvas/ColorGradientBarST.h"
#include "canvas/FillSettings.h"
#include "canvas/GradientFill.h"
#include "image/PaintDib.h"
#include "image/PaintOptions.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

struct ImageMagickYardstick
{
    ImageMagickYardstick()
    {
        if (!std::filesystem::exists("/usr/bin/convert"))
            return;
        gradientsMs = qn::bench::BestOfThree("/usr/bin/convert -size 128x128 gradient:#3B4F81-#3EDCFF radial-gradient:#3B4F81-#3EDCFF null:");
        startupMs = qn::bench::BestOfThree("/usr/bin/convert -size 1x1 xc:white null:");
    }
    double gradientsMs = -1;
    double startupMs = -1;
};

CColorGradientBarST DefaultStrip()
{
    CColorGradientBarST bar;
    bar.SetStopsList(SFillSettings::DefaultGradientStops());
    return bar;
}

void BM_DrawPreview(benchmark::State& state)
{
    const int type = int(state.range(0));
    const CColorGradientBarST bar = DefaultStrip();
    SGradientPlacement placement;
    placement.offsetX = 7;
    placement.offsetY = -5;
    placement.rotation = 30;
    CPaintDib checker;
    checker.Create(kGradientSide, kGradientSide, false);
    checker.FillChecker(10, 0xFF808080, 0xFFFFFFFF);
    CPaintDib gradient;
    CPaintDib display;
    for (auto _ : state) {
        RenderGradient(bar, type, placement, &gradient);
        checker.CopyTo(&display);
        display.AlphaBlendOpacity(&gradient, 255);
        benchmark::DoNotOptimize(display.GetPixels());
    }
    state.SetLabel(kGradientTypeNames[size_t(type)]);
    static const ImageMagickYardstick yardstick;
    state.counters["imagemagick_gradients_ms"] = yardstick.gradientsMs;
    state.counters["imagemagick_startup_ms"] = yardstick.startupMs;
}
BENCHMARK(BM_DrawPreview)->DenseRange(0, kGradientTypeCount - 1)->Unit(benchmark::kMillisecond);

void BM_GradientFill32AntiAliased(benchmark::State& state)
{
    ResetPaintingOptions();
    RenderGradient(DefaultStrip(), kGradientRadial, {}, &g_fillPattern);
    g_antiAliasing = true;
    g_antiAliasingLevel = 8;
    g_fitPatternToShape = true;
    CPaintDib image;
    image.Create(32, 32, false);
    for (auto _ : state) {
        image.Fill(0xFFFFFFFF);
        image.FillEllipse(0, 0, 32, 32, 0xFF000000);
        benchmark::DoNotOptimize(image.GetPixels());
    }
    ResetPaintingOptions();
}
BENCHMARK(BM_GradientFill32AntiAliased)->Unit(benchmark::kMicrosecond);

} // namespace
