/*
 * Maps a 32-bit image onto a palette of at most 256 entries. CQuantizer counts the colours of
 * pixels with non-zero alpha into an octree, one bit per channel per level, and merges the deepest
 * mergeable node whenever the leaves outnumber the limit. Each leaf's average colour then becomes
 * one palette entry. ConvertToIndexed uses that palette, the fixed 16-colour table or the caller's
 * palette, can reserve index 0 for alpha-0 pixels, and finds each pixel's nearest entry through
 * NearestColorSearch, optionally diffusing the error on a copy.
 */
#include "image/Quantizer.h"

#include "image/Dib.h"

#include <algorithm>
#include <array>
#include <cstdlib>

const RGBQUAD kFixedPalette16[16] = {
    { 0, 0, 0, 0 },
    { 128, 0, 0, 0 },
    { 0, 128, 0, 0 },
    { 128, 128, 0, 0 },
    { 0, 0, 128, 0 },
    { 128, 0, 128, 0 },
    { 0, 128, 128, 0 },
    { 192, 192, 192, 0 },
    { 128, 128, 128, 0 },
    { 255, 0, 0, 0 },
    { 0, 255, 0, 0 },
    { 255, 255, 0, 0 },
    { 0, 0, 255, 0 },
    { 255, 0, 255, 0 },
    { 0, 255, 255, 0 },
    { 255, 255, 255, 0 },
};

namespace {

// Above the largest possible squared distance (3 * 255^2 = 195075).
constexpr int kNoDistance = 200000;

int Red(uint32_t c)
{
    return int((c >> 16) & 0xFF);
}
int Green(uint32_t c)
{
    return int((c >> 8) & 0xFF);
}
int Blue(uint32_t c)
{
    return int(c & 0xFF);
}

int Distance(uint32_t color, const RGBQUAD& e)
{
    const int dr = e.rgbRed - Red(color), dg = e.rgbGreen - Green(color), db = e.rgbBlue - Blue(color);
    return dr * dr + dg * dg + db * db;
}

// Gives exactly what NearestPaletteIndex gives (the lowest index among the
// nearest entries) without scanning the whole palette for every pixel. The
// colour cube is cut into cells of 16 x 16 x 16 values; for each cell that a pixel
// reaches, the candidates are the entries whose nearest point of the cell is
// no farther than the smallest farthest point of any entry: the nearest entry
// of every colour in the cell is among them, ties included. Candidates keep
// palette order, so the first of equals still wins.
class NearestColorSearch
{
public:
    // At 4096 pixels or fewer, every lookup scans the palette. Above that, 4096 cells (16 per
    // channel) start unbuilt, and entries first..end - 1 are copied with the palette indices Find
    // returns.
    NearestColorSearch(std::span<const RGBQUAD> palette, int first, int end, size_t pixelCount)
        : m_palette(palette)
        , m_first(first)
        , m_end(end)
        , m_linear(pixelCount <= kLinearPixels)
    {
        if (m_linear)
            return;
        m_cells.assign(size_t(1) << (3 * kCellBits), Cell { 0, kUnbuilt });
        for (int i = first; i < end; ++i)
            m_entries.push_back(Entry {
                palette[size_t(i)].rgbRed, palette[size_t(i)].rgbGreen, palette[size_t(i)].rgbBlue, i });
    }

