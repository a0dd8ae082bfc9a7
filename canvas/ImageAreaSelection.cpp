/*
 * Keeps the import window's picture, a copy of it blended over a checkerboard for display, and the
 * selected rectangle in picture pixels. OnLButtonDown takes a drag mode and zone from HitTest,
 * OnMouseMove reshapes the selection through NormalizeSelection, and OnLButtonUp ends the drag; in
 * view-only mode a drag pans the view instead. UpdateLayout works out the client size, the bars
 * and the scroll limits, which the origin methods turn into drawing and hit-test coordinates.
 * Selection calls do nothing until a picture is set.
 */
#include "canvas/ImageAreaSelection.h"

#include "image/TwoPassScale.h"
#include "image/codecs/DibPicture.h"
#include "image/codecs/PictureReduce.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

namespace {

// The handle zones in the order they are tested.
constexpr std::array<SAreaZone, 8> kHandleZones { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 2 },
    { 2, 0 }, { 2, 1 }, { 2, 2 } } };

// Half the side of a handle's zone.
constexpr int kHandleReach = 4;

RECT Offset(RECT r, POINT by)
{
    return { r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y };
}

// The zone of a handle relative to the selection's top-left corner.
RECT HandleZone(SAreaZone zone, int sw, int sh)
{
    // Corner zones are cut back at the middle so opposite handles never overlap, and edge zones
    // run between the corners. At width 6, corner (0, 0) spans -4..3 and (2, 0) spans 3..10, while
    // the top edge, 4..2, is empty.
    const int cx = sw * zone.column / 2, cy = sh * zone.row / 2;
    RECT z { cx - kHandleReach, cy - kHandleReach, cx + kHandleReach, cy + kHandleReach };
    if (zone.column == 0)
        z.right = std::min(z.right, sw / 2);
    if (zone.column == 2)
        z.left = std::max(z.left, sw / 2);
    if (zone.column == 1) {
        z.left = kHandleReach;
        z.right = sw - kHandleReach;
        if (zone.row == 0)
            z.bottom = std::min(z.bottom, sh / 2);
        if (zone.row == 2)
            z.top = std::max(z.top, sh / 2);
    }
    if (zone.row == 1) {
        z.top = kHandleReach;
        z.bottom = sh - kHandleReach;
    }
    return z;
}

// One axis of the placement: where the picture starts when the view is wider than it.
int CentredStart(int view, int picture, int margin, int scroll, int scrolledStart)
{
    // A view with room for the picture and both margins centres it: view 300, picture 200 and
    // margin 1 give 50. Otherwise the picture starts at scrolledStart until it is scrolled, and at
    // 0 after that.
    if (view >= picture + 2 * margin)
        return (view - picture) / 2;
    return scroll == 0 ? scrolledStart : 0;
}

} // namespace

CImageAreaSelection::CImageAreaSelection() = default;

void CImageAreaSelection::NewPicture()
{
    m_display.Destroy();
    // The display copy is the checkerboard with the picture blended over it, so transparent parts
    // show the tiles.
    if (m_display.Create(m_picture.GetWidth(), m_picture.GetHeight(), true)) {
        m_display.FillTiled(0, 0);
        m_display.AlphaBlend(&m_picture);
    }
    // Runs before SetSelection because it records the new picture size; without it
    // NormalizeSelection would do nothing or clamp to the old size.
    UpdateLayout(m_area, m_barThickness, false);
    SetSelection({ 0, 0, m_picture.GetWidth(), m_picture.GetHeight() }, kAreaDragNone, {}, true);
}

void CImageAreaSelection::SetImage(const CDib& image)
{
    if (image.GetWidth() < 1)
        return;
    m_picture.Destroy();
    image.CopyTo(&m_picture);
    NewPicture();
}

void CImageAreaSelection::SetBitmap(const CDib& bitmap)
{
    if (bitmap.GetWidth() < 1)
        return;
    m_picture.Destroy();
    bitmap.CopyTo(&m_picture);
    m_picture.SetAlpha(255);
    NewPicture();
}

