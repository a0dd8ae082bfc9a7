/*
 * Tests the triangle rasteriser of C3DScene through ScreenScene, whose projection puts a node at
 * depth 10 on exactly the screen pixel named by its x and y, so faces can be laid out in pixel
 * terms. Each test adds objects, renders, then reads single pixels or the drawn columns of a row.
 * Between them they pin down the fill rule, cutting at the picture's edges, depth order, corners
 * far off the screen, texture repetition, faces whose texture is gone, Gouraud shading, and the
 * interpolated values at a face's first visible column.
 */
#include "Render3dTestUtil.h"

using namespace render3d;

namespace {

// Both colours are fully opaque, so a drawn pixel can be compared to them exactly when
// LightPlainly leaves the colour unchanged.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Flat faces of an opaque colour show the colour itself when the light level
// is 255 - highlight width and nothing else lights them.
void LightPlainly(C3DScene& scene)
{
    scene.ambient = 255 - scene.HighlightWidth();
}

// Adds a new object with three nodes of its own at one depth and a triangle over nodes 0, 1 and 2;
// at the default depth of 10 each corner lands on its given pixel, and the returned index is the
// new object's.
int AddTriangle(ScreenScene& s, int kind, uint32_t colour, const double (&corners)[3][2], double depth = 10)
{
    const int o = s.AddObject(kind, colour);
    for (const auto& c : corners)
        s.AddScreenNode(o, c[0], c[1], depth);
    EXPECT_TRUE(s.scene.AddTriangle(o, 0, 1, 2));
    return o;
}

} // namespace

// For corners (10, 10), (20, 10) and (10, 20), row 10 runs from 10 to 19 because column 20 on the
// right edge is left out; at row 15 the sloping edge sits at 20 - 5 = 15, so the row is 10 to 14.
TEST(Render3dRaster, TriangleCoversItsRowsUpToButNotIncludingTheRightEdge)
{
    ScreenScene s(32, 32);
    LightPlainly(s.scene);
    AddTriangle(s, kKindFlat, kRed, { { 10, 10 }, { 20, 10 }, { 10, 20 } });
    EXPECT_TRUE(s.scene.Render());
    EXPECT_EQ(s.DrawnColumns(10), Range(10, 19));
    EXPECT_EQ(s.DrawnColumns(15), Range(10, 14));
    EXPECT_TRUE(s.DrawnColumns(20).empty()); // both sides meet at column 10
    EXPECT_TRUE(s.DrawnColumns(9).empty());
    EXPECT_EQ(s.At(10, 10), kRed);
}

// All three corners share row 5, and that row is still drawn from 5 to 14; column 15, the
// rightmost corner, is excluded as any right edge is.
TEST(Render3dRaster, CornersOnOneRowDrawThatRow)
{
    ScreenScene s(32, 32);
    AddTriangle(s, kKindFlat, kRed, { { 5, 5 }, { 15, 5 }, { 10, 5 } });
    EXPECT_TRUE(s.scene.Render());
    EXPECT_EQ(s.DrawnColumns(5), Range(5, 14));
}

TEST(Render3dRaster, FacesOutsideThePictureDrawNothingAndEdgesAreCut)
{
    ScreenScene s(32, 32);
    AddTriangle(s, kKindFlat, kRed, { { 0, -20 }, { 20, -20 }, { 0, -1 } });
    AddTriangle(s, kKindFlat, kRed, { { -30, 0 }, { -1, 0 }, { -30, 30 } });
    AddTriangle(s, kKindFlat, kRed, { { 32, 0 }, { 60, 0 }, { 32, 30 } });
    EXPECT_TRUE(s.scene.Render());
    for (int y = 0; y < 32; ++y)
        ASSERT_TRUE(s.DrawnColumns(y).empty()) << y;
    // The three faces outside the picture stay in the scene, so this second render shows that only
    // the new face is drawn, cut at column 31.
    AddTriangle(s, kKindFlat, kRed, { { 20, 10 }, { 50, 10 }, { 20, 20 } });
    EXPECT_TRUE(s.scene.Render());
    EXPECT_EQ(s.DrawnColumns(10), Range(20, 31));
}

