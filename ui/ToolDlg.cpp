#include "ui/ToolDlg.h"

#include "platform/AppProfile.h"
#include "platform/ProgramPath.h"
#include "support/LanguageManager.h"
#include "ui/ButtonFace.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/GdiPaint.h"
#include "ui/MainWindowPort.h"
#include "ui/MainWindowShortcuts.h"
#include "ui/MemDCEx.h"
#include "ui/MessageDlg.h"
#include "ui/Ports.h"
#include "ui/UiText.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kNoSnap = 10000;
constexpr int kSnapTaken = 5000;
constexpr int kMenuStripHeight = 20; // height of a menu bar line at 96 DPI
constexpr int kNoPosition = -1;
constexpr int kDefaultY = 50;
constexpr const char* kHelpFolder = "help";
constexpr const char* kHelpIndex = "index.html";

const char* kSnapPositionValue = "Snap position";

SInterfaceColors Colours()
{
    return g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
}

QWidget* MainWindowWidget()
{
    return g_pMainDlg ? g_pMainDlg->MainWindow() : nullptr;
}

QRect WindowRectOf(const QWidget* w)
{
    if (auto* dialog = dynamic_cast<const CResizableDialog*>(w))
        return dialog->WindowRect();
    return QRect(w->frameGeometry().topLeft(), w->size());
}

} // namespace

CCaptionControl::CCaptionControl(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    qn::ui::SetControlId(this, qn::ui::kIdCaption);
}

CToolDlg::CToolDlg(QWidget* parent, Qt::WindowFlags flags)
    : CResizableDialog(parent)
{
    setWindowFlags(flags | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    EnableScrolling(false);
    m_systemTrackingLimits = false;
    m_autoHideTimer.setInterval(qn::ui::kAutoHideIntervalMs);
    connect(&m_autoHideTimer, &QTimer::timeout, this, [this] { OnTimer(qn::ui::kTimerAutoHide); });
}

CToolDlg::~CToolDlg()
{
    if (IsInitialised())
        SavePosition();
}

bool CToolDlg::IsMainWindow() const
{
    return MainWindowWidget() == this;
}

QRect CToolDlg::ControlRect(int id) const
{
    QWidget* control = qn::ui::FindControl(this, id);
    return control ? control->geometry() : QRect();
}

bool CToolDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    ShowSizeGrip(false);
    if (m_bResizable) {
        if (QWidget* caption = qn::ui::FindControl(this, qn::ui::kIdCaption))
            AnchorControl(caption, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT, true);
    }
    if (!m_strName.empty())
        m_bAutoHide = GetProfileInt(m_strName, "Auto hide", 0) != 0;
    if (m_bAutoHide)
        StartAutoHideTimer();
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    HoldMinimumSize();
    return true;
}

void CToolDlg::HoldMinimumSize()
{
    SIZE least {};
    bool inUse = false;
    GetMinTrackSize(least, inUse);
    if (m_bResizable && inUse && !m_bMinimized)
        setMinimumSize(least.cx, least.cy);
    else
        setMinimumSize(0, 0);
}

// Keys reach the main window's shortcuts before the focused control sees them.
bool CToolDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (qn::ui::PassKeyToMainWindow(*this, *event))
        return true;
    return CResizableDialog::eventFilter(watched, event);
}

void CToolDlg::OnCommand(int id)
{
    if (id == qn::ui::kIdHelpCommand)
        ShowHelp("");
    CResizableDialog::OnCommand(id);
}

void CToolDlg::keyPressEvent(QKeyEvent* event)
{
    if (qn::ui::PassKeyToMainWindow(*this, *event))
        return;
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp("");
        return;
    }
    CResizableDialog::keyPressEvent(event);
}