void CImageAreaSelection::Clear()
{
    m_picture.Destroy();
    m_display.Destroy();
    // An empty view scrolls nowhere.
    m_pictureWidth = m_pictureHeight = 0;
    m_scrollX = m_scrollY = m_scrollMaxX = m_scrollMaxY = 0;
    m_dragMode = kAreaDragNone;
    m_dragChanged = false;
}

int CImageAreaSelection::LoadFile(const std::string& path, bool clearOnFailure, IoResult* result)
{
    // The old picture goes whatever the outcome: it is not held beside the new one.
    if (clearOnFailure) {
        m_display.Destroy();
        m_picture.Destroy();
    }
    // Read into its own image so that, without clearOnFailure, a failed load leaves the current
    // picture as it is.
    CDib loaded;
    DibPictureSink dib(loaded, false);
    ReducingPictureSink sink(dib, kMaxAreaPicturePixels);
    IoResult why;
    const int depth = LoadPicture(path, sink, &why);
    // A refusal by the size limit names the import window in place of the reader's own reason.
    if (depth == 0 && sink.Refused())
        why = sink.Refusal("the import window");
    if (result)
        *result = std::move(why);
    if (depth == 0) {
        if (clearOnFailure)
            Clear();
        return 0;
    }
    m_picture = std::move(loaded);
    NewPicture();
    return depth;
}

bool CImageAreaSelection::WholePictureSelected() const
{
    return m_selection == RECT { 0, 0, m_picture.GetWidth(), m_picture.GetHeight() };
}

void CImageAreaSelection::SetSelection(RECT selection, int dragMode, SAreaZone zone, bool scrollTo)
{
    if (!HasPicture())
        return;
    // The drag state is borrowed for this normalisation only and then put back; with mode 0 the
    // current drag state applies.
    const int savedMode = m_dragMode;
    const SAreaZone savedHit = m_hit;
    if (dragMode > kAreaDragNone) {
        m_dragMode = dragMode;
        m_hit = zone;
    }
    m_selection = selection;
    NormalizeSelection();
    m_dragMode = savedMode;
    m_hit = savedHit;
    // Leaves kAreaScrollLead pixels of picture above and to the left of the selection, as far as
    // the scroll limits allow.
    if (scrollTo)
        ScrollTo(m_selection.left - kAreaScrollLead, m_selection.top - kAreaScrollLead);
}

void CImageAreaSelection::SetMaxSelectionSize(int width, int height)
{
    m_maxWidth = std::max(width, 0);
    m_maxHeight = std::max(height, 0);
    NormalizeSelection();
}

void CImageAreaSelection::SetMinSelectionSize(int width, int height)
{
    m_minWidth = std::max(width, 1);
    m_minHeight = std::max(height, 1);
    NormalizeSelection();
}

void CImageAreaSelection::SetScrolling(bool scrolling)
{
    m_scrolling = scrolling;
    UpdateLayout(m_area, m_barThickness, false);
}

