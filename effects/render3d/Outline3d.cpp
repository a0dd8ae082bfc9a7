// Kind 1: black anti-aliased outlines, blended over the output without depth.

#include "effects/render3d/ColourBlend3d.h"
#include "effects/render3d/Scene3d.h"
#include "effects/render3d/SmoothLine3d.h"

#include <algorithm>

using namespace render3d;

bool C3DScene::DrawTriangleOutline(const CObject3D& o, const CTriangle3D& triangle)
{
    // A bad index returns false before any line is drawn, so the output is left as it was.
    if (!IndexesInside({ triangle.a, triangle.b, triangle.c }, o.nodes.size()))
        return false;
    const auto& n = o.nodes;
    DrawSmoothLine(n[size_t(triangle.a)], n[size_t(triangle.b)], o.colour);
    DrawSmoothLine(n[size_t(triangle.b)], n[size_t(triangle.c)], o.colour);
    DrawSmoothLine(n[size_t(triangle.a)], n[size_t(triangle.c)], o.colour);
    return true;
}

bool C3DScene::DrawQuadOutline(const CObject3D& o, const CRect3D& rect)
{
    // All four corners are checked here because AddRect checks only a, b and c.
    if (!IndexesInside({ rect.a, rect.b, rect.c, rect.d }, o.nodes.size()))
        return false;
    const auto& n = o.nodes;
    DrawSmoothLine(n[size_t(rect.a)], n[size_t(rect.b)], o.colour);
    DrawSmoothLine(n[size_t(rect.b)], n[size_t(rect.c)], o.colour);
    DrawSmoothLine(n[size_t(rect.c)], n[size_t(rect.d)], o.colour);
    DrawSmoothLine(n[size_t(rect.a)], n[size_t(rect.d)], o.colour);
    return true;
}

void C3DScene::BlendPixel(int64_t x, int64_t y, uint32_t colour)
{
    // Clipping is against the width, not the stride, so the padding words at the end of each row
    // are never blended.
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return;
    // Row y starts y x stride words into the owner's buffer.
    uint32_t& pixel = m_output[size_t(y) * size_t(m_stride) + size_t(x)];
    pixel = BlendOver(pixel, colour);
}

void C3DScene::DrawSmoothLine(const CNode3D& node1, const CNode3D& node2, uint32_t colour)
{
    // Only the colour's alpha counts: outlines are black.
    const int64_t alpha = (colour >> 24) != 0 ? int64_t(colour >> 24) : 255;
    WalkSmoothLine(node1.screenX, node1.screenY, node2.screenX, node2.screenY, m_width, m_height,
        [&](int64_t x, int64_t y, int64_t weight) {
            // The weight is scaled by the alpha and written as the alpha byte of a word whose
            // colour bytes are 0; for example, weight 200 with a colour alpha of 128 gives 200 x
            // 128 / 255 = 100. A colour alpha of 0, as in the default object colour, counts as
            // 255.
            BlendPixel(x, y, uint32_t(std::clamp<int64_t>(weight * alpha / 255, 0, 255)) << 24);
        });
}
