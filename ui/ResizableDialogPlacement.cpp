// Where a resizable dialog stands: its placement kept in the settings and brought back on screen.

#include "platform/AppProfile.h"
#include "ui/GdiPaint.h"
#include "ui/ResizableDialog.h"
#include "ui/ScreenFit.h"

#include <QWindow>

// Stores where the placement lives and turns saving on. With restoreNow the stored placement is
// read at once, which is why section and entry are set before RestorePlacement runs.
void CResizableDialog::EnablePlacementSave(
    const std::string& section, const std::string& entry, bool restoreNow)
{
    m_placementSection = section;
    m_placementEntry = entry;
    m_placementSave = true;
    if (restoreNow)
        RestorePlacement();
}

void CResizableDialog::SavePlacement()
{
    // A maximised or minimised window is saved by its normal geometry, so the stored size is the
    // one it returns to, not the full-screen size.
    QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    QPoint origin = isMaximized() || isMinimized() ? g.topLeft() : frameGeometry().topLeft();
    SPlacement p;
    p.showCmd = isMaximized() ? SW_SHOWMAXIMIZED : (isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    if (m_modalFrame) {
        // A modal frame keeps only its corner: right and bottom stay 0, and RestorePlacement later
        // keeps the dialog's current size.
        p.form = SPlacement::Form::PositionOnly;
        p.rect = RECT { origin.x(), origin.y(), 0, 0 };
    } else {
        int w = g.width(), h = g.height();
        // The size is stored at the reference DPI: 600 pixels wide at a current 144 DPI against a
        // reference of 96 is stored as 400. With either DPI at 0 the size is stored unscaled.
        if (m_currentDpi != 0 && m_referenceDpi != 0) {
            w = MulDivRound(w, PackedDpiX(m_referenceDpi), PackedDpiX(m_currentDpi));
            h = MulDivRound(h, PackedDpiY(m_referenceDpi), PackedDpiY(m_currentDpi));
        }
        p.rect = RECT { origin.x(), origin.y(), origin.x() + w, origin.y() + h };
    }
    WriteProfileString(m_placementSection, m_placementEntry, FormatPlacement(p));
}

QRect CResizableDialog::ClampToScreen(QRect r) const
{
    SIZE minSize {};
    bool inUse = false;
    GetMinTrackSize(minSize, inUse);
    // The least size is the tracked minimum plus an extra given at design DPI and scaled to the
    // window's DPI; with no tracked minimum only 1 x 1 holds.
    int minW
        = inUse ? minSize.cx + MulDivRound(m_minSizeExtra.cx, PackedDpiX(CurrentWindowDpi()), kDesignDpi) : 1;
    int minH
        = inUse ? minSize.cy + MulDivRound(m_minSizeExtra.cy, PackedDpiY(CurrentWindowDpi()), kDesignDpi) : 1;
    // The window system's frame stands around the window's own area: the whole, frame and all,
    // goes on the screen, or a window stored on a taller screen would open with its bottom row
    // below this one.
    const QWindow* handle = windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    const QSize border(frame.left() + frame.right(), frame.top() + frame.bottom());
    // With frame margins of 1, 30, 1 and 1, a 400 x 300 area is fitted as 402 x 331, and the
    // border is taken off again afterwards.
    const QRect outer = qn::ui::FitOnScreen(QRect(r.topLeft(), r.size() + border), QSize(minW, minH) + border);
    return QRect(outer.topLeft(), outer.size() - border);
}

void CResizableDialog::PlaceOnScreen(const QRect& r)
{
    SetWindowRect(ClampToScreen(r));
    m_fitWhenShown = true;
}

void CResizableDialog::RestorePlacement()
{
    // Marked as restored even when nothing is stored or the text does not parse.
    m_placementRestored = true;
    std::string text = ReadProfileText(m_placementSection, m_placementEntry, "");
    if (text.empty())
        return;
    std::optional<SPlacement> p = ParsePlacement(text);
    if (!p)
        return;
    switch (p->form) {
    case SPlacement::Form::Full: {
        // Maximised or minimised state is cleared first so the rectangle applies to the normal
        // window.
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        PlaceOnScreen(qn::ui::ToQRect(p->rect));
        // A window is never brought back minimised or hidden: only normal and maximised count.
        if (p->showCmd == SW_SHOWMAXIMIZED)
            setWindowState(windowState() | Qt::WindowMaximized);
        break;
    }
    case SPlacement::Form::PositionOnly: {
        QRect r = ClampToScreen(QRect(QPoint(p->rect.left, p->rect.top), size()));
        move(r.topLeft());
        m_fitWhenShown = true;
        break;
    }
    case SPlacement::Form::SizeOnly: {
        QWidget* parent = parentWidget();
        if (!parent)
            return;
        QRect pr = parent->window()->frameGeometry();
        // Here right and bottom hold width and height, and the dialog is centred on its parent's
        // top-level frame: 400 x 300 over an 800 x 600 frame at 100,100 opens at 300,250.
        int w = p->rect.right, h = p->rect.bottom;
        int left = pr.left() - (w - pr.width()) / 2;
        int top = pr.top() - (h - pr.height()) / 2;
        PlaceOnScreen(QRect(left, top, w, h));
        break;
    }
    }
}
