/*
 * Holds the paint canvas's state apart from the window: the paint settings, the image and history
 * it is handed, and the zoom and scroll that map client points to image pixels. The mode setters
 * push the settings to the paint globals at once. SetZoom computes the scale, then the scroll
 * bars, then asks the host to redraw, and the scroll handlers clamp to the bar maxima before
 * repainting. ClientToImage, through ImageOrigin, is the mapping shared by the centring, hover,
 * cursor and status code.
 */
#include "canvas/ImagePaintArea.h"

#include "image/ColorValue.h"
#include "image/PaintOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// True only while RepaintScrolled's own repaint runs, so code reading it can tell a scroll repaint
// apart from other repaints.
bool g_suppressLinkedRedraw = false;
// OnTimer clears this when it stops the hover timer.
bool g_hoverTimerRunning = false;
POINT g_lastMousePos { -1, -1 };

void ResetCanvasGlobals()
{
    g_suppressLinkedRedraw = false;
    g_hoverTimerRunning = false;
    g_lastMousePos = POINT { -1, -1 };
}

namespace {

constexpr double kLevel11Scale = 15.0;
constexpr double kLevel12Scale = 20.0;
constexpr int kMaxPenSize = 32;

std::string Pair(int a, int b)
{
    return std::to_string(a) + ", " + std::to_string(b);
}

} // namespace

CImagePaintArea::CImagePaintArea(CanvasHost* host)
    : m_host(host)
{
}

CImagePaintArea::~CImagePaintArea() = default;

void CImagePaintArea::SetFirstColorRGB(COLORREF color)
{
    // Only the colour bytes change; the old alpha in the top byte stays.
    m_paint.firstColor = (m_paint.firstColor & 0xFF000000) | SwapRedBlue(color);
}

void CImagePaintArea::SetSecondColorRGB(COLORREF color)
{
    m_paint.secondColor = (m_paint.secondColor & 0xFF000000) | SwapRedBlue(color);
}

void CImagePaintArea::SetFirstAlpha(uint8_t alpha)
{
    // Only the top byte changes: alpha 128 over 0xFF112233 gives 0x80112233.
    m_paint.firstColor = (m_paint.firstColor & 0x00FFFFFF) | (uint32_t(alpha) << 24);
}

void CImagePaintArea::SetSecondAlpha(uint8_t alpha)
{
    m_paint.secondColor = (m_paint.secondColor & 0x00FFFFFF) | (uint32_t(alpha) << 24);
}

void CImagePaintArea::SetBackgroundColor(COLORREF color)
{
    // The setting keeps the colour with its top byte cleared, while the global transparent colour
    // gets the SwapRedBlue form.
    m_paint.background = color & 0x00FFFFFF;
    g_transpColor = SwapRedBlue(color);
}

void CImagePaintArea::SetPaintSettings(const SPaintSettings& settings)
{
    m_paint = settings;
    // Pen size and background are applied again after the copy, so the size is clamped and the
    // global transparent colour follows the new background.
    SetPenSize(settings.penSize);
    SetBackgroundColor(settings.background);
    ApplyPaintGlobals(m_paint);
}

void CImagePaintArea::SetTransparentMode(bool on)
{
    m_paint.transparentMode = on;
    ApplyPaintGlobals(m_paint);
}

void CImagePaintArea::SetAntiAliasing(bool on)
{
    m_paint.antiAliasing = on;
    ApplyPaintGlobals(m_paint);
}

void CImagePaintArea::SetLockedChannels(uint32_t mask)
{
    m_paint.lockedChannels = mask;
    ApplyPaintGlobals(m_paint);
}

void CImagePaintArea::SetPenSize(int size)
{
    // Held to 1..32: 0 becomes 1 and 40 becomes 32.
    m_paint.penSize = std::clamp(size, 1, kMaxPenSize);
}

void CImagePaintArea::SetReplaceParams(int hueDelta, int lumDelta, bool singleDest)
{
    m_paint.hueDelta = hueDelta;
    m_paint.lumDelta = lumDelta;
    m_paint.singleDest = singleDest;
}

void CImagePaintArea::SetText(const std::string& text, const LOGFONT* font)
{
    m_paint.text = text;
    if (font)
        m_paint.font = *font;
}