    uint8_t Find(uint32_t color)
    {
        if (m_linear)
            return NearestPaletteIndex(color, m_palette, m_first, m_end);
        if (m_entries.empty())
            return 0;
        const int r = Red(color), g = Green(color), b = Blue(color);
        // The top four bits of each channel pick the cell: r 53, g 200, b 7 give 3, 12 and 0, so
        // cell 3 * 256 + 12 * 16 = 960, whose lowest corner is (48, 192, 0).
        const size_t cellIndex = size_t(
            ((r >> kCellShift) << (2 * kCellBits)) | ((g >> kCellShift) << kCellBits) | (b >> kCellShift));
        Cell& cell = m_cells[cellIndex];
        if (cell.count == kUnbuilt)
            Build(cell, r >> kCellShift << kCellShift, g >> kCellShift << kCellShift,
                b >> kCellShift << kCellShift);
        int bestDistance = kNoDistance, bestIndex = 0;
        // The pointer is taken only after Build, which may grow m_candidates and move its storage;
        // cells keep offsets rather than pointers for this reason.
        const uint16_t* candidate = m_candidates.data() + cell.offset;
        for (uint32_t k = 0; k < cell.count; ++k) {
            const Entry& e = m_entries[candidate[k]];
            const int dr = e.red - r, dg = e.green - g, db = e.blue - b;
            const int d = dr * dr + dg * dg + db * db;
            // A strict less-than keeps the earlier of two equal candidates, and an exact match
            // ends the scan. Both rules give the lowest palette index, just as the linear scan
            // does.
            if (d < bestDistance) {
                if (d == 0)
                    return uint8_t(e.index);
                bestDistance = d;
                bestIndex = e.index;
            }
        }
        return uint8_t(bestIndex);
    }

private:
    static constexpr int kCellBits = 4;
    static constexpr int kCellShift = 8 - kCellBits;
    static constexpr int kCellSize = 1 << kCellShift;
    static constexpr uint32_t kUnbuilt = 0xFFFFFFFF;
    // Below this many pixels (an icon) building cells costs more than scanning.
    static constexpr size_t kLinearPixels = 4096;

    struct Entry
    {
        int red, green, blue, index;
    };
    struct Cell
    {
        uint32_t offset;
        uint32_t count;
    };

    // Gives the distance from value to the range low..low + 15, and 0 inside it: value 10 with low
    // 16 gives 6, and value 40 gives 9.
    static int Nearest(int value, int low)
    {
        const int high = low + kCellSize - 1;
        return value < low ? low - value : value > high ? value - high : 0;
    }
    // Gives the distance to the farther end of the range: value 10 with low 16 gives max(6, 21) =
    // 21.
    static int Farthest(int value, int low)
    {
        const int high = low + kCellSize - 1;
        return std::max(std::abs(value - low), std::abs(value - high));
    }

    // Every colour in the cell lies within limit of the entry whose farthest corner is nearest, so
    // its true nearest entry is no farther away than that. An entry whose nearest cell point lies
    // beyond limit can never win, and the <= test keeps the entries that could tie.
    void Build(Cell& cell, int r0, int g0, int b0)
    {
        int limit = kNoDistance;
        for (const Entry& e : m_entries) {
            const int fr = Farthest(e.red, r0), fg = Farthest(e.green, g0), fb = Farthest(e.blue, b0);
            limit = std::min(limit, fr * fr + fg * fg + fb * fb);
        }
        cell.offset = uint32_t(m_candidates.size());
        for (size_t k = 0; k < m_entries.size(); ++k) {
            const Entry& e = m_entries[k];
            const int nr = Nearest(e.red, r0), ng = Nearest(e.green, g0), nb = Nearest(e.blue, b0);
            if (nr * nr + ng * ng + nb * nb <= limit)
                m_candidates.push_back(uint16_t(k));
        }
        cell.count = uint32_t(m_candidates.size() - cell.offset);
    }

    std::span<const RGBQUAD> m_palette;
    int m_first, m_end;
    bool m_linear;
    std::vector<Entry> m_entries;
    std::vector<Cell> m_cells;
    std::vector<uint16_t> m_candidates;
};

int ClampChannel(int v)
{
    return std::clamp(v, 0, 255);
}

// Adds error * weight / 16 (truncated toward zero) to each colour byte; alpha stays.
void AddError(uint32_t& pixel, int errRed, int errGreen, int errBlue, int weight)
{
    // Division truncates toward zero even for negative errors: an error of -5 with weight 7 adds
    // -35 / 16 = -2.
    const int r = ClampChannel(Red(pixel) + errRed * weight / 16);
    const int g = ClampChannel(Green(pixel) + errGreen * weight / 16);
    const int b = ClampChannel(Blue(pixel) + errBlue * weight / 16);
    pixel = (pixel & 0xFF000000) | uint32_t(r << 16) | uint32_t(g << 8) | uint32_t(b);
}

} // namespace

