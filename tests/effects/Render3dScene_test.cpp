/*
 * Tests the vector helpers and the bookkeeping of C3DScene: its size checks in Create, the
 * background fill, calls refused for bad indices, renders that stop at a face missing a node or a
 * texture, removal of objects and textures, how lights are scaled, averaged node normals, and the
 * grid and revolve builders. Most tests build a C3DScene on its own buffer; those that need to
 * read pixels use ScreenScene so faces can be placed in screen terms. Objects are drawn from the
 * last added to the first, which is why a face added later can survive a render that fails on an
 * earlier object.
 */
#include "Render3dTestUtil.h"

#include <cmath>

using namespace render3d;

TEST(Render3dVectors, NormalsOfFacesAndOfNothing)
{
    const Vector3 n = FaceNormal({ 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 });
    EXPECT_DOUBLE_EQ(n.z, -1.0); // (C - A) x (B - A): a face turning clockwise on screen faces the viewer
    // The zero vector and the normal of three points on one line both fall back to (0, 0, 1), a
    // unit vector facing away from the viewer.
    const Vector3 zero = Normalize({ 0, 0, 0 });
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    EXPECT_EQ(zero.z, 1.0);
    const Vector3 line = FaceNormal({ 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }); // no face at all
    EXPECT_EQ(line.z, 1.0);
    // (3, 4, 12) has length 13, so the normalised vector must come out at exactly length 1.
    EXPECT_DOUBLE_EQ(VectorLength(Normalize({ 3, 4, 12 })), 1.0);
}

// The clamp gives lo below it and count - 1 at or beyond the end; the range is half open. The
// double twins agree with the integer helpers.
TEST(Render3dVectors, ClampAndRangeHelpersOnIntegersAndDoubles)
{
    struct Case
    {
        int v, lo, count, clamped;
        bool inside;
    };
    // Each row gives a value, the start lo and count, the expected clamp and whether the value
    // lies in the half-open range [lo, count); 256 is outside a count of 256 and clamps to 255.
    const Case cases[] = {
        { -5, 0, 256, 0, false },
        { 0, 0, 256, 0, true },
        { 200, 0, 256, 200, true },
        { 255, 0, 256, 255, true },
        { 256, 0, 256, 255, false },
        { 9, 10, 20, 10, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClampIndex(c.v, c.lo, c.count), c.clamped) << c.v;
        EXPECT_EQ(InRange(c.v, c.lo, c.count), c.inside) << c.v;
        EXPECT_EQ(ClampCoord(double(c.v), double(c.lo), double(c.count)), double(c.clamped)) << c.v;
        EXPECT_EQ(InRangeDouble(double(c.v), double(c.lo), double(c.count)), c.inside) << c.v;
    }
    // A double inside the range comes back unchanged, not rounded to a whole index, and a value
    // equal to the end is outside.
    EXPECT_EQ(ClampCoord(254.5, 0.0, 256.0), 254.5);
    EXPECT_FALSE(InRangeDouble(255.5, 0.0, 255.5));
}

TEST(Render3dScene, CreateRefusesSizesThatDoNotFit)
{
    std::vector<uint32_t> buffer(100);
    C3DScene scene;
    EXPECT_FALSE(scene.Create(-1, 10, buffer.data(), 10));
    // A stride of 9 for a width of 10 would make each row overlap the next one.
    EXPECT_FALSE(scene.Create(10, 10, buffer.data(), 9)); // stride below width
    EXPECT_FALSE(scene.Create(10, 10, nullptr, 10));
    // A 2^20 by 2^20 picture is refused even though width, height and stride agree with each
    // other.
    EXPECT_FALSE(scene.Create(1 << 20, 1 << 20, buffer.data(), 1 << 20));
    EXPECT_TRUE(scene.Create(10, 10, buffer.data(), 10));
}

