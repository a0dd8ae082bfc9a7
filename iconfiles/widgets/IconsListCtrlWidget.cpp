/*
 * Paints a thumbnail grid whose layout, scroll offsets and current item live in m_grid, and turns
 * mouse, wheel, key and scroll-bar input into calls on it. Each change is made in m_grid first;
 * SyncScrollBars then copies the grid's scroll ranges and offsets into the Qt scroll bars, and
 * scrollContentsBy carries the user's drags back the other way. A paint renders the whole viewport
 * into one image with Render and copies it out, and event() draws the client edge over the frame
 * afterwards. Clicks and key moves emit CurrentChanged at once; double clicks emit DoubleClicked.
 */
#include "iconfiles/widgets/IconsListCtrlWidget.h"

#include "ui/ButtonEx.h"
#include "ui/GdiPaint.h"
#include "ui/UiText.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int kCellShade = 16;
constexpr int kCurrentShade = 92;
constexpr QRgb kCaptionLine = 0xFF7F7F7F;

// Turns a COLORREF (red in the low byte) into a QRgb, darkened by delta on each channel and
// clamped to 0..255; e.g. kWindowColor with kCellShade 16 gives qRgb(239, 239, 239).
QRgb Shaded(COLORREF c, int delta)
{
    auto ch = [&](int shift) { return std::clamp(static_cast<int>(c >> shift & 0xFF) - delta, 0, 255); };
    return qRgb(ch(0), ch(8), ch(16));
}

// A thumbnail as drawn on its cell: a 32-bit image blends over the cell colour by its alpha;
// other depths take the cell colour only where they are transparent.
QImage ThumbnailOnCell(const CIconInfo& item, QRgb cell)
{
    QImage tile(item.m_nWidth, item.m_nHeight, QImage::Format_RGB32);
    const bool blend = item.m_nBitCount == 32;
    for (int row = 0; row < item.m_nHeight; ++row) {
        // Pixels are read row-major with no padding, one uint32 per pixel; the row offset is
        // computed in size_t so row * width cannot overflow int.
        const uint32_t* src = item.m_pPixels.get() + static_cast<size_t>(row) * item.m_nWidth;
        auto* dst = reinterpret_cast<QRgb*>(tile.scanLine(row));
        for (int col = 0; col < item.m_nWidth; ++col) {
            const uint32_t p = src[col];
            const uint32_t a = p >> 24;
            if (a == 0) {
                dst[col] = cell;
            } else if (a == 255 || !blend) {
                // Pixels are copied as they stand, so they are taken to be in QRgb order
                // (0xAARRGGBB); for depths other than 32, any non-zero alpha counts as opaque.
                dst[col] = p | 0xFF000000u;
            } else {
                auto mix = [&](int shift) {
                    // For example, cell channel 239, pixel channel 0 and alpha 128 give (239 * 127
                    // + 0) / 255 = 119.
                    return ((cell >> shift & 0xFF) * (255 - a) + (p >> shift & 0xFF) * a) / 255;
                };
                dst[col] = 0xFF000000u | mix(16) << 16 | mix(8) << 8 | mix(0);
            }
        }
    }
    return tile;
}

} // namespace

CIconsListCtrlWidget::CIconsListCtrlWidget(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    // The sunken frame of the program's panels (drawn over this one-pixel box), not the style's.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    // Both bars stay shown, so the viewport's size never depends on whether the content overflows;
    // SyncScrollBars disables them instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt need not erase the viewport first, because paintEvent covers every pixel with an image of
    // the viewport's size.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setPageStep(32);
    verticalScrollBar()->setSingleStep(8);
    verticalScrollBar()->setPageStep(128);
    // Measures with the same font Render draws with (the parent's, when there is one), so laid-out
    // caption sizes match the painted text; without a wrap flag, the text breaks only at its own
    // newlines.
    m_grid.SetMeasureText([this](const std::string& text) {
        const QFont font = parentWidget() ? parentWidget()->font() : this->font();
        const QRect r = QFontMetrics(font).boundingRect(
            QRect(0, 0, 10000, 0), Qt::AlignLeft | Qt::AlignTop, qn::ui::ToQt(text));
        return SIZE { r.width(), r.height() };
    });
    SyncScrollBars();
}