void CToolDlg::ShowHelp(const std::string& topic)
{
    std::string page = topic.empty() ? m_strHelpTopic : topic;
    QDir help(QString::fromStdString(ProgramFile().parent_path().string()) + "/" + kHelpFolder);
    QString index = help.filePath(kHelpIndex);
    QString path = page.empty() ? index : help.filePath(qn::ui::ToQt(page));
    if (!QFileInfo(path).isFile())
        path = index;
    // A browser shows a page that is not there as an error of its own, or nothing at all.
    if (!QFileInfo(path).isFile()) {
        std::string text = g_languageManager.GetText(
            "Msg", "help_missing", "The help pages are not installed. Help is looked for in this folder:");
        text += "\n" + help.absolutePath().toStdString();
        if (g_pMainDlg)
            g_pMainDlg->ShowMessage(text, qn::ui::kIconMessageInformation, qn::ui::kMessageButtonsOk);
        else
            RunMessageDlg(text, qn::ui::kIconMessageInformation, qn::ui::kMessageButtonsOk, this);
        return;
    }
    // The page is opened as a file URL: no command line is built from the path.
    qn::ui::UrlOpener& opener = qn::ui::GetUrlOpener();
    if (!opener.OpenUrl(QUrl::fromLocalFile(path)) && path != index && QFileInfo(index).isFile())
        opener.OpenUrl(QUrl::fromLocalFile(index));
}

void CToolDlg::RedrawCaption()
{
    update(ControlRect(qn::ui::kIdCaption));
}

void CToolDlg::StartAutoHideTimer()
{
    m_autoHideTimer.start();
}

void CToolDlg::OnTimer(int id)
{
    if (id != qn::ui::kTimerAutoHide)
        return;
    if (!WindowRect().contains(QCursor::pos())) {
        m_autoHideTimer.stop();
        if (m_bAutoHide)
            Minimize(true);
    }
}

void CToolDlg::Minimize(bool minimize)
{
    if (!m_strName.empty())
        WriteProfileInt(m_strName, "Auto hide", m_bAutoHide ? 1 : 0);
    if (minimize == m_bMinimized)
        return;
    m_inMinimise = true;
    if (minimize) {
        m_bMinimized = true;
        HoldMinimumSize();
        m_restoreHeight = height();
        QRect c = ControlRect(qn::ui::kIdCaption);
        int clientBottom = c.top() + (c.top() + c.height()) - 1;
        resize(width(), std::max(clientBottom, 1));
    } else {
        m_bMinimized = false;
        resize(width(), m_restoreHeight);
        HoldMinimumSize();
        activateWindow();
        setFocus();
    }
    m_inMinimise = false;
    if (!m_strName.empty())
        WriteProfileInt(m_strName, "Minimize", m_bMinimized ? 1 : 0);
}

void CToolDlg::resizeEvent(QResizeEvent* event)
{
    if (m_inMinimise) {
        QDialog::resizeEvent(event);
    } else {
        // The minimum may have changed since the window last held it.
        if (IsInitialised())
            HoldMinimumSize();
        // Without a window manager, or with one that ignores the minimum, the window system can
        // still make the window smaller: it grows back once, unless the same size comes again.
        const QSize least = minimumSize();
        if (IsInitialised() && !m_bMinimized && (width() < least.width() || height() < least.height())
            && size() != m_refusedSize) {
            m_refusedSize = size();
            resize(size().expandedTo(least));
            return;
        }
        CResizableDialog::resizeEvent(event);
    }
    update();
}

void CToolDlg::hideEvent(QHideEvent* event)
{
    CResizableDialog::hideEvent(event);
    if (IsInitialised())
        SavePosition();
}

void CToolDlg::changeEvent(QEvent* event)
{
    CResizableDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        RedrawCaption();
}

int CToolDlg::HitZone(QPoint p) const
{
    if (!m_bResizable || m_bMinimized)
        return 0;
    int w = width(), h = height(), x = p.x(), y = p.y();
    if (x > w - 10 && y > h - 10)
        return EdgeRight | EdgeBottom;
    if (x < 2 && y < 2)
        return EdgeLeft | EdgeTop;
    if (x < 5 && y > h - 6)
        return EdgeLeft | EdgeBottom;
    if (x > w - 2 && y < 4)
        return EdgeRight | EdgeTop;
    if (x > w - 5)
        return EdgeRight;
    if (x < 4)
        return EdgeLeft;
    if (y > h - 5)
        return EdgeBottom;
    if (y < 2)
        return EdgeTop;
    return 0;
}