void CImageAreaSelection::NormalizeSelection()
{
    if (m_pictureWidth < 1)
        return;
    const int w = m_pictureWidth, h = m_pictureHeight;
    RECT& s = m_selection;
    // A move keeps the size and slides the rectangle back inside; any other case clips the edge.
    // With a picture 100 wide and {90, 10, 130, 40}, moving gives {60, 10, 100, 40} and resizing
    // gives {90, 10, 100, 40}.
    const bool moving = m_dragMode == kAreaDragMove;
    // A rectangle wholly past the far edge is pulled back to touch it, with its own width when
    // moving and the minimum width otherwise.
    if (s.left >= w) {
        s.left = w - (moving ? s.Width() : m_minWidth);
        s.right = w;
    }
    if (s.top >= h) {
        s.top = h - (moving ? s.Height() : m_minHeight);
        s.bottom = h;
    }
    if (s.left < 0) {
        if (moving)
            s.right -= s.left;
        s.left = 0;
    }
    if (s.top < 0) {
        if (moving)
            s.bottom -= s.top;
        s.top = 0;
    }
    if (s.right > w) {
        if (moving)
            s.left = std::max(s.left - (s.right - w), 0);
        s.right = w;
    }
    if (s.bottom > h) {
        if (moving)
            s.top = std::max(s.top - (s.bottom - h), 0);
        s.bottom = h;
    }
    // The limits hold even where they push the area past the picture's edge
    // again: a minimum size at the edge wins over the edge.
    const bool byLeft = m_dragMode == kAreaDragResize && m_hit.column == 0;
    const bool byTop = m_dragMode == kAreaDragResize && m_hit.row == 0;
    auto limitWidth = [&](int width) {
        if (byLeft)
            s.left = s.right - width;
        else
            s.right = s.left + width;
    };
    auto limitHeight = [&](int height) {
        if (byTop)
            s.top = s.bottom - height;
        else
            s.bottom = s.top + height;
    };
    if (s.Width() < m_minWidth)
        limitWidth(m_minWidth);
    if (s.Height() < m_minHeight)
        limitHeight(m_minHeight);
    if (m_maxWidth > 0 && s.Width() > m_maxWidth)
        limitWidth(m_maxWidth);
    if (m_maxHeight > 0 && s.Height() > m_maxHeight)
        limitHeight(m_maxHeight);
}

void CImageAreaSelection::UpdateLayout(SIZE area, int barThickness, bool onlyIfResized)
{
    // The area is recorded even without a picture, so the layout is right once one arrives.
    const bool sameArea = area == m_area && barThickness == m_barThickness;
    m_area = area;
    m_barThickness = barThickness;
    if (!HasPicture())
        return;
    if (m_picture.GetWidth() != m_pictureWidth || m_picture.GetHeight() != m_pictureHeight) {
        m_pictureWidth = m_picture.GetWidth();
        m_pictureHeight = m_picture.GetHeight();
        NormalizeSelection();
    }
    if (onlyIfResized && sameArea)
        return;
    const int m = Margin();
    // A bar takes room from the other direction, which can call for the other bar.
    bool horizontal = false, vertical = false;
    // Three passes let one bar bring in the other. With area 300 x 200, bars 16, picture 290 x 199
    // and margin 1, the first pass needs only the vertical bar (201 > 200), then the horizontal
    // bar follows (292 > 284).
    for (int pass = 0; pass < 3; ++pass) {
        m_client = { area.cx - (vertical ? barThickness : 0), area.cy - (horizontal ? barThickness : 0) };
        horizontal = m_scrolling && m_pictureWidth + 2 * m > m_client.cx;
        vertical = m_scrolling && m_pictureHeight + 2 * m > m_client.cy;
    }
    m_scrollMaxX = m_scrolling ? std::max(m_pictureWidth + 2 * m - m_client.cx, 0) : 0;
    m_scrollMaxY = m_scrolling ? std::max(m_pictureHeight + 2 * m - m_client.cy, 0) : 0;
    ScrollTo(m_scrollX, m_scrollY);
}

void CImageAreaSelection::ScrollTo(int x, int y)
{
    m_scrollX = std::clamp(x, 0, m_scrollMaxX);
    m_scrollY = std::clamp(y, 0, m_scrollMaxY);
}

POINT CImageAreaSelection::DrawOrigin() const
{
    const int m = Margin();
    // The margin is the first thing scrolled away. At scroll 0 the picture is drawn after the
    // margin; once scrolled it is drawn from 0, and SourceOffset skips the rest.
    return { CentredStart(m_client.cx, m_pictureWidth, m, m_scrollX, m),
        CentredStart(m_client.cy, m_pictureHeight, m, m_scrollY, m) };
}

POINT CImageAreaSelection::SourceOffset() const
{
    const int m = Margin();
    // Scroll 10 with margin 1 skips 9 picture pixels, since the first scrolled pixel is the
    // margin.
    return { std::max(m_scrollX - m, 0), std::max(m_scrollY - m, 0) };
}

SIZE CImageAreaSelection::ShownSize() const
{
    const POINT s = SourceOffset();
    const int w = m_pictureWidth - s.x, h = m_pictureHeight - s.y;
    return { m_client.cx >= w ? w : m_client.cx, m_client.cy >= h ? h : m_client.cy };
}

