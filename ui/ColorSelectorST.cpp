/*
 * Implements the colour selector control. It paints the cached hue and saturation image, a
 * lightness strip built from the left colour, a crosshair and a lightness mark, and the optional
 * rows of recent and preset colours, and it turns mouse input into changes of the left or right
 * colour. A press on the field or strip stores that part in m_dragPart; each move then recomputes
 * the target colour through ColorFromPoint, using the current colour as the base. A release ends
 * the drag and records the left colour in the shared history. Each mouse change posts the
 * control's command and repaints, and the shared colours go back to the LoadHistory section when
 * the control is destroyed.
 */
#include "ui/ColorSelectorST.h"

#include "ui/CommandTarget.h"
#include "ui/DibImage.h"
#include "ui/GdiPaint.h"
#include "ui/MemDCEx.h"
#include "ui/SysColors.h"
#include "ui/WindowDpi.h"

#include <QMouseEvent>
#include <cmath>

using namespace qn::ui;

namespace {

// Eight cells per row, so sixteen colours fill two rows.
constexpr int kRowColumns = 8;

int RoundHalfAway(double v)
{
    // std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::lround(v));
}

} // namespace

CColorSelectorST::CColorSelectorST(QWidget* parent)
    : QPushButton(parent)
{
    const unsigned dpi = PackedDpiX(WindowPackedDpi(parent));
    // Sizes are scaled from the design DPI: at twice kDesignDpi the strip becomes 48 pixels and
    // the row height 64.
    m_stripWidth = MulDivRound(m_stripWidth, int(dpi), int(kDesignDpi));
    m_rowHeight = MulDivRound(m_rowHeight, int(dpi), int(kDesignDpi));
    // Its commands are posted after each change, not sent for the press.
    setProperty("qnCommandConnected", true);
}

CColorSelectorST::~CColorSelectorST()
{
    // Colours are saved only when LoadHistory has named a section.
    if (!m_section.empty())
        SaveSelectorColors(m_section);
}

SColorFieldGeometry CColorSelectorST::Geometry() const
{
    SColorFieldGeometry g;
    g.width = width();
    g.height = height();
    g.stripWidth = m_stripWidth;
    // Each kind of row that is shown adds m_rowHeight, split between its two rows of cells; with
    // both kinds shown and a row height of 32, that is 64.
    g.rowsHeight = (m_showHistory ? m_rowHeight : 0) + (m_showPresets ? m_rowHeight : 0);
    g.vertical = m_vertical;
    return g;
}

void CColorSelectorST::SetFieldOrientation(bool vertical, bool redraw)
{
    m_vertical = vertical;
    // The image is rebuilt on every call, even when the orientation is unchanged.
    BuildFieldImage(m_fieldImage, vertical);
    if (redraw)
        update();
}

void CColorSelectorST::SetColor(COLORREF colour, bool redraw, bool addToHistory)
{
    m_leftColor.SetColorRef(colour);
    if (addToHistory)
        AddToHistory();
    // repaint draws at once, unlike the update used by the mouse paths.
    if (redraw)
        repaint();
}

void CColorSelectorST::SetColorValue(const CColorValue& value, bool redraw, bool addToHistory)
{
    m_leftColor = value;
    if (addToHistory)
        AddToHistory();
    if (redraw)
        repaint();
}

void CColorSelectorST::SetHls(double hue, double lightness, double saturation, bool redraw, bool addToHistory)
{
    // Works on a copy of the left colour, so that SetColorValue alone replaces it and takes care
    // of history and redraw.
    CColorValue value = m_leftColor;
    value.SetHls(hue, lightness, saturation);
    SetColorValue(value, redraw, addToHistory);
}

void CColorSelectorST::ShowHistoryRows(bool show)
{
    m_showHistory = show;
    update();
}

void CColorSelectorST::ShowPresetRows(bool show)
{
    m_showPresets = show;
    update();
}

// Null until SetSharedHistoryArray is called; one pointer for every instance.
const COLORREF* CColorSelectorST::s_sharedHistory = nullptr;

void CColorSelectorST::SetHistoryArray(const COLORREF* history)
{
    // Only the pointer is stored, so the caller must keep the sixteen colours alive while the
    // control shows them.
    m_ownHistory = history;
}

void CColorSelectorST::SetSharedHistoryArray(const COLORREF* history)
{
    s_sharedHistory = history;
}

const COLORREF* CColorSelectorST::GetHistoryArray() const
{
    if (m_ownHistory)
        return m_ownHistory;
    if (s_sharedHistory)
        return s_sharedHistory;
    return g_selectorColors.data() + kSelectorPresets;
}

