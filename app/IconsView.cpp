/*
 * Lays out the document's images as a column of cells, each a thumbnail above a one-line label,
 * and answers the strip's geometry, painting, scrolling and selection questions. No layout is
 * cached: each height is recomputed from the document's images and the metrics SetMetrics stored,
 * so SetMetrics must run before any geometry call. The scroll position and the slider flag are
 * shared by the geometry, HitTest, VisibleCells and the drag timer. The slider flag also changes
 * row heights, so AttachScrollBar has to follow a change of the image list. The mouse handlers
 * edit the extra selection in m_selIndices and change the current image only through the
 * document's SelectImage.
 */
#include "app/IconsView.h"

#include "app/QuindelDlg.h"
#include "image/ColorValue.h"
#include "image/TwoPassScale.h"

#include <algorithm>
#include <cstdio>

using namespace qn::app;

namespace {

// Space around a thumbnail in its cell, and between the cells and the window's edges.
constexpr int kImagePadding = 10;
// Added to a cell's height together with kImagePadding and the label's text height.
constexpr int kTextPadding = 10;
// Room kept beside a thumbnail: an image wider than the client width minus this is scaled down.
constexpr int kRowMargin = 6;
constexpr double kThumbnailFilterWidth = 0.7;

// Depth part of a label; any depth other than 1, 4, 8 and 32 reads as 24-bit.
const char* DepthText(unsigned depth)
{
    switch (depth) {
    case 1:
        return "Mono";
    case 4:
        return "16";
    case 8:
        return "256";
    case 32:
        return "32b";
    default:
        return "24b";
    }
}

// One 8-bit channel at bit offset shift, weighted by alpha a; the division truncates, so a = 128
// with 255 over 0 gives 128.
uint8_t Mix(uint32_t over, uint32_t under, unsigned a, int shift)
{
    const unsigned p = (over >> shift) & 0xFF;
    const unsigned c = (under >> shift) & 0xFF;
    return static_cast<uint8_t>(((255 - a) * c + a * p) / 255);
}

// pixel (straight alpha) blended over an opaque background, made opaque.
uint32_t BlendOver(uint32_t pixel, uint32_t background)
{
    // Alpha is the top byte: 0 yields the background exactly, 255 the pixel's own colour.
    const unsigned a = pixel >> 24;
    return 0xFF000000u | uint32_t(Mix(pixel, background, a, 16)) << 16
        | uint32_t(Mix(pixel, background, a, 8)) << 8 | Mix(pixel, background, a, 0);
}

} // namespace

// Holds only a reference, so the document must outlive the view.
CIconsView::CIconsView(CQuindelDlg& document)
    : m_document(document)
{
}

// Only stores the values; slider visibility is not updated until AttachScrollBar.
void CIconsView::SetMetrics(int clientWidth, int clientHeight, int textHeight, int sliderWidth)
{
    m_clientWidth = clientWidth;
    m_clientHeight = clientHeight;
    m_textHeight = textHeight;
    m_sliderWidth = sliderWidth;
}

// The row height of a wide image is measured against the width the strip has with the
// slider shown, so rows keep their height when the slider comes and goes.
SIZE CIconsView::RowSize(int index, int width) const
{
    const CDib* image = m_document.GetImage(index);
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    // An image that fits keeps its own size; the w <= 0 test also keeps the height division below
    // from dividing by zero.
    if (w <= m_clientWidth - kRowMargin || w <= 0)
        return { w, h };
    // Client width 106, slider 16, image 232 x 100: scale = 232 / 116 = 2, giving 100 x 50; the
    // width is always clientWidth minus the margin.
    const double scale = double(w) / double(width - kRowMargin);
    return { m_clientWidth - kRowMargin, int(double(h) / scale) };
}

SIZE CIconsView::GetThumbnailSize(int index) const
{
    // While the slider shows, its width is added before measuring, so the height depends on
    // m_sliderVisible.
    return RowSize(index, m_clientWidth + (m_sliderVisible ? m_sliderWidth : 0));
}

// Drawn at the width the strip has now, while the row's height was measured with the slider.
SIZE CIconsView::DrawnSize(int index) const
{
    // A 1000 x 1 image shrunk tenfold would get height 0; it is drawn 1 high.
    const SIZE size = RowSize(index, m_clientWidth);
    return { size.cx, std::max(1, int(size.cy)) };
}

int CIconsView::CellHeight(int index) const
{
    // A 32-pixel thumbnail with 13-pixel text gives 32 + 13 + 10 + 10 = 65.
    return GetThumbnailSize(index).cy + m_textHeight + kImagePadding + kTextPadding;
}

int CIconsView::TotalHeight() const
{
    int total = 0;
    for (int i = 0; i < m_document.GetImageCount(); ++i)
        total += CellHeight(i);
    return total;
}

