/*
 * Runs the select tool: a press outside any selection starts a new rubber band, a press inside
 * grabs it to move, and a press on an edge or corner handle grabs it to resize. Dragging updates
 * m_selection; moves and resizes also update the floating layer and the clip rect, and release
 * normalises the band and floats it. Floating copies the selected pixels into m_floatingLayer,
 * clears them in the image and stores that holed image in m_baseImage, which
 * CompositeFloatingLayer and RestoreBase then work against. m_selectMode is 0 for a new band,
 * kHitInside for a move, handle bits for a resize and -1 between gestures.
 */
#include "canvas/ImagePaintArea.h"
#include "image/PaintOptions.h"

#include <algorithm>

namespace {

// Resizing with anti-aliasing resamples bilinearly with this filter width.
constexpr int kBilinearFilter = 3;
constexpr double kResizeFilterWidth = 0.7;

// Handles are this many screen pixels deep (in sub-pixel units per screen
// pixel of scale), and never thinner than two sub-pixel units.
constexpr double kHandleScreenDepth = 64.0;
constexpr double kMinHandleDepth = 2.0;

// Pulls a point onto the nearest image pixel, so a band pressed or dragged outside the image still
// ends on an edge pixel.
POINT ClampedToImage(POINT p, const CDib& image)
{
    return { std::clamp(p.x, 0, image.GetWidth() - 1), std::clamp(p.y, 0, image.GetHeight() - 1) };
}

} // namespace

// Example: a press at x 5 gives left 5, right 6; dragging to x 2 sets right 3, so the band becomes
// left 2, right 6, covering pixels 2 to 5. Dragging to x 4 gives right 5 equal to left, which
// becomes 4 to 6.
RECT NormalisedSelection(RECT s)
{
    // A rubber band dragged left or up keeps both end pixels.
    if (s.right <= s.left)
        s = RECT { s.right - 1, s.top, s.left + 1, s.bottom };
    if (s.bottom <= s.top)
        s = RECT { s.left, s.bottom - 1, s.right, s.top + 1 };
    return s;
}

RECT CImagePaintArea::ImageRect() const
{
    return m_image ? RECT { 0, 0, m_image->GetWidth(), m_image->GetHeight() } : RECT {};
}

void CImagePaintArea::ClipToSelection()
{
    // Called after every move or resize, so later painting into m_image is limited to the part of
    // the selection inside the image.
    m_image->m_clipRect = IntersectRects(m_selection, ImageRect());
}

void CImagePaintArea::SelectPress(unsigned flags, POINT client, POINT p)
{
    // Zero means either no selection or a press outside it, and both start a new band.
    const int hit = HasSelection() ? HitTestSelection(client) : 0;
    if (hit == 0) {
        // A layer afloat is dropped where it lies: the image keeps its composite.
        CompositeFloatingLayer();
        m_floatingLayer.Destroy();
        // The old selection's clip must not limit the new band.
        m_image->m_clipRect = ImageRect();
        const POINT q = ClampedToImage(p, *m_image);
        // A one-pixel band at the press pixel; SelectDrag moves only its right and bottom.
        m_selection = RECT { q.x, q.y, q.x + 1, q.y + 1 };
        m_selectMode = 0;
    } else if (hit == kHitInside) {
        m_anchor = p;
        m_selectMode = kHitInside;
    } else {
        m_selectMode = hit;
        // The layer as grabbed; SelectDrag rescales from this copy on each step and SelectRelease
        // destroys it.
        m_floatingLayer.CopyTo(&m_resizeSource);
    }
    if (hit >= kHitInside && (flags & kMouseControl)) {
        // The layer leaves a copy of itself behind in the base and moves on.
        CompositeFloatingLayer();
        m_host->UpdateNow();
        m_image->CopyTo(&m_baseImage);
    }
    m_host->SetCursor(UpdateSelectCursor(client));
}