namespace {

Qt::CursorShape ZoneCursor(int zone)
{
    switch (zone) {
    case CToolDlg::EdgeRight | CToolDlg::EdgeBottom:
    case CToolDlg::EdgeLeft | CToolDlg::EdgeTop:
        return Qt::SizeFDiagCursor;
    case CToolDlg::EdgeLeft | CToolDlg::EdgeBottom:
    case CToolDlg::EdgeRight | CToolDlg::EdgeTop:
        return Qt::SizeBDiagCursor;
    case CToolDlg::EdgeLeft:
    case CToolDlg::EdgeRight:
        return Qt::SizeHorCursor;
    case CToolDlg::EdgeTop:
    case CToolDlg::EdgeBottom:
        return Qt::SizeVerCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

bool CToolDlg::StartTracking(QPoint client, QPoint screen)
{
    int edges = 0;
    if (ControlRect(qn::ui::kIdCaption).contains(client))
        edges = EdgeAll;
    else
        edges = HitZone(client);
    if (edges == 0)
        return false;
    m_tracking = true;
    m_trackEdges = edges;
    m_startPoint = screen;
    m_startRect = WindowRect();
    grabMouse();
    return true;
}

void CToolDlg::EndTracking()
{
    if (m_tracking)
        releaseMouse();
    m_tracking = false;
}

// The snap correction of a candidate rectangle against the main window and the other tool
// windows; also records which corner of the main window a docked window is relative to.
QPoint CToolDlg::SnapOffset(const RECT& n, int dx, int dy)
{
    bool isMain = IsMainWindow();
    if (!isMain)
        m_nSnapPosition = 1;
    std::array<QWidget*, 1 + kToolWindowSlots> others {};
    others[0] = MainWindowWidget();
    if (g_pMainDlg) {
        auto slotWindows = g_pMainDlg->ToolWindowSlots();
        std::copy(slotWindows.begin(), slotWindows.end(), others.begin() + 1);
    }
    bool left = m_trackEdges & EdgeLeft, right = m_trackEdges & EdgeRight;
    bool top = m_trackEdges & EdgeTop, bottom = m_trackEdges & EdgeBottom;
    int bestX = kNoSnap, bestY = kNoSnap;
    for (size_t i = 0; i < others.size(); ++i) {
        QWidget* other = others[i];
        if (!other || other == this)
            continue;
        bool main = i == 0;
        RECT o = qn::ui::ToRect(WindowRectOf(other));
        auto near = [](int d) { return std::abs(d) < kSnapDistance; };
        auto take = [](int d, int& best, bool moves) {
            if (d < best && moves)
                best = d;
        };
        int d = o.left - n.right;
        if (near(d) && n.top <= o.bottom && n.bottom >= o.top && d < bestX) {
            if (main)
                m_nSnapPosition = 8;
            take(d, bestX, right);
        }
        d = o.right - n.right;
        if (near(d) && n.bottom >= o.top - kSnapDistance && n.top <= o.bottom + kSnapDistance)
            take(d, bestX, right);
        d = o.right - n.left;
        if (near(d) && n.top <= o.bottom && n.bottom >= o.top && d < bestX) {
            if (main)
                m_nSnapPosition = 2;
            take(d, bestX, left);
        }
        d = o.left - n.left;
        if (near(d) && n.bottom >= o.top - kSnapDistance && n.top <= o.bottom + kSnapDistance)
            take(d, bestX, left);
        d = o.top - n.bottom;
        if (near(d) && n.left <= o.right && n.right >= o.left && d < bestY) {
            if (main)
                m_nSnapPosition = 1;
            take(d, bestY, bottom);
        }
        d = o.bottom - n.bottom;
        if (near(d) && n.right >= o.left - kSnapDistance && n.left <= o.right + kSnapDistance)
            take(d, bestY, bottom);
        d = o.bottom - n.top;
        if (near(d) && n.left <= o.right && n.right >= o.left && d < bestY) {
            if (main)
                m_nSnapPosition = 4;
            take(d, bestY, top);
        }
        d = o.top - n.top;
        if (near(d) && n.right >= o.left - kSnapDistance && n.left <= o.right + kSnapDistance)
            take(d, bestY, top);
    }
    if (bestX <= kSnapTaken)
        dx += bestX;
    if (bestY <= kSnapTaken)
        dy += bestY;
    return QPoint(dx, dy);
}

void CToolDlg::TrackTo(QPoint screenCursor, bool ctrlDown)
{
    if (!m_tracking)
        return;
    int dx = screenCursor.x() - m_startPoint.x();
    int dy = screenCursor.y() - m_startPoint.y();
    RECT start = qn::ui::ToRect(m_startRect);
    RECT n = start;
    if (m_trackEdges & EdgeLeft)
        n.left += dx;
    if (m_trackEdges & EdgeTop)
        n.top += dy;
    if (m_trackEdges & EdgeRight)
        n.right += dx;
    if (m_trackEdges & EdgeBottom)
        n.bottom += dy;
    if (!ctrlDown && m_bSnap) {
        QPoint snapped = SnapOffset(n, dx, dy);
        dx = snapped.x();
        dy = snapped.y();
    }
    int dLeft = dx, dTop = dy, dRight = dx, dBottom = dy;
    if (m_trackEdges != EdgeAll) {
        SIZE minSize;
        bool inUse = false;
        GetMinTrackSize(minSize, inUse);
        int w0 = start.Width(), h0 = start.Height();
        if (w0 - dLeft < minSize.cx)
            dLeft = w0 - minSize.cx;
        if (h0 - dTop < minSize.cy)
            dTop = h0 - minSize.cy;
        if (w0 + dRight < minSize.cx)
            dRight = minSize.cx - w0;
        if (h0 + dBottom < minSize.cy)
            dBottom = minSize.cy - h0;
    }
    int left = start.left + ((m_trackEdges & EdgeLeft) ? dLeft : 0);
    int top = start.top + ((m_trackEdges & EdgeTop) ? dTop : 0);
    int right = start.right + ((m_trackEdges & EdgeRight) ? dRight : 0);
    int bottom = start.bottom + ((m_trackEdges & EdgeBottom) ? dBottom : 0);
    SetWindowRect(QRect(left, top, right - left, bottom - top));
}

void CToolDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        StartTracking(event->position().toPoint(), event->globalPosition().toPoint());
    CResizableDialog::mousePressEvent(event);
}

void CToolDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking) {
        TrackTo(event->globalPosition().toPoint(), event->modifiers() & Qt::ControlModifier);
        return;
    }
    if (m_bAutoHide) {
        if (m_bMinimized)
            Minimize(false);
        StartAutoHideTimer();
    }
    setCursor(m_bResizable ? ZoneCursor(HitZone(event->position().toPoint())) : Qt::ArrowCursor);
    if (m_bResizable)
        CResizableDialog::mouseMoveEvent(event);
}

