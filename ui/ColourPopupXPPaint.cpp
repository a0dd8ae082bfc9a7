// The popup's drawing: the palette's cells, the special cells and the lines between them.

#include "image/ColorValue.h"
#include "ui/ColorSelectorST.h"
#include "ui/ColourPopupXP.h"
#include "ui/GdiPaint.h"
#include "ui/SysColors.h"
#include "ui/UiText.h"

#include <QPainter>

using namespace qn::ui;

namespace {

COLORREF MenuColour()
{
    return GetSysColor(SysColor::Menu);
}

// Per channel (menu x 207 + highlight x 48) / 256: the faint highlight of the chosen cell.
COLORREF ChosenBackground()
{
    const COLORREF menu = MenuColour(), light = GetSysColor(SysColor::Highlight);
    COLORREF result = 0;
    // The three shifts cover the low three bytes and leave the top byte 0; the weights sum to 255,
    // so two white channels give 255 x 255 / 256 = 254.
    for (int shift = 0; shift < 24; shift += 8)
        result |= ((((menu >> shift) & 0xFF) * 207 + ((light >> shift) & 0xFF) * 48) / 256) << shift;
    return result;
}

void FrameRect(QPainter& dc, const RECT& r, COLORREF colour)
{
    Draw3dRect(dc, r, colour, colour);
}

void EtchedLine(QPainter& dc, const RECT& r, bool top)
{
    // An empty or inverted rectangle draws nothing.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // Bottom is exclusive, so a bottom line lies one pixel above r.bottom.
    const int y = top ? r.top : r.bottom - 1;
    FillSolidRect(dc, RECT { r.left, y, r.right, y + 1 }, GetSysColor(SysColor::ButtonShadow));
}

} // namespace

void CColourPopupXP::DrawCell(QPainter& dc, int index) const
{
    RECT r = GetCellRect(m_layout, index);
    // A cell the layout gives no area is not drawn.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // The compact form names its custom cell; the expanded one, and a pick, show the field's colour.
    const bool customText = index == kCellCustom && !m_expanded && !m_picking;
    const bool swatch = index >= 0 || (index == kCellCustom && !customText);
    // Swatches shrink by 0 + 2 and the text and icon cells by 2 + 3 before their content.
    int outer = swatch ? 0 : 2;
    const int inner = swatch ? 2 : 3;
    // A cell that is both hot and chosen draws as hot.
    const bool hot = index == m_hotCell, chosen = !hot && index == m_chosenCell;
    const COLORREF menu = MenuColour();
    if (!hot && !chosen) {
        FillSolidRect(dc, r, menu);
        r = Deflated(r, outer + inner);
    } else {
        if (outer > 0) {
            FillSolidRect(dc, r, menu);
            r = Deflated(r, outer);
        }
        FrameRect(dc, r, GetSysColor(SysColor::Highlight));
        FillSolidRect(dc, Deflated(r, 1), hot ? GetSysColor(SysColor::Highlight) : ChosenBackground());
        r = Deflated(r, inner - 1);
    }
    if (swatch) {
        r = Deflated(r, 1);
        CColorValue fieldColour = m_field->m_leftColor;
        const COLORREF colour
            = index == kCellCustom ? fieldColour.GetColorRef() & 0xFFFFFF : CellColour(index);
        FrameRect(dc, r, GetSysColor(SysColor::ButtonShadow));
        FillSolidRect(dc, Deflated(r, 1), colour);
    } else if (index == kCellDefault || customText) {
        dc.setPen(ToQColor(hot ? GetSysColor(SysColor::HighlightText) : GetSysColor(SysColor::MenuText)));
        dc.drawText(ToQRect(r), Qt::AlignCenter | Qt::TextSingleLine,
            ToQt(index == kCellDefault ? m_defaultText : m_customText));
    } else if (index == kCellEyedropper && !m_eyedropperIcon.isNull()) {
        const QRect whole = ToQRect(m_layout.eyedropper);
        const QRect icon(
            QPoint(whole.center().x() - m_iconSize.width() / 2, whole.center().y() - m_iconSize.height() / 2),
            m_iconSize);
        dc.drawPixmap(icon, m_eyedropperIcon);
    }
    // Drawn with cell 0, so it is drawn once per paint: its pixel row is grid.top + 3 x cell + 2 x
    // margin, e.g. 10 + 54 + 8 = 72 for a grid top of 10, cells of 18 and a margin of 4.
    if (index == 0) {
        const SPopupLayout& l = m_layout;
        EtchedLine(dc,
            RECT { l.margin + 2, l.grid.top, l.grid.right, l.grid.top + 3 * l.cell + 2 * l.margin + 1 },
            false);
    } else if (index == kCellEyedropper) {
        RECT line = GetCellRect(m_layout, index);
        line = RECT { line.left + 2, line.top - 1, line.right - 2, line.bottom + 1 };
        // With an eyedropper icon set, the line reaches from the left margin.
        if (g_colourEyedropperIconId != 0)
            line.left = m_layout.margin + 2;
        EtchedLine(dc, line, false);
    } else if (index == kCellCustom && !m_expanded) {
        // The line between the palette and the custom text's cell.
        const RECT cell = GetCellRect(m_layout, index);
        EtchedLine(dc, RECT { cell.left + 2, cell.top - 1, cell.right - 2, cell.bottom + 1 }, true);
    }
}

void CColourPopupXP::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const RECT all { 0, 0, width(), height() };
    // The background and outer frame go down first; each cell then paints over its own rectangle.
    FillSolidRect(dc, all, MenuColour());
    FrameRect(dc, all, GetSysColor(SysColor::ButtonShadow));
    // The default cell exists only with a default text.
    if (!m_defaultText.empty())
        DrawCell(dc, kCellDefault);
    DrawCell(dc, kCellEyedropper);
    for (int i = 0; i < g_colourCellCount; ++i)
        DrawCell(dc, i);
    if (Rules().hasCustom)
        DrawCell(dc, kCellCustom);
}