void CImagePaintArea::SelectDrag(POINT p)
{
    // Only the far corner follows the pointer, so right or bottom can fall at or before left or
    // top until NormalisedSelection fixes it on release.
    if (m_selectMode == 0) {
        const POINT q = ClampedToImage(p, *m_image);
        m_selection.right = q.x + 1;
        m_selection.bottom = q.y + 1;
        return;
    }
    if (m_selectMode == kHitInside) {
        // The offset is taken from the previous event and the anchor then moves on, so each step
        // adds only the new delta. The band may move partly off the image; the clip keeps just the
        // overlap.
        const int dx = p.x - m_anchor.x, dy = p.y - m_anchor.y;
        m_selection = RECT { m_selection.left + dx, m_selection.top + dy, m_selection.right + dx,
            m_selection.bottom + dy };
        m_anchor = p;
        ClipToSelection();
        MarkImageChanged();
        return;
    }
    if (m_selectMode < kHitRight)
        return;
    RECT& s = m_selection;
    int width = s.right - s.left, height = s.bottom - s.top;
    if (m_selectMode & kHitRight) {
        // The right edge covers the pointer's pixel. Example: left 10 and pointer 14 give width 5
        // and right 15; pointer 8 gives max(-1, 1), so width 1.
        width = std::max(p.x - s.left + 1, 1);
        s.right = s.left + width;
    }
    if (m_selectMode & kHitLeft) {
        // Example: right 20 and pointer 12 give width 8 and left 12.
        width = std::max(s.right - p.x, 1);
        s.left = s.right - width;
    }
    if (m_selectMode & kHitBottom) {
        height = std::max(p.y - s.top + 1, 1);
        s.bottom = s.top + height;
    }
    if (m_selectMode & kHitTop) {
        height = std::max(s.bottom - p.y, 1);
        s.top = s.bottom - height;
    }
    // Every step rescales the layer as it was when the handle was grabbed,
    // so shrinking and growing again loses no more than one rescale.
    if (m_resizeSource.GetPixels() && m_floatingLayer.Create(width, height, false)) {
        if (g_antiAliasing) {
            m_resizeSource.ResampleTo(
                &m_floatingLayer, kResizeFilterWidth, -1, -1, -1, -1, false, kBilinearFilter);
        } else {
            const RECT dst { 0, 0, width, height };
            const RECT src { 0, 0, m_resizeSource.GetWidth(), m_resizeSource.GetHeight() };
            m_resizeSource.StretchDraw(&m_floatingLayer, &dst, &src);
        }
    }
    ClipToSelection();
    MarkImageChanged();
}

void CImagePaintArea::SelectRelease()
{
    m_selection = NormalisedSelection(m_selection);
    if (m_selectMode == 0) {
        // A band that never grew past its press pixel counts as a click and clears the selection.
        if (m_selection.Width() == 1 && m_selection.Height() == 1) {
            m_selection.left = kUnsetRectLeft;
            m_image->m_clipRect = ImageRect();
        } else {
            m_image->m_clipRect = m_selection;
            FloatSelection();
        }
    } else if (m_selectMode >= kHitRight) {
        // The resize has ended, so its source copy is no longer needed.
        m_resizeSource.Destroy();
    }
    // With -1, UpdateSelectCursor hit-tests the selection again instead of showing a gesture's
    // cursor.
    m_selectMode = -1;
}

void CImagePaintArea::FloatSelection()
{
    if (!m_image || !HasSelection())
        return;
    const RECT s = m_selection;
    // The layer is at least 1 by 1, even for a degenerate selection.
    if (!m_floatingLayer.Create(std::max(s.Width(), 1), std::max(s.Height(), 1), false))
        return;
    // The negative offset puts the selection's top-left pixel at the layer's origin.
    m_floatingLayer.CopyFrom(m_image, -s.left, -s.top);
    // FillRect takes an inclusive right and bottom, hence the minus one.
    m_image->FillRect(s.left, s.top, s.right - 1, s.bottom - 1, 0);
    // The base is copied before compositing, so it holds the hole and not the layer.
    m_image->CopyTo(&m_baseImage);
    CompositeFloatingLayer();
    MarkImageChanged();
}

void CImagePaintArea::FloatSelectionOverItself()
{
    if (!m_image || !HasSelection())
        return;
    LiftSelection();
    // With nothing afloat, the selection is floated first, so there is a layer to composite.
    if (!m_floatingLayer.GetPixels())
        FloatSelection();
    // The base takes what is shown, layer and all: pasting the layer onto the shown image
    // again would blend a translucent layer twice.
    CompositeFloatingLayer();
    m_image->CopyTo(&m_baseImage);
    MarkImageChanged();
    m_host->Invalidate();
}

void CImagePaintArea::SelectAll()
{
    if (!m_image)
        return;
    // SetTool into select saves an undo state and removes the selection. Already in select, the
    // current layer is composited so its pixels stay in the image when it is destroyed.
    if (m_tool != TOOL_SELECT)
        SetTool(TOOL_SELECT);
    else
        CompositeFloatingLayer();
    m_floatingLayer.Destroy();
    m_selection = ImageRect();
    m_image->m_clipRect = m_selection;
    FloatSelection();
    m_host->Invalidate();
}

