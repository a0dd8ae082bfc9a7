/*
 * Routes mouse input for every tool: Press, OnMouseMove and Release each bracket the action with
 * SaveLockedChannels and RestoreLockedChannels and pass it to ActOnPress, ActOnDrag or
 * ActOnRelease, which switch on m_tool. m_dragRect marks a gesture: the press sets it non-empty at
 * the press point and release clears it, and its top-left is the start corner for lines,
 * rectangles and ellipses. m_baseImage holds the image as the stroke found it, so tools that do
 * not paint incrementally restore it before each drag step and redraw the whole shape.
 * g_lastMousePos drops moves that stay on one pixel and gives each segment its start.
 */
#include "canvas/ImagePaintArea.h"
#include "image/ColorValue.h"
#include "image/PaintOptions.h"

#include <algorithm>

namespace {

// Right-button strokes always paint the solid colour: the pattern fill is
// switched off for the action and put back afterwards.
class PatternOffForRightButton
{
public:
    // The setting is saved even when unchanged, and the destructor puts it back on every exit from
    // the scope, including early returns.
    explicit PatternOffForRightButton(bool right)
        : m_saved(g_usePatternFill)
    {
        if (right)
            g_usePatternFill = false;
    }
    ~PatternOffForRightButton() { g_usePatternFill = m_saved; }
    // Copies are deleted so the saved value is restored exactly once.
    PatternOffForRightButton(const PatternOffForRightButton&) = delete;
    PatternOffForRightButton& operator=(const PatternOffForRightButton&) = delete;

private:
    bool m_saved;
};

// A stroke's drag rectangle runs from the press point to this far beyond it,
// so it is never empty while a button is down.
constexpr int kDragRectExtent = 9999;

// The auto-scroll step is a fifth of the distance beyond the canvas edge.
constexpr int kAutoScrollDivisor = 5;

} // namespace

// Only the text tool with anti-aliasing maps into sub-pixel units; every other tool works in whole
// image pixels.
POINT CImagePaintArea::MapForTool(POINT client) const
{
    ClientToImage(&client, m_tool == TOOL_TEXT && g_antiAliasing);
    return client;
}

// A missing base, or one whose size no longer matches the image, is ignored and the image stays as
// it is.
void CImagePaintArea::RestoreBase()
{
    if (m_baseImage.GetPixels() && m_baseImage.GetWidth() == m_image->GetWidth()
        && m_baseImage.GetHeight() == m_image->GetHeight())
        m_baseImage.CopyTo(m_image);
}

void CImagePaintArea::OnLButtonDown(unsigned flags, POINT point)
{
    Press(false, flags, point);
}

void CImagePaintArea::OnRButtonDown(unsigned flags, POINT point)
{
    Press(true, flags, point);
}

void CImagePaintArea::Press(bool right, unsigned flags, POINT point)
{
    if (!m_image)
        return;
    // The base keeps the image as the stroke found it; a figure in progress
    // keeps the base of its first vertex.
    const bool copiesBase = m_tool != TOOL_SELECT && (right ? !IsFigureTool() : !FigureInProgress());
    // The select tool never copies the base here; a right press with a figure tool does not copy
    // it either.
    if (copiesBase)
        m_image->CopyTo(&m_baseImage);
    const POINT p = MapForTool(point);
    m_dragRect = RECT { p.x, p.y, p.x + kDragRectExtent, p.y + kDragRectExtent };
    // The press already painted here: a move that stays on this pixel adds nothing.
    g_lastMousePos = p;
    // A left press during a figure saves no snapshot, so later vertices add no undo step.
    const bool takesSnapshot = right ? ToolHas(m_tool, kSnapshotOnRightPress)
                                     : ToolHas(m_tool, kSnapshotOnLeftPress) && !FigureInProgress();
    if (takesSnapshot)
        SaveUndoState();
    SaveLockedChannels(false);
    // A right press with the select tool reaches ActOnPress, whose switch ignores it.
    if (m_tool == TOOL_SELECT && !right)
        SelectPress(flags, point, p);
    else
        ActOnPress(right, p);
    RestoreLockedChannels(false);
    m_host->Invalidate();
    // Capture keeps moves and the release coming while the pointer is outside the view.
    m_host->SetCapture();
}