void CColorSelectorST::LoadHistory(const std::string& section)
{
    m_section = section;
    LoadSelectorColors(section);
    // The newest recent colour sits at index kSelectorPresets.
    m_leftColor.SetColorRef(g_selectorColors[kSelectorPresets]);
}

void CColorSelectorST::AddToHistory()
{
    // Writes to g_selectorColors even when an own or shared array is what the rows display.
    if (m_showHistory)
        AddSelectorHistory(m_leftColor.GetColorRef());
}

CColorValue CColorSelectorST::ColorFromPoint(int x, int y, int part, const CColorValue* base) const
{
    return ::ColorFromPoint(Geometry(), x, y, part, base);
}

COLORREF CColorSelectorST::RowColour(int row, int column) const
{
    // While history rows are shown, rows 0 and 1 come from GetHistoryArray and the later rows
    // index the presets from the start of the table. Row 3, column 2 with history gives (3 - 2) *
    // 8 + 2 = 10, which is the same cell as row 1, column 2 without history.
    if (m_showHistory && row < 2)
        return GetHistoryArray()[row * kRowColumns + column];
    return g_selectorColors[(m_showHistory ? row - 2 : row) * kRowColumns + column];
}

void CColorSelectorST::Changed()
{
    PostCommand(this);
    update();
}

void CColorSelectorST::mousePressEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    const QPoint p = event->position().toPoint();
    const SColorFieldGeometry g = Geometry();
    // Cleared first, so that a press outside the field and strip leaves no drag running for later
    // moves.
    m_dragPart = kPartNone;
    const int part = ColorFieldPartAt(g, p.x(), p.y());
    if (part == kPartField || part == kPartStrip) {
        m_dragPart = part;
        // The move handler does the pick, so the press itself already sets the colour; a press
        // event's buttons() includes the button just pressed.
        mouseMoveEvent(event);
        return;
    }
    const int kinds = RowKinds();
    if (part != kPartRows || kinds == 0)
        return;
    // Cell sizes come from the actual size: rowsHeight 64 with four kinds gives 16 pixels per row,
    // and width 200 gives 25 pixels per column.
    const int rowPixels = g.rowsHeight / kinds, columnPixels = g.width / kRowColumns;
    // Clamping sends the leftover pixels to the last row or column; a zero size falls back to cell
    // 0.
    const int row
        = rowPixels > 0 ? std::clamp((p.y() - (g.height - g.rowsHeight)) / rowPixels, 0, kinds - 1) : 0;
    const int column = columnPixels > 0 ? std::clamp(p.x() / columnPixels, 0, kRowColumns - 1) : 0;
    // The release that follows records the left colour in the history.
    m_lastPickRight = button == Qt::RightButton;
    (button == Qt::LeftButton ? m_leftColor : m_rightColor).SetColorRef(RowColour(row, column));
    Changed();
}

void CColorSelectorST::mouseMoveEvent(QMouseEvent* event)
{
    const Qt::MouseButtons held = event->buttons();
    // Moves with no button held, or outside a field or strip drag, are ignored.
    if (!(held & (Qt::LeftButton | Qt::RightButton)) || m_dragPart == kPartNone)
        return;
    // When both buttons are held, the left one wins.
    m_lastPickRight = !(held & Qt::LeftButton);
    CColorValue& target = m_lastPickRight ? m_rightColor : m_leftColor;
    const QPoint p = event->position().toPoint();
    // The current colour is the base, so a field drag keeps its lightness and a strip drag keeps
    // its hue and saturation.
    target = ColorFromPoint(p.x(), p.y(), m_dragPart, &target);
    Changed();
}

void CColorSelectorST::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    // Records the left colour whichever button was released, including after a press on the rows.
    AddToHistory();
    m_dragPart = kPartNone;
    update();
}

void CColorSelectorST::PaintRows(QPainter& dc) const
{
    const int w = width(), h = height(), r = Geometry().rowsHeight, kinds = RowKinds();
    const COLORREF shadow = GetSysColor(SysColor::ButtonShadow),
                   light = GetSysColor(SysColor::ButtonHighlight);
    // A two-line separator, shadow over highlight, sits above the rows.
    FillSolidRect(dc, RECT { 1, h - r - 1, w - 1, h - r }, shadow);
    FillSolidRect(dc, RECT { 1, h - r, w - 1, h - r + 1 }, light);
    // Cell sizes are kept as doubles so that rounding spreads across the cells, and each cell is
    // filled one pixel larger to close the gaps; w = 202 gives cw = 25.
    const double cw = (w - 2) / double(kRowColumns), ch = (r - 2) / double(kinds);
    for (int row = 0; row < kinds; ++row)
        for (int column = 0; column < kRowColumns; ++column) {
            // Rows after the second move down one pixel to clear the separator between the recent
            // and the preset rows.
            const int x = 1 + int(column * cw), y = h - r + 1 + int(row * ch) + (row > 1 ? 1 : 0);
            FillSolidRect(dc, RECT { x, y, x + int(cw) + 1, y + int(ch) + 1 }, RowColour(row, column));
        }
    // Four kinds occur only when both recent and preset rows are shown, and only then is a
    // separator drawn between them.
    if (kinds == 4) {
        const int y = h - r + int(2 * ch);
        FillSolidRect(dc, RECT { 1, y, w - 1, y + 1 }, shadow);
        FillSolidRect(dc, RECT { 1, y + 1, w - 1, y + 2 }, light);
    }
}