CQuantizer::CQuantizer(unsigned maxColors, int colorBits)
    : m_maxColors(maxColors)
    , m_colorBits(colorBits >= 0 && colorBits <= 7 ? colorBits : kMaxColorBits)
{
}

CQuantizer::~CQuantizer()
{
    FreeTree();
}

// Every node lives in m_pool. The root, the reducible lists and the free list all point at pool
// nodes, so they are emptied together with it.
void CQuantizer::FreeTree()
{
    m_root = nullptr;
    m_leafCount = 0;
    std::fill(std::begin(m_reducible), std::end(m_reducible), nullptr);
    m_pool.clear();
    m_free.clear();
}

// A freed node is reset and reused before the pool grows. A node at depth m_colorBits is a leaf
// and counts toward the limit. Shallower nodes go at the head of their level's reducible list, so
// the newest one is merged first.
SOctreeNode* CQuantizer::NewNode(int level)
{
    SOctreeNode* node;
    if (!m_free.empty()) {
        node = m_free.back();
        m_free.pop_back();
        *node = SOctreeNode {};
    } else {
        node = &m_pool.emplace_back();
    }
    if (level == m_colorBits) {
        node->leaf = true;
        ++m_leafCount;
    } else {
        node->nextReducible = m_reducible[level];
        m_reducible[level] = node;
    }
    return node;
}

void CQuantizer::ReleaseNode(SOctreeNode* node)
{
    for (SOctreeNode*& child : node->children) {
        if (child) {
            ReleaseNode(child);
            child = nullptr;
        }
    }
    m_free.push_back(node);
}

void CQuantizer::InsertColor(int red, int green, int blue)
{
    SOctreeNode** slot = &m_root;
    for (int level = 0;; ++level) {
        if (!*slot)
            *slot = NewNode(level);
        SOctreeNode* node = *slot;
        // The walk stops at the first leaf, which after merges may sit above the deepest level;
        // the colour then joins that merged average.
        if (node->leaf) {
            ++node->pixelCount;
            node->redSum += uint64_t(red);
            node->greenSum += uint64_t(green);
            node->blueSum += uint64_t(blue);
            return;
        }
        // Red gives index bit 2, green bit 1 and blue bit 0. At level 0, red 200, green 100 and
        // blue 50 have top bits 1, 0 and 0, which selects child 4.
        const int shift = 7 - level;
        const int index = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
        slot = &node->children[index];
    }
}

bool CQuantizer::MergeDeepest()
{
    // Searches from level m_colorBits - 1 up toward the root. When m_colorBits is 0 the level
    // starts at -1 and the root is already a leaf, so nothing merges.
    int level = m_colorBits - 1;
    while (level > 0 && !m_reducible[level])
        --level;
    if (level < 0 || !m_reducible[level])
        return false;
    SOctreeNode* node = m_reducible[level];
    m_reducible[level] = node->nextReducible;
    node->nextReducible = nullptr;
    // If the node has three leaf children, the leaf count drops by 2.
    unsigned children = 0;
    for (SOctreeNode*& child : node->children) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        ReleaseNode(child);
        child = nullptr;
        ++children;
    }
    node->leaf = true;
    m_leafCount = m_leafCount + 1 - children;
    return true;
}

unsigned CQuantizer::CountImage(const CDib* image)
{
    if (!image || !image->GetPixels())
        return m_leafCount;
    const RECT area = IntersectRects(image->m_clipRect, RECT { 0, 0, image->GetWidth(), image->GetHeight() });
    const uint32_t* pixels = image->GetPixels();
    const int stride = image->GetStride();
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(stride);
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t c = row[x];
            if (c < 0x01000000)
                continue;
            InsertColor(Red(c), Green(c), Blue(c));
            // Merging runs after each insert until the limit holds or nothing can merge, so the
            // count can stay above it: a limit of 0 still ends with the root as one leaf.
            while (m_leafCount > m_maxColors && MergeDeepest()) { }
        }
    }
    return m_leafCount;
}

