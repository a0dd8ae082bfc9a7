// A tool window's painting: the body, the menu strip, the border, the sizing corner and the
// caption.

#include "platform/AppProfile.h"
#include "ui/ButtonFace.h"
#include "ui/ButtonStyle.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/GdiPaint.h"
#include "ui/MainWindowPort.h"
#include "ui/MemDCEx.h"
#include "ui/ToolDlg.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace qn::ui;

namespace {

constexpr int kMenuStripHeight = 20; // height of a menu bar line at 96 DPI

SInterfaceColors Colours()
{
    return g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
}

// One colour; a "Linear interface" setting `lines` makes every other row lighter and the rows
// between darker by that much.
void FillLined(QPainter& dc, const RECT& r, COLORREF colour, int lines)
{
    FillSolidRect(dc, r, OffsetColor(colour, lines));
    if (lines == 0)
        return;
    for (int y = r.top; y < r.bottom; y += 2)
        FillSolidRect(dc, RECT { r.left, y, r.right, y + 1 }, OffsetColor(colour, -lines));
}

// Rows from the top colour down to the bottom colour, lighter and darker by turns with the
// "Linear interface" setting.
void FillGradient(QPainter& dc, const RECT& r, COLORREF top, COLORREF bottom, int lines)
{
    int y0 = r.top, y1 = r.bottom;
    int span = y1 - y0 - 3;
    for (int y = y0; y < y1; ++y) {
        // A window only a few rows high gets the top colour rather than a division by zero.
        double tt = span > 0 ? 1.0 - static_cast<double>(y - y0 - 1) / span : 1.0;
        double u = 1.0 - tt;
        auto mix = [&](int shift) {
            return static_cast<int>(((top >> shift) & 0xFF) * tt + ((bottom >> shift) & 0xFF) * u) & 0xFF;
        };
        COLORREF row = Rgb(mix(0), mix(8), mix(16));
        FillSolidRect(
            dc, RECT { r.left, y, r.right, y + 1 }, OffsetColor(row, (y % 2 == 0) ? lines : -lines));
    }
}

} // namespace

void CToolDlg::PaintBackground(QPainter& dc, const RECT& inner, const SInterfaceColors& colours) const
{
    int lines = ReadLineContrast();
    if (colours.top == colours.bottom)
        FillLined(dc, inner, colours.top, lines);
    else
        FillGradient(dc, inner, colours.top, colours.bottom, lines);
}

void CToolDlg::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    CMemDCEx dc(&target, nullptr);
    const SInterfaceColors colours = Colours();
    const RECT client { 0, 0, width(), height() };
    const RECT inner = Deflated(client, 1);
    const QRect caption = ControlRect(kIdCaption);
    const QRect strip = MenuStripRect();

    QRegion body(ToQRect(inner));
    body -= caption;
    body -= strip;
    dc.save();
    dc.setClipRegion(body);
    PaintBackground(dc, inner, colours);
    dc.restore();
    if (!strip.isEmpty())
        FillSolidRect(dc, Deflated(ToRect(strip), 1), colours.top);
    if (m_bResizable && !m_bMinimized)
        PaintSizeGrip(dc, colours.bottom);
    Draw3dRect(dc, client, OffsetColor(colours.top, 96), OffsetColor(colours.bottom, -92));
    // The strip's sunken frame lies over the border and the grip where they meet.
    if (!strip.isEmpty())
        Draw3dRect(dc, ToRect(strip), OffsetColor(colours.top, -64), OffsetColor(colours.top, 48));
    if (!caption.isEmpty())
        PaintCaption(dc, caption, colours.controls);
}

// The strip under the caption that holds a menu bar, one menu line high; empty without one.
QRect CToolDlg::MenuStripRect() const
{
    QWidget* menu = FindControl(this, kIdMenuStrip);
    return menu ? QRect(menu->x(), menu->y(), menu->width(), kMenuStripHeight + 1) : QRect();
}

QWidget* CToolDlg::CreateMenuStrip(QWidget* window, QWidget* bar)
{
    auto* strip = new QWidget(window);
    SetControlId(strip, kIdMenuStrip);
    auto* layout = new QHBoxLayout(strip);
    // The frame's bottom row lies just below the strip.
    layout->setContentsMargins(1, 1, 1, 0);
    layout->setSpacing(0);
    bar->setParent(strip);
    layout->addWidget(bar);
    return strip;
}

// The raised marks of the sizing corner.
void CToolDlg::PaintSizeGrip(QPainter& dc, COLORREF bottom) const
{
    int w = width(), h = height();
    COLORREF tl = OffsetColor(bottom, -32), br = OffsetColor(bottom, 32);
    Draw3dRect(dc, RECT { w - 5, h - 12, w, h - 10 }, tl, br);
    Draw3dRect(dc, RECT { w - 5, h - 11, w - 3, h - 3 }, tl, br);
    Draw3dRect(dc, RECT { w - 12, h - 5, w - 3, h - 3 }, tl, br);
    Draw3dRect(dc, RECT { w - 12, h - 4, w - 10, h + 1 }, tl, br);
}

// A button face, darker while the window is inactive, and the caption control's text outlined
// on it, cut short with an ellipsis when it does not fit.
void CToolDlg::PaintCaption(QPainter& dc, const QRect& caption, COLORREF controls) const
{
    COLORREF face = OffsetColor(controls, isActiveWindow() ? -48 : -64);
    DrawButtonFace(dc, ToRect(caption), face, -1, 0, 1.0);
    QWidget* control = FindControl(this, kIdCaption);
    QString text = control ? control->property("text").toString() : QString();
    QRect textRect = caption.adjusted(5, 0, -5, 0);
    dc.setFont(font());
    QString shown = dc.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    DrawOutlinedText(dc, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown,
        OffsetColor(controls, -96), Rgb(255, 255, 255));
}
