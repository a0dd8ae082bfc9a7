// Object generators: a height field and a surface of revolution.

#include "effects/render3d/Scene3d.h"

#include <cmath>

using namespace render3d;

// Heights are read row by row, one value per column in each row; values beyond rows × columns are
// ignored.
bool C3DScene::AddGridObject(
    std::span<const double> heights, int columns, int rows, int kind, uint32_t colour)
{
    // Fewer than two columns or rows leave no cell and no step between nodes.
    if (columns < 2 || rows < 2 || int64_t(columns) * rows > int64_t(heights.size()))
        return false;
    AddObject(kind, colour);
    // AddObject appends, so the new object is the last one.
    const int object = int(m_objects.size()) - 1;
    // Turned 90 degrees about x, which mixes the grid's y and height (z) axes.
    RotateObjectLocal(object, 90, 0, 0);
    const int n = columns;
    const int m = rows;
    // Nodes span -1..1: with 5 columns sx is 0.5, giving x = -1, -0.5, 0, 0.5, 1.
    const double sx = 2.0 / (n - 1);
    const double sy = 2.0 / (m - 1);
    auto height = [&](int i, int j) { return heights[size_t(j) * size_t(n) + size_t(i)]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            CNode3D node;
            const double h = height(i, j);
            node.x = i * sx - 1.0;
            node.y = j * sy - 1.0;
            node.z = h;
            if (i > 0 && j > 0) {
                // The slope towards the previous column and row.
                node.nx = (height(i - 1, j) - h) / sx;
                node.ny = (height(i, j - 1) - h) / sy;
            }
            node.s = double(i) / (n - 1);
            node.t = double(j) / (m - 1);
            AddNode(object, node);
        }
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < m; ++j) {
            // Nodes went in column by column, so node (i, j) is i * m + j: p + 1 is the next row
            // and p + m the next column. With m = 3, cell (0, 0) gives triangles 0, 1, 3 and 3, 1,
            // 4.
            const int p = i * m + j;
            AddTriangle(object, p, p + 1, p + m);
            AddTriangle(object, p + m, p + 1, p + m + 1);
        }
    return true;
}

// Sweeps the object's nodes, taken as a profile, around the y axis into rings, and stitches
// neighbouring rings with triangles.
bool C3DScene::RevolveObject(int object, int segments, bool closed)
{
    CObject3D* o = FindObject(object);
    if (!o)
        return false;
    const int n = segments;
    const int c = int(o->nodes.size());
    // Ring 0 is the profile itself; t runs from 0 at its first node to 1 at the one before last.
    for (int k = 0; k + 1 < c; ++k) {
        o->nodes[size_t(k)].s = 0.0;
        o->nodes[size_t(k)].t = double(k) / (c - 2);
    }
    if (n >= 1) {
        // About 2π / n: with 4 segments, rings 1..3 sit at 90, 180 and 270 degrees.
        const double step = 6.2831853 / n;
        for (int r = 1; r < n; ++r)
            for (int k = 0; k < c; ++k) {
                const double a = r * step;
                const CNode3D profile = o->nodes[size_t(k)];
                CNode3D node;
                node.x = std::cos(a) * profile.x + std::sin(a) * profile.z;
                node.y = profile.y;
                node.z = std::cos(a) * profile.z - std::sin(a) * profile.x;
                node.depth = 0.0;
                // s lags one ring behind: ring 1 shares the profile's column 0.
                node.s = double(r - 1) / n;
                node.t = double(k) / (c - 2);
                AddNode(object, node);
            }
        for (int i = 0; i < n; ++i) {
            // Ring r's node k has index r * c + k; the last ring wraps back to ring 0.
            const int j = i + 1 < n ? i + 1 : 0;
            for (int k = 0; k + 1 < c; ++k) {
                AddTriangle(object, i * c + k, j * c + k, i * c + k + 1);
                AddTriangle(object, i * c + k + 1, j * c + k, j * c + k + 1);
            }
            if (closed) {
                AddTriangle(object, i * c + c - 1, j * c + c - 1, i * c);
                AddTriangle(object, i * c, j * c + c - 1, j * c);
            }
        }
    }
    return ComputeNodeNormals(object);
}
