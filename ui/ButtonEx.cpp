/*
 * Implements a push button that, when built with a client edge, draws a one-pixel sunken frame and
 * paints its content inside it. paintEvent draws the frame, then clips and translates the painter
 * to the inset client area before calling the virtual OnPaintClient, so subclasses draw in client
 * coordinates.
 */
#include "ui/ButtonEx.h"

#include "ui/GdiPaint.h"
#include "ui/IconResources.h"
#include "ui/SysColors.h"
#include "ui/WindowDpi.h"

#include <QPainter>

using namespace qn::ui;

namespace {

// The list-view theme is never available here, so the plain frame's inset is the border.
constexpr int kPlainBorder = 1;

} // namespace

CButtonEx::CButtonEx(QWidget* parent, bool clientEdge)
    : QPushButton(parent)
    , m_themedBorder(clientEdge)
{
}

void CButtonEx::SetIcon(unsigned resId, int cx, int cy)
{
    // Each axis is scaled from kDesignDpi to the window's DPI with rounding; e.g. 16 at 144 DPI
    // gives 24.
    const PackedDpi dpi = WindowPackedDpi(this);
    const QSize size(MulDivRound(cx, int(PackedDpiX(dpi)), int(kDesignDpi)),
        MulDivRound(cy, int(PackedDpiY(dpi)), int(kDesignDpi)));
    setIcon(LoadIconResource(resId));
    setIconSize(size);
}

QRect CButtonEx::ClientRect() const
{
    // A panel without a client edge paints across the whole widget.
    if (!m_themedBorder)
        return rect();
    return rect().adjusted(kPlainBorder, kPlainBorder, -kPlainBorder, -kPlainBorder);
}

void CButtonEx::OnPaintClient(QPainter&, QSize) { }

void CButtonEx::OnNcPaint(QPainter& dc) const
{
    if (m_themedBorder)
        DrawClientEdge(dc, size());
}

void CButtonEx::DrawClientEdge(QPainter& dc, QSize size)
{
    Draw3dRect(dc, RECT { 0, 0, size.width(), size.height() }, GetSysColor(SysColor::ButtonShadow),
        GetSysColor(SysColor::ButtonHighlight));
}

void CButtonEx::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    OnNcPaint(dc);
    const QRect client = ClientRect();
    dc.setClipRect(client);
    dc.translate(client.topLeft());
    OnPaintClient(dc, client.size());
}
