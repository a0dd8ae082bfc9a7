#pragma once

// The document, canvas and strip as an effect sees them, kept in plain values:
// what was written, which undo steps were pushed, how often it was refreshed.

#include "effects/EffectTarget.h"
#include "image/ImageOps.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qn::test {

inline uint32_t PixelAt(const CDib& image, int x, int y)
{
    return image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)];
}

inline void PaintWith(CDib& image, const std::function<uint32_t(int, int)>& color)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)] = color(x, y);
}

// A w x h image whose pixels tell where they are, and differ from image to image by seed.
inline CPaintDib Pattern(int w, int h, int seed)
{
    CPaintDib image;
    image.Create(w, h, true);
    PaintWith(image, [seed](int x, int y) {
        const uint32_t alpha = (x + y) % 5 == 0 ? 0u : 0xFFu - uint32_t(x * 7);
        return alpha << 24 | uint32_t(x * 40 + seed) % 256 << 16 | uint32_t(y * 50) % 256 << 8
            | uint32_t(seed * 30 + x * y) % 256;
    });
    return image;
}

// The first pixel where a and b differ, or "" when they are the same size and pixels.
inline std::string FirstDifference(const CDib& a, const CDib& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return "sizes differ: " + std::to_string(a.GetWidth()) + "x" + std::to_string(a.GetHeight()) + " and "
            + std::to_string(b.GetWidth()) + "x" + std::to_string(b.GetHeight());
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (PixelAt(a, x, y) != PixelAt(b, x, y)) {
                char text[80];
                std::snprintf(
                    text, sizeof text, "(%d, %d): %08X and %08X", x, y, PixelAt(a, x, y), PixelAt(b, x, y));
                return text;
            }
    return "";
}

class FakeEffectTarget : public CEffectTarget
{
public:
    struct Step
    {
        int index;
        SCanvasState before;
    };

    int CurrentImage() const override { return current; }
    std::vector<int> SelectedImages() const override { return selected; }
    const CPaintDib* Image(int index) const override
    {
        if (index == current)
            return &canvas.image;
        return index >= 0 && size_t(index) < images.size() ? &images[size_t(index)] : nullptr;
    }
    unsigned Depth(int index) const override { return depths[size_t(index)]; }
    void SetDepth(int index, unsigned depth) override { depths[size_t(index)] = depth; }
    void WriteImage(int index, const CDib& image) override
    {
        ++imageWrites[size_t(index)];
        CopyImage(image, images[size_t(index)]);
    }
    void PushUndoStep(int index, const SCanvasState& before) override
    {
        steps.push_back({ index, before.Copy() });
    }
    SCanvasState ReadCanvas() const override { return canvas.Copy(); }
    void WriteCanvas(const SCanvasState& state) override { canvas = state.Copy(); }
    void DropSelection() override
    {
        if (canvas.floating)
            canvas.image.AlphaBlendAt(&canvas.layer, canvas.selection.left, canvas.selection.top, 255);
        canvas.layer.Destroy();
        canvas.selection = RECT { kUnsetRectLeft, 0, 0, 0 };
        canvas.image.m_clipRect = RECT { 0, 0, canvas.image.GetWidth(), canvas.image.GetHeight() };
        canvas.floating = false;
    }
    // Turns the whole image into its bounding box, as a free turn of an unselected image does.
    void RotateCanvas(double degrees, bool smooth) override
    {
        turns.push_back(degrees);
        CPaintDib turned;
        if (smooth ? RotateFreeSmooth(canvas.image, degrees, 2, &turned)
                   : RotateFree(canvas.image, degrees, &turned))
            canvas.image = std::move(turned);
    }
    void Refresh() override { ++refreshes; }

    // A document of count w x h images, each its own pattern at depth 32; image current on the canvas.
    void Make(int count, int w, int h, int currentImage)
    {
        images.resize(size_t(count));
        depths.assign(size_t(count), 32);
        imageWrites.assign(size_t(count), 0);
        for (int i = 0; i < count; ++i)
            images[size_t(i)] = Pattern(w, h, i);
        current = currentImage;
        canvas.image = Pattern(w, h, currentImage);
    }

    std::vector<CPaintDib> images; // the current image's slot is unused: the canvas holds it
    std::vector<unsigned> depths;
    std::vector<int> imageWrites;
    int current = 0;
    std::vector<int> selected;
    SCanvasState canvas;
    std::vector<Step> steps;
    std::vector<double> turns;
    int refreshes = 0;
};

} // namespace qn::test
