/*
 * Paints the canvas into a bitmap the size of the client area. DrawItem first composites the
 * floating layer into the image. RenderDisplayImage then flattens the image over the background
 * colour into m_display, adding the hotspot and crosshair. StretchDisplayImage scales m_display
 * nearest-neighbour into the target over the margin colour. Last, DrawOverlays adds the grid or
 * frame, the selection edges and the brush box in client pixels, after stretching, so they keep
 * their width at any zoom. m_display persists between paints and is recreated only when the image
 * size changes.
 */
#include "canvas/ImagePaintArea.h"
#include "image/ColorValue.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The margin around the image; fixed, unlike the background behind transparent pixels.
constexpr uint32_t kMarginColor = 0xFFC0C0C0;
constexpr uint32_t kFrameColor = 0xFF808080;
constexpr uint32_t kHotspotColor = 0xFFFF0000;
constexpr uint32_t kSelectionDotColor = 0xFF00008C;
constexpr uint32_t kSelectionCornerColor = 0xFFFF0000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBrushBoxColor = 0xFF000000;
constexpr int kGridDarkening = 24;
// The grid is drawn only when each image pixel is at least four client pixels wide; below that, a
// frame is drawn instead.
constexpr double kMinGridScale = 4.0;

void PutPixel(CDib* target, int x, int y, uint32_t color)
{
    // Points off the target are skipped, so outlines may run past the client area.
    if (x >= 0 && y >= 0 && x < target->GetWidth() && y < target->GetHeight())
        target->GetPixels()[size_t(y) * size_t(target->GetStride()) + size_t(x)] = color;
}

void HorizontalLine(CDib* target, int x0, int x1, int y, uint32_t color)
{
    if (y < 0 || y >= target->GetHeight())
        return;
    // Both ends are inclusive; if clamping leaves x0 above x1, nothing is drawn.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, target->GetWidth() - 1);
    uint32_t* row = target->GetPixels() + size_t(y) * size_t(target->GetStride());
    for (int x = x0; x <= x1; ++x)
        row[x] = color;
}

void VerticalLine(CDib* target, int x, int y0, int y1, uint32_t color)
{
    if (x < 0 || x >= target->GetWidth())
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, target->GetHeight() - 1);
    for (int y = y0; y <= y1; ++y)
        target->GetPixels()[size_t(y) * size_t(target->GetStride()) + size_t(x)] = color;
}

void Outline(CDib* target, int left, int top, int right, int bottom, uint32_t color)
{
    HorizontalLine(target, left, right, top, color);
    HorizontalLine(target, left, right, bottom, color);
    VerticalLine(target, left, top, bottom, color);
    VerticalLine(target, right, top, bottom, color);
}

uint32_t Darkened(uint32_t color, int amount)
{
    uint32_t out = 0xFF000000;
    // Each colour byte is lowered and floored at zero, and alpha is made opaque: 0xFFC0C0C0
    // darkened by 24 gives 0xFFA8A8A8.
    for (int shift = 0; shift <= 16; shift += 8)
        out |= uint32_t(std::max(int((color >> shift) & 0xFF) - amount, 0)) << shift;
    return out;
}

// The first client column (or row) that shows image pixel i.
int BlockStart(int origin, int i, double scale)
{
    // At scale 2.5, pixel 3 starts at origin + ceil(7.5) = origin + 8. The small subtraction keeps
    // a product that should be exact but lands a hair above a whole number from rounding up a
    // column.
    return origin + int(std::ceil(i * scale - 1e-9));
}

// The client column through the middle of image pixel i.
int BlockMiddle(int origin, int i, double scale)
{
    // At scale 2.5, pixel 3 has its middle at origin + floor(8.75) = origin + 8.
    return origin + int(std::floor((i + 0.5) * scale));
}

} // namespace