POINT CImageAreaSelection::GetImageOrigin() const
{
    const int m = Margin();
    // The client position of picture pixel (0, 0), which is negative once scrolled: scroll 10 with
    // margin 1 gives 0 - 9 = -9.
    const POINT s = SourceOffset();
    // The view-only mode has no margin, yet its picture starts one pixel in
    // until it is scrolled, as the selection mode's does.
    return { CentredStart(m_client.cx, m_pictureWidth, m, m_scrollX, 1) - s.x,
        CentredStart(m_client.cy, m_pictureHeight, m, m_scrollY, 1) - s.y };
}

SAreaZone CImageAreaSelection::HitTest(POINT p) const
{
    if (p.x < 0 || p.y < 0 || p.x >= m_client.cx || p.y >= m_client.cy)
        return kZoneNone;
    const RECT s = Offset(m_selection, GetImageOrigin());
    if (m_viewOnly)
        return PtInRect(s, p) && (m_scrollMaxX > 0 || m_scrollMaxY > 0) ? kZoneInside : kZoneNone;
    const int sw = s.Width(), sh = s.Height();
    // A small selection keeps an inside zone about two pixels wide.
    const int dx = std::min(sw / 2 - 1, kHandleReach), dy = std::min(sh / 2 - 1, kHandleReach);
    if (PtInRect({ s.left + dx, s.top + dy, s.right - dx, s.bottom - dy }, p))
        return kZoneInside;
    for (const SAreaZone zone : kHandleZones)
        if (PtInRect(Offset(HandleZone(zone, sw, sh), { s.left, s.top }), p))
            return zone;
    return kZoneNone;
}

SAreaZone CImageAreaSelection::CursorZone(POINT point, bool leftShift) const
{
    if (m_dragMode != kAreaDragNone)
        return m_hit;
    const SAreaZone zone = HitTest(point);
    if (!m_viewOnly && zone == kZoneInside && (WholePictureSelected() || leftShift))
        return kZoneNone;
    return zone;
}

bool CImageAreaSelection::OnLButtonDown(POINT p, bool leftShift)
{
    if (!HasPicture())
        return false;
    // Inside a selection of the whole picture, or with Shift, a new area starts.
    SAreaZone zone = HitTest(p);
    if (!m_viewOnly && zone == kZoneInside && (WholePictureSelected() || leftShift))
        zone = kZoneNone;
    m_hit = zone;
    if (zone == kZoneInside) {
        m_dragMode = kAreaDragMove;
        // The anchor is the scrolled press point less the selection's corner, so OnMouseMove keeps
        // the selection at the same offset from the pointer. In view-only mode it is the scrolled
        // point itself, which is used for panning.
        m_anchor = { p.x + m_scrollX, p.y + m_scrollY };
        if (!m_viewOnly) {
            m_anchor.x -= m_selection.left;
            m_anchor.y -= m_selection.top;
        }
        return false;
    }
    if (m_viewOnly)
        return false;
    m_dragMode = kAreaDragResize;
    if (zone != kZoneNone)
        return false;
    // A new area grows from the pressed point towards the bottom-right.
    m_dragChanged = false;
    m_hit = { 2, 2 };
    const POINT o = GetImageOrigin();
    const int left = p.x - o.x, top = p.y - o.y;
    m_selection = { left, top, left + m_minWidth, top + m_minHeight };
    NormalizeSelection();
    return true;
}