void CImagePaintArea::ActOnPress(bool right, POINT p)
{
    const uint32_t color = right ? m_paint.secondColor : m_paint.firstColor;
    PatternOffForRightButton pattern(right);
    switch (m_tool) {
    case TOOL_PEN:
        PaintDab(*m_image, p, color, m_paint.penShape);
        break;
    case TOOL_ERASER:
        PaintDab(*m_image, p, 0, m_paint.eraserShape);
        break;
    case TOOL_TEXT:
        m_image->DrawText(p.x, p.y, m_paint.text, &m_paint.font, color);
        break;
    case TOOL_BLUR:
        // Blur and colour replacement ignore a right press, and MarkImageChanged is skipped.
        if (right)
            return;
        PaintBlur(*m_image, p, m_paint.firstColor);
        break;
    case TOOL_REPLACE_COLORS:
        if (right)
            return;
        ReplaceColors(p.x, p.y, m_paint.hueDelta, m_paint.lumDelta, m_paint.singleDest);
        break;
    default:
        // Other tools draw nothing on press.
        return;
    }
    MarkImageChanged();
}

void CImagePaintArea::OnMouseMove(unsigned flags, POINT point)
{
    if (!m_image)
        return;
    // Outside a gesture, button flags are dropped, so a button held since a press elsewhere counts
    // as hover.
    if (m_dragRect.IsEmpty())
        flags &= ~(kMouseLeft | kMouseRight);
    if (!g_hoverTimerRunning) {
        g_hoverTimerRunning = true;
        m_host->SetTimer(kHoverTimerId, kHoverTimerMs);
    }
    const POINT p = MapForTool(point);
    // Moves within one image pixel (or text sub-pixel) change nothing a tool draws.
    if (p == g_lastMousePos)
        return;
    const POINT last = g_lastMousePos;
    g_lastMousePos = p;
    if (m_tool == TOOL_SELECT)
        m_host->SetCursor(UpdateSelectCursor(point));

    const bool subPixel = m_tool == TOOL_TEXT && g_antiAliasing;
    const POINT shown
        = subPixel ? POINT { p.x / ClampedAntiAliasingLevel(), p.y / ClampedAntiAliasingLevel() } : p;
    const bool dragging = (flags & (kMouseLeft | kMouseRight)) != 0;
    // Hovering shows only the position, with no shape box. Tools flagged to repaint on hover
    // redraw at once with linked redraws suppressed.
    if (!dragging && !FigureInProgress()) {
        UpdateStatusText(shown.x, shown.y, 0, 0, 0, 0);
        if (ToolHas(m_tool, kRepaintsOnHover)) {
            g_suppressLinkedRedraw = true;
            m_host->UpdateNow();
            g_suppressLinkedRedraw = false;
        }
        return;
    }

    const bool right = (flags & kMouseRight) != 0;
    const bool stillTool = ToolHas(m_tool, kStillWhileDragging);
    // Tools flagged still-while-dragging do nothing on a drag step.
    if (!(dragging && stillTool)) {
        SaveLockedChannels(false);
        {
            PatternOffForRightButton pattern(right);
            // The select tool paints incrementally only while drawing a new band or outside a
            // gesture. Non-incremental tools restore the base first, so a line or rectangle is
            // redrawn from scratch and earlier frames leave no trail.
            const bool incremental
                = ToolHas(m_tool, kPaintsIncrementally) || (m_tool == TOOL_SELECT && m_selectMode <= 0);
            if (!incremental)
                RestoreBase();
            ActOnDrag(right, flags, last, p);
        }
        RestoreLockedChannels(false);
    }

    RECT shape {};
    // The status box uses an exclusive right and bottom, one more than the shape's inclusive
    // corners.
    if (dragging && (m_tool == TOOL_RECT || m_tool == TOOL_FILLED_RECT)) {
        const ShapeRect r = DragRect(p);
        shape = RECT { r.left, r.top, r.right + 1, r.bottom + 1 };
    } else if (dragging && (m_tool == TOOL_ELLIPSE || m_tool == TOOL_FILLED_ELLIPSE)) {
        const ShapeRect r = EllipseRect(p, flags);
        shape = RECT { r.left, r.top, r.right + 1, r.bottom + 1 };
    }
    UpdateStatusText(shown.x, shown.y, shape.left, shape.top, shape.right, shape.bottom);
    AutoScroll();
    m_host->Invalidate();
}

