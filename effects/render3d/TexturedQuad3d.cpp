// Kind 9: four-cornered faces drawn as perspective-correct, bilinearly
// filtered textured quads, blended over the output without depth. Screen x,
// 1/depth and the texel position over depth vary linearly across the screen;
// they are walked in doubles and divided back at every pixel.

#include "effects/render3d/ColourBlend3d.h"
#include "effects/render3d/Scene3d.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace render3d;

namespace {

// Pixels at depth 5 or nearer are cut: a quad that reaches the viewer stops
// short of it instead of filling the picture with a few magnified texels.
constexpr double kNearCut = 5.0;
constexpr double kMinSpanWidth = 0.0000001;
constexpr int64_t kColumnLimit = int64_t(1) << 40;
// Rows above the picture walked one at a time: a few milliseconds of walking.
constexpr int64_t kRowWalkLimit = int64_t(1) << 22;

struct QuadValues
{
    double x = 0.0, iz = 0.0, sz = 0.0, tz = 0.0; // screen x, 1/depth, texel column and row over depth

    void Add(const QuadValues& step, double times)
    {
        x += step.x * times;
        iz += step.iz * times;
        sz += step.sz * times;
        tz += step.tz * times;
    }
};

struct QuadEdge
{
    QuadValues value;
    QuadValues step; // per row
};

int Previous(int corner)
{
    return (corner + 3) % 4;
}
int Next(int corner)
{
    return (corner + 1) % 4;
}

} // namespace

bool C3DScene::SetUpTexturedTriangle(const CObject3D& o, const CTriangle3D& triangle) const
{
    // Triangles of a quad object are checked like its faces but not drawn.
    return IndexesInside({ triangle.a, triangle.b, triangle.c }, o.nodes.size())
        && IndexesInside({ o.texture }, m_textures.size());
}

bool C3DScene::DrawTexturedQuad(const CObject3D& o, const CRect3D& rect)
{
    const int indexes[4] = { rect.a, rect.b, rect.c, rect.d };
    if (!IndexesInside({ rect.a, rect.b, rect.c, rect.d }, o.nodes.size())
        || !IndexesInside({ o.texture }, m_textures.size()))
        return false;
    const CTexture3D& texture = m_textures[size_t(o.texture)];
    const double w1 = texture.width - 1;
    const double h1 = texture.height - 1;
    const CNode3D* p[4];
    QuadValues corner[4];
    int64_t lowest = INT64_MIN;
    for (int i = 0; i < 4; ++i) {
        p[i] = &o.nodes[size_t(indexes[i])];
        corner[i] = { double(p[i]->screenX), 1.0 / p[i]->depth, w1 * p[i]->s / p[i]->depth,
            h1 * p[i]->t / p[i]->depth };
        lowest = std::max<int64_t>(lowest, p[i]->screenY);
    }
    auto y = [&](int i) { return int64_t(p[i]->screenY); };
    auto edge = [&](int from, int to) {
        QuadEdge e { corner[from], {} };
        const double dy = double(y(to) - y(from));
        e.step = { (corner[to].x - corner[from].x) / dy, (corner[to].iz - corner[from].iz) / dy,
            (corner[to].sz - corner[from].sz) / dy, (corner[to].tz - corner[from].tz) / dy };
        return e;
    };

    int top = 0;
    for (int i = 1; i < 4; ++i)
        if (y(i) < y(top) || (y(i) == y(top) && p[i]->screenX >= p[top]->screenX && i == Next(top)))
            top = i;
    int l0 = top;
    int l1 = Previous(top);
    while (l1 != top && y(l1) == y(l0)) {
        l0 = l1;
        l1 = Previous(l1);
    }
    int r1 = Next(top);
    if (y(l1) == y(l0) || y(r1) == y(top))
        return true;
    QuadEdge left = edge(l0, l1);
    QuadEdge right = edge(top, r1);
    // Corners that run counter-clockwise on the screen draw nothing: a face
    // meant to be seen from both sides is added in both orders.
    if (right.value.x < left.value.x)
        return true;

    int64_t row = y(top);
    // Nothing of the quad lies below its lowest corner, whatever a twisted
    // outline would make the edges do there.
    while (row < m_height && row <= lowest) {
        int64_t rows = 1;
        // Rows above the picture are walked one by one like the others, since
        // each step's rounding carries into the rows below. Only a top farther
        // above than any real scene has passes the rows beyond that distance
        // in one step, up to the next corner at most: along straight edges the
        // gap between them changes linearly, so the crossing test after the
        // step sees any crossing of the rows passed.
        if (row < -kRowWalkLimit)
            rows = std::max<int64_t>(1, std::min({ -kRowWalkLimit - row, y(l1) - row, y(r1) - row }));
        else if (row >= 0)
            FillTexturedQuadSpan(left.value.x, right.value.x, left.value.iz, right.value.iz, left.value.sz,
                left.value.tz, right.value.sz, right.value.tz, int(row), texture);
        left.value.Add(left.step, double(rows));
        right.value.Add(right.step, double(rows));
        row += rows;
        if (row > y(l1)) {
            if (l1 == r1)
                break;
            const int from = l1;
            l1 = Previous(l1);
            if (y(l1) == y(from))
                break;
            left = edge(from, l1);
            left.value.Add(left.step, 1.0);
        }
        if (row > y(r1)) {
            const int from = r1;
            r1 = Next(r1);
            if (y(r1) == y(from))
                break;
            right = edge(from, r1);
            right.value.Add(right.step, 1.0);
        }
        if (right.value.x < left.value.x)
            break;
    }
    return true;
}