// Blue is object 1 and is drawn before red; at equal depth red does not replace it. Once blue is
// re-added at depth 20 it is object 1 again and still drawn first, and red, nearer at depth 10,
// now takes the pixel.
TEST(Render3dRaster, NearerFaceWinsAndAtEqualDepthTheFirstDrawnKeepsThePixel)
{
    ScreenScene s(32, 32);
    LightPlainly(s.scene);
    const double corners[3][2] = { { 0, 0 }, { 30, 0 }, { 0, 30 } };
    AddTriangle(s, kKindFlat, kRed, corners); // drawn last: objects go from the last to the first
    AddTriangle(s, kKindFlat, kBlue, corners);
    EXPECT_TRUE(s.scene.Render());
    EXPECT_EQ(s.At(5, 5), kBlue);
    s.scene.RemoveObject(1);
    AddTriangle(s, kKindFlat, kBlue, corners, 20); // farther away, drawn first
    EXPECT_TRUE(s.scene.Render());
    EXPECT_EQ(s.At(5, 5), kRed);
}

TEST(Render3dRaster, CornersFarOffTheScreenStillGiveTheEdgesInsideIt)
{
    // The first corner's 16.16 position does not fit in 32 bits.
    ScreenScene s(40, 40);
    // The left edge runs from (-1000000, 0) to (30, 30); at row 29 it lies near x = -33000, so the
    // whole row up to the right edge at 30 is drawn, and nothing is drawn below the corner row 30.
    AddTriangle(s, kKindFlat, kRed, { { -1000000, 0 }, { 30, 0 }, { 30, 30 } });
    EXPECT_TRUE(s.scene.Render());
    EXPECT_EQ(s.DrawnColumns(0), Range(0, 29));
    EXPECT_EQ(s.DrawnColumns(29), Range(0, 29));
    EXPECT_TRUE(s.DrawnColumns(31).empty());

    // Corners beyond any screen: the face between the line x + y = 0 and (35, 35).
    ScreenScene huge(40, 40);
    // Row 10 lies wholly inside this face, and (0, 39) is inside too, while (39, 39) lies beyond
    // the corner at (35, 35).
    AddTriangle(huge, kKindGouraud, kRed, { { 1e12, -1e12 }, { 35, 35 }, { -1e12, 1e12 } });
    EXPECT_TRUE(huge.scene.Render());
    EXPECT_EQ(huge.DrawnColumns(10), Range(0, 39));
    EXPECT_NE(huge.At(0, 39), 0u);
    EXPECT_EQ(huge.At(39, 39), 0u);
}

TEST(Render3dRaster, TexturesRepeatAcrossTrianglesOfTexturedKinds)
{
    for (int kind : { kKindGouraudTextured, kKindLitTextured, kKindReflectTextured }) {
        SCOPED_TRACE(kind);
        ScreenScene s(32, 32);
        LightPlainly(s.scene);
        s.scene.PrecomputeShading(); // every kind then reads the plain level
        const uint32_t texels[2] = { kRed, kBlue };
        ASSERT_TRUE(s.scene.AddTexture(2, 1, texels, 2));
        const int o = s.AddObject(kind, 0);
        s.AddScreenNode(o, 0, 0, 10, 0, 0);
        s.AddScreenNode(o, 16, 0, 10, 2, 0); // s from 0 to 2: the texture twice
        s.AddScreenNode(o, 0, 16, 10, 0, 0);
        ASSERT_TRUE(s.scene.AddTriangle(o, 0, 1, 2));
        EXPECT_TRUE(s.scene.Render());
        // Sixteen columns cover s from 0 to 2 over two texels, four columns a texel: 0 to 3 red, 4
        // to 7 blue, 8 to 11 red again, so the texture repeats instead of clamping.
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(s.At(x, 0), (x / 4) % 2 == 0 ? kRed : kBlue) << x;
    }
}

