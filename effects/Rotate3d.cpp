/*
 * Builds and renders the 3D rotate and 3D shadow effects for one image. Create measures the
 * visible box, keeps a copy of the source and hands the scene m_target's pixels to draw into.
 * BuildQuad and then BuildTexture or BuildShadowTexture must run before a render, because both
 * renders return at once while there is no texture. Each render sets the projection and resets
 * object 0, then turns and moves it and draws into m_target. Rotate copies that result out, and
 * shadow composites it with the copy. Settings are stored per dialog section, optionally under a
 * preset subkey.
 */
#include "effects/Rotate3d.h"

#include "image/ColorValue.h"
#include "image/TwoPassScale.h"
#include "platform/AppProfile.h"

#include <algorithm>
#include <cmath>

namespace {

bool InClip(const CDib& image, int x, int y)
{
    const RECT& clip = image.m_clipRect;
    // The right and bottom edges of the clip rectangle are exclusive.
    return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
}

uint32_t PixelOf(const CDib& image, int x, int y)
{
    return image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)];
}

std::string SectionOf(const char* dialogSection, const std::string& preset)
{
    // An empty preset gives the dialog section itself; preset "a" gives the section name followed
    // by a backslash and "a".
    return preset.empty() ? std::string(dialogSection) : std::string(dialogSection) + "\\" + preset;
}

S3DPlacement ReadPlacement(const std::string& section, const S3DPlacement& defaults)
{
    const auto read = [&section](const char* key, int fallback, int min, int max) {
        return ReadProfileInt(section, key, fallback, min, max);
    };
    // Angles are bounded to ±kAngleMax, positions to ±kOffsetMax, zoom to kZoomMin..kZoomMax and
    // perspective to 0..100.
    return { read("Angle X", defaults.angleX, -kAngleMax, kAngleMax),
        read("Angle Y", defaults.angleY, -kAngleMax, kAngleMax),
        read("Angle Z", defaults.angleZ, -kAngleMax, kAngleMax), read("Pos X", defaults.posX, -kOffsetMax, kOffsetMax),
        read("Pos Y", defaults.posY, -kOffsetMax, kOffsetMax), read("Zoom", defaults.zoom, kZoomMin, kZoomMax),
        read("Perspective", defaults.perspective, 0, 100) };
}

void WritePlacement(const std::string& section, const S3DPlacement& values)
{
    WriteProfileInt(section, "Angle X", values.angleX);
    WriteProfileInt(section, "Angle Y", values.angleY);
    WriteProfileInt(section, "Angle Z", values.angleZ);
    WriteProfileInt(section, "Pos X", values.posX);
    WriteProfileInt(section, "Pos Y", values.posY);
    WriteProfileInt(section, "Perspective", values.perspective);
    WriteProfileInt(section, "Zoom", values.zoom);
}

} // namespace

S3DPlacement Read3DRotateValues(const std::string& preset)
{
    // A fresh S3DPlacement supplies the fallbacks, so the rotate dialog's defaults are all zero
    // angles.
    return ReadPlacement(SectionOf(k3DRotateSection, preset), {});
}

void Write3DRotateValues(const S3DPlacement& values, const std::string& preset)
{
    WritePlacement(SectionOf(k3DRotateSection, preset), values);
}

S3DShadowValues Read3DShadowValues(const std::string& preset)
{
    const std::string section = SectionOf(k3DShadowSection, preset);
    S3DShadowValues values;
    // The shadow's own placement defaults, such as angle X -100, serve as the fallbacks here, not
    // the rotate ones.
    values.placement = ReadPlacement(section, values.placement);
    values.blur = ReadProfileInt(section, "Blur", values.blur, 0, 100);
    values.transparency = ReadProfileInt(section, "Transparency", values.transparency, 0, 100);
    values.color = ReadProfileColour(section, "Color", values.color);
    values.outside = ReadProfileFlag(section, "Outside", values.outside);
    // The stored position is bounded to 0..2, the three enum values.
    values.position = EShadowPosition(ReadProfileInt(section, "Shadow Position", int(values.position), 0, 2));
    return values;
}

void Write3DShadowValues(const S3DShadowValues& values, const std::string& preset)
{
    const std::string section = SectionOf(k3DShadowSection, preset);
    WriteProfileInt(section, "Blur", values.blur);
    WriteProfileInt(section, "Transparency", values.transparency);
    WritePlacement(section, values.placement);
    // Only the RGB bits of the colour are stored.
    WriteProfileInt(section, "Color", int(values.color & 0x00FFFFFF));
    WriteProfileInt(section, "Outside", values.outside ? 1 : 0);
    WriteProfileInt(section, "Shadow Position", int(values.position));
}