void CImagePaintArea::SetImage(CPaintDib* image, CUndoHistory* history, unsigned* depth)
{
    m_image = image;
    m_history = history;
    m_depth = depth;
    // A new image drops any polygon in progress and marks the selection unset.
    m_vertexCount = 0;
    m_selection.left = kUnsetRectLeft;
    if (m_image)
        m_image->m_clipRect = RECT { 0, 0, m_image->GetWidth(), m_image->GetHeight() };
    MarkImageChanged();
    // Keeps the zoom level but resets scrolling and recomputes the scale and bars for the new
    // size. Without an image it does nothing.
    SetZoom(ZOOM_REFRESH);
}

void CImagePaintArea::SetAnchorPoint(int x, int y)
{
    // A hotspot outside the image cannot be written into a cursor file sensibly.
    if (m_image && m_image->GetWidth() > 0) {
        // A 32 x 32 image turns (40, -3) into (31, 0). Without an image, only negative values are
        // raised to 0.
        x = std::clamp(x, 0, m_image->GetWidth() - 1);
        y = std::clamp(y, 0, m_image->GetHeight() - 1);
    } else {
        x = std::max(x, 0);
        y = std::max(y, 0);
    }
    m_anchor = POINT { x, y };
}

bool CImagePaintArea::InImage(int x, int y) const
{
    return m_image && x >= 0 && y >= 0 && x < m_image->GetWidth() && y < m_image->GetHeight();
}

// View --------------------------------------------------------------------------------

void CImagePaintArea::SetViewSize(int width, int height)
{
    m_viewWidth = std::max(width, 0);
    m_viewHeight = std::max(height, 0);
}

int CImagePaintArea::ClientWidth() const
{
    // The client area shrinks by a bar only while that bar is visible, which is why ComputeScale
    // hides both bars first.
    return std::max(m_viewWidth - (m_vBar.visible ? m_scrollBarExtent : 0), 0);
}

int CImagePaintArea::ClientHeight() const
{
    return std::max(m_viewHeight - (m_hBar.visible ? m_scrollBarExtent : 0), 0);
}

void CImagePaintArea::ComputeScale()
{
    // The bars are reset so the scale is computed for the full view. A zero-size image returns
    // with the old scale.
    m_hBar = ScrollBarState {};
    m_vBar = ScrollBarState {};
    const int width = m_image->GetWidth(), height = m_image->GetHeight();
    if (width <= 0 || height <= 0)
        return;
    const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    // One pixel of the view is held back: a client 401 wide fits a 100-pixel image exactly 4.0
    // times.
    const double exactX = double(clientWidth - 1) / width, exactY = double(clientHeight - 1) / height;
    switch (m_zoomLevel) {
    case kZoomIntegerFit:
        m_scaleX = (clientWidth - 1) / width;
        m_scaleY = (clientHeight - 1) / height;
        break;
    case ZOOM_FIT:
        m_scaleX = exactX;
        m_scaleY = exactY;
        break;
    case 11:
        m_scaleX = m_scaleY = kLevel11Scale;
        break;
    case kMaxZoomLevel:
        m_scaleX = m_scaleY = kLevel12Scale;
        break;
    default:
        if (m_zoomLevel >= 1 && m_zoomLevel <= 10)
            m_scaleX = m_scaleY = m_zoomLevel;
        break;
    }
    // The smaller scale serves both axes, so pixels stay square. An image 500 wide in a client of
    // 401 gets an integer fit of 0 and falls back to max(0.8, 1) = 1.
    double scale = std::min(m_scaleX, m_scaleY);
    // An image larger than the view fits no whole number of times, and a first
    // level above the last has no scale to keep: a scale of 0 would divide by
    // zero in every mapping, so those fall back to the exact fit, at least 1.
    if (!(scale > 0))
        scale = std::max(std::min(exactX, exactY), 1.0);
    m_scaleX = m_scaleY = scale;
}

void CImagePaintArea::LayOutScrollBars()
{
    // The zoomed size adds back the same one pixel that ComputeScale held back.
    const int zoomedWidth = int(m_image->GetWidth() * m_scaleX + 1.0);
    const int zoomedHeight = int(m_image->GetHeight() * m_scaleY + 1.0);
    // Fit mode never shows bars. Whichever bar appears first shrinks the client in the other
    // direction, which is then tested against the smaller size.
    if (m_zoomLevel != ZOOM_FIT) {
        if (zoomedWidth > ClientWidth()) {
            m_hBar.visible = true;
            if (zoomedHeight > ClientHeight())
                m_vBar.visible = true;
        } else if (zoomedHeight > ClientHeight()) {
            m_vBar.visible = true;
            if (zoomedWidth > ClientWidth())
                m_hBar.visible = true;
        }
    }
    m_hBar.maximum = std::max(zoomedWidth - ClientWidth(), 0);
    m_vBar.maximum = std::max(zoomedHeight - ClientHeight(), 0);
    if (!m_hBar.visible)
        m_hBar.maximum = 0;
    if (!m_vBar.visible)
        m_vBar.maximum = 0;
}

