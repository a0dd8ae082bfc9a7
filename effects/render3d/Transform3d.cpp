// Turning, moving and scaling objects and the scene, projection of nodes, and
// the render pass that hands every face to the rasteriser of its kind.

#include "effects/render3d/Scene3d.h"

#include <cmath>

using namespace render3d;

namespace {

// Screen positions are kept well inside 32 bits, so that differences and the
// fixed-point products of the rasterisers fit in 64 bits.
constexpr int64_t kScreenLimit = int64_t(1) << 29;
constexpr double kDegree = 0.0174532925;

// Whole degrees 0..359 of any angle: fractions are dropped (toward zero) and
// every turn, however many and in either direction, wraps.
int DegreeIndex(double angle)
{
    const int64_t whole = TruncSaturate(angle, int64_t(1) << 53);
    const int64_t index = whole % 360;
    return int(index < 0 ? index + 360 : index);
}

} // namespace

void C3DScene::BuildSinCosTables()
{
    for (int i = 0; i < 360; ++i) {
        m_sine[size_t(i)] = std::sin(i * kDegree);
        m_cosine[size_t(i)] = std::cos(i * kDegree);
    }
}

Matrix4 C3DScene::RotationMatrix(double ax, double ay, double az) const
{
    // A turn about one axis mixes the other two: x turns y and z, y turns x
    // and z, z turns x and y. Applied in that order: x first, then y, then z.
    const double angles[3] = { ax, ay, az };
    Matrix4 m;
    for (int axis = 0; axis < 3; ++axis) {
        if (angles[axis] == 0.0)
            continue;
        const size_t index = size_t(DegreeIndex(angles[axis]));
        const int i = axis == 0 ? 1 : 0;
        const int j = axis == 2 ? 1 : 2;
        Matrix4 r;
        r.m[i][i] = m_cosine[index];
        r.m[i][j] = m_sine[index];
        r.m[j][i] = -m_sine[index];
        r.m[j][j] = m_cosine[index];
        m = MultiplyMatrices(r, m);
    }
    return m;
}

bool C3DScene::PlaceObject(int object, const Matrix4& before, const Matrix4& after)
{
    CObject3D* o = FindObject(object);
    if (!o)
        return false;
    o->placement = MultiplyMatrices(before, MultiplyMatrices(o->placement, after));
    return true;
}

bool C3DScene::ResetObjectPlacement(int object)
{
    CObject3D* o = FindObject(object);
    if (!o)
        return false;
    o->placement = {};
    return true;
}

bool C3DScene::RotateObject(int object, double ax, double ay, double az)
{
    return PlaceObject(object, RotationMatrix(ax, ay, az), {});
}

bool C3DScene::RotateObjectLocal(int object, double ax, double ay, double az)
{
    return PlaceObject(object, {}, RotationMatrix(ax, ay, az));
}

bool C3DScene::RotateObjectAbout(int object, double px, double py, double pz, double ax, double ay, double az)
{
    const Matrix4 turn = MultiplyMatrices(TranslationMatrix(px, py, pz),
        MultiplyMatrices(RotationMatrix(ax, ay, az), TranslationMatrix(-px, -py, -pz)));
    return PlaceObject(object, turn, {});
}

bool C3DScene::TransformObject(int object, double tx, double ty, double tz)
{
    return PlaceObject(object, TranslationMatrix(tx, ty, tz), {});
}

bool C3DScene::ScaleObject(int object, double sx, double sy, double sz)
{
    return PlaceObject(object, ScaleMatrix(sx, sy, sz), {});
}

void C3DScene::RotateScene(double ax, double ay, double az)
{
    m_sceneMatrix = MultiplyMatrices(RotationMatrix(ax, ay, az), m_sceneMatrix);
}

void C3DScene::TransformScene(double tx, double ty, double tz)
{
    m_sceneMatrix = MultiplyMatrices(TranslationMatrix(tx, ty, tz), m_sceneMatrix);
}

