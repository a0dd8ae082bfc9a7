#pragma once

// The 3D rotate and 3D shadow effects: the visible box of an image, with a
// transparent border of kQuadBorder pixels, becomes one textured quad of the
// software renderer, is turned and placed, rendered in perspective and
// written back into the image (rotate) or composited with it as a shadow.

#include "effects/render3d/Scene3d.h"
#include "image/PaintDib.h"

#include <string>

constexpr const char* k3DRotateSection = "Effect 3D rotate dialog";
constexpr const char* k3DShadowSection = "Effect 3D shadow dialog";
constexpr int kQuadBorder = 20;
constexpr int kAngleMax = 180;
constexpr int kOffsetMax = 100;
constexpr int kZoomMin = 50;
constexpr int kZoomMax = 150;

// The placement sliders both dialogs share.
struct S3DPlacement
{
    int angleX = 0, angleY = 0, angleZ = 0;
    int posX = 0, posY = 0; // rotate: percent of half the picture; shadow: pixels
    int zoom = 100; // percent
    int perspective = 90; // 0 (weakest) .. 100 (strongest)
};

// The "XP Style" preset of the rotate dialog.
constexpr S3DPlacement kXpStylePlacement { 0, -15, 0, 0, 100, 90, 95 };

enum class EShadowPosition { Front = 0, Center = 1, Rear = 2 };

struct S3DShadowValues
{
    S3DPlacement placement { -100, 0, 0, 0, 0, 100, 90 };
    int blur = 20; // 0..100
    int transparency = 40; // percent
    COLORREF color = 0;
    bool outside = true; // the shadow lies behind the image, not over it
    EShadowPosition position = EShadowPosition::Front;
};

// The dialogs' settings, in their section or, under a preset name, in the
// section's subkey of that name ("Effect 3D rotate dialog\\name").
S3DPlacement Read3DRotateValues(const std::string& preset = {});
void Write3DRotateValues(const S3DPlacement& values, const std::string& preset = {});
S3DShadowValues Read3DShadowValues(const std::string& preset = {});
void Write3DShadowValues(const S3DShadowValues& values, const std::string& preset = {});

// The bounding box of the visible pixels inside the clip rectangle, inclusive.
// With none visible, min lies past max.
struct SVisibleBox
{
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
    int HalfWidth() const { return (maxX - minX) / 2; }
    int HalfHeight() const { return (maxY - minY) / 2; }
};

SVisibleBox VisibleBox(const CDib& image);

// One image's scene, built once from the image as it was when the effect
// started; every render starts from that copy.
class C3DImageScene
{
public:
    // False when the image has no pixels or the scene cannot be set up.
    bool Create(const CDib& source);
    bool HasTexture() const { return m_scene.Textures().size() > 0; }

    // Object 0: a quad as large as the texture, drawn from either side.
    void BuildQuad();
    // The visible box as it is, in a transparent border.
    void BuildTexture();
    // The visible box's silhouette in the shadow colour, softened by blur.
    void BuildShadowTexture(COLORREF color, int blur);

    // Renders the turned quad into target (the source's size), which it replaces.
    void RenderRotated(const S3DPlacement& placement, CDib& target);
    // Renders the tilted silhouette and composites it with the copy into target.
    void RenderShadow(const S3DShadowValues& values, CDib& target);

    const C3DScene& Scene() const { return m_scene; }
    const SVisibleBox& Box() const { return m_box; }

private:
    void PlaceForView(const S3DPlacement& placement, double& depth);
    void SetTexture(const CDib& texture);

    C3DScene m_scene;
    CPaintDib m_copy;
    CPaintDib m_target;
    SVisibleBox m_box;
};
