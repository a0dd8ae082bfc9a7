/*
 * Checks the render3d scene's transform arithmetic against hand-worked numbers: rotation matrices
 * taken from whole-degree tables, the order in which object and scene turns, moves and scales
 * combine, perspective projection with its depth clamp, and the progress reports and outline
 * drawing that Render drives. Each test builds a fresh 100 x 100 scene through Created, places
 * objects and points, and reads the results back through TransformPoint, ProjectNode or the pixels
 * of a ScreenScene. The last test checks that a face's shading follows only its turned normal, not
 * how far it was moved.
 */
#include "Render3dTestUtil.h"

#include <cmath>
#include <utility>

using namespace render3d;

namespace {

// Compares each coordinate on its own within the tolerance, so a failure names the axis that is
// off.
void ExpectNear(const Vector3& v, double x, double y, double z, double tolerance = 1e-7)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

void ExpectSameMatrix(const Matrix4& a, const Matrix4& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_DOUBLE_EQ(a.m[i][j], b.m[i][j]) << i << "," << j;
}

// pixels is declared before scene, so it is destroyed after it and the buffer outlives the scene
// that draws into it.
struct Created
{
    std::vector<uint32_t> pixels = std::vector<uint32_t>(100 * 100);
    C3DScene scene;
    Created() { EXPECT_TRUE(scene.Create(100, 100, pixels.data(), 100)); }
};

} // namespace

TEST(Render3dTransform, RotationsTurnByWholeDegreesFromTheTables)
{
    Created c;
    const C3DScene& scene = c.scene;
    // Zero angles must give exactly the default-constructed Matrix4, compared entry by entry with
    // no tolerance.
    ExpectSameMatrix(scene.RotationMatrix(0, 0, 0), Matrix4 {});
    // Worked quarter turns: about x, (0,1,0) goes to (0,0,-1); about y, (1,0,0) goes to (0,0,-1);
    // about z, (1,0,0) goes to (0,-1,0).
    ExpectNear(TransformPoint(scene.RotationMatrix(90, 0, 0), { 0, 1, 0 }), 0, 0, -1);
    ExpectNear(TransformPoint(scene.RotationMatrix(0, 90, 0), { 1, 0, 0 }), 0, 0, -1);
    ExpectNear(TransformPoint(scene.RotationMatrix(0, 0, 90), { 1, 0, 0 }), 0, -1, 0);
    // x first, then y, then z.
    ExpectNear(TransformPoint(scene.RotationMatrix(90, 90, 0), { 0, 1, 0 }), -1, 0, 0);
    // Each angle must give exactly the matrix of its whole-degree partner: the fraction is dropped
    // toward zero (359.9 to 359, -0.5 to 0) and turns wrap into 0..359, so 725.5 gives 725 - 720 =
    // 5 and -1900 gives -1900 + 6 * 360 = 260.
    const std::pair<double, double> same[] = {
        { 359.9, 359 }, { -0.5, 0 }, { -90, 270 }, { 725.5, 5 },
        { -1900, 260 }, // further than four turns back still wraps
    };
    for (const auto& [angle, whole] : same) {
        SCOPED_TRACE(angle);
        ExpectSameMatrix(
            scene.RotationMatrix(angle, angle, angle), scene.RotationMatrix(whole, whole, whole));
    }
    // Absurd angles neither fail nor read outside the tables.
    const Vector3 turned = TransformPoint(scene.RotationMatrix(-1e300, 1e300, std::nan("")), { 0, 1, 0 });
    // Only the length is checked: whatever table entries these angles select, a rotation keeps
    // lengths, so (0,1,0) must stay at length 1.
    EXPECT_NEAR(VectorLength(turned), 1.0, 1e-12);
}

TEST(Render3dTransform, OrderOfTurnsAndMovesOnAnObject)
{
    Created c;
    C3DScene& scene = c.scene;
    scene.AddObject(2, 0);
    scene.AddObject(2, 0);
    // Object 0 is turned, then moved: (1,0,0) turns about z to (0,-1,0), and the move of 10 in x
    // takes it to (10,-1,0).
    ASSERT_TRUE(scene.RotateObject(0, 0, 0, 90));
    ASSERT_TRUE(scene.TransformObject(0, 10, 0, 0));
    ExpectNear(TransformPoint(scene.Objects()[0].placement, { 1, 0, 0 }), 10, -1, 0);
    // Object 1 is moved first, so (1,0,0) is already at (11,0,0) when the turn takes it to
    // (0,-11,0).
    ASSERT_TRUE(scene.TransformObject(1, 10, 0, 0));
    ASSERT_TRUE(scene.RotateObject(1, 0, 0, 90)); // turns the moved object about the origin
    ExpectNear(TransformPoint(scene.Objects()[1].placement, { 1, 0, 0 }), 0, -11, 0);

    scene.AddObject(2, 0);
    // The local turn acts on points before the scale: (1,0,1) turns to (0,-1,1), and scaling by
    // (2,3,4) gives (0,-3,4); scaling first would give (0,-2,4).
    ASSERT_TRUE(scene.RotateObjectLocal(2, 0, 0, 90));
    ASSERT_TRUE(scene.ScaleObject(2, 2, 3, 4));
    ExpectNear(TransformPoint(scene.Objects()[2].placement, { 1, 0, 1 }), 0, -3, 4);

    scene.AddObject(2, 0);
    // Turning about (5,5,0) leaves that centre fixed and takes (6,5,0), one step along x from it,
    // to one step along -y at (5,4,0).
    ASSERT_TRUE(scene.RotateObjectAbout(3, 5, 5, 0, 0, 0, 90)); // in place about its centre
    ExpectNear(TransformPoint(scene.Objects()[3].placement, { 5, 5, 0 }), 5, 5, 0);
    ExpectNear(TransformPoint(scene.Objects()[3].placement, { 6, 5, 0 }), 5, 4, 0);
}

