#pragma once

// Colour reduction: the octree quantizer that computes a palette from an
// image, and the nearest-colour search over a palette. CDib::ConvertToIndexed
// and CDib::ReduceColors (defined beside them) use both.

#include "platform/WinTypes.h"

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

class CDib;

struct SOctreeNode
{
    bool leaf = false;
    uint32_t pixelCount = 0;
    // 64-bit sums: a picture of 2^28 pixels would overflow 32 bits.
    uint64_t redSum = 0;
    uint64_t greenSum = 0;
    uint64_t blueSum = 0;
    SOctreeNode* children[8] = {};
    SOctreeNode* nextReducible = nullptr;
};

// Octree of colour bits levels (8: leaves are exact colours). The tree is
// merged as soon as it holds more leaves than the maximum, the most recently
// made node of the deepest level first, so memory stays bounded and the
// palette depends only on the order in which pixels arrive.
class CQuantizer
{
public:
    static constexpr int kMaxColorBits = 8;

    CQuantizer(unsigned maxColors, int colorBits);
    virtual ~CQuantizer();
    CQuantizer(const CQuantizer&) = delete;
    CQuantizer& operator=(const CQuantizer&) = delete;

    // Inserts the visible pixels inside the image's clip rectangle, rows top to
    // bottom; returns the leaf count.
    unsigned CountImage(const CDib* image);
    // One entry per leaf, depth-first, children in index order; entries past
    // the end of the palette are not written.
    void FillPalette(std::span<RGBQUAD> palette) const;
    unsigned LeafCount() const { return m_leafCount; }

    void InsertColor(int red, int green, int blue);
    // Merges the newest reducible node of the deepest level into a leaf; false
    // when the tree has nothing left to merge (it is a single leaf).
    bool MergeDeepest();
    void FreeTree();

private:
    SOctreeNode* NewNode(int level);
    void ReleaseNode(SOctreeNode* node);
    void FillFrom(const SOctreeNode* node, std::span<RGBQUAD> palette, size_t& next) const;

    SOctreeNode* m_root = nullptr;
    unsigned m_leafCount = 0;
    SOctreeNode* m_reducible[kMaxColorBits + 1] = {};
    unsigned m_maxColors = 0;
    int m_colorBits = kMaxColorBits;

    // Nodes come from a pool with a free list: the merge frees and the next
    // insertions make nodes all the time on a photograph.
    std::deque<SOctreeNode> m_pool;
    std::vector<SOctreeNode*> m_free;
};

// The index in first..end-1 of the palette entry nearest (squared distance)
// to the colour word's red, green and blue; the first of equals wins. 0 when
// the range is empty; end is cut to the palette.
uint8_t NearestPaletteIndex(uint32_t color, std::span<const RGBQUAD> palette, int first, int end);

// The palette index of pixel (x, y) in packed rows of 1, 4 or 8 bits per
// pixel; 0 for any other depth and for a pixel outside the data.
uint8_t ReadIndexedPixel(int x, int y, int bitCount, int rowBytes, std::span<const uint8_t> bits);

// The 16 colours of the fixed palette: index bit 0 blue, bit 1 green, bit 2
// red, bit 3 full brightness; 7 is the light grey 192 and 8 the dark grey 128.
extern const RGBQUAD kFixedPalette16[16];