bool CImagePaintArea::DeleteSelection()
{
    if (!m_image || !HasSelection())
        return false;
    SaveUndoState();
    // Both values are computed before RemoveSelection runs.
    const bool floating = m_tool == TOOL_SELECT && m_floatingLayer.GetPixels();
    const RECT area = IntersectRects(NormalisedSelection(m_selection), ImageRect());
    RemoveSelection();
    // The base holds the hole under a floating layer; with another tool it
    // holds the image before the last stroke, so the area is cleared instead.
    if (floating)
        RestoreBase();
    else if (!area.IsEmpty())
        m_image->FillRectSolid(area.left, area.top, area.right - 1, area.bottom - 1, 0);
    MarkImageChanged();
    m_host->Invalidate();
    return true;
}

void CImagePaintArea::RestoreSelectionBase()
{
    if (m_image && HasSelection() && m_floatingLayer.GetPixels() && m_tool == TOOL_SELECT)
        RestoreBase();
}

int CImagePaintArea::HitTestSelection(POINT client) const
{
    if (!m_image || !HasSelection())
        return 0;
    RECT s = IntersectRects(NormalisedSelection(m_selection), ImageRect());
    if (s.IsEmpty())
        return 0;
    // ClientToImage with true yields sub-pixel coordinates, so the selection is scaled by the same
    // level before comparing.
    const int level = ClampedAntiAliasingLevel();
    s = RECT { s.left * level, s.top * level, s.right * level, s.bottom * level };
    POINT p = client;
    ClientToImage(&p, true);

    // About 64 screen pixels deep. Example: a scale of 8 gives 8; a scale of 64 gives 1, raised to
    // 2.
    int depth = int(std::max(kHandleScreenDepth / m_scaleX, kMinHandleDepth));
    // A handle pair must not cover the whole span: width 10 with depth 8 gives depth 2. The height
    // check runs second, so it can override the width's result; spans under 4 give depth 0 and
    // only the inside remains.
    if (!(s.Width() > 2 * depth))
        depth = s.Width() / 4;
    if (!(s.Height() > 2 * depth))
        depth = s.Height() / 4;
    if (!PtInRect(s, p))
        return 0;
    const bool right = p.x >= s.right - depth, left = p.x < s.left + depth;
    const bool bottom = p.y >= s.bottom - depth, top = p.y < s.top + depth;
    // Corners are tested before edges, so they win where both apply.
    if (right && bottom)
        return kHitRight | kHitBottom;
    if (left && top)
        return kHitLeft | kHitTop;
    if (left && bottom)
        return kHitLeft | kHitBottom;
    if (right && top)
        return kHitRight | kHitTop;
    if (right)
        return kHitRight;
    if (left)
        return kHitLeft;
    if (bottom)
        return kHitBottom;
    if (top)
        return kHitTop;
    return kHitInside;
}

CanvasCursor CImagePaintArea::UpdateSelectCursor(POINT client) const
{
    int code = 0;
    // During a gesture the grabbed mode decides. A new band has mode 0 and gets the arrow.
    if (m_selectMode >= kHitInside)
        code = m_selectMode;
    else if (m_selectMode == -1 && HasSelection())
        code = HitTestSelection(client);
    switch (code) {
    case kHitInside:
        return CanvasCursor::SizeAll;
    case kHitRight:
    case kHitLeft:
        return CanvasCursor::SizeWE;
    case kHitBottom:
    case kHitTop:
        return CanvasCursor::SizeNS;
    case kHitRight | kHitBottom:
    case kHitLeft | kHitTop:
        return CanvasCursor::SizeNWSE;
    case kHitLeft | kHitBottom:
    case kHitRight | kHitTop:
        return CanvasCursor::SizeNESW;
    default:
        return CanvasCursor::Arrow;
    }
}

bool CImagePaintArea::GetTargetArea(CDib** target, RECT* area)
{
    if (!m_image || !target || !area)
        return false;
    // Another tool paints on the image inside the selection; the select tool with a selection
    // targets the whole floating layer; otherwise the target is the whole image.
    if (HasSelection() && m_tool != TOOL_SELECT) {
        *target = m_image;
        *area = m_selection;
    } else if (HasSelection()) {
        *target = &m_floatingLayer;
        *area = RECT { 0, 0, m_floatingLayer.GetWidth(), m_floatingLayer.GetHeight() };
    } else {
        *target = m_image;
        *area = ImageRect();
    }
    RECT& a = *area;
    // The corners are ordered, since a selection may still be unnormalised.
    a = RECT { std::min(a.left, a.right), std::min(a.top, a.bottom), std::max(a.left, a.right),
        std::max(a.top, a.bottom) };
    const int width = (*target)->GetWidth(), height = (*target)->GetHeight();
    // Only an area wholly outside is rejected. One that just touches the far edge passes and clips
    // to an empty area.
    if (a.left > width || a.top > height || a.right < 0 || a.bottom < 0)
        return false;
    a = RECT { std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, width),
        std::min(a.bottom, height) };
    return true;
}