// The scene's turns, moves and scales each come after what the scene matrix already does.
TEST(Render3dTransform, OrderOfTurnsAndMovesOfTheScene)
{
    Created turnedFirst;
    // Turned, then moved: (1,0,0) goes to (0,-1,0), and the move of 10 in x gives (10,-1,0).
    turnedFirst.scene.RotateScene(0, 0, 90);
    turnedFirst.scene.TransformScene(10, 0, 0);
    ExpectNear(TransformPoint(turnedFirst.scene.SceneMatrix(), { 1, 0, 0 }), 10, -1, 0);

    Created movedFirst;
    movedFirst.scene.TransformScene(10, 0, 0);
    // Two moves add: (1,0,0) + (10,0,0) + (0,2,-3) = (11,2,-3).
    movedFirst.scene.TransformScene(0, 2, -3);
    ExpectNear(TransformPoint(movedFirst.scene.SceneMatrix(), { 1, 0, 0 }), 11, 2, -3);
    movedFirst.scene.RotateScene(0, 0, 90); // turns the moved scene about the origin
    // The z quarter turn maps (x, y) to (y, -x), so (11,2,-3) becomes (2,-11,-3).
    ExpectNear(TransformPoint(movedFirst.scene.SceneMatrix(), { 1, 0, 0 }), 2, -11, -3);
    // Scaling by 2 multiplies the whole result, giving (4,-22,-6).
    movedFirst.scene.ScaleScene(2);
    ExpectNear(TransformPoint(movedFirst.scene.SceneMatrix(), { 1, 0, 0 }), 4, -22, -6);
}

TEST(Render3dTransform, ProjectionOfAKnownPointAndTheDepthClamp)
{
    // With scale 100 and centre (50,50), the point (10,-10,20) projects to 50 + 100 * 10 / 20 =
    // 100 across and 50 + 100 * -10 / 20 = 0 down, at depth 20.
    Created c;
    C3DScene& scene = c.scene;
    scene.AddObject(0, 0); // a kind that draws nothing
    scene.AddPoint(0, 10, -10, 20);
    scene.AddPoint(0, 1, 1, 0.2);
    scene.AddPoint(0, 1, 1, -50);
    scene.projectionScale = 100;
    scene.centreX = 50;
    scene.centreY = 50;
    EXPECT_TRUE(scene.Render());
    // ProjectNode recomputes the projection after Render; the next checks require it to match what
    // Render stored on the node.
    const auto p = scene.ProjectNode(0, 0);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->screenX, 100);
    EXPECT_EQ(p->screenY, 0);
    EXPECT_DOUBLE_EQ(p->depth, 20.0);
    EXPECT_EQ(scene.Objects()[0].nodes[0].screenX, 100); // the render wrote the same
    for (int node : { 1, 2 }) { // behind the viewer or too near: as if at depth 1
        // Clamped to depth 1, x = 1 lands at 50 + 100 * 1 / 1 = 150, for the too-near z of 0.2 and
        // the behind z of -50 alike.
        const auto q = scene.ProjectNode(0, node);
        EXPECT_DOUBLE_EQ(q->depth, 1.0);
        EXPECT_EQ(q->screenX, 150);
    }
}

// Points at 1e300, at depth 1e308 and with a NaN coordinate must not make the render fail, and the
// far node must still come out as a very large screen position with the right sign on each axis.
TEST(Render3dTransform, ProjectionOfPointsFarOffTheScreenStaysInRange)
{
    Created c;
    C3DScene& scene = c.scene;
    scene.AddObject(kKindFlat, 0xFFFFFFFF);
    scene.AddPoint(0, 1e300, -1e300, 1);
    scene.AddPoint(0, 0, 0, 1e308);
    scene.AddPoint(0, std::nan(""), 0, 1);
    ASSERT_TRUE(scene.AddTriangle(0, 0, 1, 2));
    EXPECT_TRUE(scene.Render());
    const auto far = scene.ProjectNode(0, 0);
    EXPECT_GT(far->screenX, 1 << 28);
    EXPECT_LT(far->screenY, -(1 << 28));
}