int CIconsView::ScrollMax() const
{
    // The 2 covers the one-pixel frame above and below the cells: total 300 in a 200-high client
    // gives a range of 0 to 102.
    return std::max(0, TotalHeight() + 2 - m_clientHeight);
}

void CIconsView::AttachScrollBar()
{
    // ScrollMax still measures rows with the slider state from before this call.
    const int max = ScrollMax();
    m_sliderVisible = max > 0;
    m_nScrollPos = std::clamp(m_nScrollPos, 0, max);
}

void CIconsView::SetScrollPos(int pos)
{
    // Not clamped, unlike AttachScrollBar and ScrollToImage.
    m_nScrollPos = pos;
}

int CIconsView::HitTest(int, int y) const
{
    // Client y to strip position: minus the top frame pixel, plus the scroll. x is not used.
    const int target = y - 1 + m_nScrollPos;
    int top = 0;
    for (int i = 0; i < m_document.GetImageCount(); ++i) {
        const int bottom = top + CellHeight(i);
        // Strict on both sides: a first cell 65 high with no scroll gives target 65 at y = 66, its
        // bottom, and so -1.
        if (top < target && target < bottom)
            return i;
        top = bottom;
    }
    return -1;
}

void CIconsView::ScrollToImage(int index)
{
    if (!m_sliderVisible || index < 0 || index >= m_document.GetImageCount())
        return;
    // Cell edges relative to the scrolled view, 0 being the first row inside the frame.
    int top = -m_nScrollPos;
    for (int i = 0; i < index; ++i)
        top += CellHeight(i);
    const int bottom = top + CellHeight(index);
    int pos = m_nScrollPos;
    // A cell above the view is scrolled to the top; one wholly visible leaves the position alone.
    if (top < 1)
        pos += top;
    else if (bottom < m_clientHeight - 1)
        return;
    else
        pos = pos - m_clientHeight + 2 + bottom;
    // Otherwise the bottom goes to clientHeight - 2: pos 40, client 200, bottom 250 gives 92,
    // leaving the bottom at 198.
    m_nScrollPos = std::clamp(pos, 0, ScrollMax());
}

std::string CIconsView::Label(int index) const
{
    const CDib* image = m_document.GetImage(index);
    char text[64];
    // Animated-cursor frames show their 1-based number and rate, other images size and depth, as
    // in 48x48 256.
    if (m_document.m_nDocumentType == kDocumentAniCursor)
        std::snprintf(text, sizeof text, "N %d - %u jifs", index + 1, m_document.GetRate(index));
    else
        std::snprintf(text, sizeof text, "%dx%d %s", image->GetWidth(), image->GetHeight(),
            DepthText(m_document.GetImageDepth(index)));
    return text;
}

std::vector<SStripCell> CIconsView::VisibleCells() const
{
    std::vector<SStripCell> cells;
    const RECT inner { 1, 1, m_clientWidth - 1, m_clientHeight - 1 };
    int top = inner.top - m_nScrollPos;
    const int current = m_document.GetCurrentIndex();
    // Stops once a cell's top reaches the inner bottom; cells ending above the view fail the
    // bottom test.
    for (int i = 0; i < m_document.GetImageCount() && top < inner.bottom; ++i) {
        const SIZE row = GetThumbnailSize(i);
        const int height = row.cy + m_textHeight + kImagePadding + kTextPadding;
        const int bottom = top + height;
        if (bottom >= 0) {
            SStripCell cell;
            cell.index = i;
            cell.cell = { inner.left, top, inner.right, bottom };
            cell.imageArea = { inner.left, top, inner.right, top + row.cy + kImagePadding };
            cell.current = i == current;
            // The current image counts as selected, so its image area is filled too.
            cell.selected = cell.current || IsSelected(i);
            cell.color = cell.selected ? m_selectionColor : kStripBackground;
            const SIZE drawn = DrawnSize(i);
            // Centred in the inner width plus the frame pixel, and vertically in the image area:
            // client 100, drawn width 32 gives (98 - 32) / 2 + 1 = 34.
            cell.thumbnailAt = { (inner.right - inner.left - drawn.cx) / 2 + 1,
                top + (row.cy + kImagePadding - drawn.cy) / 2 };
            cell.label = Label(i);
            cells.push_back(std::move(cell));
        }
        top = bottom;
    }
    return cells;
}

