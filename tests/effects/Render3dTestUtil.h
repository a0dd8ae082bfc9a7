#pragma once

// A scene over its own pixel buffer whose projection puts a node at depth d
// with object coordinates (x d / 10, y d / 10) on screen pixel (x, y), so that
// faces can be laid out in screen terms.

#include "effects/render3d/Scene3d.h"

#include <gtest/gtest.h>
#include <vector>

constexpr double kScreenFocal = 10.0;

struct ScreenScene
{
    std::vector<uint32_t> pixels;
    C3DScene scene;
    int width;

    ScreenScene(int w, int h, uint32_t background = 0)
        : pixels(size_t(w) * size_t(h))
        , width(w)
    {
        EXPECT_TRUE(scene.Create(w, h, pixels.data(), w));
        scene.centreX = 0.0;
        scene.centreY = 0.0;
        scene.projectionScale = kScreenFocal;
        scene.background = background;
    }

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    int AddObject(int kind, uint32_t colour)
    {
        scene.AddObject(kind, colour);
        return int(scene.Objects().size()) - 1;
    }

    void AddScreenNode(int object, double x, double y, double depth = 10.0, double s = 0.0, double t = 0.0)
    {
        CNode3D n;
        n.x = x * depth / kScreenFocal;
        n.y = y * depth / kScreenFocal;
        n.z = depth;
        n.s = s;
        n.t = t;
        EXPECT_TRUE(scene.AddNode(object, n));
    }

    // Columns of row y whose pixel differs from the background.
    std::vector<int> DrawnColumns(int y) const
    {
        std::vector<int> columns;
        for (int x = 0; x < width; ++x)
            if (At(x, y) != scene.background)
                columns.push_back(x);
        return columns;
    }
};

inline std::vector<int> Range(int from, int to)
{
    std::vector<int> r;
    for (int i = from; i <= to; ++i)
        r.push_back(i);
    return r;
}
