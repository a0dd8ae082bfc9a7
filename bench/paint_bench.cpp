// Painting primitives at icon scale (a 32 x 32 image, anti-aliasing level 8, so a
// 256 x 256 mask per shape), and the region fill and blur on large images.

#include "image/PaintDib.h"
#include "image/PaintOptions.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

// Times painting on a 32 x 32 icon image with anti-aliasing at level 8, then a flood fill and a
// blur on large images, each inside a Google Benchmark loop. The icon-scale benchmarks all start
// from IconImage, which resets the shared painting globals before setting its own, so options left
// behind by an earlier benchmark do not change their timing. Passing the pixel pointer to
// DoNotOptimize after each call keeps the painting from being discarded as unused.
constexpr int kIconSide = 32;
constexpr uint32_t kPaint = 0xFF2060A0;

CPaintDib IconImage()
{
    ResetPaintingOptions();
    g_antiAliasing = true;
    g_antiAliasingLevel = 8;
    g_usePatternFill = false;
    CPaintDib dib;
    dib.Create(kIconSide, kIconSide, false);
    return dib;
}

void FilledEllipse(benchmark::State& state)
{
    CPaintDib dib = IconImage();
    for (auto _ : state) {
        dib.FillEllipse(2, 3, 29, 28, kPaint);
        benchmark::DoNotOptimize(dib.GetPixels());
    }
}
BENCHMARK(FilledEllipse)->Unit(benchmark::kMicrosecond);

void SymmetricStar(benchmark::State& state)
{
    CPaintDib dib = IconImage();
    // Centre, a tip and an inner corner, rotated into eight copies.
    const double points[] = { 16, 16, 16, 1, 19, 11 };
    for (auto _ : state) {
        dib.FillPolygon(3, points, kPaint, 8);
        benchmark::DoNotOptimize(dib.GetPixels());
    }
}
BENCHMARK(SymmetricStar)->Unit(benchmark::kMicrosecond);

void WidePolyline(benchmark::State& state)
{
    CPaintDib dib = IconImage();
    // Five points zigzagging from near the top edge to near the bottom and back, so each segment
    // crosses most of the image.
    const double points[] = { 2, 4, 12, 28, 18, 6, 25, 27, 30, 3 };
    for (auto _ : state) {
        dib.DrawPolyline(5, points, kPaint, 5, 0);
        benchmark::DoNotOptimize(dib.GetPixels());
    }
}
BENCHMARK(WidePolyline)->Unit(benchmark::kMicrosecond);

void IconText(benchmark::State& state)
{
    CPaintDib dib = IconImage();
    LOGFONT font;
    font.lfHeight = -24;
    font.SetFaceName("DejaVu Sans");
    for (auto _ : state) {
        dib.DrawText(8, 8, "Ag", &font, kPaint);
        benchmark::DoNotOptimize(dib.GetPixels());
    }
}
BENCHMARK(IconText)->Unit(benchmark::kMicrosecond);

void FloodFillLargeRegion(benchmark::State& state)
{
    ResetPaintingOptions();
    g_usePatternFill = false;
    CPaintDib dib;
    dib.Create(4096, 4096, true);
    dib.Fill(0xFF000000);
    // The colour alternates between calls: 0xFF0000FF ^ 0x00FFFF00 gives 0xFFFFFFFF, and the next
    // XOR gives 0xFF0000FF again.
    uint32_t color = 0xFF0000FF;
    for (auto _ : state) {
        dib.FloodFill(2048, 2048, color);
        color ^= 0x00FFFF00; // a different colour each time, so every call fills the whole region
        benchmark::DoNotOptimize(dib.GetPixels());
    }
}
BENCHMARK(FloodFillLargeRegion)->Unit(benchmark::kMillisecond);

void Blur5x5(benchmark::State& state)
{
    CPaintDib dib;
    dib.Create(1024, 1024, true);
    // A fixed seed gives every run the same noise to blur.
    uint32_t seed = 12345;
    for (int i = 0; i < 1024 * 1024; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // OR-ing in the top bit leaves no pixel with a top byte below 0x80.
        dib.GetPixels()[i] = seed | 0x80000000u;
    }
    for (auto _ : state) {
        dib.Blur(255, false);
        benchmark::DoNotOptimize(dib.GetPixels());
    }
}
BENCHMARK(Blur5x5)->Unit(benchmark::kMillisecond);

} // namespace