void C3DScene::FillTexturedQuadSpan(double leftX, double rightX, double leftIz, double rightIz, double leftSz,
    double leftTz, double rightSz, double rightTz, int row, const CTexture3D& texture)
{
    if (row < 0 || row >= m_height || !(leftIz > 0.0) || !(rightIz > 0.0))
        return;
    int64_t xl = TruncSaturate(leftX + 0.5, kColumnLimit);
    int64_t xr = TruncSaturate(rightX + 0.5, kColumnLimit);
    if (xl == xr)
        return;
    if (xl > xr) {
        std::swap(xl, xr);
        std::swap(leftX, rightX);
        std::swap(leftIz, rightIz);
        std::swap(leftSz, rightSz);
        std::swap(leftTz, rightTz);
    }
    const double dx = rightX - leftX;
    if (!(dx >= kMinSpanWidth))
        return;
    if (xr < 0 || xl >= m_width)
        return;
    const QuadValues step { 1.0, (rightIz - leftIz) / dx, (rightSz - leftSz) / dx, (rightTz - leftTz) / dx };
    // Each value is taken at the centre of the first pixel.
    QuadValues value { double(xl), leftIz, leftSz, leftTz };
    value.Add(step, double(xl) - leftX);
    value.x = double(xl);
    if (xl < 0) {
        value.Add(step, double(-xl));
        xl = 0;
    }
    const int64_t last = std::min<int64_t>(xr, m_width - 1);
    const double w1 = texture.width - 1;
    const double h1 = texture.height - 1;
    const uint32_t* texels = texture.pixels.data();
    auto texel
        = [&](int column, int line) { return texels[size_t(line) * size_t(texture.width) + size_t(column)]; };
    uint32_t* out = m_output + size_t(row) * size_t(m_stride);
    for (int64_t x = xl; x <= last; ++x, value.Add(step, 1.0)) {
        const double depth = std::trunc(1.0 / value.iz + 0.5);
        if (!(depth - kNearCut > kMinSpanWidth))
            break;
        double s = value.sz / value.iz;
        double t = value.tz / value.iz;
        s = !(s > 0.0) ? 0.0 : std::min(s, w1);
        t = !(t > 0.0) ? 0.0 : std::min(t, h1);
        const int s1 = int(std::min(s + 1.0, w1));
        const int t1 = int(std::min(t + 1.0, h1));
        const int i = int(s);
        const int j = int(t);
        const double ws = 1.0 - (s - i);
        const double wt = 1.0 - (t - j);
        const uint32_t below = LerpColour(texel(i, t1), texel(s1, t1), ws);
        const uint32_t above = LerpColour(texel(i, j), texel(s1, j), ws);
        out[x] = BlendOver(out[x], LerpColour(above, below, wt));
    }
}