void CQuantizer::FillFrom(const SOctreeNode* node, std::span<RGBQUAD> palette, size_t& next) const
{
    // Leaves are numbered depth first, with children in index order. next advances for every leaf,
    // so leaves beyond the palette size are never written.
    if (node->leaf) {
        if (next < palette.size() && node->pixelCount) {
            RGBQUAD& e = palette[next];
            e.rgbRed = uint8_t(node->redSum / node->pixelCount);
            e.rgbGreen = uint8_t(node->greenSum / node->pixelCount);
            e.rgbBlue = uint8_t(node->blueSum / node->pixelCount);
            e.rgbReserved = 0;
        }
        ++next;
        return;
    }
    for (const SOctreeNode* child : node->children)
        if (child)
            FillFrom(child, palette, next);
}

void CQuantizer::FillPalette(std::span<RGBQUAD> palette) const
{
    size_t next = 0;
    if (m_root)
        FillFrom(m_root, palette, next);
}

uint8_t NearestPaletteIndex(uint32_t color, std::span<const RGBQUAD> palette, int first, int end)
{
    end = int(std::min<int64_t>(end, int64_t(palette.size())));
    first = std::max(first, 0);
    if (first >= end)
        return 0;
    int best = kNoDistance, bestIndex = 0;
    for (int i = first; i < end; ++i) {
        const int d = Distance(color, palette[size_t(i)]);
        if (d == 0)
            return uint8_t(i);
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return uint8_t(bestIndex);
}

uint8_t ReadIndexedPixel(int x, int y, int bitCount, int rowBytes, std::span<const uint8_t> bits)
{
    if (x < 0 || y < 0 || rowBytes < 0)
        return 0;
    // Rows lie rowBytes apart. In 4-bit data an even x is the high nibble, so x 5 is the low
    // nibble of byte 2; in 1-bit data x 10 is bit 5 of byte 1.
    const int64_t row = int64_t(y) * rowBytes;
    auto byteAt
        = [&](int64_t offset) -> int { return offset < int64_t(bits.size()) ? bits[size_t(offset)] : -1; };
    switch (bitCount) {
    case 8: {
        const int v = byteAt(row + x);
        return v < 0 ? 0 : uint8_t(v);
    }
    case 4: {
        const int v = byteAt(row + x / 2);
        return v < 0 ? 0 : uint8_t(x % 2 == 0 ? v >> 4 : v & 0x0F);
    }
    case 1: {
        const int v = byteAt(row + x / 8);
        return v < 0 ? 0 : uint8_t((v >> (7 - x % 8)) & 1);
    }
    default:
        return 0;
    }
}

bool CDib::ConvertToIndexed(int nColors, std::span<uint8_t> indices, std::span<RGBQUAD> palette,
    bool computePalette, bool transparentIndex, bool dither) const
{
    constexpr int kMaxPaletteColors = 256;
    constexpr int kFixedColors = 16;
    if (nColors < 0 || nColors > kMaxPaletteColors || palette.empty())
        return false;
    const int width = GetWidth(), height = GetHeight();
    if (indices.size() < size_t(width) * size_t(height))
        return false;
    const size_t extra = transparentIndex ? 1 : 0;

    int n;
    if (computePalette) {
        // A transparent index holds back one colour, so asking for 256 gives at most 255 computed
        // colours.
        CQuantizer quantizer(unsigned(std::max(transparentIndex ? nColors - 1 : nColors, 0)), 8);
        n = int(quantizer.CountImage(this));
        if (palette.size() < size_t(n) + extra)
            return false;
        // Entries past the computed colours are written to files as they are:
        // they must not carry whatever the caller's buffer held.
        std::fill(palette.begin(), palette.end(), RGBQUAD {});
        quantizer.FillPalette(palette);
    } else if (nColors == kFixedColors) {
        if (palette.size() < kFixedColors + extra)
            return false;
        std::fill(palette.begin(), palette.end(), RGBQUAD {});
        std::copy(std::begin(kFixedPalette16), std::end(kFixedPalette16), palette.begin());
        n = kFixedColors;
    } else {
        n = nColors;
        if (n < 1 || palette.size() < size_t(n) + extra || size_t(n) + extra > kMaxPaletteColors)
            return false;
    }

    int first = 0, end = n;
    if (transparentIndex) {
        // Entry 0 moves to slot n and slot 0 becomes the zeroed transparent entry. Computed
        // colours 0..3 end up in slots 1..3 and 4, and the search covers slots 1..4.
        palette[size_t(n)] = palette[0];
        palette[0] = RGBQUAD {};
        first = 1;
        end = n + 1;
    }
    if (!HasPixels())
        return true;

    // Dithering spreads the error over a copy; the image itself never changes.
    std::vector<uint32_t> work;
    const uint32_t* source = m_pixels.data();
    // Reads come from the copy, so the errors pushed right and down change the pixels that have
    // not been matched yet.
    if (dither) {
        work = m_pixels;
        source = work.data();
    }
    NearestColorSearch search(palette, first, end, size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const bool lastRow = y == height - 1;
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(m_stride) + size_t(x);
            const uint32_t color = source[at];
            if (transparentIndex && color < 0x01000000) {
                indices[size_t(y) * size_t(width) + size_t(x)] = 0;
                continue;
            }
            const uint8_t index = search.Find(color);
            indices[size_t(y) * size_t(width) + size_t(x)] = index;
            // The last row has no row below, so it spreads nothing, not even to its right
            // neighbour.
            if (!dither || lastRow)
                continue;
            const RGBQUAD& e = palette[index];
            // The error comes from the already adjusted colour. Weights 7, 2, 4 and 1 pass on
            // 14/16 of it: a red error of 10 adds 4 to the right, 1 below-left, 2 below and 0
            // below-right.
            const int er = Red(color) - e.rgbRed, eg = Green(color) - e.rgbGreen,
                      eb = Blue(color) - e.rgbBlue;
            if (er == 0 && eg == 0 && eb == 0)
                continue;
            uint32_t* below = work.data() + at + size_t(m_stride);
            if (x + 1 < width)
                AddError(work[at + 1], er, eg, eb, 7);
            if (x > 0)
                AddError(below[-1], er, eg, eb, 2);
            AddError(below[0], er, eg, eb, 4);
            if (x + 1 < width)
                AddError(below[1], er, eg, eb, 1);
        }
    }
    return true;
}