void CIconsListCtrlWidget::AddItem(CIconInfo* item, bool layout, bool redraw)
{
    // The last cell before the addition, -1 on an empty grid; with an empty grid the viewport
    // always repaints.
    const int lastBefore = static_cast<int>(m_grid.Cells().size()) - 1;
    m_grid.AddItem(item);
    if (!layout)
        return;
    UpdateLayout();
    if (!redraw)
        return;
    if (lastBefore >= 0) {
        const CIconsListCtrl::SCell& c = m_grid.Cells()[lastBefore];
        const int top = c.y - m_grid.ScrollY();
        // Repaint is skipped when the previously last group lies wholly above or below the client
        // area; e.g. y 500 with scroll 0 and client height 300 gives top 500 >= 300, so no
        // repaint.
        if (top + c.groupHeight <= 0 || top >= m_grid.ClientHeight())
            return;
    }
    viewport()->update();
}

void CIconsListCtrlWidget::InsertItem(int index, CIconInfo* item, bool layout)
{
    m_grid.InsertItem(index, item, layout);
    if (layout)
        SyncScrollBars();
}

void CIconsListCtrlWidget::RemoveItem(int index)
{
    // Neither syncs the scroll bars nor repaints.
    m_grid.RemoveItem(index);
}

void CIconsListCtrlWidget::RemoveAll()
{
    m_grid.RemoveAll();
    SyncScrollBars();
    viewport()->update();
}

void CIconsListCtrlWidget::RecalcLayout()
{
    // The grid is given the viewport's current size before it lays out; the same step comes before
    // UpdateLayout and SetOptions.
    m_grid.SetClientSize(viewport()->width(), viewport()->height());
    m_grid.RecalcLayout();
    SyncScrollBars();
}

void CIconsListCtrlWidget::UpdateLayout()
{
    m_grid.SetClientSize(viewport()->width(), viewport()->height());
    m_grid.UpdateLayout();
    SyncScrollBars();
}

void CIconsListCtrlWidget::SetCurSel(int index)
{
    m_grid.SetCurSel(index);
    // Synced afterwards in case choosing the item moved the grid's scroll position.
    SyncScrollBars();
    viewport()->update();
}

void CIconsListCtrlWidget::SetOptions(uint32_t add, uint32_t remove)
{
    m_grid.SetClientSize(viewport()->width(), viewport()->height());
    m_grid.SetOptions(add, remove);
    SyncScrollBars();
    viewport()->update();
}

void CIconsListCtrlWidget::SyncScrollBars()
{
    // Setting a bar's range or value calls scrollContentsBy; without this flag, the horizontal
    // update would write the vertical bar's stale value back into the grid before the vertical bar
    // is updated.
    m_syncing = true;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, m_grid.ScrollXMax());
    h->setValue(m_grid.ScrollX());
    h->setEnabled(m_grid.ScrollXMax() != 0);
    v->setRange(0, m_grid.ScrollYMax());
    v->setValue(m_grid.ScrollY());
    v->setEnabled(m_grid.ScrollYMax() != 0);
    m_syncing = false;
}

void CIconsListCtrlWidget::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    // Ignores dx and dy: both absolute bar values are read and the whole viewport repaints, with
    // no pixel scrolling.
    m_grid.SetScrollX(horizontalScrollBar()->value());
    m_grid.SetScrollY(verticalScrollBar()->value());
    viewport()->update();
}

void CIconsListCtrlWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout();
}

void CIconsListCtrlWidget::Notify()
{
    emit CurrentChanged();
}

void CIconsListCtrlWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_grid.GetItemCount() == 0)
        return;
    // The viewport's events reach here in its own coordinates.
    const QPoint p = event->position().toPoint();
    // A miss keeps the current item, yet Notify still runs, so every left release on a non-empty
    // grid is reported.
    const int hit = m_grid.HitTest(POINT { p.x(), p.y() });
    if (hit >= 0)
        SetCurSel(hit);
    Notify();
}

void CIconsListCtrlWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_grid.GetItemCount() > 0)
        emit DoubleClicked();
}

void CIconsListCtrlWidget::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 in angleDelta and scrolls 120 grid units; turning up (positive)
    // lowers ScrollY. Horizontal wheel motion is ignored.
    m_grid.SetScrollY(m_grid.ScrollY() - event->angleDelta().y());
    SyncScrollBars();
    viewport()->update();
    event->accept();
}