bool CImageAreaSelection::OnMouseMove(POINT p)
{
    if (m_dragMode == kAreaDragMove) {
        if (m_viewOnly) {
            // Pans against the pointer: dragging 10 pixels right scrolls 10 back.
            ScrollTo(m_anchor.x - p.x, m_anchor.y - p.y);
            return false;
        }
        const int w = m_selection.Width(), h = m_selection.Height();
        // The scroll term makes an auto-scroll during the drag carry the selection along with the
        // view.
        const int left = m_scrollX - m_anchor.x + p.x, top = m_scrollY - m_anchor.y + p.y;
        m_selection = { left, top, left + w, top + h };
        NormalizeSelection();
        m_dragChanged = true;
        return true;
    }
    if (m_dragMode != kAreaDragResize)
        return false;
    const POINT o = GetImageOrigin();
    const POINT q { p.x - o.x, p.y - o.y };
    if (m_hit.column == 0)
        m_selection.left = q.x;
    if (m_hit.column == 2)
        m_selection.right = q.x;
    if (m_hit.row == 0)
        m_selection.top = q.y;
    if (m_hit.row == 2)
        m_selection.bottom = q.y;
    NormalizeSelection();
    m_dragChanged = true;
    return true;
}

bool CImageAreaSelection::OnLButtonUp()
{
    m_dragChanged = false;
    m_dragMode = kAreaDragNone;
    m_hit = { 0, 0 };
    return !m_viewOnly;
}

bool CImageAreaSelection::OnScrollTimer(POINT cursor)
{
    if (m_dragMode == kAreaDragNone)
        return false;
    int x = m_scrollX, y = m_scrollY;
    // Each tick steps 10 pixels plus a quarter of the cursor's distance past the edge, and only
    // toward a limit not yet reached: a cursor 20 above the view scrolls up 15.
    if (cursor.y < 0 && y > 0)
        y = y - (0 - cursor.y) / 4 - 10;
    else if (cursor.y >= m_client.cy && y < m_scrollMaxY)
        y = y + 10 + (cursor.y - m_client.cy) / 4;
    if (cursor.x < 0 && x > 0)
        x = x - (0 - cursor.x) / 4 - 10;
    else if (cursor.x >= m_client.cx && x < m_scrollMaxX)
        x = x + 10 + (cursor.x - m_client.cx) / 4;
    ScrollTo(x, y);
    return true;
}

void CImageAreaSelection::OnMouseWheel(int delta, bool shift)
{
    if (delta == 0)
        return;
    // Only the sign of the delta counts. A positive delta scrolls up, or left with Shift, by
    // kAreaWheelStep.
    const int step = delta > 0 ? -kAreaWheelStep : kAreaWheelStep;
    if (shift)
        ScrollTo(m_scrollX + step, m_scrollY);
    else
        ScrollTo(m_scrollX, m_scrollY + step);
}

void CImageAreaSelection::DrawSelectionTo(CDib* target, int width, int height) const
{
    if (!HasPicture() || !target || width < 1 || height < 1)
        return;
    if (target->GetWidth() < 1 && !target->Create(width, height, true))
        return;
    const RECT& s = m_selection;
    // The box filter at its own width averages the pixels that fall on one target pixel.
    m_picture.ResampleRectTo(
        target, s.left, s.top, s.right, s.bottom, 0.5, 0, 0, width, height, false, kResampleBox);
}

std::string AreaFileSizeText(uint64_t bytes)
{
    static constexpr char kUnits[] = " KMGTPE";
    uint64_t value = bytes;
    size_t shifts = 0;
    // Shifts by 1024 until at most 1048576 remain, which takes at most five shifts for a 64-bit
    // size, so the letter stays within the table. For example, 5,000,000 bytes leave 4882 after
    // one shift and read " 4.8 MB".
    while (value > 1048576) {
        value >>= 10;
        ++shifts;
    }
    // value counts units of 1024^shifts bytes, so value / 1024 counts the next unit up:
    // its letter follows, whatever the value.
    char text[48];
    std::snprintf(text, sizeof text, " %.1f %cB", double(float(value) * (1.0f / 1024)), kUnits[shifts + 1]);
    return text;
}

SAreaStatusTexts AreaStatusTexts(int width, int height, int depth, const std::string& path)
{
    std::error_code error;
    // The error_code form of file_size does not throw, so a file that cannot be read shows as "
    // 0.0 KB".
    const uintmax_t size = std::filesystem::file_size(path, error);
    return { " " + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
        AreaFileSizeText(error ? 0 : uint64_t(size)), " " + path };
}