void CColorSelectorST::paintEvent(QPaintEvent*)
{
    // The image is built on first paint if no orientation has been set yet.
    if (m_fieldImage.GetWidth() == 0 || m_fieldImage.GetHeight() == 0)
        SetFieldOrientation(m_vertical, false);
    QPainter target(this);
    RECT item { 0, 0, width(), height() };
    CMemDCEx dc(&target, &item, false);
    const int w = width(), h = height(), strip = m_stripWidth, r = Geometry().rowsHeight;
    const int fieldHeight = h - r - 2;
    dc.fillRect(rect(), ToQColor(GetSysColor(SysColor::ButtonFace)));
    dc.drawImage(QRect(1, 1, w - strip - 2, fieldHeight), DibImage(m_fieldImage));

    CColorValue left = m_leftColor;
    const double hue = left.GetHue(), saturation = left.GetSaturation(), lightness = left.GetLightness();
    const int dx = w - strip - 3, dy = fieldHeight - 1;
    const int along = m_vertical ? dy : dx, across = m_vertical ? dx : dy;
    // Hue is scaled by 359 and saturation is inverted: along 300 with hue 180 gives lround(150.42)
    // + 1 = 151, and across 200 with saturation 0.25 gives 150 + 1 = 151.
    const int huePos = RoundHalfAway(along * hue / 359) + 1,
              satPos = RoundHalfAway(across * (1 - saturation)) + 1;
    const int px = m_vertical ? satPos : huePos, py = m_vertical ? huePos : satPos;
    CColorValue pure;
    pure.SetHls(hue, 0.5, saturation);
    // Luma is taken from the colour at lightness 0.5, which is what the image shows under the
    // mark; below 160 the mark is white, otherwise black.
    const COLORREF marker = pure.GetLuma() < 160 ? 0xFFFFFF : 0x000000;
    // Four arms leave a gap around the centre pixel, so the colour under the mark stays visible.
    FillSolidRect(dc, RECT { px, py - 5, px + 1, py - 1 }, marker);
    FillSolidRect(dc, RECT { px, py + 2, px + 1, py + 6 }, marker);
    FillSolidRect(dc, RECT { px - 5, py, px - 1, py + 1 }, marker);
    FillSolidRect(dc, RECT { px + 2, py, px + 6, py + 1 }, marker);

    FillSolidRect(dc, RECT { w - strip - 1, 1, w - strip, 1 + h - r }, GetSysColor(SysColor::ButtonShadow));
    FillSolidRect(
        dc, RECT { w - strip, 1, w - strip + 1, 1 + h - r }, GetSysColor(SysColor::ButtonHighlight));
    CColorValue line = m_leftColor;
    for (int i = 0; i < fieldHeight; ++i) {
        // The strip is drawn line by line with the left colour's hue and saturation, from
        // lightness 1 at the top to 0 at the bottom; a strip one line tall gets lightness 1.
        line.SetLightness(fieldHeight > 1 ? 1 - double(i) / (fieldHeight - 1) : 1.0);
        FillSolidRect(dc, RECT { w - strip + 1, i + 1, w - 1, i + 2 }, line.GetColorRef() & 0xFFFFFF);
    }
    // Lightness 0.25 with fieldHeight 101 places the mark at row 75.
    const int mark = RoundHalfAway((1 - lightness) * (fieldHeight - 1));
    // The mark is white on dark lightness and black otherwise.
    Draw3dRect(dc, RECT { w - strip + 1, mark, w - 1, mark + 3 }, lightness < 0.5 ? 0xFFFFFF : 0,
        lightness < 0.5 ? 0xFFFFFF : 0);
    if (r > 0)
        PaintRows(dc);
    // The frame around the whole control is drawn last, over everything else.
    Draw3dRect(dc, item, GetSysColor(SysColor::ButtonShadow), GetSysColor(SysColor::ButtonHighlight));
}
