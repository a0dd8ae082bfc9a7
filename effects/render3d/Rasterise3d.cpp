// Scanline triangles of kinds 2 to 8, tested against and written into the
// depth buffer. The corners are sorted by screen row; the edges are walked row
// by row in 16.16 fixed point, and each row is filled between its two edges.
// The kinds differ only in the values carried along the edges and in how a
// pixel's colour is found.
//
// Values are carried in 64 bits: a corner far off the screen (its 16.16
// position no longer fits in 32 bits) still gives the right edges inside the
// picture. Rows and columns outside the picture are stepped over in one
// multiplication, which in integers is exactly the sum of the single steps.

#include "effects/render3d/Scene3d.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace render3d;

namespace render3d {

struct ScanValues
{
    int64_t x = 0; // 16.16 along edges
    int64_t depth = 0;
    int64_t light = 0; // level x 256
    int64_t u = 0, v = 0; // light-map coordinates x 256
    int64_t s = 0, t = 0; // texel position, 16.16

    void Add(const ScanValues& step, int64_t times)
    {
        x += step.x * times;
        depth += step.depth * times;
        light += step.light * times;
        u += step.u * times;
        v += step.v * times;
        s += step.s * times;
        t += step.t * times;
    }
    // Integer division truncates toward zero, as the steps must.
    ScanValues StepTo(const ScanValues& end, int64_t count) const
    {
        return { (end.x - x) / count, (end.depth - depth) / count, (end.light - light) / count,
            (end.u - u) / count, (end.v - v) / count, (end.s - s) / count, (end.t - t) / count };
    }
};

} // namespace render3d

namespace {

// The nearest depth a pixel may have; the empty depth buffer lies far behind.
constexpr int64_t kNearestDepth = -131072;
// Limits that keep every carried value and every product of a value's step
// with a row or column count inside 64 bits.
constexpr int64_t kDepthLimit = int64_t(1) << 40;
constexpr int64_t kValueLimit = int64_t(1) << 46;
constexpr double kFixedOne = 65536.0;

constexpr bool CarriesLight(int kind)
{
    return kind == kKindGouraud || kind == kKindGouraudTextured;
}
constexpr bool CarriesNormal(int kind)
{
    return kind == kKindLit || kind == kKindReflect || kind == kKindLitTextured
        || kind == kKindReflectTextured;
}
constexpr bool IsTextured(int kind)
{
    return kind >= kKindGouraudTextured && kind <= kKindReflectTextured;
}

double DepthOf(const CNode3D& n)
{
    return n.depth < double(kDepthLimit) ? n.depth : double(kDepthLimit);
}

int LightMapCoordinate(int64_t v)
{
    return int(std::clamp<int64_t>(v / 256, -1024, 1024));
}

struct Edge
{
    ScanValues start;
    ScanValues step; // per row; all 0 for an edge within one row
};

Edge MakeEdge(const CNode3D& from, const ScanValues& start, const CNode3D& to, const ScanValues& end)
{
    Edge e { start, {} };
    const int64_t dy = int64_t(to.screenY) - from.screenY;
    if (dy != 0) {
        e.step = start.StepTo(end, dy);
        // The depth step comes from the corners' depths as they are, not as
        // whole units.
        e.step.depth = TruncSaturate((DepthOf(to) - DepthOf(from)) / double(dy), kDepthLimit);
    }
    return e;
}

} // namespace

template <int Kind>
void C3DScene::FillSpan(
    int64_t row, ScanValues left, ScanValues right, uint32_t colour, const CTexture3D* texture)
{
    int64_t xl = left.x >> 16;
    int64_t xr = right.x >> 16;
    if (xl == xr)
        return;
    if (xl > xr) {
        std::swap(left, right);
        std::swap(xl, xr);
    }
    const int64_t first = std::max<int64_t>(xl, 0);
    const int64_t last = std::min<int64_t>(xr - 1, m_width - 1);
    if (first > last)
        return;
    ScanValues step = left.StepTo(right, xr - xl);
    ScanValues value = left;
    value.Add(step, first - xl);
    const size_t rowStart = size_t(row) * size_t(m_stride);
    uint32_t* out = m_output + rowStart;
    int32_t* depth = m_depth.data() + rowStart;
    for (int64_t x = first; x <= last; ++x, value.Add(step, 1)) {
        if (value.depth < kNearestDepth || value.depth >= depth[x])
            continue;
        uint32_t base = colour;
        if constexpr (IsTextured(Kind)) {
            // Textures repeat across the face; the running position is made
            // positive where it is read, and steps on from there.
            value.s = std::llabs(value.s);
            value.t = std::llabs(value.t);
            const int64_t tx = (value.s >> 16) % texture->width;
            const int64_t ty = (value.t >> 16) % texture->height;
            base = texture->pixels[size_t(ty * texture->width + tx)];
        }
        uint32_t pixel = base;
        if constexpr (CarriesLight(Kind))
            pixel = ShadeColour(base, int(value.light / 256));
        else if constexpr (Kind == kKindLit || Kind == kKindLitTextured)
            pixel = ShadeColour(base, LightAt(LightMapCoordinate(value.u), LightMapCoordinate(value.v)));
        else if constexpr (Kind == kKindReflect || Kind == kKindReflectTextured)
            pixel = ShadeColour(base, ReflectLight(LightMapCoordinate(value.u), LightMapCoordinate(value.v)));
        out[x] = pixel;
        depth[x] = int32_t(value.depth);
    }
}

