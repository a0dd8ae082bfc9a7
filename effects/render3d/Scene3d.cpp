/*
 * Sets up a scene and builds its contents. Create sizes the depth buffer to match the owner's
 * output, resets the settings, and rebuilds the tables. The Add calls then append objects, nodes,
 * faces, lights and textures, checking every index with IndexesInside. Each face stores a normal
 * taken from its first three corners when it is added. ComputeNodeNormals sums these normals over
 * the triangles at each node, so an object needs its nodes before its faces, and its faces before
 * its node normals.
 */
#include "effects/render3d/Scene3d.h"

#include <algorithm>
#include <new>

using namespace render3d;

namespace {

// Output and depth buffers are addressed with 32-bit word counts.
constexpr int64_t kMaxBufferWords = int64_t(1) << 30;

} // namespace

C3DScene::C3DScene()
    : m_tables(std::make_unique<Tables>())
{
}

C3DScene::~C3DScene() = default;

bool C3DScene::Create(int width, int height, uint32_t* output, int stride)
{
    // The product is formed in 64 bits so that large sizes cannot overflow an int. For example,
    // stride 1024 with 1048576 rows is exactly 2^30 words and is still accepted.
    if (width < 0 || height < 0 || stride < width || int64_t(stride) * height > kMaxBufferWords)
        return false;
    const size_t words = size_t(stride) * size_t(height);
    // A zero-sized buffer may be null because nothing is ever written to it.
    if (words > 0 && output == nullptr)
        return false;
    try {
        // The depth buffer is built in a local and swapped in, so a failed allocation leaves the
        // earlier buffer and settings untouched.
        std::vector<int32_t> depth(words, kEmptyDepth);
        m_depth.swap(depth);
    } catch (const std::bad_alloc&) {
        return false;
    }
    progress = nullptr;
    m_output = output;
    m_stride = stride;
    m_width = width;
    m_height = height;
    projectionScale = 1.0;
    ambient = 50;
    m_highlightWidth = 80;
    reflectionStrength = 255;
    m_precomputed = false;
    centreX = width * 0.5;
    centreY = height * 0.5;
    background = 0;
    // This must follow the swap, since Clear counts words from m_depth. The tables come after
    // m_highlightWidth is reset, because BuildBlendTable reads it.
    Clear();
    BuildLightMap();
    BuildBlendTable();
    BuildSinCosTables();
    return true;
}

void C3DScene::Clear()
{
    // The whole stride x height block is filled, padding included.
    std::fill_n(m_output, m_depth.size(), background);
    std::fill(m_depth.begin(), m_depth.end(), kEmptyDepth);
}

CObject3D* C3DScene::FindObject(int object)
{
    return IndexesInside({ object }, m_objects.size()) ? &m_objects[size_t(object)] : nullptr;
}

void C3DScene::AddObject(int kind, uint32_t colour)
{
    CObject3D& o = m_objects.emplace_back();
    o.kind = kind;
    o.colour = colour;
}

bool C3DScene::AddNode(int object, const CNode3D& node)
{
    CObject3D* o = FindObject(object);
    if (!o)
        return false;
    CNode3D n = node;
    const Vector3 normal = Normalize({ n.nx, n.ny, n.nz });
    n.nx = normal.x;
    n.ny = normal.y;
    n.nz = normal.z;
    o->nodes.push_back(n);
    return true;
}

bool C3DScene::AddPoint(int object, double x, double y, double z)
{
    CNode3D n;
    n.x = x;
    n.y = y;
    n.z = z;
    n.depth = 0.0;
    return AddNode(object, n);
}

namespace {

Vector3 NodePosition(const CNode3D& n)
{
    return { n.x, n.y, n.z };
}

Vector3 NodesNormal(const std::vector<CNode3D>& nodes, int a, int b, int c)
{
    return FaceNormal(
        NodePosition(nodes[size_t(a)]), NodePosition(nodes[size_t(b)]), NodePosition(nodes[size_t(c)]));
}

} // namespace

bool C3DScene::AddTriangle(int object, int a, int b, int c)
{
    CObject3D* o = FindObject(object);
    if (!o)
        return false;
    if (!IndexesInside({ a, b, c }, o->nodes.size()))
        return false;
    // The normal is fixed here; moving the nodes later does not change it.
    o->triangles.push_back({ a, b, c, NodesNormal(o->nodes, a, b, c) });
    return true;
}

bool C3DScene::AddRect(int object, int a, int b, int c, int d)
{
    CObject3D* o = FindObject(object);
    if (!o)
        return false;
    if (!IndexesInside({ a, b, c }, o->nodes.size()))
        return false;
    o->rects.push_back({ a, b, c, d, NodesNormal(o->nodes, a, b, c) });
    return true;
}

void C3DScene::AddLight(double x, double y, double z, int kind, int intensity)
{
    Vector3 direction { x, y, z };
    // Only kind-1 lights are made unit length. Scaled by 255, a head-on surface gives a dot
    // product near -65025, and with intensity 255 lighting adds 65025 x 255 >> 16 = 253.
    if (kind == 1)
        direction = Normalize(direction);
    CLight3D light;
    light.direction = { direction.x * 255.0, direction.y * 255.0, direction.z * 255.0 };
    // The view direction starts equal to the scene direction until a render rewrites it.
    light.viewDirection = light.direction;
    light.kind = kind;
    light.intensity = intensity;
    m_lights.push_back(light);
}

bool C3DScene::AddTexture(int width, int height, const uint32_t* pixels, int stride)
{
    // An empty texture would leave nothing to sample: texel lookups wrap by
    // the texture's size.
    if (width <= 0 || height <= 0 || stride < width || pixels == nullptr
        || int64_t(width) * height > kMaxBufferWords)
        return false;
    try {
        CTexture3D texture;
        texture.width = width;
        texture.height = height;
        texture.pixels.resize(size_t(width) * size_t(height));
        for (int row = 0; row < height; ++row)
            std::copy_n(pixels + size_t(row) * size_t(stride), size_t(width),
                texture.pixels.begin() + ptrdiff_t(row) * width);
        m_textures.push_back(std::move(texture));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool C3DScene::RemoveObject(int index)
{
    if (!IndexesInside({ index }, m_objects.size()))
        return false;
    // Later objects move down one index, so callers holding their indexes must adjust.
    m_objects.erase(m_objects.begin() + index);
    return true;
}

bool C3DScene::RemoveTexture(int index)
{
    if (!IndexesInside({ index }, m_textures.size()))
        return false;
    // Later textures shift down one index. An object still naming an index past the end makes its
    // textured faces fail when drawn.
    m_textures.erase(m_textures.begin() + index);
    return true;
}

bool C3DScene::ComputeNodeNormals(int object)
{
    CObject3D* o = FindObject(object);
    if (!o)
        return false;
    for (size_t k = 0; k < o->nodes.size(); ++k) {
        Vector3 sum;
        // Only triangles contribute; rects add nothing to node normals. The cost grows as nodes x
        // triangles.
        for (const CTriangle3D& t : o->triangles)
            if (size_t(t.a) == k || size_t(t.b) == k || size_t(t.c) == k) {
                sum.x += t.normal.x;
                sum.y += t.normal.y;
                sum.z += t.normal.z;
            }
        const Vector3 n = Normalize(sum);
        o->nodes[k].nx = n.x;
        o->nodes[k].ny = n.y;
        o->nodes[k].nz = n.z;
    }
    return true;
}