void CToolDlg::mouseReleaseEvent(QMouseEvent* event)
{
    EndTracking();
    CResizableDialog::mouseReleaseEvent(event);
}

void CToolDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (ControlRect(qn::ui::kIdCaption).contains(event->position().toPoint())
        && qn::ui::FindControl(this, qn::ui::kIdCaptionButton) && !IsMainWindow()) {
        Minimize(!m_bMinimized);
        return;
    }
    CResizableDialog::mouseDoubleClickEvent(event);
}

void CToolDlg::LoadPosition()
{
    LoadPosition(QPoint(kNoPosition, kDefaultY));
}

void CToolDlg::LoadPosition(QPoint unstored)
{
    if (m_strName.empty())
        return;
    m_nSnapPosition = GetProfileInt(m_strName, kSnapPositionValue, m_nSnapPosition);
    int x = GetProfileInt(m_strName, "X", unstored.x());
    int y = GetProfileInt(m_strName, "Y", unstored.y());
    if (x == kNoPosition)
        return;
    QRect r = WindowRect();
    QWidget* main = MainWindowWidget();
    if (m_nSnapPosition == 0 || !main) {
        r.moveTo(x, y);
    } else {
        QRect m = WindowRectOf(main);
        QPoint base(m.left(), m.top());
        if (m_nSnapPosition == 2)
            base = QPoint(m.left() + m.width(), m.top());
        else if (m_nSnapPosition == 4)
            base = QPoint(m.left(), m.top() + m.height());
        r.moveTo(base + QPoint(x, y));
    }
    if (m_bResizable) {
        r.setWidth(GetProfileInt(m_strName, "Width", r.width()));
        r.setHeight(GetProfileInt(m_strName, "Height", r.height()));
    }
    SetWindowRect(r);
}

