// Lighting through tables. A surface point is known by the x and y of its
// view-space normal scaled to -255..255 (its light-map coordinates);
// everything else comes from 256 x 256 tables, so that shading a pixel costs
// a table read or two instead of vector arithmetic.

#include "effects/render3d/ColourBlend3d.h"
#include "effects/render3d/Scene3d.h"

#include <cmath>
#include <cstdlib>

using namespace render3d;

namespace {

constexpr int kLevels = 256;

// Entry of a light-map coordinate: halving toward zero, so -1, 0 and 1 share
// the centre entry. Coordinates beyond -255..255 (an interpolated -256 comes
// from a normal component of exactly -1) read the nearest edge entry.
size_t TablePosition(int v)
{
    return size_t(ClampIndex(v / 2 + 127, 0, kTableSize));
}

int ClampLevel(int64_t level)
{
    return int(ClampIndex<int64_t>(level, 0, kLevels));
}

} // namespace

void C3DScene::BuildLightMap()
{
    for (int i = 0; i < kTableSize; ++i)
        for (int j = 0; j < kTableSize; ++j) {
            const double a = (i - 127) / 127.0;
            const double b = (j - 127) / 127.0;
            const double height = (1.0 - std::sqrt(a * a + b * b)) * 255.0;
            m_tables->lightMap[size_t(i)][size_t(j)] = ClampLevel(TruncSaturate(height, 1 << 20));
        }
}

void C3DScene::BuildBlendTable()
{
    // The top p levels run every colour towards white; below them a colour
    // darkens evenly to black at level 0.
    const int p = m_highlightWidth;
    for (int i = 0; i < kLevels; ++i)
        for (int c = 0; c < kLevels; ++c)
            m_tables->blend[size_t(i)][size_t(c)]
                = i < 255 - p ? (i * c) / (255 - p) : i + ((255 - i) * (c + p - 255)) / p;
}

void C3DScene::SetHighlight(int width)
{
    // A width of 0 would divide by zero; one above 255 would reach outside
    // the table.
    m_highlightWidth = width < 1 ? 1 : (width > 255 ? 255 : width);
    BuildBlendTable();
}

bool C3DScene::SetReflectionMap(std::span<const uint32_t> pixels)
{
    if (pixels.size() < size_t(kTableSize) * kTableSize)
        return false;
    for (size_t y = 0; y < size_t(kTableSize); ++y)
        for (size_t x = 0; x < size_t(kTableSize); ++x)
            m_tables->reflection[x][y] = GreyLevel(pixels[y * kTableSize + x]);
    return true;
}

void C3DScene::PrecomputeShading()
{
    for (int y = -255; y <= 255; y += 2)
        for (int x = -255; x <= 255; x += 2) {
            const size_t i = size_t((x + 255) / 2);
            const size_t j = size_t((y + 255) / 2);
            m_tables->precomputedLight[i][j] = LightAtComputed(x, y);
            m_tables->precomputedShade[i][j] = ReflectLightComputed(x, y);
        }
    m_precomputed = true;
}

int C3DScene::LightAt(int x, int y) const
{
    if (m_precomputed)
        return m_tables->precomputedLight[TablePosition(x)][TablePosition(y)];
    return LightAtComputed(x, y);
}

int C3DScene::LightAtComputed(int x, int y) const
{
    const double h = m_tables->lightMap[TablePosition(x)][TablePosition(y)];
    int64_t level = ambient;
    for (const CLight3D& light : m_lights) {
        if (light.kind != 1)
            continue;
        // A light adds only where the surface faces against the direction in
        // which it travels; head-on, a light of intensity I adds about I.
        const double d = x * light.viewDirection.x + y * light.viewDirection.y + h * light.viewDirection.z;
        if (d < 0.0) {
            const int64_t strength = std::llabs(TruncSaturate(d, INT32_MAX)) * light.intensity;
            level += ClampLevel(strength >> 16);
        }
    }
    return ClampLevel(level);
}

int C3DScene::LightForNormal(double nx, double ny, double /*nz*/) const
{
    return LightAt(int(TruncSaturate(nx * 255.0, 1 << 20)), int(TruncSaturate(ny * 255.0, 1 << 20)));
}

int C3DScene::ReflectLight(int x, int y) const
{
    if (m_precomputed)
        return m_tables->precomputedShade[TablePosition(x)][TablePosition(y)];
    return ReflectLightComputed(x, y);
}

int C3DScene::ReflectLightComputed(int x, int y) const
{
    const int64_t grey = m_tables->reflection[TablePosition(x)][TablePosition(y)];
    const int64_t light = LightAtComputed(x, y);
    // The ambient level counts twice: once inside the light, once here.
    return ClampLevel(ambient + (light * reflectionStrength * grey) / 65536);
}

uint32_t C3DScene::ShadeColour(uint32_t colour, int level) const
{
    const auto& row = m_tables->blend[size_t(ClampIndex(level, 0, kLevels))];
    return MakeOpaqueColour(uint32_t(row[(colour >> 16) & 0xFF]), uint32_t(row[(colour >> 8) & 0xFF]),
        uint32_t(row[colour & 0xFF]));
}