void CImagePaintArea::ActOnDrag(bool right, unsigned flags, POINT last, POINT p)
{
    const uint32_t color = right ? m_paint.secondColor : m_paint.firstColor;
    // The press point, kept from Press in m_dragRect.
    const int x0 = m_dragRect.left, y0 = m_dragRect.top;
    switch (m_tool) {
    case TOOL_PEN:
        // PaintSegment lays the dab on each pixel between the last and current positions, not only
        // at the events.
        PaintSegment(last, p, [&](CPaintDib& target, POINT at) { PaintDab(target, at, color, m_paint.penShape); });
        break;
    case TOOL_ERASER:
        PaintSegment(last, p, [&](CPaintDib& target, POINT at) { PaintDab(target, at, 0, m_paint.eraserShape); });
        break;
    case TOOL_LINE:
        m_image->DrawLine(x0, y0, p.x, p.y, color, m_paint.penSize);
        break;
    case TOOL_RECT:
    case TOOL_FILLED_RECT: {
        const ShapeRect r = DragRect(p);
        // Rounded rectangles take exclusive right and bottom, hence the plus one; ellipses take
        // the box as is.
        if (m_tool == TOOL_RECT)
            m_image->DrawRoundRect(
                r.left, r.top, r.right + 1, r.bottom + 1, m_paint.cornerWidth, m_paint.cornerHeight, color, m_paint.penSize);
        else
            m_image->FillRoundRect(
                r.left, r.top, r.right + 1, r.bottom + 1, m_paint.cornerWidth, m_paint.cornerHeight, color);
        break;
    }
    case TOOL_ELLIPSE:
    case TOOL_FILLED_ELLIPSE: {
        const ShapeRect r = EllipseRect(p, flags);
        if (m_tool == TOOL_ELLIPSE)
            m_image->DrawEllipse(r.left, r.top, r.right, r.bottom, color, m_paint.penSize);
        else
            m_image->FillEllipse(r.left, r.top, r.right, r.bottom, color);
        break;
    }
    case TOOL_POLYLINE:
    case TOOL_POLYGON:
        DrawFigure(p, color);
        break;
    case TOOL_REPLACE_COLORS:
        // Matches are tested on the base image, so a pixel replaced twice comes out as once.
        for (const POINT at : SegmentPoints(last, p))
            ReplaceColors(at.x, at.y, m_paint.hueDelta, m_paint.lumDelta, m_paint.singleDest);
        break;
    case TOOL_TEXT:
        m_image->DrawText(p.x, p.y, m_paint.text, &m_paint.font, color);
        break;
    case TOOL_BLUR:
        PaintSegment(last, p, [&](CPaintDib& target, POINT at) { PaintBlur(target, at, color); });
        break;
    case TOOL_SELECT:
        // A right drag does nothing. The return skips MarkImageChanged, since SelectDrag marks
        // changes itself.
        if (!right)
            SelectDrag(p);
        return;
    default:
        return;
    }
    MarkImageChanged();
}

void CImagePaintArea::OnLButtonUp(unsigned flags, POINT point)
{
    Release(false, flags, point);
}

void CImagePaintArea::OnRButtonUp(unsigned flags, POINT point)
{
    Release(true, flags, point);
}