void CImagePaintArea::SetZoom(int level)
{
    if (!m_image)
        return;
    int newLevel = level;
    if (level == ZOOM_REFRESH) {
        newLevel = m_zoomLevel;
    } else if (level == ZOOM_IN) {
        // Zooming in goes to the next whole scale. A scale of 2.5 becomes level 3, 10 becomes
        // level 11 (15x), and any scale from 11 up becomes level 12 (20x).
        newLevel = std::min(int(m_scaleX + 1.0), kMaxZoomLevel);
    } else if (level == ZOOM_OUT) {
        // Zooming out takes 20x to level 11 and 15x to level 10. Scales from just above 1 up to 10
        // drop by one, rounded down, so 2.5 becomes 1.
        if (m_scaleX > kLevel11Scale)
            newLevel = 11;
        else if (m_scaleX > 10.0)
            newLevel = 10;
        else if (m_scaleX > 1.0)
            newLevel = int(m_scaleX - 1.0);
        else
            newLevel = 1;
    }
    if (newLevel < kZoomIntegerFit)
        newLevel = kZoomIntegerFit;
    m_zoomLevel = newLevel;
    m_scrollX = m_scrollY = 0;
    // The scale comes first because the bar layout reads it; then the host updates its bars and
    // repaints.
    ComputeScale();
    LayOutScrollBars();
    m_host->ScrollBarsChanged();
    m_host->UpdateNow();
}

void CImagePaintArea::SetScrollPositions(int x, int y)
{
    m_scrollX = std::clamp(x, 0, m_hBar.maximum);
    m_scrollY = std::clamp(y, 0, m_vBar.maximum);
}

void CImagePaintArea::RepaintScrolled()
{
    m_host->ScrollBarsChanged();
    g_suppressLinkedRedraw = true;
    m_host->UpdateNow();
    g_suppressLinkedRedraw = false;
}

namespace {

int ScrolledPosition(ScrollAction action, int position, int current, int maximum)
{
    // Results are not clamped here; SetScrollPositions does that, so LineBack at 0 stays at 0.
    switch (action) {
    case ScrollAction::LineBack:
        return current - 1;
    case ScrollAction::LineForward:
        return current + 1;
    case ScrollAction::PageBack:
        return current - kScrollPage;
    case ScrollAction::PageForward:
        return current + kScrollPage;
    case ScrollAction::ThumbPosition:
    case ScrollAction::ThumbTrack:
        return position;
    case ScrollAction::ToStart:
        return 0;
    case ScrollAction::ToEnd:
        return maximum;
    }
    return current;
}

} // namespace

void CImagePaintArea::OnHScroll(ScrollAction action, int position)
{
    SetScrollPositions(ScrolledPosition(action, position, m_scrollX, m_hBar.maximum), m_scrollY);
    RepaintScrolled();
}

void CImagePaintArea::OnVScroll(ScrollAction action, int position)
{
    SetScrollPositions(m_scrollX, ScrolledPosition(action, position, m_scrollY, m_vBar.maximum));
    RepaintScrolled();
}

void CImagePaintArea::ScrollBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    SetScrollPositions(m_scrollX + dx, m_scrollY + dy);
    RepaintScrolled();
}

void CImagePaintArea::CenterOnPoint(int x, int y)
{
    if (!m_image)
        return;
    POINT centre { ClientWidth() / 2, ClientHeight() / 2 };
    // The view's centre in image pixels. The difference to the target, times the scale, gives the
    // scroll: at scale 4, with the centre at image x 50 and a target of 60, the view scrolls 40
    // pixels right.
    ClientToImage(&centre, false);
    ScrollBy(int((x - centre.x) * m_scaleX), int((y - centre.y) * m_scaleY));
}

