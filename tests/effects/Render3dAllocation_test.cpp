// A render allocates nothing once its scene is built: every operator new of
// this test program is counted.

#include "effects/render3d/Scene3d.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {

std::atomic<long> g_allocations { 0 };

} // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

// These take back what the operators above took from malloc; GCC, seeing only the inlined
// free after a new, reports a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

using namespace render3d;

TEST(Render3dAllocation, RenderingABuiltSceneAllocatesNothing)
{
    std::vector<uint32_t> pixels(64 * 48);
    C3DScene scene;
    ASSERT_TRUE(scene.Create(64, 48, pixels.data(), 64));
    const uint32_t texels[4] = { 0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00FFFFFF };
    ASSERT_TRUE(scene.AddTexture(2, 2, texels, 2));
    scene.AddLight(1, 1, 1, 1, 200);
    scene.AddLight(-1, 0, 1, 1, 100);
    std::vector<uint32_t> reflection(256 * 256, 0xFF808080);
    ASSERT_TRUE(scene.SetReflectionMap(reflection));
    for (int kind = kKindOutline; kind <= kKindTexturedQuad; ++kind) {
        scene.AddObject(kind, 0xFFC08040);
        const int o = kind - 1;
        const double corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
        for (const auto& c : corners) {
            CNode3D n;
            n.x = c[0];
            n.y = c[1];
            n.nx = c[0] * 0.3;
            n.s = c[0] + 1;
            n.t = c[1] + 1;
            ASSERT_TRUE(scene.AddNode(o, n));
        }
        ASSERT_TRUE(scene.AddTriangle(o, 0, 1, 2));
        ASSERT_TRUE(scene.AddTriangle(o, 0, 2, 3));
        ASSERT_TRUE(scene.AddRect(o, 0, 1, 2, 3));
        ASSERT_TRUE(scene.RotateObject(o, 10 * kind, 20, 5 * kind));
        ASSERT_TRUE(scene.TransformObject(o, kind - 5, 0, 4));
    }
    scene.projectionScale = 40;
    scene.progress = [](int, int) {};

    const long before = g_allocations.load();
    EXPECT_GT(before, 0); // building the scene was counted
    EXPECT_TRUE(scene.Render());
    scene.RotateScene(0, 15, 0);
    EXPECT_TRUE(scene.Render());
    EXPECT_EQ(g_allocations.load() - before, 0);

    int drawn = 0;
    for (uint32_t p : pixels)
        drawn += p != 0;
    EXPECT_GT(drawn, 500); // the render did draw
}