void CImagePaintArea::Release(bool right, unsigned flags, POINT point)
{
    // Capture is released first, even with no image or no gesture.
    if (m_host->HasCapture())
        m_host->ReleaseCapture();
    if (!m_image || m_dragRect.IsEmpty())
        return;
    POINT p = point;
    // Release always maps to whole pixels, even for the text tool.
    ClientToImage(&p, false);
    SaveLockedChannels(false);
    {
        PatternOffForRightButton pattern(right);
        ActOnRelease(right, flags, p);
    }
    RestoreLockedChannels(false);
    // Clearing the marker ends the gesture, so later moves count as hover.
    m_dragRect = RECT {};
    m_host->Invalidate();
}

void CImagePaintArea::ActOnRelease(bool right, unsigned flags, POINT p)
{
    switch (m_tool) {
    case TOOL_SELECT:
        // A right click with the select tool drops the selection after an undo snapshot.
        if (right) {
            SaveUndoState();
            RemoveSelection();
        } else {
            SelectRelease();
        }
        break;
    case TOOL_POLYLINE:
    case TOOL_POLYGON:
        if (right)
            RemoveLastPolyPointAt(p);
        else
            AddPolyPointAt(p);
        break;
    case TOOL_FILL:
        m_image->FloodFill(p.x, p.y, right ? m_paint.secondColor : m_paint.firstColor);
        MarkImageChanged();
        break;
    case TOOL_PICK_COLOR:
        PickColor(right, flags, p);
        break;
    case TOOL_HOTSPOT:
        SetHotspotAt(p);
        break;
    default:
        break;
    }
}

void CImagePaintArea::OnLButtonDblClk(unsigned /*flags*/, POINT /*point*/)
{
    // A double-click ends the figure by forgetting its vertices.
    if (IsFigureTool())
        m_vertexCount = 0;
}

void CImagePaintArea::OnCancelMode()
{
    if (m_host->HasCapture())
        m_host->ReleaseCapture();
}

void CImagePaintArea::AutoScroll()
{
    const POINT cursor = m_host->CursorPos();
    // Division truncates toward zero. Example: with extent 500, position 600 steps 20 and position
    // -30 steps -6, while -4 steps 0.
    auto step = [](int position, int extent) {
        if (position < 0)
            return position / kAutoScrollDivisor;
        if (position > extent)
            return (position - extent) / kAutoScrollDivisor;
        return 0;
    };
    const int dx = step(cursor.x, m_viewWidth), dy = step(cursor.y, m_viewHeight);
    if (dx == 0 && dy == 0) {
        // With no scroll, the view is redrawn now, with linked redraws suppressed while a new band
        // is drawn.
        g_suppressLinkedRedraw = m_tool == TOOL_SELECT && m_selectMode == 0;
        m_host->UpdateNow();
        g_suppressLinkedRedraw = false;
    } else {
        ScrollBy(dx, dy);
    }
}

void CImagePaintArea::PaintDab(CPaintDib& target, POINT p, uint32_t color, int shape) const
{
    // Pen sizes of one or less paint a single pixel; FillRect's corners are inclusive.
    if (m_paint.penSize <= 1) {
        target.FillRect(p.x, p.y, p.x, p.y, color);
        return;
    }
    const Dab d = DabAt(p.x, p.y, m_paint.penSize);
    switch (shape) {
    case kShapeRound:
        target.FillEllipse(d.left, d.top, d.right, d.bottom, color);
        break;
    // The line shapes are one pixel thick across the dab's box; unknown shapes fill the whole box.
    case kShapeVerticalLine:
        target.DrawLine(p.x, d.top, p.x, d.bottom, color, 1);
        break;
    case kShapeHorizontalLine:
        target.DrawLine(d.left, p.y, d.right, p.y, color, 1);
        break;
    case kShapeDiagonalLine:
        target.DrawLine(d.left, d.top, d.right, d.bottom, color, 1);
        break;
    default:
        target.FillRect(d.left, d.top, d.right, d.bottom, color);
        break;
    }
}