void CImagePaintArea::DrawItem(CDib* target)
{
    if (!target)
        return;
    const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    if (clientWidth <= 0 || clientHeight <= 0)
        return;
    // The target is recreated only when its size differs from the client area.
    if (target->GetWidth() != clientWidth || target->GetHeight() != clientHeight) {
        if (!target->Create(clientWidth, clientHeight, true))
            return;
    }
    // The negated comparison also catches a NaN scale; without an image or a scale only the margin
    // is painted.
    if (!m_image || m_image->GetWidth() <= 0 || !(m_scaleX > 0)) {
        target->Fill(kMarginColor);
        return;
    }

    SaveLockedChannels(true);
    CompositeFloatingLayer();
    RestoreLockedChannels(true);
    // The flag is cleared before the call, so linked windows repaint once per change.
    if (m_imageChanged && !g_suppressLinkedRedraw) {
        m_imageChanged = false;
        m_host->RepaintLinkedWindows();
    }

    const POINT cursor = HoveredImagePoint();
    RenderDisplayImage(cursor);
    StretchDisplayImage(target);
    DrawOverlays(target, cursor);
}

void CImagePaintArea::RenderDisplayImage(POINT cursor)
{
    const int width = m_image->GetWidth(), height = m_image->GetHeight();
    if (m_display.GetWidth() != width || m_display.GetHeight() != height)
        m_display.Create(width, height, true);
    // The opaque background goes under the image, so transparent pixels show the background
    // colour.
    m_display.Fill(0xFF000000 | SwapRedBlue(m_paint.background));
    m_display.AlphaBlend(m_image);
    uint32_t* pixels = m_display.GetPixels();
    const size_t stride = size_t(m_display.GetStride());

    // The hotspot is set in m_display, so it grows with the zoom like an image pixel.
    if (m_tool == TOOL_HOTSPOT && InImage(m_anchor.x, m_anchor.y))
        pixels[size_t(m_anchor.y) * stride + size_t(m_anchor.x)] = kHotspotColor;

    bool crosshair = !m_host->EffectDialogOpen() && InImage(cursor.x, cursor.y)
        && (m_tool == TOOL_ELLIPSE || m_tool == TOOL_FILLED_ELLIPSE);
    // With the select tool and m_selectMode at -1, the crosshair shows only with no selection or
    // outside it.
    if (!m_host->EffectDialogOpen() && InImage(cursor.x, cursor.y) && m_tool == TOOL_SELECT
        && m_selectMode == -1)
        crosshair = !HasSelection() || !PtInRect(m_selection, cursor);
    if (crosshair) {
        // XOR inverts the colour and keeps alpha; the column pass skips the cursor row so the
        // crossing pixel is not inverted back.
        for (int x = 0; x < width; ++x)
            pixels[size_t(cursor.y) * stride + size_t(x)] ^= 0x00FFFFFF;
        for (int y = 0; y < height; ++y)
            if (y != cursor.y)
                pixels[size_t(y) * stride + size_t(cursor.x)] ^= 0x00FFFFFF;
    }
}

void CImagePaintArea::StretchDisplayImage(CDib* target) const
{
    target->Fill(kMarginColor);
    const int width = m_display.GetWidth(), height = m_display.GetHeight();
    const int clientWidth = target->GetWidth(), clientHeight = target->GetHeight();
    const POINT origin = ImageOrigin();

    // Nearest neighbour through one table per direction: each client column
    // and row takes the image pixel that ClientToImage maps it to.
    std::vector<int> columns;
    columns.reserve(size_t(clientWidth));
    int firstColumn = -1;
    for (int cx = 0; cx < clientWidth; ++cx) {
        // At scale 2 with origin.x 10, client columns 10 and 11 show pixel 0 and column 12 shows
        // pixel 1. Columns left of the image are skipped and the loop stops past its right edge,
        // so the table runs without gaps from firstColumn.
        const int ix = int(std::floor((cx - origin.x) / m_scaleX));
        if (ix < 0 || ix >= width) {
            if (firstColumn >= 0)
                break;
            continue;
        }
        if (firstColumn < 0)
            firstColumn = cx;
        columns.push_back(ix);
    }
    if (columns.empty())
        return;
    const uint32_t* source = m_display.GetPixels();
    for (int cy = 0; cy < clientHeight; ++cy) {
        // Rows use the same mapping, skipping rows above the image and stopping below it.
        const int iy = int(std::floor((cy - origin.y) / m_scaleY));
        if (iy < 0)
            continue;
        if (iy >= height)
            break;
        const uint32_t* sourceRow = source + size_t(iy) * size_t(m_display.GetStride());
        uint32_t* row = target->GetPixels() + size_t(cy) * size_t(target->GetStride()) + firstColumn;
        for (size_t i = 0; i < columns.size(); ++i)
            row[i] = sourceRow[columns[i]];
    }
}