namespace {

// Collects each (done, total) pair that the progress callback reports; the capture-free callback
// below records into it.
std::vector<std::pair<int, int>> g_progress;

} // namespace

TEST(Render3dTransform, ProgressCountsEveryFaceAcrossObjects)
{
    Created c;
    C3DScene& scene = c.scene;
    // Object 0 has one triangle and object 1 has a triangle and a rect, so the total is 3 faces:
    // one report is expected before any face and one after each, 0 through 3 of 3.
    scene.AddObject(2, 0);
    for (int i = 0; i < 3; ++i)
        scene.AddPoint(0, i, i * i, 5);
    scene.AddTriangle(0, 0, 1, 2);
    scene.AddObject(1, 0);
    for (int i = 0; i < 4; ++i)
        scene.AddPoint(1, i, 2 * i * i, 5);
    scene.AddTriangle(1, 0, 1, 2);
    scene.AddRect(1, 0, 1, 2, 3);
    // Cleared so that only this render's reports are compared.
    g_progress.clear();
    scene.progress = [](int done, int total) { g_progress.emplace_back(done, total); };
    scene.Render();
    const std::vector<std::pair<int, int>> expected = { { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 3 } };
    EXPECT_EQ(g_progress, expected);
}

TEST(Render3dTransform, OutlineObjectDrawsOnlyItsLastRect)
{
    ScreenScene s(40, 40);
    const int o = s.AddObject(kKindOutline, 0xFF000000);
    // Three 25 x 5 rects stacked at rows 5, 15 and 25, using nodes 4r to 4r + 3; only the third is
    // drawn, so rows 5 and 15 stay empty while rows 25 and 30 span columns 5 to 30.
    for (int r = 0; r < 3; ++r) {
        const double y = 5 + 10 * r;
        s.AddScreenNode(o, 5, y);
        s.AddScreenNode(o, 30, y);
        s.AddScreenNode(o, 30, y + 5);
        s.AddScreenNode(o, 5, y + 5);
        ASSERT_TRUE(s.scene.AddRect(o, 4 * r, 4 * r + 1, 4 * r + 2, 4 * r + 3));
    }
    EXPECT_TRUE(s.scene.Render());
    EXPECT_TRUE(s.DrawnColumns(5).empty());
    EXPECT_TRUE(s.DrawnColumns(15).empty());
    EXPECT_EQ(s.DrawnColumns(25), Range(5, 30));
    EXPECT_EQ(s.DrawnColumns(30), Range(5, 30));
}

// A normal is a direction: a face moved away from the viewer keeps its
// shading, whatever the translation.
TEST(Render3dTransform, MovingAnObjectKeepsItsShading)
{
    // The same face is placed at depth 100 and at depth 10000 with projectionScale equal to the
    // depth, so it covers the same screen area and pixel (12,12) is sampled in both runs.
    uint32_t shade[2] = {};
    for (int i = 0; i < 2; ++i) {
        const double distance = i == 0 ? 100 : 10000;
        ScreenScene s(40, 40);
        s.scene.centreX = 20;
        s.scene.centreY = 20;
        s.scene.projectionScale = distance;
        s.scene.AddLight(1, 0, 1, 1, 255);
        const int o = s.AddObject(kKindFlat, 0xFF808080);
        s.scene.AddPoint(o, -20, -20, 0);
        s.scene.AddPoint(o, 20, -20, 0);
        s.scene.AddPoint(o, -20, 20, 0);
        ASSERT_TRUE(s.scene.AddTriangle(o, 0, 1, 2));
        ASSERT_TRUE(s.scene.RotateObject(o, 0, 50, 0));
        ASSERT_TRUE(s.scene.TransformObject(o, 0, 0, distance));
        EXPECT_TRUE(s.scene.Render());
        shade[i] = s.At(12, 12);
        // The expected shade comes from the face normal (0,0,-1) turned by the same 50 degrees
        // about y; the translation never enters it.
        const Vector3 n = TransformDirection(s.scene.RotationMatrix(0, 50, 0), { 0, 0, -1 });
        EXPECT_EQ(shade[i], s.scene.ShadeColour(0xFF808080, s.scene.LightForNormal(n.x, n.y, n.z)));
        // Differing from the ambient-only shade shows that the light really reached the face.
        EXPECT_NE(shade[i], s.scene.ShadeColour(0xFF808080, s.scene.ambient));
    }
    EXPECT_EQ(shade[0], shade[1]);
}