namespace {

// The keys keyPressEvent moves through the grid itself.
bool GridKey(int key)
{
    switch (key) {
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CIconsListCtrlWidget::event(QEvent* event)
{
    // A grid with items moves in itself on these keys, whatever the modifiers: End and Home
    // (and Ctrl with the arrows) never reach the main window's keys from here.
    if (event->type() == QEvent::ShortcutOverride && m_grid.GetItemCount() > 0
        && GridKey(static_cast<QKeyEvent*>(event)->key())) {
        // Accepting the override makes Qt deliver the key as a KeyPress to this widget rather than
        // firing a shortcut.
        event->accept();
        return true;
    }
    const bool handled = QAbstractScrollArea::event(event);
    if (event->type() == QEvent::Paint) {
        // Painted after the base has drawn the one-pixel frame, so the edge lies on top of it;
        // this Paint is the scroll area's own, not the viewport's.
        QPainter dc(this);
        CButtonEx::DrawClientEdge(dc, size());
    }
    return handled;
}

void CIconsListCtrlWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_grid.GetItemCount() == 0) {
        // An empty grid leaves every key to the base class.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int cur = m_grid.GetCurSel();
    bool notify = true;
    switch (event->key()) {
    case Qt::Key_End:
        SetCurSel(m_grid.GetItemCount() - 1);
        break;
    case Qt::Key_Home:
        SetCurSel(0);
        break;
    case Qt::Key_Left:
        SetCurSel(cur - 1);
        break;
    case Qt::Key_Right:
        SetCurSel(cur < 0 ? 1 : cur + 1);
        break;
    case Qt::Key_Up:
        // Up and Down bypass SetCurSel, so the bars and picture are refreshed here, and the change
        // is reported only when the grid says an item was chosen.
        notify = m_grid.SelectItemAbove();
        SyncScrollBars();
        viewport()->update();
        break;
    case Qt::Key_Down:
        notify = m_grid.SelectItemBelow();
        SyncScrollBars();
        viewport()->update();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Home, End, Left and Right always report, even when the current item stays the same.
    if (notify)
        Notify();
}

QImage CIconsListCtrlWidget::Render() const
{
    QImage picture(viewport()->size(), QImage::Format_ARGB32);
    const QRgb window = Shaded(kWindowColor, 0);
    picture.fill(window);
    const QRgb cellColor = Shaded(kWindowColor, kCellShade);
    // The current cell takes the highlight colour while the grid has focus, and otherwise a grey
    // darkened by 92 (163 per channel).
    const QRgb currentColor = hasFocus() ? Shaded(kHighlightColor, 0) : Shaded(kWindowColor, kCurrentShade);
    QPainter dc(&picture);
    const QFont font = parentWidget() ? parentWidget()->font() : this->font();
    dc.setFont(font);
    const auto& items = m_grid.Items();
    const auto& cells = m_grid.Cells();
    // Only indices present in both lists are drawn.
    const int count = std::min(static_cast<int>(items.size()), static_cast<int>(cells.size()));
    const bool captions = (m_grid.GetOptions() & CIconsListCtrl::kCaptionOptions) != 0;
    for (int i = m_grid.FirstVisibleItem(); i < count; ++i) {
        const CIconsListCtrl::SCell& c = cells[i];
        const int left = c.x - m_grid.ScrollX(), top = c.y - m_grid.ScrollY();
        // Cells are taken to run top to bottom: the first one starting below the picture ends the
        // loop.
        if (top > picture.height())
            break;
        if (top + c.groupHeight < 0)
            continue;
        const CIconInfo& item = *items[i];
        const QRgb cell = i == m_grid.GetCurSel() ? currentColor : cellColor;
        // A cell is the image plus kBorder on every side; transparent thumbnail pixels take this
        // same colour, so the selection shows through them.
        dc.fillRect(left, top, item.m_nWidth + 2 * CIconsListCtrl::kBorder,
            item.m_nHeight + 2 * CIconsListCtrl::kBorder, QColor::fromRgb(cell));
        if (item.m_pPixels && item.m_nWidth > 0 && item.m_nHeight > 0)
            dc.drawImage(
                left + CIconsListCtrl::kBorder, top + CIconsListCtrl::kBorder, ThumbnailOnCell(item, cell));
        if (item.m_bGroupHead && captions) {
            const std::string text = m_grid.GetItemText(i);
            if (text.empty())
                continue;
            // The caption rule sits 7 pixels below the group's images and the text 2 pixels under
            // that; e.g. d = 32 puts the rule at top + 39 and the text at top + 41.
            const int d = m_grid.GetGroupImageHeight(i);
            dc.fillRect(left, top + 7 + d, c.groupWidth, 1, QColor::fromRgb(kCaptionLine));
            dc.setPen(Qt::black);
            // The 10000-pixel box and TextDontClip let the caption run past its cell.
            dc.drawText(QRect(left, top + d + 9, 10000, 10000),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, qn::ui::ToQt(text));
        }
    }
    return picture;
}

void CIconsListCtrlWidget::paintEvent(QPaintEvent*)
{
    QPainter dc(viewport());
    // The image comes from Render in one draw, so the viewport is never seen half painted.
    dc.drawImage(0, 0, Render());
}
