/*
 * Shows a CImageAreaSelection core, which holds the picture, selection, scrolling and drag state.
 * Mouse, wheel, scroll bar and timer events are handed to the core, and the widget repaints from
 * its results. SyncBars copies the core's ranges and positions into the scroll bars with m_syncing
 * set, so the valueChanged signals this causes are not sent back to the core. An application-wide
 * key filter records which Shift key is down, because clicks and cursor lookups pass the core a
 * left-Shift flag. A press that starts a drag also starts a timer that auto-scrolls until the core
 * reports it is done.
 */
#include "canvas/widgets/ImageAreaSelectionWidget.h"

#include "ui/DibImage.h"
#include "ui/UiText.h"
#include "ui/WindowDpi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QWheelEvent>

namespace {

// The outside of the selection is shown at half brightness.
const QColor kShade(0, 0, 0, 128);
constexpr int kHandleSide = 4;

// The zone's first member is the column and its second the row, each from 0 to 2: corners get
// diagonal cursors and edge middles get straight ones. Any other zone, such as outside the area,
// gets the arrow.
Qt::CursorShape CursorOf(SAreaZone zone)
{
    if (zone == kZoneInside)
        return Qt::SizeAllCursor;
    if (zone == SAreaZone { 0, 0 } || zone == SAreaZone { 2, 2 })
        return Qt::SizeFDiagCursor;
    if (zone == SAreaZone { 0, 2 } || zone == SAreaZone { 2, 0 })
        return Qt::SizeBDiagCursor;
    if (zone == SAreaZone { 1, 0 } || zone == SAreaZone { 1, 2 })
        return Qt::SizeVerCursor;
    if (zone == SAreaZone { 0, 1 } || zone == SAreaZone { 2, 1 })
        return Qt::SizeHorCursor;
    return Qt::ArrowCursor;
}

// The status bar's panes: picture, file size, path. The first two are this wide at 96 DPI;
// the path takes the rest.
constexpr int kStatusPanes = 3;
// At 144 DPI these become 120 and 90 pixels.
constexpr int kPaneWidths[] = { 80, 60 };
// The property marks the panes and holds each pane's index, so PanesOf tells them apart from other
// labels on the bar.
constexpr const char* kPaneProperty = "qnAreaStatusPane";

std::vector<QLabel*> PanesOf(QStatusBar* bar)
{
    std::vector<QLabel*> panes;
    for (QLabel* label : bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->property(kPaneProperty).isValid())
            panes.push_back(label);
    return panes;
}

// The X key symbols of the two Shift keys, which Qt's X11 and Wayland platforms give as a key
// event's native virtual key.
constexpr quint32 kKeysymShiftLeft = 0xFFE1;
// Platforms that report other native codes fall through to the left key in eventFilter.
constexpr quint32 kKeysymShiftRight = 0xFFE2;

POINT PointOf(QPointF p)
{
    // Flooring sends -0.5 to -1; a plain int conversion would send it to 0, onto the first column.
    return { int(std::floor(p.x())), int(std::floor(p.y())) };
}

} // namespace

CImageAreaSelectionWidget::CImageAreaSelectionWidget(CImageAreaSelection& area, QWidget* parent)
    : QWidget(parent)
    , m_area(area)
    , m_horizontal(new QScrollBar(Qt::Horizontal, this))
    , m_vertical(new QScrollBar(Qt::Vertical, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    for (QScrollBar* bar : { m_horizontal, m_vertical }) {
        bar->setSingleStep(kAreaLineStep);
        bar->setPageStep(kAreaPageStep);
        // The bars stay hidden until SyncBars shows whichever ones the core asks for.
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] { OnBarMoved(); });
    }
    m_scrollTimer.setInterval(kAreaScrollIntervalMs);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { OnTimer(kAreaScrollTimer); });
    // The filter is installed on the application, so key events meant for any widget pass through
    // eventFilter.
    qApp->installEventFilter(this);
}

bool CImageAreaSelectionWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (press || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Shift) {
            if (key->nativeVirtualKey() == kKeysymShiftRight) {
                m_rightShift = press;
            } else {
                // The left key, or a platform that does not tell the sides apart: as the left.
                m_leftShift = press;
            }
        }
    }
    // The event is always passed on, so the filter only watches and never takes keys from other
    // widgets.
    return QWidget::eventFilter(watched, event);
}