TEST(Render3dScene, EmptySceneFillsTheWholeBufferWithTheBackground)
{
    // The buffer is 7 wide for a picture 5 wide; since every entry is checked, the background fill
    // must also reach the two padding columns of each row.
    std::vector<uint32_t> buffer(7 * 5, 0x12345678);
    C3DScene scene;
    ASSERT_TRUE(scene.Create(5, 5, buffer.data(), 7));
    scene.background = 0x80FF0000;
    EXPECT_TRUE(scene.Render());
    for (uint32_t p : buffer)
        ASSERT_EQ(p, 0x80FF0000u);
}

// Each bad call must return false or an empty optional and leave the scene exactly as it was: one
// object, three nodes, no faces.
TEST(Render3dScene, IndexErrorsAreRefusedAtTheCallAndChangeNothing)
{
    ScreenScene s(16, 16);
    C3DScene& scene = s.scene;
    EXPECT_FALSE(scene.AddPoint(0, 1, 2, 3)); // no object yet
    const int o = s.AddObject(kKindFlat, 0xFFFFFFFF);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(scene.AddPoint(o, i, i * i, 1));
    EXPECT_FALSE(scene.AddTriangle(o, 0, 1, 3)); // 3 == node count
    EXPECT_FALSE(scene.AddTriangle(o, -1, 1, 2));
    EXPECT_FALSE(scene.AddTriangle(o + 1, 0, 1, 2));
    EXPECT_FALSE(scene.AddRect(o, 0, 3, 1, 2));
    EXPECT_TRUE(scene.Objects()[0].triangles.empty());
    EXPECT_TRUE(scene.Objects()[0].rects.empty());
    EXPECT_FALSE(scene.RotateObject(1, 10, 0, 0));
    EXPECT_FALSE(scene.TransformObject(-1, 1, 0, 0));
    EXPECT_FALSE(scene.ScaleObject(2, 2.0));
    EXPECT_FALSE(scene.ComputeNodeNormals(-1));
    EXPECT_FALSE(scene.RevolveObject(3, 4, true));
    EXPECT_FALSE(scene.ProjectNode(o, 3).has_value());
    EXPECT_FALSE(scene.ProjectNode(-1, 0).has_value());
    EXPECT_EQ(scene.Objects().size(), 1u);
    EXPECT_EQ(scene.Objects()[0].nodes.size(), 3u);
}

TEST(Render3dScene, RectWithAFourthCornerBeyondTheNodesIsSkippedWhenDrawn)
{
    ScreenScene s(16, 16);
    const uint32_t white = 0xFFFFFFFF;
    ASSERT_TRUE(s.scene.AddTexture(1, 1, &white, 1));
    const int o = s.AddObject(kKindTexturedQuad, 0);
    s.AddScreenNode(o, 0, 0);
    s.AddScreenNode(o, 10, 0);
    s.AddScreenNode(o, 10, 10);
    // Nodes 0 to 2 exist, so corner 7 is accepted here and only found missing at render time.
    EXPECT_TRUE(s.scene.AddRect(o, 0, 1, 2, 7)); // nodes may still follow
    const int outline = s.AddObject(kKindOutline, 0);
    s.AddScreenNode(outline, 0, 12);
    s.AddScreenNode(outline, 15, 12);
    // A triangle naming nodes 0, 1, 1 outlines a line from node 0 to node 1.
    ASSERT_TRUE(s.scene.AddTriangle(outline, 0, 1, 1));
    // The outline object was added last and is drawn first, so its line at row 12 is laid before
    // the render fails on the rect.
    EXPECT_FALSE(s.scene.Render());
    EXPECT_TRUE(s.DrawnColumns(5).empty());
    EXPECT_EQ(s.DrawnColumns(12), Range(0, 15)); // drawn before the bad face, it stays
}