void CIconsView::ComposeThumbnail(const SStripCell& cell, CDib* out) const
{
    const CDib* image = m_document.GetImage(cell.index);
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    CDib composed;
    if (!composed.Create(w, h, true))
        return;
    const uint32_t cellColor = 0xFF000000u | SwapRedBlue(cell.color);
    const uint32_t matte = m_document.GetMatteColor();
    const unsigned depth = m_document.GetImageDepth(cell.index);
    const unsigned threshold = unsigned(m_document.GetAlphaLevel());
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = image->GetPixels() + size_t(y) * size_t(image->GetStride());
        uint32_t* dst = composed.GetPixels() + size_t(y) * size_t(composed.GetStride());
        for (int x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            // 32-bit pixels blend over the cell colour; otherwise a pixel under the alpha level
            // shows the cell colour, 1- and 4-bit ones turn opaque unchanged, and other depths
            // blend over the matte.
            if (depth == 32)
                dst[x] = BlendOver(p, cellColor);
            else if ((p >> 24) < threshold)
                dst[x] = cellColor;
            else if (depth == 1 || depth == 4)
                dst[x] = p | 0xFF000000u;
            else
                dst[x] = BlendOver(p, matte);
        }
    }
    const SIZE drawn = DrawnSize(cell.index);
    // Equal widths mean RowSize left the image unscaled, so the composed copy is handed over
    // without resampling.
    if (drawn.cx == w) {
        *out = std::move(composed);
        return;
    }
    if (out->Create(drawn.cx, drawn.cy, true))
        composed.ResampleTo(out, kThumbnailFilterWidth, -1, -1, -1, -1, false, kResampleBilinear);
}

bool CIconsView::IsSelected(int index) const
{
    return std::find(m_selIndices.begin(), m_selIndices.end(), index) != m_selIndices.end();
}

std::vector<int> CIconsView::OtherSelectedImages() const
{
    std::vector<int> others;
    const int current = m_document.GetCurrentIndex();
    // Drops the current image, indices past the image count and repeats, keeping first-seen order.
    for (int index : m_selIndices)
        if (index != current && index >= 0 && index < m_document.GetImageCount()
            && std::find(others.begin(), others.end(), index) == others.end())
            others.push_back(index);
    return others;
}

bool CIconsView::OnLButtonDown(unsigned flags, POINT point)
{
    // Set even on a miss, so moves and the drag timer keep extending the run.
    m_bMouseDown = true;
    const int hit = HitTest(point.x, point.y);
    if (hit < 0)
        return false;
    const int current = m_document.GetCurrentIndex();
    if (flags & kMkShift) {
        // Shift replaces the extra selection with the run from the current image to the hit,
        // current excluded: current 2, hit 5 gives 3, 4, 5; hit 0 gives 1, 0.
        const int step = hit >= current ? 1 : -1;
        const int n = std::abs(hit - current);
        m_selIndices.clear();
        for (int k = 1; k <= n; ++k)
            m_selIndices.push_back(current + k * step);
        return false;
    }
    if (flags & kMkControl) {
        // Control toggles the hit image; the current one cannot be toggled.
        if (hit == current)
            return false;
        auto found = std::find(m_selIndices.begin(), m_selIndices.end(), hit);
        if (found != m_selIndices.end())
            m_selIndices.erase(found);
        else
            m_selIndices.push_back(hit);
        return false;
    }
    // A plain click drops the extra selection, makes the hit image current and asks for the drag
    // timer.
    m_selIndices.clear();
    m_document.SelectImage(hit);
    return true;
}

void CIconsView::OnMouseMove(unsigned flags, POINT point)
{
    // With the button down, a move without Control extends the run as a Shift click does.
    if (m_bMouseDown && !(flags & kMkControl))
        OnLButtonDown(flags | kMkShift, point);
}

bool CIconsView::OnLButtonUp(unsigned flags)
{
    m_bMouseDown = false;
    // True only for the release after a double click with neither Shift nor Control; that release
    // clears the mark.
    if (!m_bDoubleClicked)
        return false;
    m_bDoubleClicked = false;
    return !(flags & (kMkShift | kMkControl));
}

void CIconsView::OnRButtonDown(POINT point)
{
    const int hit = HitTest(point.x, point.y);
    // Another image becomes current and the extra selection clears; on the current image nothing
    // changes.
    if (hit >= 0 && hit != m_document.GetCurrentIndex()) {
        m_selIndices.clear();
        m_document.SelectImage(hit);
    }
}

bool CIconsView::OnTimer(POINT cursor)
{
    if (!m_bMouseDown)
        return false;
    int pos = m_nScrollPos;
    // Above the view, scroll up half the distance unless at the top; below, down half; inside,
    // keep the timer without scrolling. y = -10 moves 5 up.
    if (cursor.y < 0 && pos != 0)
        pos -= (0 - cursor.y) / 2;
    else if (cursor.y >= m_clientHeight)
        pos += (cursor.y - m_clientHeight) / 2;
    else
        return true;
    // After scrolling, the run extends to the cursor as a Shift click would.
    m_nScrollPos = std::clamp(pos, 0, ScrollMax());
    OnLButtonDown(kMkShift, cursor);
    return true;
}
