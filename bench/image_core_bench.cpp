/*
 * Times core image operations: 256-colour dithered quantisation of a photo-like picture at photo
 * and icon size, alpha blending of two 1024 x 1024 pictures, and the reduction and painting of one
 * anti-aliased shape's mask in transparent and replacing modes. Each benchmark builds its inputs
 * before its timed loop; the mask benchmarks set a global painting option and reset all of them
 * afterwards.
 */
#include "image/Dib.h"
#include "image/PaintDib.h"
#include "image/PaintOptions.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Smooth colour fields with fine noise: many distinct colours, like a photograph.
CDib PhotoLike(int width, int height)
{
    CDib dib;
    dib.Create(width, height, true);
    std::mt19937 random(42);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The fixed seed gives every run the same pixels; noise from -6 to 6 is added to each
            // channel before clamping to 0..255.
            const double u = double(x) / width, v = double(y) / height;
            const int noise = int(random() % 13) - 6;
            auto channel
                = [&](double value) { return uint32_t(std::clamp(int(value * 255) + noise, 0, 255)); };
            const uint32_t r = channel(0.5 + 0.5 * std::sin(6.0 * u + 2.0 * v));
            const uint32_t g = channel(0.5 + 0.5 * std::sin(4.0 * v - 3.0 * u + 1.0));
            const uint32_t b = channel(0.5 + 0.5 * std::cos(5.0 * (u + v)));
            dib.GetPixels()[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000 | (r << 16) | (g << 8) | b;
        }
    return dib;
}

void ConvertToIndexed(benchmark::State& state, int width, int height)
{
    CDib dib = PhotoLike(width, height);
    // The index and palette buffers are made once and reused by every iteration.
    std::vector<uint8_t> indices(size_t(width) * size_t(height));
    std::vector<RGBQUAD> palette(256);
    for (auto _ : state) {
        dib.ConvertToIndexed(256, indices, palette, true, false, true);
        benchmark::DoNotOptimize(indices.data());
    }
}

void BM_ConvertToIndexedDitheredPhoto1024x768(benchmark::State& state)
{
    ConvertToIndexed(state, 1024, 768);
}
void BM_ConvertToIndexedDitheredIcon32x32(benchmark::State& state)
{
    ConvertToIndexed(state, 32, 32);
}

void BM_AlphaBlend1024x1024(benchmark::State& state)
{
    CDib dst = PhotoLike(1024, 1024);
    CDib src = PhotoLike(1024, 1024);
    // Half-transparent source, so each blend mixes both pictures; dst keeps each result, so later
    // iterations blend onto earlier ones.
    src.SetAlpha(0x80);
    for (auto _ : state) {
        dst.AlphaBlend(&src);
        benchmark::DoNotOptimize(dst.GetPixels());
    }
}

// A disc drawn at anti-aliasing level 8 into a 256 x 256 mask, reduced to the
// 32 x 32 icon and painted through: the work of one anti-aliased shape.
void ApplyMaskAntiAliased(benchmark::State& state, bool transparentMode)
{
    // The mask is 256 x 256; the disc has radius 256 / 3 = 85 and value 0xC0 inside.
    constexpr int kSide = 32, kLevel = 8, kBig = kSide * kLevel;
    CPaintDib big;
    big.Create(kBig, kBig, false);
    for (int y = 0; y < kBig; ++y)
        for (int x = 0; x < kBig; ++x) {
            const int dx = x - kBig / 2, dy = y - kBig / 2;
            if (dx * dx + dy * dy < (kBig / 3) * (kBig / 3))
                big.GetPixels()[size_t(y) * kBig + size_t(x)] = 0xC0;
        }
    CPaintDib image;
    image.Create(kSide, kSide, false);
    image.Fill(0xFF808080);
    CPaintDib mask;
    mask.Create(kSide, kSide, false);
    // Global option read by ApplyMask; ResetPaintingOptions afterwards keeps it from reaching
    // other benchmarks.
    g_transparentMode = transparentMode;
    for (auto _ : state) {
        big.ReduceMaskInto(&mask, nullptr);
        image.ApplyMask(&mask, 0xC0FF0000, nullptr);
        benchmark::DoNotOptimize(image.GetPixels());
    }
    ResetPaintingOptions();
}

void BM_ApplyMaskLevel8Transparent(benchmark::State& state)
{
    ApplyMaskAntiAliased(state, true);
}
void BM_ApplyMaskLevel8Replacing(benchmark::State& state)
{
    ApplyMaskAntiAliased(state, false);
}

} // namespace

BENCHMARK(BM_ApplyMaskLevel8Transparent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyMaskLevel8Replacing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertToIndexedDitheredPhoto1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToIndexedDitheredIcon32x32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlend1024x1024)->Unit(benchmark::kMillisecond);