// Objects are drawn from the last to the first: a face naming a texture the scene no longer
// holds ends the render, keeping the faces drawn before it and drawing none after it.
TEST(Render3dScene, AFaceWithoutItsTextureEndsTheRender)
{
    ScreenScene s(16, 16);
    const uint32_t white = 0xFFFFFFFF;
    ASSERT_TRUE(s.scene.AddTexture(1, 1, &white, 1));
    // Names follow drawing order: "before" is added last and drawn first, "after" is added first
    // and drawn last.
    const int after = s.AddObject(kKindOutline, 0);
    s.AddScreenNode(after, 0, 1);
    s.AddScreenNode(after, 15, 1);
    ASSERT_TRUE(s.scene.AddTriangle(after, 0, 1, 1));
    const int textured = s.AddObject(kKindLitTextured, 0);
    s.AddScreenNode(textured, 0, 6);
    s.AddScreenNode(textured, 15, 6);
    s.AddScreenNode(textured, 0, 10);
    ASSERT_TRUE(s.scene.AddTriangle(textured, 0, 1, 2));
    const int before = s.AddObject(kKindOutline, 0);
    s.AddScreenNode(before, 0, 12);
    s.AddScreenNode(before, 15, 12);
    ASSERT_TRUE(s.scene.AddTriangle(before, 0, 1, 1));
    EXPECT_TRUE(s.scene.Render());
    EXPECT_FALSE(s.DrawnColumns(1).empty());
    EXPECT_FALSE(s.DrawnColumns(7).empty());

    // Once the only texture is removed, the lit textured face has none to read, so Render stops
    // there: row 12 keeps its line, the face and "after" are not drawn, and the pixels from the
    // previous render are gone.
    ASSERT_TRUE(s.scene.RemoveTexture(0));
    EXPECT_FALSE(s.scene.Render());
    EXPECT_EQ(s.DrawnColumns(12), Range(0, 15));
    EXPECT_TRUE(s.DrawnColumns(7).empty());
    EXPECT_TRUE(s.DrawnColumns(1).empty());
}

TEST(Render3dScene, RemovingIgnoresIndexesBeyondTheCountAndRefusesNegativeOnes)
{
    C3DScene scene;
    scene.AddObject(2, 0x01);
    scene.AddObject(3, 0x02);
    // With two objects, index 2 is one past the end and is refused like -1; removing 0 shifts the
    // kind 3 object down to index 0.
    EXPECT_FALSE(scene.RemoveObject(2));
    EXPECT_FALSE(scene.RemoveObject(-1));
    EXPECT_EQ(scene.Objects().size(), 2u);
    EXPECT_TRUE(scene.RemoveObject(0));
    ASSERT_EQ(scene.Objects().size(), 1u);
    EXPECT_EQ(scene.Objects()[0].kind, 3);

    std::vector<uint32_t> pixels = { 1, 2, 99, 3, 4, 99 };
    // Width 2 with a stride of 3: the 99 in each row lies past the width and is not copied.
    ASSERT_TRUE(scene.AddTexture(2, 2, pixels.data(), 3));
    pixels.assign(pixels.size(), 0); // the scene keeps its own copy
    EXPECT_EQ(scene.Textures()[0].pixels, (std::vector<uint32_t> { 1, 2, 3, 4 }));
    EXPECT_FALSE(scene.AddTexture(0, 2, pixels.data(), 3)); // nothing to sample
    EXPECT_FALSE(scene.RemoveTexture(1));
    EXPECT_FALSE(scene.RemoveTexture(-1));
    EXPECT_TRUE(scene.RemoveTexture(0));
    EXPECT_TRUE(scene.Textures().empty());
}

TEST(Render3dScene, LightsOfKindOneAreMadeUnitLengthOthersAreKeptAndLightNothing)
{
    C3DScene scene;
    std::vector<uint32_t> buffer(4);
    ASSERT_TRUE(scene.Create(2, 2, buffer.data(), 2));
    // A kind 1 light is made unit length and then scaled by its intensity: (0, 0, -2) becomes (0,
    // 0, -1) times 200.
    scene.AddLight(0, 0, -2, 1, 200);
    scene.AddLight(3, 0, -4, 2, 255);
    // The kind 2 light keeps its length and is scaled by 255: x 3 becomes 765 and the view
    // direction's z, -4, becomes -1020.
    EXPECT_DOUBLE_EQ(scene.Lights()[0].direction.z, -255.0);
    EXPECT_DOUBLE_EQ(scene.Lights()[1].direction.x, 765.0);
    EXPECT_DOUBLE_EQ(scene.Lights()[1].viewDirection.z, -1020.0);
    std::vector<uint32_t> buffer2(4);
    C3DScene other;
    ASSERT_TRUE(other.Create(2, 2, buffer2.data(), 2));
    other.AddLight(3, 0, -4, 2, 255);
    // A scene whose only light is of kind 2 gives just the ambient level at a pixel.
    EXPECT_EQ(other.LightAt(0, 0), other.ambient);
}

