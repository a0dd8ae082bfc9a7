// The software 3D renderer: a textured quad turned in space, as the 3D rotate
// preview draws it, and a Gouraud-shaded height field of 10,000 triangles.

#include "effects/render3d/Scene3d.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

constexpr int kPicture = 256;

void BM_TexturedQuad72Turned45(benchmark::State& state)
{
    constexpr int kSide = 72;
    // Each texel takes one of two colours by the parity of x / 8 + y / 8, which gives 8-texel
    // squares, nine along each side of the 72-texel texture; for example, texel (9, 0) gives 1 + 0
    // = 1, the first colour.
    std::vector<uint32_t> texture(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            texture[size_t(y * kSide + x)] = ((x / 8 + y / 8) % 2 ? 0xFFE04020u : 0x80204080u);
    std::vector<uint32_t> pixels(kPicture * kPicture);
    C3DScene scene;
    scene.Create(kPicture, kPicture, pixels.data(), kPicture);
    scene.AddTexture(kSide, kSide, texture.data(), kSide);
    scene.AddObject(render3d::kKindTexturedQuad, 0x7F000000);
    const double h = kSide / 2.0;
    // Each row holds x, y, s and t for one node: the quad is 72 units square around the origin,
    // and s and t run from 0 to 1, so the whole texture covers it once.
    const double corners[4][4] = { { -h, h, 0, 1 }, { h, h, 1, 1 }, { h, -h, 1, 0 }, { -h, -h, 0, 0 } };
    for (const auto& c : corners) {
        CNode3D n;
        n.x = c[0];
        n.y = c[1];
        n.s = c[2];
        n.t = c[3];
        scene.AddNode(0, n);
    }
    // The second call lists the same four nodes in the reverse order.
    scene.AddRect(0, 0, 1, 2, 3);
    scene.AddRect(0, 3, 2, 1, 0);
    scene.RotateObject(0, 0, 45, 0);
    scene.TransformObject(0, 0, 0, 200);
    scene.projectionScale = 600; // the quad spans about 200 pixels
    for (auto _ : state) {
        scene.Render();
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_TexturedQuad72Turned45)->Unit(benchmark::kMillisecond);

void BM_ShadedMesh10000Triangles(benchmark::State& state)
{
    constexpr int kColumns = 51, kRows = 101; // 50 x 100 cells, two triangles each
    std::vector<double> heights(kColumns * kRows);
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i)
            heights[size_t(j * kColumns + i)] = 0.2 * std::sin(i * 0.3) * std::cos(j * 0.2);
    std::vector<uint32_t> pixels(kPicture * kPicture);
    C3DScene scene;
    scene.Create(kPicture, kPicture, pixels.data(), kPicture);
    scene.AddLight(-1, 1, 1, 1, 220);
    // The benchmark argument picks the shading kind, so each Arg below renders the same grid with
    // another kind.
    scene.AddGridObject(heights, kColumns, kRows, int(state.range(0)), 0xFF60A0E0);
    // Normals are computed once, outside the timed loop, so only Render is measured.
    scene.ComputeNodeNormals(0);
    scene.RotateObject(0, -60, 20, 0);
    scene.TransformObject(0, 0, 0, 3);
    scene.projectionScale = 260;
    for (auto _ : state) {
        scene.Render();
        benchmark::DoNotOptimize(pixels.data());
    }
    // The count read back should be 50 x 100 x 2 = 10,000 for this grid.
    state.counters["triangles"] = double(scene.Objects()[0].triangles.size());
}
BENCHMARK(BM_ShadedMesh10000Triangles)
    ->Arg(render3d::kKindGouraud)
    ->Arg(render3d::kKindFlat)
    ->Arg(render3d::kKindReflect)
    ->Unit(benchmark::kMillisecond);

} // namespace
