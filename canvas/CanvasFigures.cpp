/*
 * Draws and edits polygons and polylines, and recolours pixels under a dab. Placed vertices are
 * stored as x,y pairs in m_vertices, and DrawFigure adds the moving point in the slot after them,
 * then draws a polyline or filled polygon through them all. AddPolyPointAt keeps a copy of the
 * image in m_baseImage when a figure begins. RemoveLastPolyPointAt restores that copy and redraws
 * with one vertex fewer. ReplaceColors changes pixels whose hue and lightness lie near the first
 * colour.
 */
#include "canvas/ImagePaintArea.h"
#include "image/ColorValue.h"

#include <algorithm>
#include <cmath>

void CImagePaintArea::DrawFigure(POINT moving, uint32_t color)
{
    // The moving point takes the slot after the placed vertices, so the figure drawn has
    // m_vertexCount + 1 points; AddPolyPointAt keeps that slot free.
    m_vertices[size_t(2 * m_vertexCount)] = moving.x;
    m_vertices[size_t(2 * m_vertexCount + 1)] = moving.y;
    if (m_tool == TOOL_POLYLINE)
        m_image->DrawPolyline(m_vertexCount + 1, m_vertices.data(), color, m_paint.penSize, m_paint.polygonSymmetry);
    else
        m_image->FillPolygon(m_vertexCount + 1, m_vertices.data(), color, m_paint.polygonSymmetry);
}

void CImagePaintArea::AddPolyPoint()
{
    if (!m_image)
        return;
    AddPolyPointAt(CursorImagePoint());
    m_host->Invalidate();
}

void CImagePaintArea::AddPolyPointAt(POINT p)
{
    // The first vertex of a figure keeps the image as the base that later removals redraw over,
    // and takes one undo step for the whole figure.
    if (!FigureInProgress()) {
        m_image->CopyTo(&m_baseImage);
        SaveUndoState();
    }
    // The last slot of the table belongs to the moving point: a vertex beyond
    // it is not placed.
    if (m_vertexCount >= kMaxPolyVertices - 1)
        return;
    m_vertices[size_t(2 * m_vertexCount)] = p.x;
    m_vertices[size_t(2 * m_vertexCount + 1)] = p.y;
    ++m_vertexCount;
}

void CImagePaintArea::RemoveLastPolyPoint()
{
    if (!m_image)
        return;
    RemoveLastPolyPointAt(CursorImagePoint());
    m_host->Invalidate();
}

void CImagePaintArea::RemoveLastPolyPointAt(POINT p)
{
    if (!FigureInProgress())
        return;
    // Drawing again from the base leaves no trace of the removed vertex; the count drops first so
    // the cursor point takes its slot.
    RestoreBase();
    --m_vertexCount;
    DrawFigure(p, m_paint.firstColor);
    MarkImageChanged();
}

void CImagePaintArea::ReplaceColors(int x, int y, int hueDelta, int lumDelta, bool singleDest)
{
    if (!m_image)
        return;
    const Dab d = DabAt(x, y, m_paint.penSize);
    const RECT image { 0, 0, m_image->GetWidth(), m_image->GetHeight() };
    // The dab's right and bottom are inclusive, hence the +1; the area is then cut to the clip
    // rectangle and the image.
    const RECT area = IntersectRects(
        RECT { d.left, d.top, d.right + 1, d.bottom + 1 }, IntersectRects(m_image->m_clipRect, image));
    if (area.IsEmpty())
        return;
    CColorValue source(SwapRedBlue(m_paint.firstColor));
    CColorValue target(SwapRedBlue(m_paint.secondColor));
    const double sourceHue = source.GetHue(), sourceLightness = source.GetLightness();
    const double hueShift = target.GetHue() - sourceHue;
    const double saturationShift = target.GetSaturation() - source.GetSaturation();
    const double lightnessShift = target.GetLightness() - sourceLightness;
    // A second colour with zero alpha erases matching pixels instead of recolouring them.
    const bool erase = (m_paint.secondColor >> 24) == 0;
    // The base is used only when its size matches the image.
    const bool haveBase = m_baseImage.GetWidth() == image.right && m_baseImage.GetHeight() == image.bottom;

    for (int py = area.top; py < area.bottom; ++py) {
        uint32_t* row = m_image->GetPixels() + size_t(py) * size_t(m_image->GetStride());
        for (int px = area.left; px < area.right; ++px) {
            if ((row[px] >> 24) == 0)
                continue;
            // Matched against the image at the press, so dabs over the same
            // pixels in one stroke do not compound.
            const uint32_t original = haveBase ? m_baseImage.GetPixel(px, py) : row[px];
            CColorValue value(SwapRedBlue(original));
            // With hueDelta 10, a hue difference below 20 matches; with lumDelta 5, lightness must
            // differ by less than 5 on the 0 to 100 scale.
            if (!(std::fabs(value.GetHue() - sourceHue) < 2.0 * hueDelta
                    && std::fabs(100.0 * value.GetLightness() - 100.0 * sourceLightness) < lumDelta))
                continue;
            if (erase) {
                row[px] = 0;
                continue;
            }
            uint32_t rgb = m_paint.secondColor & 0x00FFFFFF;
            if (!singleDest) {
                // The target shifted by the pixel's own distance from the source colour.
                value.SetHls(value.GetHue() + hueShift, value.GetLightness() + lightnessShift,
                    value.GetSaturation() + saturationShift);
                rgb = SwapRedBlue(value.GetColorRef());
            }
            // The pixel keeps its own alpha; only its colour changes.
            row[px] = (original & 0xFF000000) | rgb;
        }
    }
    MarkImageChanged();
}