void CImagePaintArea::PaintBlur(CPaintDib& target, POINT p, uint32_t color) const
{
    const Dab d = DabAt(p.x, p.y, m_paint.penSize);
    // The blur strength comes from the colour's top byte.
    target.BlurRect(d.left, d.top, d.right, d.bottom, int(color >> 24), m_paint.transparentMode);
}

CImagePaintArea::ShapeRect CImagePaintArea::DragRect(POINT p) const
{
    const int x0 = m_dragRect.left, y0 = m_dragRect.top;
    // A box with inclusive corners, ordered from the press point and the current point.
    return { std::min(x0, p.x), std::min(y0, p.y), std::max(x0, p.x), std::max(y0, p.y) };
}

CImagePaintArea::ShapeRect CImagePaintArea::EllipseRect(POINT p, unsigned flags) const
{
    ShapeRect r = DragRect(p);
    int w = r.right - r.left, h = r.bottom - r.top;
    // With Control the box becomes square: the outline ellipse takes the larger span, the filled
    // one the smaller.
    if (flags & kMouseControl) {
        // A circle: the ellipse takes the larger span, the filled one the smaller.
        const int side = m_tool == TOOL_ELLIPSE ? std::max(w, h) : std::min(w, h);
        w = h = side;
    }
    r.right = r.left + w;
    r.bottom = r.top + h;
    // Example: start (10,10) and pointer (14,12) give w 4 and h 2; Shift then makes the box run
    // from (6,8) to (14,12), centred on the start.
    if (flags & kMouseShift) {
        // Centred on the corner the drag started from.
        r.left -= w;
        r.top -= h;
    }
    return r;
}

void CImagePaintArea::PickColor(bool right, unsigned flags, POINT p)
{
    // A pick outside the image changes nothing and keeps the picker tool.
    if (!InImage(p.x, p.y))
        return;
    const uint32_t pixel = m_image->GetPixel(p.x, p.y);
    // Left with Control sets the background instead, with red and blue swapped.
    if (!right && (flags & kMouseControl)) {
        SetBackgroundColor(SwapRedBlue(pixel));
    } else {
        if (right)
            SaveUndoState();
        uint32_t& color = right ? m_paint.secondColor : m_paint.firstColor;
        // A pixel with a nonzero top byte is taken whole; otherwise the colour keeps its own RGB
        // and its top byte becomes zero.
        color = (pixel >> 24) ? pixel : (color & 0x00FFFFFF);
    }
    // Picking is one-shot: the previous tool comes back.
    SetTool(m_previousTool);
    m_host->PostCanvasNotice(kCanvasNoticeChanged);
}

void CImagePaintArea::SetHotspotAt(POINT p)
{
    SetAnchorPoint(p.x, p.y);
    SetTool(m_previousTool);
    m_host->PostCanvasNotice(kCanvasNoticeHotspot);
}

void CImagePaintArea::SetTool(int tool)
{
    // The vertex count resets even when the tool is invalid or unchanged.
    m_vertexCount = 0;
    if (!IsTool(tool) || tool == m_tool)
        return;
    // One-shot tools are not stored as previous, so the picker and hotspot tools return to a
    // lasting tool.
    if (!ToolHas(m_tool, kOneShot))
        m_previousTool = m_tool;
    if (m_tool == TOOL_SELECT && HasSelection() && m_image) {
        // A selection left behind limits the next tools' painting, unless it
        // limits nothing (all of the image) or everything (none of it).
        const RECT whole { 0, 0, m_image->GetWidth(), m_image->GetHeight() };
        const RECT kept = IntersectRects(m_selection, whole);
        if (kept.IsEmpty() || kept == whole) {
            m_selection.left = kUnsetRectLeft;
            m_image->m_clipRect = whole;
        }
    }
    // Entering the select tool saves an undo state and drops any selection.
    if (tool == TOOL_SELECT) {
        SaveUndoState();
        RemoveSelection();
    }
    m_tool = tool;
    m_host->Invalidate();
}