SVisibleBox VisibleBox(const CDib& image)
{
    // The box starts with min at the far corner and max at 0, so any visible pixel pulls them in.
    // For a 100 x 50 image it starts as min (99, 49) and max (0, 0).
    SVisibleBox box { image.GetWidth() - 1, image.GetHeight() - 1, 0, 0 };
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (InClip(image, x, y) && PixelOf(image, x, y) >> 24 != 0) {
                box.minX = std::min(box.minX, x);
                box.minY = std::min(box.minY, y);
                box.maxX = std::max(box.maxX, x);
                box.maxY = std::max(box.maxY, y);
            }
    return box;
}

bool C3DImageScene::Create(const CDib& source)
{
    if (!source.GetPixels() || source.GetWidth() < 1 || source.GetHeight() < 1)
        return false;
    // The box is measured before the copy is made, and it sets the quad and texture sizes for
    // every later build.
    m_box = VisibleBox(source);
    if (!m_copy.Create(source.GetWidth(), source.GetHeight(), true) || !source.CopyTo(&m_copy))
        return false;
    if (!m_target.Create(source.GetWidth(), source.GetHeight(), true))
        return false;
    // The scene receives m_target's buffer and stride, and each render reads its result back from
    // m_target.
    if (!m_scene.Create(m_target.GetWidth(), m_target.GetHeight(), m_target.GetPixels(), m_target.GetStride()))
        return false;
    // RenderRotated replaces this centre, while RenderShadow keeps it.
    m_scene.centreX = (m_box.minX + m_box.maxX) * 0.5;
    m_scene.centreY = (m_box.minY + m_box.maxY) * 0.5;
    // The larger side is the reference: a 640 x 480 image gives 640.
    m_scene.referenceSize = std::max(m_copy.GetWidth(), m_copy.GetHeight());
    m_scene.projectionScale = m_scene.referenceSize;
    return true;
}

void C3DImageScene::BuildQuad()
{
    // Both renders address the quad as object 0.
    m_scene.RemoveObject(0);
    m_scene.AddObject(render3d::kKindTexturedQuad, 0x7F000000);
    const int object = int(m_scene.Objects().size()) - 1;
    const double hw = (m_box.Width() + 2 * kQuadBorder) * 0.5;
    const double hh = (m_box.Height() + 2 * kQuadBorder) * 0.5;
    // The half extents are rounded to whole units. A texture width of 141 gives hw 70.5, left -71
    // and right 70; a width of 140 gives hw 70, left -70 and right 69.
    const double left = -std::trunc(hw + 0.5), right = std::trunc(hw - 0.5);
    const double top = -std::trunc(hh + 0.5), bottom = std::trunc(hh - 0.5);
    // Each corner holds x, y and then the texture coordinates s and t in 0..1, with t 1 on the
    // bottom edge.
    const double corners[4][4] = { { left, bottom, 0, 1 }, { right, bottom, 1, 1 }, { right, top, 1, 0 },
        { left, top, 0, 0 } };
    for (const auto& c : corners) {
        CNode3D node;
        node.x = c[0];
        node.y = c[1];
        node.s = c[2];
        node.t = c[3];
        m_scene.AddNode(object, node);
    }
    // Both windings: the quad shows from either side.
    m_scene.AddRect(object, 0, 1, 2, 3);
    m_scene.AddRect(object, 0, 3, 2, 1);
}

void C3DImageScene::SetTexture(const CDib& texture)
{
    m_scene.RemoveTexture(0);
    m_scene.AddTexture(texture.GetWidth(), texture.GetHeight(), texture.GetPixels(), texture.GetStride());
}

void C3DImageScene::BuildTexture()
{
    CPaintDib texture;
    // The texture is the box plus kQuadBorder on each side, the same size BuildQuad uses for the
    // quad, so the two agree only while m_box is unchanged.
    texture.Create(m_box.Width() + 2 * kQuadBorder, m_box.Height() + 2 * kQuadBorder, true);
    for (int x = m_box.minX; x <= m_box.maxX; ++x)
        for (int y = m_box.minY; y <= m_box.maxY; ++y)
            texture.SetPixel(x - m_box.minX + kQuadBorder, y - m_box.minY + kQuadBorder,
                InClip(m_copy, x, y) ? PixelOf(m_copy, x, y) : 0);
    SetTexture(texture);
}