void CDib::ReduceColors(int nColors, std::span<RGBQUAD> paletteOut)
{
    // Uses a computed palette with no transparent index and no dithering. If the conversion fails,
    // for example when nColors is above 256, the image is left unchanged.
    if (!HasPixels())
        return;
    std::vector<uint8_t> indices(size_t(m_width) * size_t(m_height));
    std::array<RGBQUAD, 256> palette {};
    if (!ConvertToIndexed(nColors, indices, palette, true, false, false))
        return;
    std::copy_n(palette.begin(), std::min(palette.size(), paletteOut.size()), paletteOut.begin());
    for (int x = 0; x < m_width; ++x) {
        for (int y = 0; y < m_height; ++y) {
            const RGBQUAD& e = palette[indices[size_t(y) * size_t(m_width) + size_t(x)]];
            // Each pixel keeps its own alpha. Alpha-0 pixels were never counted but still take
            // their nearest entry, and if no pixel was counted every pixel takes the zero-filled
            // entry 0.
            const uint32_t alpha = m_pixels[size_t(y) * size_t(m_stride) + size_t(x)] & 0xFF000000;
            SetPixel(x, y, alpha | uint32_t(e.rgbRed << 16) | uint32_t(e.rgbGreen << 8) | e.rgbBlue);
        }
    }
}