// With Shift held, the result is false only when the right key was seen and the left one was not;
// it is true when both were seen or neither was.
bool CImageAreaSelectionWidget::LeftShiftDown(Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ShiftModifier)) {
        // Nothing is held: a release that went to another program is forgotten.
        m_leftShift = m_rightShift = false;
        return false;
    }
    // Held since before the program saw a key: its side is not known, and it counts as the left.
    return m_leftShift || !m_rightShift;
}

void CImageAreaSelectionWidget::SetStatusBar(QStatusBar* bar)
{
    m_statusBar = bar;
    // A bar that already has three marked panes is left alone; one with fewer loses them and gets
    // a fresh set.
    if (!bar || PanesOf(bar).size() >= size_t(kStatusPanes))
        return;
    for (QLabel* old : PanesOf(bar)) {
        bar->removeWidget(old);
        delete old;
    }
    const int dpi = int(PackedDpiX(WindowPackedDpi(this)));
    for (int i = 0; i < kStatusPanes; ++i) {
        auto* pane = new QLabel(bar);
        // Paths are shown as they are, never read as markup.
        pane->setTextFormat(Qt::PlainText);
        pane->setProperty(kPaneProperty, i);
        if (i < kStatusPanes - 1)
            pane->setFixedWidth(MulDivRound(kPaneWidths[i], dpi, int(kDesignDpi)));
        bar->addWidget(pane, i == kStatusPanes - 1 ? 1 : 0);
    }
}

int CImageAreaSelectionWidget::LoadFile(const std::string& path, bool clearOnFailure, IoResult* result)
{
    const int depth = m_area.LoadFile(path, clearOnFailure, result);
    // The layout follows even when loading fails, since clearOnFailure may have removed the
    // picture.
    UpdateLayout();
    // A depth of 0 means failure, and the panes keep their previous text.
    if (depth == 0 || !m_statusBar)
        return depth;
    const CDib& picture = m_area.Picture();
    const SAreaStatusTexts texts = AreaStatusTexts(picture.GetWidth(), picture.GetHeight(), depth, path);
    const std::string* shown[kStatusPanes] = { &texts.picture, &texts.fileSize, &texts.path };
    for (QLabel* pane : PanesOf(m_statusBar)) {
        const int index = pane->property(kPaneProperty).toInt();
        // The range check guards against a marked label whose index lies outside the three texts.
        if (index >= 0 && index < kStatusPanes)
            pane->setText(qn::ui::ToQt(*shown[index]));
    }
    return depth;
}

void CImageAreaSelectionWidget::UpdateLayout()
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_area.UpdateLayout({ width(), height() }, bar, false);
    SyncBars();
    update();
}

void CImageAreaSelectionWidget::SyncBars()
{
    m_syncing = true;
    const SIZE client = m_area.ClientSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_horizontal->setVisible(m_area.HorizontalBar());
    m_vertical->setVisible(m_area.VerticalBar());
    // The horizontal bar lies under the client area and the vertical bar to its right, each as
    // thick as the style's bar extent.
    m_horizontal->setGeometry(0, client.cy, client.cx, bar);
    m_vertical->setGeometry(client.cx, 0, bar, client.cy);
    m_horizontal->setRange(0, m_area.ScrollMaxX());
    m_vertical->setRange(0, m_area.ScrollMaxY());
    m_horizontal->setValue(m_area.ScrollX());
    m_vertical->setValue(m_area.ScrollY());
    m_syncing = false;
}

void CImageAreaSelectionWidget::OnBarMoved()
{
    // Ignores the values SyncBars itself writes, which would otherwise be sent straight back to
    // the core.
    if (m_syncing)
        return;
    m_area.ScrollTo(m_horizontal->value(), m_vertical->value());
    update();
}

void CImageAreaSelectionWidget::Notify(bool changed)
{
    update();
    if (changed && m_onSelectionChanged)
        m_onSelectionChanged();
}