void CToolDlg::SavePosition()
{
    if (IsMainWindow() || m_strName.empty())
        return;
    WriteProfileInt(m_strName, kSnapPositionValue, m_nSnapPosition);
    WriteProfileInt(m_strName, "Minimize", m_bMinimized ? 1 : 0);
    WriteProfileInt(m_strName, "Auto hide", m_bAutoHide ? 1 : 0);
    QRect r = WindowRect();
    if (m_bResizable) {
        WriteProfileInt(m_strName, "Width", r.width());
        WriteProfileInt(m_strName, "Height", m_bMinimized ? m_restoreHeight : r.height());
    }
    QPoint p = r.topLeft();
    QWidget* main = MainWindowWidget();
    if (m_nSnapPosition != 0 && main) {
        QRect m = WindowRectOf(main);
        if (m_nSnapPosition == 1 || m_nSnapPosition == 8)
            p -= m.topLeft();
        else if (m_nSnapPosition == 2)
            p -= QPoint(m.left() + m.width(), m.top());
        else if (m_nSnapPosition == 4)
            p -= QPoint(m.left(), m.top() + m.height());
    }
    WriteProfileInt(m_strName, "X", p.x());
    WriteProfileInt(m_strName, "Y", p.y());
}

void CToolDlg::paintEvent(QPaintEvent*)
{
    using namespace qn::ui;
    QPainter target(this);
    CMemDCEx dc(&target, nullptr);
    SInterfaceColors colours = Colours();
    COLORREF t = colours.top, b = colours.bottom, c = colours.controls;
    int w = width(), h = height();
    RECT client { 0, 0, w, h };
    RECT inner = Deflated(client, 1);
    QRect caption = ControlRect(kIdCaption);
    QRect strip;
    if (QWidget* menu = FindControl(this, kIdMenuStrip))
        strip = QRect(menu->x(), menu->y(), menu->width(), kMenuStripHeight + 1);

    QRegion body(ToQRect(inner));
    body -= caption;
    body -= strip;
    dc.save();
    dc.setClipRegion(body);
    int s = GetProfileInt("", "Linear interface", 0);
    int y0 = inner.top, y1 = inner.bottom;
    if (t == b) {
        FillSolidRect(dc, inner, OffsetColor(t, s));
        if (s != 0) {
            for (int y = y0; y < y1; y += 2)
                FillSolidRect(dc, RECT { inner.left, y, inner.right, y + 1 }, OffsetColor(t, -s));
        }
    } else {
        int span = y1 - y0 - 3;
        for (int y = y0; y < y1; ++y) {
            // A window only a few rows high gets the top colour rather than a division by zero.
            double tt = span > 0 ? 1.0 - static_cast<double>(y - y0 - 1) / span : 1.0;
            double u = 1.0 - tt;
            auto mix = [&](int shift) {
                return static_cast<int>(((t >> shift) & 0xFF) * tt + ((b >> shift) & 0xFF) * u) & 0xFF;
            };
            COLORREF row = Rgb(mix(0), mix(8), mix(16));
            FillSolidRect(
                dc, RECT { inner.left, y, inner.right, y + 1 }, OffsetColor(row, (y % 2 == 0) ? s : -s));
        }
    }
    dc.restore();
    auto drawStrip = [&] {
        if (strip.isEmpty())
            return;
        Draw3dRect(dc, ToRect(strip), OffsetColor(t, -64), OffsetColor(t, 48));
    };
    if (!strip.isEmpty()) {
        drawStrip();
        FillSolidRect(dc, Deflated(ToRect(strip), 1), t);
    }
    if (m_bResizable && !m_bMinimized) {
        COLORREF tl = OffsetColor(b, -32), br = OffsetColor(b, 32);
        Draw3dRect(dc, RECT { w - 5, h - 12, w, h - 10 }, tl, br);
        Draw3dRect(dc, RECT { w - 5, h - 11, w - 3, h - 3 }, tl, br);
        Draw3dRect(dc, RECT { w - 12, h - 5, w - 3, h - 3 }, tl, br);
        Draw3dRect(dc, RECT { w - 12, h - 4, w - 10, h + 1 }, tl, br);
    }
    Draw3dRect(dc, client, OffsetColor(t, 96), OffsetColor(b, -92));
    drawStrip();
    if (!caption.isEmpty()) {
        COLORREF face = OffsetColor(c, isActiveWindow() ? -48 : -64);
        DrawButtonFace(dc, ToRect(caption), face, -1, 0, 1.0);
        QWidget* control = FindControl(this, kIdCaption);
        QString text = control ? control->property("text").toString() : QString();
        QRect textRect = caption.adjusted(5, 0, -5, 0);
        dc.setFont(font());
        QString shown = dc.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
        DrawOutlinedText(dc, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown,
            OffsetColor(c, -96), Rgb(255, 255, 255));
    }
}