void C3DScene::ScaleScene(double sx, double sy, double sz)
{
    m_sceneMatrix = MultiplyMatrices(ScaleMatrix(sx, sy, sz), m_sceneMatrix);
}

CNode3D C3DScene::Project(const CObject3D& object, const CNode3D& node) const
{
    CNode3D r = node;
    const Vector3 p = TransformPoint(object.view, { node.x, node.y, node.z });
    // A normal is a direction: it turns with the object but does not move
    // with it, or a moved object would lose its shading.
    const Vector3 n = Normalize(TransformDirection(object.view, { node.nx, node.ny, node.nz }));
    r.viewNx = n.x;
    r.viewNy = n.y;
    r.viewNz = n.z;
    // Nothing is clipped against the near side: a point behind the viewer
    // is projected as if it lay at depth 1.
    r.depth = p.z >= 1.0 ? p.z : 1.0;
    const double k = projectionScale / r.depth;
    r.screenX = int(TruncSaturate(p.x * k + centreX + 0.5, kScreenLimit));
    r.screenY = int(TruncSaturate(p.y * k + centreY + 0.5, kScreenLimit));
    return r;
}

std::optional<CNode3D> C3DScene::ProjectNode(int object, int node) const
{
    if (object < 0 || size_t(object) >= m_objects.size())
        return std::nullopt;
    const CObject3D& o = m_objects[size_t(object)];
    if (node < 0 || size_t(node) >= o.nodes.size())
        return std::nullopt;
    return Project(o, o.nodes[size_t(node)]);
}

bool C3DScene::Render()
{
    Clear();
    for (CLight3D& light : m_lights)
        light.viewDirection = TransformDirection(m_sceneMatrix, light.direction);
    int total = 0;
    for (const CObject3D& o : m_objects)
        total += int(o.triangles.size() + o.rects.size());
    int done = 0;
    if (progress)
        progress(done, total);
    // A face whose node or texture index went bad ends the render there: what was drawn
    // before it stays, nothing after it is drawn.
    for (int index = int(m_objects.size()) - 1; index >= 0; --index) {
        CObject3D& o = m_objects[size_t(index)];
        o.view = MultiplyMatrices(m_sceneMatrix, o.placement);
        for (CNode3D& node : o.nodes)
            node = Project(o, node);
        for (size_t t = o.triangles.size(); t-- > 0;) {
            if (!DrawTriangle(o, o.triangles[t]))
                return false;
            ++done;
            if (progress)
                progress(done, total);
        }
        for (size_t r = o.rects.size(); r-- > 0;) {
            if (!DrawRect(o, int(r)))
                return false;
            ++done;
            if (progress)
                progress(done, total);
        }
    }
    return true;
}

bool C3DScene::DrawTriangle(const CObject3D& o, const CTriangle3D& triangle)
{
    switch (o.kind) {
    case kKindOutline:
        return DrawTriangleOutline(o, triangle);
    case kKindFlat:
        return DrawFlatTriangle(o, triangle);
    case kKindGouraud:
        return DrawGouraudTriangle(o, triangle);
    case kKindLit:
        return DrawLitTriangle(o, triangle);
    case kKindReflect:
        return DrawReflectTriangle(o, triangle);
    case kKindGouraudTextured:
        return DrawGouraudTexturedTriangle(o, triangle);
    case kKindLitTextured:
        return DrawLitTexturedTriangle(o, triangle);
    case kKindReflectTextured:
        return DrawReflectTexturedTriangle(o, triangle);
    case kKindTexturedQuad:
        return SetUpTexturedTriangle(o, triangle);
    default:
        return true;
    }
}

bool C3DScene::DrawRect(const CObject3D& o, int rectIndex)
{
    const CRect3D& rect = o.rects[size_t(rectIndex)];
    if (o.kind == kKindTexturedQuad)
        return DrawTexturedQuad(o, rect);
    // An outline object shows the outline of its last face only.
    if (o.kind == kKindOutline && size_t(rectIndex) + 1 == o.rects.size())
        return DrawQuadOutline(o, rect);
    return true;
}