void CImageAreaSelectionWidget::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_area.HasPicture())
        return;
    const POINT o = m_area.DrawOrigin();
    const POINT s = m_area.SourceOffset();
    const SIZE shown = m_area.ShownSize();
    const QImage display = qn::ui::DibImage(m_area.DisplayImage());
    // Only the visible part of the display image is drawn, starting at the core's source offset.
    dc.drawImage(QPoint(o.x, o.y), display, QRect(s.x, s.y, shown.cx, shown.cy));
    if (m_area.IsViewOnly())
        return;
    const POINT io = m_area.GetImageOrigin();
    const RECT sel = m_area.GetSelection();
    const QRect area(io.x + sel.left, io.y + sel.top, sel.Width(), sel.Height());
    const int right = o.x + shown.cx, bottom = o.y + shown.cy;
    // Four bands shade everything but the area: the full width above it, the two sides on its
    // rows, and the full width below it. The -1 terms come from QRect's corner form, which counts
    // the right and bottom edges as inside.
    dc.fillRect(QRect(QPoint(o.x, o.y), QPoint(right - 1, area.top() - 1)), kShade);
    dc.fillRect(QRect(QPoint(o.x, area.top()), QPoint(area.left() - 1, area.bottom())), kShade);
    dc.fillRect(QRect(QPoint(area.right() + 1, area.top()), QPoint(right - 1, area.bottom())), kShade);
    dc.fillRect(QRect(QPoint(o.x, area.bottom() + 1), QPoint(right - 1, bottom - 1)), kShade);
    // The frame lies just outside the area, so that it never hides a selected pixel.
    const QRect frame = area.adjusted(-1, -1, 1, 1);
    dc.setPen(QPen(Qt::white, 1, Qt::DotLine));
    dc.drawRect(frame.adjusted(0, 0, -1, -1));
    // Eight handles, leaving out the centre, sit at the frame's left, middle and right and top,
    // middle and bottom. For a frame 104 wide they start at 0, 50 and 100.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1)
                continue;
            const int x = frame.left() + ((frame.width() - kHandleSide) * i) / 2;
            const int y = frame.top() + ((frame.height() - kHandleSide) * j) / 2;
            dc.setPen(QPen(Qt::white, 1));
            dc.drawRect(x, y, kHandleSide - 1, kHandleSide - 1);
            dc.fillRect(x + 1, y + 1, 2, 2, Qt::black);
        }
}

void CImageAreaSelectionWidget::resizeEvent(QResizeEvent*)
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_area.UpdateLayout({ width(), height() }, bar, true);
    SyncBars();
}

void CImageAreaSelectionWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool changed = m_area.OnLButtonDown(PointOf(event->position()), LeftShiftDown(event->modifiers()));
    // Auto-scroll runs only while the core is dragging and the view can be edited; OnTimer stops
    // it.
    if (m_area.DragMode() != kAreaDragNone && !m_area.IsViewOnly())
        m_scrollTimer.start();
    Notify(changed);
}

void CImageAreaSelectionWidget::mouseMoveEvent(QMouseEvent* event)
{
    const bool changed = m_area.OnMouseMove(PointOf(event->position()));
    // The bars and the owner are updated only during a drag; the cursor follows every move.
    if (m_area.DragMode() != kAreaDragNone) {
        SyncBars();
        Notify(changed);
    }
    ShowCursor(event->position().toPoint(), event->modifiers());
}

void CImageAreaSelectionWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Notify(m_area.OnLButtonUp());
}

void CImageAreaSelectionWidget::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Qt turns a shifted wheel into a horizontal one on some platforms.
    m_area.OnMouseWheel(delta.y() != 0 ? delta.y() : delta.x(), shift || delta.y() == 0);
    SyncBars();
    update();
    event->accept();
}

void CImageAreaSelectionWidget::keyPressEvent(QKeyEvent* event)
{
    // Pressing or releasing Shift can change the zone cursor without the mouse moving, so the
    // cursor is looked up again here.
    ShowCursor(mapFromGlobal(QCursor::pos()), event->modifiers());
    QWidget::keyPressEvent(event);
}

void CImageAreaSelectionWidget::keyReleaseEvent(QKeyEvent* event)
{
    ShowCursor(mapFromGlobal(QCursor::pos()), event->modifiers());
    QWidget::keyReleaseEvent(event);
}

void CImageAreaSelectionWidget::ShowCursor(QPoint at, Qt::KeyboardModifiers modifiers)
{
    setCursor(CursorOf(m_area.CursorZone({ at.x(), at.y() }, LeftShiftDown(modifiers))));
}

void CImageAreaSelectionWidget::OnTimer(int id)
{
    if (id != kAreaScrollTimer)
        return;
    // The pointer's current position is used, because it may have left the widget while no move
    // events arrive.
    const QPoint at = mapFromGlobal(QCursor::pos());
    // When the core has nothing left to scroll, the timer stops; otherwise the bars and the
    // picture follow the new scroll.
    if (!m_area.OnScrollTimer({ at.x(), at.y() })) {
        m_scrollTimer.stop();
        return;
    }
    SyncBars();
    update();
}
