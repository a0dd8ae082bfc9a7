// How large a resizable dialog may be made, and its sizes between DPIs.

#include "ui/ResizableDialog.h"

#include <QWindow>
#include <algorithm>

namespace {

constexpr int kNoLimit = QWIDGETSIZE_MAX;

POINT ScaledBetween(POINT p, PackedDpi to, PackedDpi from)
{
    if (from == 0)
        return p;
    return POINT { MulDivRound(p.x, int(PackedDpiX(to)), int(PackedDpiX(from))),
        MulDivRound(p.y, int(PackedDpiY(to)), int(PackedDpiY(from))) };
}

RECT ScaledBetween(const RECT& r, PackedDpi to, PackedDpi from)
{
    const POINT topLeft = ScaledBetween(POINT { r.left, r.top }, to, from);
    const POINT bottomRight = ScaledBetween(POINT { r.right, r.bottom }, to, from);
    return RECT { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y };
}

} // namespace

RECT CResizableDialog::ToReferenceDpi(const RECT& r) const
{
    return ScaledBetween(r, m_referenceDpi, m_referenceDpi == 0 ? 0 : CurrentWindowDpi());
}

POINT CResizableDialog::FromReferenceDpi(POINT p) const
{
    return ScaledBetween(p, CurrentWindowDpi(), m_referenceDpi);
}

RECT CResizableDialog::FromReferenceDpi(const RECT& r) const
{
    return ScaledBetween(r, CurrentWindowDpi(), m_referenceDpi);
}

POINT CResizableDialog::FromPreviousDpi(POINT p) const
{
    return ScaledBetween(p, CurrentWindowDpi(), m_previousDpi);
}

RECT CResizableDialog::FromPreviousDpi(const RECT& r) const
{
    return ScaledBetween(r, CurrentWindowDpi(), m_previousDpi);
}

void CResizableDialog::SetMinTrackSize(const SIZE& size, bool enable)
{
    PackedDpi dpi = CurrentWindowDpi();
    m_minTrackSize = SIZE { MulDivRound(size.cx, kDesignDpi, PackedDpiX(dpi)),
        MulDivRound(size.cy, kDesignDpi, PackedDpiY(dpi)) };
    m_minTrackInUse = enable;
    ApplyTrackingSize();
}

void CResizableDialog::GetMinTrackSize(SIZE& size, bool& enabled) const
{
    PackedDpi dpi = CurrentWindowDpi();
    size = SIZE { MulDivRound(m_minTrackSize.cx, PackedDpiX(dpi), kDesignDpi),
        MulDivRound(m_minTrackSize.cy, PackedDpiY(dpi), kDesignDpi) };
    enabled = m_minTrackInUse;
}

void CResizableDialog::SetMinSizeExtra(const SIZE& extra)
{
    PackedDpi dpi = CurrentWindowDpi();
    m_minSizeExtra = SIZE { MulDivRound(std::max(extra.cx, 0), kDesignDpi, PackedDpiX(dpi)),
        MulDivRound(std::max(extra.cy, 0), kDesignDpi, PackedDpiY(dpi)) };
    ApplyTrackingSize();
}

void CResizableDialog::ResetMinTrackSize()
{
    m_minTrackInUse = false;
    ApplyTrackingSize();
}

void CResizableDialog::SetMaxTrackSize(const SIZE& size, bool enable)
{
    m_maxTrackSize = size;
    m_maxTrackInUse = enable;
    ApplyTrackingSize();
}

void CResizableDialog::ResetMaxTrackSize()
{
    m_maxTrackInUse = false;
    ApplyTrackingSize();
}

void CResizableDialog::SetMaximizedRect(const RECT& rect, bool enable)
{
    m_maximizedPosition = POINT { rect.left, rect.top };
    m_maximizedSize = SIZE { rect.Width(), rect.Height() };
    m_maximizedInUse = enable;
}

void CResizableDialog::ResetMaximizedRect()
{
    m_maximizedInUse = false;
}

void CResizableDialog::OnGetMinMaxInfo(SMinMaxInfo& info) const
{
    if (!m_initialised)
        return;
    if (m_minTrackInUse) {
        PackedDpi dpi = CurrentWindowDpi();
        info.minTrackSize
            = SIZE { MulDivRound(m_minTrackSize.cx + m_minSizeExtra.cx, PackedDpiX(dpi), kDesignDpi),
                  MulDivRound(m_minTrackSize.cy + m_minSizeExtra.cy, PackedDpiY(dpi), kDesignDpi) };
    }
    if (m_maxTrackInUse)
        info.maxTrackSize = m_maxTrackSize;
    if (m_maximizedInUse) {
        info.maxPosition = m_maximizedPosition;
        info.maxSize = m_maximizedSize;
    }
}

// The user's tracking is limited through the window system only, so that the program can still
// make the window smaller (and the content then scrolls). Where a maximised window goes is the
// window system's choice here: the maximised rectangle is answered, not applied.
void CResizableDialog::ApplyTrackingSize()
{
    QWindow* window = windowHandle();
    if (!window || !m_initialised)
        return;
    // A window that tracks the mouse itself holds its minimum as its own (CToolDlg).
    if (!m_systemTrackingLimits)
        return;
    // Without a maximum of its own the window keeps the one the widget holds.
    SMinMaxInfo info { .minTrackSize = { 0, 0 }, .maxTrackSize = { maximumWidth(), maximumHeight() } };
    OnGetMinMaxInfo(info);
    window->setMinimumSize(QSize(info.minTrackSize.cx, info.minTrackSize.cy));
    window->setMaximumSize(
        QSize(std::clamp(info.maxTrackSize.cx, 0, kNoLimit), std::clamp(info.maxTrackSize.cy, 0, kNoLimit)));
}

void CResizableDialog::SetModalFrame()
{
    m_dialogFrame = true;
    const bool shown = isVisible();
    const QRect placed = geometry();
    // A new window type makes the window system frame the window anew; the toolkit hides a
    // window whose type changes, so it is shown again where it stood.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    if (shown) {
        setGeometry(placed);
        show();
    }
}
