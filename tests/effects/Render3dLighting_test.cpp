/*
 * Tests the lighting tables of C3DScene. It reads the blend from black through a colour to white
 * via ShadeColour, and checks the highlight width, the light map read by LightAt and
 * LightForNormal, and the reflection map. It also checks that PrecomputeShading freezes the light
 * map and reflection map. Lit gives each test a fresh 2x2 scene over its own pixels; with no
 * lights, the level read is 50.
 */
#include "Render3dTestUtil.h"
#include "effects/render3d/ColourBlend3d.h"

#include <climits>

using namespace render3d;

namespace {

struct Lit
{
    // Members start in declaration order, so pixels already exists when the constructor hands its
    // buffer to the scene.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(4);
    C3DScene scene;
    Lit() { EXPECT_TRUE(scene.Create(2, 2, pixels.data(), 2)); }
    // Row `level` of the blend table at one channel value, read through ShadeColour.
    int Blend(int level, int channel) const
    {
        // The channel passed first to MakeOpaqueColour is read back from bits 16 to 23 of the
        // shaded colour.
        return int(scene.ShadeColour(MakeOpaqueColour(uint32_t(channel), 0, 0), level) >> 16 & 0xFF);
    }
};

} // namespace

TEST(Render3dLighting, BlendTableRunsFromBlackThroughTheColourToWhite)
{
    Lit lit;
    // With the default width, level 175 returns 200 unchanged. Lower levels darken toward 0 and
    // higher levels lighten toward 255.
    const int expected[][2]
        = { { 0, 0 }, { 100, 114 }, { 175, 200 }, { 200, 217 }, { 230, 237 }, { 255, 255 } };
    for (const auto& [level, value] : expected)
        EXPECT_EQ(lit.Blend(level, 200), value) << level;
    // A width of 255 makes level 0 the colour itself, so the table runs from the colour to white.
    lit.scene.SetHighlight(255);
    for (int c = 0; c < 256; c += 15) {
        EXPECT_EQ(lit.Blend(0, c), c);
        EXPECT_EQ(lit.Blend(255, c), 255);
    }
}

TEST(Render3dLighting, HighlightWidthIsKeptInsideTheTable)
{
    Lit lit;
    lit.scene.SetHighlight(0); // would divide by zero
    EXPECT_EQ(lit.scene.HighlightWidth(), 1);
    // At width 1, level 254 still gives the colour, and only 255 turns it white.
    EXPECT_EQ(lit.Blend(254, 90), 90);
    EXPECT_EQ(lit.Blend(255, 90), 255);
    lit.scene.SetHighlight(1000);
    EXPECT_EQ(lit.scene.HighlightWidth(), 255);
}

TEST(Render3dLighting, ShadeColourIsOpaqueAndClampsTheLevel)
{
    Lit lit;
    const uint32_t grey = 0x80C8C8C8;
    EXPECT_EQ(lit.scene.ShadeColour(grey, 255), 0xFFFFFFFFu);
    EXPECT_EQ(lit.scene.ShadeColour(grey, 0), 0xFF000000u);
    EXPECT_EQ(lit.scene.ShadeColour(grey, 300), 0xFFFFFFFFu);
    EXPECT_EQ(lit.scene.ShadeColour(grey, -7), 0xFF000000u);
    EXPECT_EQ(lit.scene.ShadeColour(0x00336699, 175), 0xFF336699u); // level 255 - width: the colour itself
}

