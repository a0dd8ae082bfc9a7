#pragma once

// C3DScene: a small software renderer for scenes of flat polygons. Objects are
// made of nodes (corner points) joined by triangles or four-cornered faces;
// directional lights and textures complete a scene. It draws into a 32-bit
// colour-word buffer that its owner keeps, with a depth buffer of its own,
// through integer scanline rasterisers and fixed 256 x 256 lighting and colour
// tables. Everything a render needs is allocated by Create and by the building
// calls, so a render allocates nothing.
//
// Faces refer to nodes, and textured faces to textures, by index. A building
// call given an index outside its array changes nothing and returns false; a
// face whose indexes went bad by the time it is drawn ends the render there,
// keeping what was drawn before it, and Render says so by returning false.
// Nothing here throws for a bad index.

#include "effects/render3d/Matrix3d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace render3d {

// How an object's faces are drawn.
constexpr int kKindOutline = 1; // black smooth lines along the edges
constexpr int kKindFlat = 2; // one light value per face
constexpr int kKindGouraud = 3; // light at each corner, interpolated
constexpr int kKindLit = 4; // light looked up per pixel
constexpr int kKindReflect = 5; // light and reflection map per pixel
constexpr int kKindGouraudTextured = 6; // kinds 3 to 5 applied to the texture
constexpr int kKindLitTextured = 7;
constexpr int kKindReflectTextured = 8;
constexpr int kKindTexturedQuad = 9; // perspective-correct textured four-cornered faces

// Depth buffer: smaller is nearer; an empty entry lies behind every face.
constexpr int32_t kEmptyDepth = 65536000;

constexpr int kTableSize = 256;

struct ScanValues; // the values a scanline triangle carries along its edges

// Whether every index lies in 0..count - 1.
inline bool IndexesInside(std::initializer_list<int> indexes, size_t count)
{
    for (int index : indexes)
        if (index < 0 || size_t(index) >= count)
            return false;
    return true;
}

} // namespace render3d

struct CNode3D
{
    double x = 0.0, y = 0.0, z = 0.0; // position in object space
    double nx = 0.0, ny = 0.0, nz = 1.0; // normal, unit length once added
    // Written by every render. The view normal's x and y, scaled to
    // -255..255, are the node's light-map coordinates.
    double viewNx = 0.0, viewNy = 0.0, viewNz = 0.0;
    int screenX = 0, screenY = 0;
    double depth = 1.0; // view-space z, at least 1
    double s = 0.0, t = 0.0; // texture coordinates, 0..1 across the texture
};

struct CTriangle3D
{
    int a = 0, b = 0, c = 0;
    render3d::Vector3 normal; // face normal when the triangle was added
};

// Corners run a, b, c, d around the face.
struct CRect3D
{
    int a = 0, b = 0, c = 0, d = 0;
    render3d::Vector3 normal;
};

struct CLight3D
{
    render3d::Vector3 direction; // times 255
    render3d::Vector3 viewDirection; // written by every render
    int kind = 1; // only kind 1, a directional light, lights anything
    int intensity = 0; // 0..255: what the light adds meeting a surface head-on
};

struct CTexture3D
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // rows of width words, row 0 first
};

struct CObject3D
{
    int kind = render3d::kKindOutline;
    uint32_t colour = 0x00FFFFFF; // kinds 2 to 5 use it whole, kind 1 only its alpha
    std::vector<CRect3D> rects;
    std::vector<CTriangle3D> triangles;
    std::vector<CNode3D> nodes;
    int texture = 0; // index into the scene's textures, kinds 6 to 9
    render3d::Matrix4 placement; // object to scene
    render3d::Matrix4 view; // scene matrix x placement, written by every render
};

class C3DScene
{
public:
    using ProgressCallback = void (*)(int done, int total);
    using Table = std::array<std::array<int32_t, render3d::kTableSize>, render3d::kTableSize>;

    C3DScene();
    ~C3DScene();
    C3DScene(const C3DScene&) = delete;
    C3DScene& operator=(const C3DScene&) = delete;

    // Set-up for one output buffer of stride x height words (row 0 first),
    // which the owner keeps valid while the scene renders into it. False,
    // nothing changed, when the sizes are negative or do not fit together, or
    // the buffers cannot be had.
    bool Create(int width, int height, uint32_t* output, int stride);
    // The output takes the background colour, the depth buffer is emptied.
    void Clear();

    // Building. The new object is the last; callers address it as count - 1.
    void AddObject(int kind, uint32_t colour);
    bool AddNode(int object, const CNode3D& node);
    bool AddPoint(int object, double x, double y, double z);
    bool AddTriangle(int object, int a, int b, int c);
    // The fourth corner is checked when the face is drawn: nodes may follow.
    bool AddRect(int object, int a, int b, int c, int d);
    void AddLight(double x, double y, double z, int kind, int intensity);
    // The scene keeps its own copy of width x height words; source rows lie
    // stride words apart.
    bool AddTexture(int width, int height, const uint32_t* pixels, int stride);
    // A negative index is refused; one at or beyond the count changes nothing.
    bool RemoveObject(int index);
    bool RemoveTexture(int index);
    bool ComputeNodeNormals(int object);
    // A height field over -1..1 from columns x rows heights given row by row.
    bool AddGridObject(std::span<const double> heights, int columns, int rows, int kind, uint32_t colour);
    // Turns the object's nodes (a profile in the x-y plane) about the y axis.
    bool RevolveObject(int object, int segments, bool closed);