POINT CImagePaintArea::ImageOrigin() const
{
    if (!m_image)
        return {};
    auto origin = [](int client, double zoomed, int scroll) {
        // An image narrower than the view is centred, with half the spare room rounded down; a
        // wider image is shifted by the scroll.
        if (client > zoomed)
            return int(std::floor((client - zoomed) * 0.5));
        return -scroll;
    };
    return { origin(ClientWidth(), m_image->GetWidth() * m_scaleX + 1.0, m_scrollX),
        origin(ClientHeight(), m_image->GetHeight() * m_scaleY + 1.0, m_scrollY) };
}

void CImagePaintArea::ClientToImage(POINT* pt, bool subPixel) const
{
    if (!pt || !m_image || !(m_scaleX > 0))
        return;
    // At scale 4 with origin x 10, client x 9 maps to floor(-0.25) = -1, which is outside the
    // image, and client x 14 maps to pixel 1.
    const POINT origin = ImageOrigin();
    // With subPixel, the result is in anti-aliasing sub-pixels: the offset is multiplied by the
    // level before the division.
    const double factor = subPixel ? ClampedAntiAliasingLevel() : 1;
    // Rounded down, not toward zero: the margin left of and above the image
    // shows no image pixel, so a click there must not reach pixel 0.
    pt->x = int(std::floor(factor * (pt->x - origin.x) / m_scaleX));
    pt->y = int(std::floor(factor * (pt->y - origin.y) / m_scaleY));
}

POINT CImagePaintArea::CursorImagePoint() const
{
    POINT p = m_host->CursorPos();
    ClientToImage(&p, false);
    return p;
}

// The image point under a cursor that hovers over the canvas; outside the image
// otherwise. A zoomed image runs on beyond the view, so a cursor over the window
// beside the canvas still maps into it, yet shows none of its pixels there. While
// a button drags, the cursor counts wherever it is.
POINT CImagePaintArea::HoveredImagePoint() const
{
    const POINT client = m_host->CursorPos();
    const bool overView
        = client.x >= 0 && client.y >= 0 && client.x < ClientWidth() && client.y < ClientHeight();
    if (!overView && !m_host->HasCapture())
        return POINT { -1, -1 };
    POINT p = client;
    ClientToImage(&p, false);
    return p;
}

void CImagePaintArea::UpdateStatusText(int x, int y, int left, int top, int right, int bottom)
{
    if (!m_image)
        return;
    const bool inside = InImage(x, y);
    m_host->SetStatusText(CanvasStatus::Position, inside ? Pair(x, y) : "-, -");

    std::string size = "-, -";
    // A rectangle passed in wins over the stored selection. A 1 x 1 selection counts as none and
    // shows "-, -".
    if (left != 0 || top != 0 || right != 0 || bottom != 0) {
        size = Pair(right - left, bottom - top);
    } else if (HasSelection()) {
        const RECT s = NormalisedSelection(m_selection);
        if (!(s.Width() == 1 && s.Height() == 1))
            size = Pair(s.Width(), s.Height());
    }
    m_host->SetStatusText(CanvasStatus::Size, size);

    std::string colour = "-, -, -, -";
    if (inside) {
        const uint32_t pixel = m_image->GetPixel(x, y);
        // A pixel with alpha 0 reads "screen". Otherwise the bytes at bits 16, 8 and 0 come first
        // and alpha comes last.
        if (pixel >> 24)
            colour = std::to_string((pixel >> 16) & 0xFF) + ", " + std::to_string((pixel >> 8) & 0xFF) + ", "
                + std::to_string(pixel & 0xFF) + ", " + std::to_string(pixel >> 24);
        else
            colour = "screen";
    }
    m_host->SetStatusText(CanvasStatus::Colour, colour);
}

CanvasCursor CImagePaintArea::OnSetCursor(POINT client) const
{
    if (!m_image || client.x < 0 || client.y < 0 || client.x >= ClientWidth() || client.y >= ClientHeight())
        return CanvasCursor::Default;
    if (m_tool == TOOL_SELECT)
        return UpdateSelectCursor(client);
    return IsTool(m_tool) ? kTools[size_t(m_tool)].cursor : CanvasCursor::Default;
}

void CImagePaintArea::OnTimer(int id)
{
    if (id != kHoverTimerId || !m_image)
        return;
    const POINT p = HoveredImagePoint();
    if (InImage(p.x, p.y))
        return;
    m_host->Invalidate();
    UpdateStatusText(-1, -1, 0, 0, 0, 0);
    // Once the pointer is off the image, the view is repainted, the position is cleared, and the
    // timer is stopped with its flag cleared.
    m_host->KillTimer(kHoverTimerId);
    g_hoverTimerRunning = false;
}