template <int Kind> bool C3DScene::DrawScanTriangle(const CObject3D& o, const CTriangle3D& triangle)
{
    if (!IndexesInside({ triangle.a, triangle.b, triangle.c }, o.nodes.size()))
        return false;
    const CTexture3D* texture = nullptr;
    if constexpr (IsTextured(Kind)) {
        if (!IndexesInside({ o.texture }, m_textures.size()))
            return false;
        texture = &m_textures[size_t(o.texture)];
    }
    const CNode3D* a = &o.nodes[size_t(triangle.a)];
    const CNode3D* b = &o.nodes[size_t(triangle.b)];
    const CNode3D* c = &o.nodes[size_t(triangle.c)];
    // Strict comparisons: corners on one row keep their order.
    if (a->screenY > b->screenY)
        std::swap(a, b);
    if (b->screenY > c->screenY)
        std::swap(b, c);
    if (a->screenY > b->screenY)
        std::swap(a, b);
    const int64_t firstRow = std::max<int64_t>(a->screenY, 0);
    const int64_t lastRow = std::min<int64_t>(c->screenY, m_height - 1);
    if (firstRow > lastRow)
        return true;

    auto corner = [&](const CNode3D& n) {
        ScanValues v;
        v.x = int64_t(n.screenX) * 65536;
        v.depth = TruncSaturate(n.depth, kDepthLimit);
        if constexpr (CarriesLight(Kind))
            v.light = int64_t(LightForNormal(n.viewNx, n.viewNy, n.viewNz)) * 256;
        if constexpr (CarriesNormal(Kind)) {
            v.u = TruncSaturate(n.viewNx * kFixedOne, kValueLimit);
            v.v = TruncSaturate(n.viewNy * kFixedOne, kValueLimit);
        }
        if constexpr (IsTextured(Kind)) {
            v.s = TruncSaturate(n.s * texture->width * kFixedOne, kValueLimit);
            v.t = TruncSaturate(n.t * texture->height * kFixedOne, kValueLimit);
        }
        return v;
    };
    const ScanValues va = corner(*a), vb = corner(*b), vc = corner(*c);
    const Edge ab = MakeEdge(*a, va, *b, vb);
    const Edge bc = MakeEdge(*b, vb, *c, vc);
    const Edge ac = MakeEdge(*a, va, *c, vc);

    uint32_t colour = o.colour;
    if constexpr (Kind == kKindFlat) {
        const Vector3 n = Normalize(TransformDirection(o.view, triangle.normal));
        colour = ShadeColour(o.colour, LightForNormal(n.x, n.y, n.z));
    }
    // Rows A.y to B.y - 1 run along A to B; from row B.y on the first side
    // restarts at B and runs along B to C. The second side runs A to C.
    bool upper = firstRow < b->screenY;
    ScanValues first = upper ? ab.start : bc.start;
    first.Add(upper ? ab.step : bc.step, firstRow - (upper ? a->screenY : b->screenY));
    ScanValues second = ac.start;
    second.Add(ac.step, firstRow - a->screenY);
    for (int64_t y = firstRow; y <= lastRow; ++y) {
        if (upper && y >= b->screenY) {
            upper = false;
            first = bc.start;
        }
        FillSpan<Kind>(y, first, second, colour, texture);
        first.Add(upper ? ab.step : bc.step, 1);
        second.Add(ac.step, 1);
    }
    return true;
}

bool C3DScene::DrawFlatTriangle(const CObject3D& o, const CTriangle3D& triangle)
{
    return DrawScanTriangle<kKindFlat>(o, triangle);
}

bool C3DScene::DrawGouraudTriangle(const CObject3D& o, const CTriangle3D& triangle)
{
    return DrawScanTriangle<kKindGouraud>(o, triangle);
}

bool C3DScene::DrawLitTriangle(const CObject3D& o, const CTriangle3D& triangle)
{
    return DrawScanTriangle<kKindLit>(o, triangle);
}

bool C3DScene::DrawReflectTriangle(const CObject3D& o, const CTriangle3D& triangle)
{
    return DrawScanTriangle<kKindReflect>(o, triangle);
}

bool C3DScene::DrawGouraudTexturedTriangle(const CObject3D& o, const CTriangle3D& triangle)
{
    return DrawScanTriangle<kKindGouraudTextured>(o, triangle);
}

bool C3DScene::DrawLitTexturedTriangle(const CObject3D& o, const CTriangle3D& triangle)
{
    return DrawScanTriangle<kKindLitTextured>(o, triangle);
}

bool C3DScene::DrawReflectTexturedTriangle(const CObject3D& o, const CTriangle3D& triangle)
{
    return DrawScanTriangle<kKindReflectTextured>(o, triangle);
}