void CImagePaintArea::DrawOverlays(CDib* target, POINT cursor) const
{
    const int width = m_image->GetWidth(), height = m_image->GetHeight();
    const POINT origin = ImageOrigin();
    const double scale = m_scaleX;
    // imageRight and imageBottom are the first client column and row past the image.
    const int imageRight = BlockStart(origin.x, width, scale);
    const int imageBottom = BlockStart(origin.y, height, scale);

    if (scale >= kMinGridScale && m_host->GridVisible()) {
        const uint32_t gridColor = Darkened(SwapRedBlue(m_paint.background), kGridDarkening);
        for (int i = 0; i <= width; ++i)
            VerticalLine(target, BlockStart(origin.x, i, scale), origin.y, imageBottom, gridColor);
        for (int j = 0; j <= height; ++j)
            HorizontalLine(target, origin.x, imageRight, BlockStart(origin.y, j, scale), gridColor);
    } else if (imageRight < target->GetWidth() || imageBottom < target->GetHeight()) {
        Outline(target, origin.x - 1, origin.y - 1, imageRight, imageBottom, kFrameColor);
    }

    // The selection as drawn: normalised and cut to the image.
    RECT selection {};
    if (HasSelection())
        selection = IntersectRects(NormalisedSelection(m_selection), RECT { 0, 0, width, height });
    // A single-pixel selection gets no edges.
    if (!selection.IsEmpty() && !(selection.Width() == 1 && selection.Height() == 1)) {
        // The edges run through the middles of the selection's first and last pixels.
        const int x0 = BlockMiddle(origin.x, selection.left, scale);
        const int x1 = BlockMiddle(origin.x, selection.right - 1, scale);
        const int y0 = BlockMiddle(origin.y, selection.top, scale);
        const int y1 = BlockMiddle(origin.y, selection.bottom - 1, scale);
        // Dotted edges with their end pixels solid, so the corners stand out.
        const int cornerX0 = BlockStart(origin.x, selection.left + 1, scale);
        const int cornerX1 = BlockStart(origin.x, selection.right - 1, scale);
        const int cornerY0 = BlockStart(origin.y, selection.top + 1, scale);
        const int cornerY1 = BlockStart(origin.y, selection.bottom - 1, scale);
        for (int x = x0; x <= x1; ++x) {
            const bool corner = x < cornerX0 || x >= cornerX1;
            // The colour alternates with the parity of the client coordinate, which makes the edge
            // dotted.
            const uint32_t color = corner ? kSelectionCornerColor : ((x & 1) ? kWhite : kSelectionDotColor);
            PutPixel(target, x, y0, color);
            PutPixel(target, x, y1, color);
        }
        for (int y = y0; y <= y1; ++y) {
            const bool corner = y < cornerY0 || y >= cornerY1;
            const uint32_t color = corner ? kSelectionCornerColor : ((y & 1) ? kWhite : kSelectionDotColor);
            PutPixel(target, x0, y, color);
            PutPixel(target, x1, y, color);
        }
    }

    if ((m_tool == TOOL_BLUR || m_tool == TOOL_REPLACE_COLORS) && InImage(cursor.x, cursor.y)) {
        const Dab dab = DabAt(cursor.x, cursor.y, m_paint.penSize);
        // The brush box is cut to the selection when there is one, otherwise to the image.
        const RECT limit = selection.IsEmpty() ? RECT { 0, 0, width, height } : selection;
        const RECT box = IntersectRects(RECT { dab.left, dab.top, dab.right + 1, dab.bottom + 1 }, limit);
        // The right and bottom edges go one client pixel before the next image pixel begins, on
        // the box's last client column and row.
        if (!box.IsEmpty())
            Outline(target, BlockStart(origin.x, box.left, scale), BlockStart(origin.y, box.top, scale),
                BlockStart(origin.x, box.right, scale) - 1, BlockStart(origin.y, box.bottom, scale) - 1,
                kBrushBoxColor);
    }
}