TEST(Render3dRaster, TexturedTriangleWithoutItsTextureDrawsNothing)
{
    const uint32_t texel = kRed;
    std::vector<uint32_t> pixels(32 * 32);
    // Uses the scene's own projection rather than ScreenScene, with all three nodes at depth 2.
    C3DScene scene;
    ASSERT_TRUE(scene.Create(32, 32, pixels.data(), 32));
    scene.AddTexture(1, 1, &texel, 1);
    scene.AddTexture(1, 1, &texel, 1);
    scene.AddObject(kKindLitTextured, 0);
    for (int i = 0; i < 3; ++i)
        scene.AddPoint(0, i == 1 ? 10 : 0, i == 2 ? 10 : 0, 2);
    ASSERT_TRUE(scene.AddTriangle(0, 0, 1, 2));
    EXPECT_TRUE(scene.Render());
    EXPECT_NE(pixels[size_t(16 * 32 + 16)], 0u);
    scene.RemoveTexture(0);
    scene.RemoveTexture(0);
    // The pixel drawn by the first render is zero afterwards, so the failing render still cleared
    // the buffer before it stopped.
    EXPECT_FALSE(scene.Render());
    for (uint32_t p : pixels)
        ASSERT_EQ(p, 0u);
}

TEST(Render3dRaster, GouraudShadesBetweenTheCornersLights)
{
    ScreenScene s(64, 8);
    s.scene.AddLight(-1, 0, 0, 1, 255); // lights faces turned to the right
    const int o = s.AddObject(kKindGouraud, 0xFF808080);
    for (int i = 0; i < 3; ++i) {
        CNode3D n;
        const double x = i == 1 ? 60 : 0, y = i == 2 ? 8 : 0;
        n.x = x;
        n.y = y;
        n.z = 10;
        // Only node 1, the right corner at x = 60, has its normal pointing along +x, so the red
        // channel must grow from column 2 through 30 to 58.
        n.nx = i == 1 ? 1 : -1; // dark on the left, lit on the right
        n.nz = -0.2;
        ASSERT_TRUE(s.scene.AddNode(o, n));
    }
    ASSERT_TRUE(s.scene.AddTriangle(o, 0, 1, 2));
    EXPECT_TRUE(s.scene.Render());
    const auto red = [&](int x) { return int(s.At(x, 0) >> 16 & 0xFF); };
    EXPECT_LT(red(2), red(30));
    EXPECT_LT(red(30), red(58));
}

TEST(Render3dRaster, FirstColumnOfAFacePartlyLeftOfThePictureHasItsInterpolatedValues)
{
    ScreenScene s(32, 32);
    LightPlainly(s.scene);
    std::vector<uint32_t> texels(32);
    for (uint32_t i = 0; i < 32; ++i)
        texels[i] = 0xFF000000 | i * 8;
    ASSERT_TRUE(s.scene.AddTexture(32, 1, texels.data(), 32));
    const int o = s.AddObject(kKindGouraudTextured, 0);
    // Projection rounds halves toward zero: -16.5 lands on -16.
    s.AddScreenNode(o, -16.5, -8.5, 10, 0, 0);
    s.AddScreenNode(o, 16, -8.5, 10, 1, 0);
    s.AddScreenNode(o, -16.5, 24, 10, 0, 0);
    ASSERT_TRUE(s.scene.AddTriangle(o, 0, 1, 2));
    EXPECT_TRUE(s.scene.Render());
    // Row 0 lies 8 rows down: its span runs from column -16 to 15, one texel a column.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(s.At(x, 0), texels[size_t(x + 16)]) << x;
}