TEST(Render3dScene, NodeNormalsAverageTheFacesAroundThem)
{
    C3DScene scene;
    scene.AddObject(3, 0);
    const double corners[][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 5, 5, 5 } };
    for (const auto& c : corners)
        scene.AddPoint(0, c[0], c[1], c[2]);
    ASSERT_TRUE(scene.AddTriangle(0, 0, 1, 2)); // normal (0, 0, -1)
    ASSERT_TRUE(scene.AddTriangle(0, 0, 3, 1)); // normal (0, -1, 0)
    ASSERT_TRUE(scene.ComputeNodeNormals(0));
    const auto& nodes = scene.Objects()[0].nodes;
    // Node 0 lies on both faces, so its normal is (0, -1, -1) made unit length: -√0.5 in y and in
    // z; node 2 lies only on the first face and keeps (0, 0, -1).
    EXPECT_NEAR(nodes[0].ny, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(nodes[0].nz, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(nodes[2].nz, -1.0, 1e-12);
    EXPECT_EQ(nodes[4].nz, 1.0); // used by no face: faces the viewer
}

TEST(Render3dScene, GridAndRevolvedObjectsStayInsideTheirNodes)
{
    C3DScene scene;
    const std::vector<double> heights = { 0, 0.5, 0, 0.5, 1, 0.5, 0, 0.5, 0 };
    // Nine heights in a 3 by 3 grid give 2 by 2 cells and two triangles a cell, 8 in all;
    // heights[4] = 1 is the centre node.
    ASSERT_TRUE(scene.AddGridObject(heights, 3, 3, 3, 0xFFFFFFFF));
    // A single column leaves no cell between columns, and 4 by 3 needs 12 heights where only 9 are
    // given.
    EXPECT_FALSE(scene.AddGridObject(heights, 1, 9, 3, 0)); // no cell
    EXPECT_FALSE(scene.AddGridObject(heights, 4, 3, 3, 0)); // heights too short
    ASSERT_EQ(scene.Objects().size(), 1u);
    const CObject3D& grid = scene.Objects()[0];
    EXPECT_EQ(grid.nodes.size(), 9u);
    EXPECT_EQ(grid.triangles.size(), 8u);
    for (const CTriangle3D& t : grid.triangles)
        EXPECT_TRUE(t.a < 9 && t.b < 9 && t.c < 9);
    EXPECT_DOUBLE_EQ(grid.nodes[4].z, 1.0); // column 1, row 1: index i m + j
    EXPECT_DOUBLE_EQ(grid.nodes[4].s, 0.5);

    scene.AddObject(3, 0xFFFFFFFF);
    scene.AddPoint(1, 1, -1, 0);
    scene.AddPoint(1, 2, 0, 0);
    scene.AddPoint(1, 1, 1, 0);
    // Three profile points over 4 steps give 12 nodes, and every face must name one of them.
    ASSERT_TRUE(scene.RevolveObject(1, 4, true));
    const CObject3D& solid = scene.Objects()[1];
    EXPECT_EQ(solid.nodes.size(), 12u);
    EXPECT_EQ(solid.triangles.size(), 24u);
    for (const CTriangle3D& t : solid.triangles)
        EXPECT_TRUE(t.a < 12 && t.b < 12 && t.c < 12);
    // Node 4 is step 1, profile point 1, which is (2, 0, 0) turned a quarter turn about y, putting
    // it at z = -2.
    EXPECT_NEAR(solid.nodes[4].z, -2.0, 1e-6); // a quarter turn about y
    EXPECT_NEAR(VectorLength({ solid.nodes[7].nx, solid.nodes[7].ny, solid.nodes[7].nz }), 1.0, 1e-12);
}