TEST(Render3dLighting, LightLevelsAtKnownPoints)
{
    Lit none;
    // With no light, every index reads the ambient 50.
    for (int v : { -300, -256, -255, 0, 17, 255, 256, 300 }) // beyond -255..255: the edge entries
        EXPECT_EQ(none.scene.LightAt(v, -v), 50);

    Lit away;
    away.scene.AddLight(0, 0, 1, 1, 200); // travels away from the viewer
    EXPECT_EQ(away.scene.LightAt(0, 0), 50);
    Lit towards;
    towards.scene.AddLight(0, 0, -1, 1, 200);
    // Worked example: 65025 x 200 = 13,005,000, and shifting right by 16 gives 198, so the level
    // is 248.
    EXPECT_EQ(towards.scene.LightAt(0, 0), 50 + ((65025 * 200) >> 16));
    EXPECT_EQ(towards.scene.LightAt(300, 0), 50); // the light map is 0 off the disc

    Lit side;
    side.scene.AddLight(1, 0, 0, 1, 200);
    // A light along +x lights a normal pointing along -x fully, giving 50 + 198 = 248. Index -256
    // gives 50 + 199.
    EXPECT_EQ(side.scene.LightForNormal(-1, 0, 0), 50 + ((255 * 255 * 200) >> 16));
    EXPECT_EQ(side.scene.LightAt(-256, 0), 50 + ((256 * 255 * 200) >> 16));
    EXPECT_EQ(side.scene.LightAt(255, 0), 50);
}

TEST(Render3dLighting, HugeLightsSaturateInsteadOfOverflowing)
{
    Lit lit;
    lit.scene.AddLight(1, 0, 0, 1, INT_MAX);
    // The huge strength, scale and ambient would overflow ordinary sums, but the levels saturate
    // at 255 and, with ambient INT_MIN, at 0.
    lit.scene.ScaleScene(1e30);
    lit.scene.ambient = INT_MAX;
    EXPECT_TRUE(lit.scene.Render()); // turns the lights into view space
    EXPECT_EQ(lit.scene.LightAt(-255, 0), 255);
    lit.scene.ambient = INT_MIN;
    EXPECT_EQ(lit.scene.LightAt(255, 0), 0);
}

TEST(Render3dLighting, ReflectionMapStartsBlackAndIsReadColumnFirst)
{
    Lit lit;
    EXPECT_EQ(lit.scene.ReflectLight(0, 0), 50); // ambient, nothing reflected
    std::vector<uint32_t> picture(256 * 256, 0xFF000000);
    picture[200 * 256 + 10] = 0xFFFFFFFF; // row 200, column 10
    // A span of 100 entries is rejected; the map needs 256 x 256 entries.
    EXPECT_FALSE(lit.scene.SetReflectionMap(std::span(picture).first(100)));
    ASSERT_TRUE(lit.scene.SetReflectionMap(picture));
    // Column 10 maps to -234 and row 200 to 146, with the map's column taken from the first
    // argument.
    const int column = 2 * (10 - 127), row = 2 * (200 - 127);
    // 50 x 255 x 255 / 65536 is 49, so the level is 99. Swapping the arguments reads a black entry
    // and leaves only the ambient.
    EXPECT_EQ(lit.scene.ReflectLight(column, row), 50 + (50 * 255 * 255) / 65536);
    EXPECT_EQ(lit.scene.ReflectLight(row, column), 50);
    lit.scene.reflectionStrength = INT_MAX;
    EXPECT_EQ(lit.scene.ReflectLight(column, row), 255);
}

TEST(Render3dLighting, PrecomputedShadingIsASnapshot)
{
    Lit lit;
    lit.scene.AddLight(1, 0, 0, 1, 200);
    // Both values are read before the snapshot. The light and ambient changed after
    // PrecomputeShading must not move them.
    const int before = lit.scene.LightAt(-1, 0);
    const int reflect = lit.scene.ReflectLight(-101, 0);
    lit.scene.PrecomputeShading();
    lit.scene.AddLight(0, 0, -1, 1, 255);
    lit.scene.ambient = 0;
    EXPECT_EQ(lit.scene.LightAt(-1, 0), before);
    EXPECT_EQ(lit.scene.LightAt(1, 0), before); // odd x reads the entry stored for x - 2
    EXPECT_EQ(lit.scene.ReflectLight(-101, 0), reflect);
}