    // Lighting. A light-map point (x, y) lies in -255..255; points beyond are
    // read at the nearest table entry.
    void SetHighlight(int width);
    bool SetReflectionMap(std::span<const uint32_t> pixels); // 256 rows of 256 words
    void PrecomputeShading();
    int LightAt(int x, int y) const;
    int LightForNormal(double nx, double ny, double nz) const;
    int ReflectLight(int x, int y) const;
    uint32_t ShadeColour(uint32_t colour, int level) const;
    int HighlightWidth() const { return m_highlightWidth; }

    // Transforms. Angles in whole degrees (fractions are dropped).
    render3d::Matrix4 RotationMatrix(double ax, double ay, double az) const;
    // The object stands where its nodes put it, unturned.
    bool ResetObjectPlacement(int object);
    bool RotateObject(int object, double ax, double ay, double az);
    bool RotateObjectLocal(int object, double ax, double ay, double az);
    bool RotateObjectAbout(int object, double px, double py, double pz, double ax, double ay, double az);
    bool TransformObject(int object, double tx, double ty, double tz);
    bool ScaleObject(int object, double sx, double sy, double sz);
    bool ScaleObject(int object, double s) { return ScaleObject(object, s, s, s); }
    void RotateScene(double ax, double ay, double az);
    void TransformScene(double tx, double ty, double tz);
    void ScaleScene(double sx, double sy, double sz);
    void ScaleScene(double s) { ScaleScene(s, s, s); }
    // The node with its view fields filled in from the object's view matrix.
    std::optional<CNode3D> ProjectNode(int object, int node) const;

    // Draws the whole scene; false when a face was skipped for a bad index.
    bool Render();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    const std::vector<CObject3D>& Objects() const { return m_objects; }
    const std::vector<CLight3D>& Lights() const { return m_lights; }
    const std::vector<CTexture3D>& Textures() const { return m_textures; }
    const render3d::Matrix4& SceneMatrix() const { return m_sceneMatrix; }

    // Set by the owner at will.
    ProgressCallback progress = nullptr;
    double referenceSize = 0.0; // kept for the owner, never read here
    double centreX = 0.0, centreY = 0.0; // where the view axis meets the screen
    uint32_t background = 0;
    double projectionScale = 1.0; // focal length in pixels
    int ambient = 50; // base light level
    int reflectionStrength = 255; // multiplier of the reflection map

private:
    struct Tables
    {
        Table lightMap; // [i][j]: height of a cone over the unit disc
        Table blend; // [light level][channel value]
        Table reflection; // [column][row]: grey levels
        Table precomputedLight;
        Table precomputedShade;
    };

    void BuildLightMap();
    void BuildBlendTable();
    void BuildSinCosTables();
    int LightAtComputed(int x, int y) const;
    int ReflectLightComputed(int x, int y) const;
    CObject3D* FindObject(int object);
    // placement := before x placement x after
    bool PlaceObject(int object, const render3d::Matrix4& before, const render3d::Matrix4& after);
    CNode3D Project(const CObject3D& object, const CNode3D& node) const;
    bool DrawTriangle(const CObject3D& o, const CTriangle3D& triangle);
    bool DrawRect(const CObject3D& o, int rectIndex);

    // Kinds 2 to 8: scanline triangles with the depth test.
    bool DrawFlatTriangle(const CObject3D& o, const CTriangle3D& triangle);
    bool DrawGouraudTriangle(const CObject3D& o, const CTriangle3D& triangle);
    bool DrawLitTriangle(const CObject3D& o, const CTriangle3D& triangle);
    bool DrawReflectTriangle(const CObject3D& o, const CTriangle3D& triangle);
    bool DrawGouraudTexturedTriangle(const CObject3D& o, const CTriangle3D& triangle);
    bool DrawLitTexturedTriangle(const CObject3D& o, const CTriangle3D& triangle);
    bool DrawReflectTexturedTriangle(const CObject3D& o, const CTriangle3D& triangle);
    template <int Kind> bool DrawScanTriangle(const CObject3D& o, const CTriangle3D& triangle);
    template <int Kind>
    void FillSpan(int64_t row, render3d::ScanValues left, render3d::ScanValues right, uint32_t colour,
        const CTexture3D* texture);

    // Kind 9 and kind 1: blended over the output without depth.
    bool SetUpTexturedTriangle(const CObject3D& o, const CTriangle3D& triangle) const;
    bool DrawTexturedQuad(const CObject3D& o, const CRect3D& rect);
    void FillTexturedQuadSpan(double leftX, double rightX, double leftIz, double rightIz, double leftSz,
        double leftTz, double rightSz, double rightTz, int row, const CTexture3D& texture);
    bool DrawTriangleOutline(const CObject3D& o, const CTriangle3D& triangle);
    bool DrawQuadOutline(const CObject3D& o, const CRect3D& rect);
    void DrawSmoothLine(const CNode3D& node1, const CNode3D& node2, uint32_t colour);
    void BlendPixel(int64_t x, int64_t y, uint32_t colour);

    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    uint32_t* m_output = nullptr;
    std::vector<int32_t> m_depth;
    std::vector<CObject3D> m_objects;
    std::vector<CLight3D> m_lights;
    std::vector<CTexture3D> m_textures;
    render3d::Matrix4 m_sceneMatrix;
    std::array<double, 360> m_sine {};
    std::array<double, 360> m_cosine {};
    int m_highlightWidth = 80;
    bool m_precomputed = false;
    std::unique_ptr<Tables> m_tables;
};