void C3DImageScene::BuildShadowTexture(COLORREF color, int blur)
{
    CPaintDib silhouette;
    silhouette.Create(m_box.Width() + 2 * kQuadBorder, m_box.Height() + 2 * kQuadBorder, true);
    // The COLORREF is converted to the pixel word's channel order.
    const uint32_t shade = SwapRedBlue(color);
    for (int x = m_box.minX; x <= m_box.maxX; ++x)
        for (int y = m_box.minY; y <= m_box.maxY; ++y) {
            const uint32_t p = InClip(m_copy, x, y) ? PixelOf(m_copy, x, y) : 0;
            // Each pixel keeps the source's alpha and takes the shade colour, which gives a
            // one-colour silhouette.
            silhouette.SetPixel(x - m_box.minX + kQuadBorder, y - m_box.minY + kQuadBorder, (p & 0xFF000000) | shade);
        }
    // A blur of 0 or below uses the hard silhouette as it is.
    if (blur <= 0) {
        SetTexture(silhouette);
        return;
    }
    CPaintDib softened;
    softened.Create(silhouette.GetWidth(), silhouette.GetHeight(), true);
    // blur / 5 is passed to a bilinear resample into a target of the same size, so blur 20 gives
    // 4.0.
    silhouette.ResampleTo(&softened, blur / 5.0, -1, -1, -1, -1, false, kResampleBilinear);
    SetTexture(softened);
}

void C3DImageScene::PlaceForView(const S3DPlacement& placement, double& depth)
{
    // Perspective 100 gives k 0, 90 gives 50 and 0 gives 500. With referenceSize 640 and zoom 100,
    // perspective 90 gives a projectionScale of 690 and a depth of 690; zoom 150 raises the scale
    // to 1035.
    const int k = 5 * (100 - placement.perspective);
    m_scene.projectionScale = (k + m_scene.referenceSize) * placement.zoom / 100.0;
    // Object 0's placement is reset before the turns and moves that follow, which each render
    // applies afresh.
    m_scene.ResetObjectPlacement(0);
    depth = k + m_scene.referenceSize;
}

void C3DImageScene::RenderRotated(const S3DPlacement& placement, CDib& target)
{
    if (!HasTexture())
        return;
    double depth = 0;
    PlaceForView(placement, depth);
    // The x and y turns go in one call, and the z turn follows in a separate call.
    m_scene.RotateObject(0, placement.angleX, placement.angleY, 0);
    m_scene.RotateObject(0, 0, 0, placement.angleZ);
    const int w = m_target.GetWidth(), h = m_target.GetHeight();
    // posX is a percent of half the target width: width 640 and posX 50 give 50 * 320 / 100 = 160.
    const int px = placement.posX * int(w * 0.5) / 100;
    const int py = placement.posY * int(h * 0.5) / 100;
    m_scene.TransformObject(0, px, py, depth);
    // With width 640 and px 160, the centre becomes 320 - 0.5 - 160 = 159.5.
    m_scene.centreX = w * 0.5 - 0.5 - px;
    m_scene.centreY = h * 0.5 - 0.5 - py;
    m_scene.Render();
    m_target.CopyTo(&target);
}

void C3DImageScene::RenderShadow(const S3DShadowValues& values, CDib& target)
{
    if (!HasTexture())
        return;
    const S3DPlacement& p = values.placement;
    double depth = 0;
    PlaceForView(p, depth);
    // The signs come from the original angles, before the Rear case flips them.
    int ax = p.angleX, ay = p.angleY;
    const bool nx = ax < 0, ny = ay < 0, nz = p.angleZ < 0;
    const double hx = m_box.HalfWidth(), hy = m_box.HalfHeight();
    const bool aboutEdge = values.position != EShadowPosition::Center;
    // Rear mirrors the x and y turns.
    if (values.position == EShadowPosition::Rear) {
        ax = -ax;
        ay = -ay;
    }
    // The turns about x and y keep one edge of the visible box in place, the
    // turn about z the middle of a side edge.
    if (aboutEdge)
        m_scene.TransformObject(0, ny ? -hx : hx, nx ? -hy : hy, 0);
    m_scene.RotateObject(0, ax, ay, 0);
    if (aboutEdge) {
        // This moves back past the x/y pivot by the opposite offset, then out to the z pivot at
        // the middle of a side edge.
        m_scene.TransformObject(0, ny ? hx : -hx, nx ? hy : -hy, 0);
        m_scene.TransformObject(0, nz ? hx : -hx, 0, 0);
    }
    m_scene.RotateObject(0, 0, 0, p.angleZ);
    if (aboutEdge)
        m_scene.TransformObject(0, nz ? -hx : hx, 0, 0);
    // Shadow positions are taken in pixels, not as the percent RenderRotated uses.
    m_scene.TransformObject(0, p.posX, p.posY, depth);
    m_scene.Render();

    target.Fill(0);
    // Transparency 40 gives (60 * 255) / 100 = 153.
    const int alpha = (100 - std::clamp(values.transparency, 0, 100)) * 255 / 100;
    // The order of the two blends decides whether the shadow or the image lies on top.
    if (values.outside) {
        target.AlphaBlendOpacity(&m_target, alpha);
        target.AlphaBlendOpacity(&m_copy, 255);
    } else {
        target.AlphaBlendOpacity(&m_copy, 255);
        target.AlphaBlendOpacity(&m_target, alpha);
    }
}
