#include "ui/ToolDlg.h"

#include "platform/AppProfile.h"
#include "platform/ProgramPath.h"
#include "platform/WindowPlacement.h"
#include "support/LanguageManager.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/DialogUnits.h"
#include "ui/GdiPaint.h"
#include "ui/MainWindowPort.h"
#include "ui/MainWindowShortcuts.h"
#include "ui/MessageDlg.h"
#include "ui/Ports.h"
#include "ui/ScreenFit.h"
#include "ui/UiText.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace {

constexpr int kNoPosition = -1;
constexpr int kDefaultY = 50;
constexpr const char* kHelpFolder = "help";
constexpr const char* kHelpIndex = "index.html";

const char* kSnapPositionValue = "Snap position";

QWidget* MainWindowWidget()
{
    return g_pMainDlg ? g_pMainDlg->MainWindow() : nullptr;
}

// A note about help, through the main window when there is one.
void ShowHelpNote(const std::string& text, QWidget* parent)
{
    if (g_pMainDlg)
        g_pMainDlg->ShowMessage(text, qn::ui::kIconMessageInformation, qn::ui::kMessageButtonsOk);
    else
        RunMessageDlg(text, qn::ui::kIconMessageInformation, qn::ui::kMessageButtonsOk, parent);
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
        m_bAutoHide = ReadProfileFlag(m_strName, "Auto hide", false);
    if (m_bAutoHide)
        StartAutoHideTimer();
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
    CResizableDialog::keyPressEvent(event);
}

bool CToolDlg::OnHelpInfo()
{
    ShowHelp("");
    return true;
}

void CToolDlg::ShowHelp(const std::string& topic)
{
    std::string page = topic.empty() ? m_strHelpTopic : topic;
    QDir help(QString::fromStdString(ProgramDataFolder().string()) + "/" + kHelpFolder);
    QString index = help.filePath(kHelpIndex);
    QString path = page.empty() ? index : help.filePath(qn::ui::ToQt(page));
    if (!QFileInfo(path).isFile())
        path = index;
    // A browser shows a page that is not there as an error of its own, or nothing at all.
    if (!QFileInfo(path).isFile()) {
        std::string text = g_languageManager.GetText(
            "Msg", "help_missing", "The help pages are not installed. Help is looked for in this folder:");
        text += "\n" + help.absolutePath().toStdString();
        ShowHelpNote(text, this);
        return;
    }
    // The page is opened as a file URL: no command line is built from the path. Without a
    // browser the user is told where the page is, to open it some other way.
    const std::string shownPath = QFileInfo(path).absoluteFilePath().toStdString();
    QPointer<CToolDlg> self(this);
    qn::ui::GetUrlOpener().OpenUrlOrReport(QUrl::fromLocalFile(path), [self, shownPath] {
        std::string text = g_languageManager.GetText(
            "Msg", "help_not_opened", "No web browser could open the help page. The page is this file:");
        text += "\n" + shownPath;
        ShowHelpNote(text, self.data());
    });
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
    m_lastCursor = screen;
    m_startRect = WindowRect();
    grabMouse();
    OnEnterSizeMove();
    return true;
}

void CToolDlg::EndTracking()
{
    if (m_tracking) {
        releaseMouse();
        OnExitSizeMove();
    }
    m_tracking = false;
}

// A new DPI in the middle of a drag gave the window a new size: the rest of the drag goes on
// from it, instead of bringing back the size the drag began with.
void CToolDlg::PostDpiChange()
{
    if (m_tracking) {
        m_startRect = WindowRect();
        m_startPoint = m_lastCursor;
    }
    CResizableDialog::PostDpiChange();
}

// The snap correction of a candidate rectangle against the main window and the other tool
// windows; a tool window also records which side of the main window it docks to.
QPoint CToolDlg::SnapOffset(const RECT& candidate, int dx, int dy)
{
    std::vector<qn::ui::SSnapTarget> others;
    auto add = [&](const QWidget* other, bool main) {
        if (other && other != this)
            others.push_back({ qn::ui::ToRect(WindowRectOf(other)), main });
    };
    add(MainWindowWidget(), true);
    if (g_pMainDlg) {
        for (QWidget* other : g_pMainDlg->ToolWindowSlots())
            add(other, false);
    }
    qn::ui::SSnap snap = qn::ui::SnapToWindows(candidate, POINT { dx, dy }, m_trackEdges, others);
    if (!IsMainWindow())
        m_nSnapPosition = snap.snapPosition;
    return QPoint(snap.delta.x, snap.delta.y);
}

void CToolDlg::TrackTo(QPoint screenCursor, bool ctrlDown)
{
    if (!m_tracking)
        return;
    m_lastCursor = screenCursor;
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
    m_nSnapPosition = ReadProfileInt(m_strName, kSnapPositionValue, m_nSnapPosition, 0, qn::ui::kSnapLeft);
    int x = ReadProfileInt(m_strName, "X", unstored.x(), -kMaxWindowCoordinate, kMaxWindowCoordinate);
    int y = ReadProfileInt(m_strName, "Y", unstored.y(), -kMaxWindowCoordinate, kMaxWindowCoordinate);
    if (x == kNoPosition)
        return;
    QRect r = WindowRect();
    QWidget* main = MainWindowWidget();
    QRect m;
    // Offsets from the main window and sizes are kept in the default font's pixels: a window
    // beside the main window at one font stands beside it at another, as both grow alike.
    const qn::ui::CDialogUnits units = qn::ui::CDialogUnits::Of(this);
    if (m_nSnapPosition == qn::ui::kSnapScreen || !main) {
        r.moveTo(x, y);
    } else {
        x = units.ScaleX(x);
        y = units.ScaleY(y);
        m = WindowRectOf(main);
        QPoint base(m.left(), m.top());
        if (m_nSnapPosition == qn::ui::kSnapRight)
            base = QPoint(m.left() + m.width(), m.top());
        else if (m_nSnapPosition == qn::ui::kSnapBelow)
            base = QPoint(m.left(), m.top() + m.height());
        r.moveTo(base + QPoint(x, y));
    }
    if (m_bResizable) {
        const bool leftOfMain = m_nSnapPosition != qn::ui::kSnapScreen && main && x < 0;
        int width = units.ScaleX(
            ReadProfileInt(m_strName, "Width", units.UnscaleX(r.width()), 0, kMaxWindowCoordinate));
        r.setWidth(width);
        const int right = r.right();
        // A window kept left of the main window opens no wider than the room the screen leaves
        // there, as far as its least width, which may give way to that room, allows.
        if (leftOfMain) {
            const int room = m.left() - qn::ui::AvailableAreaFor(m).left();
            FitRoomLeftOfMainWindow(room);
            width = std::min(width, std::max(room, 0));
        }
        SIZE least {};
        bool inUse = false;
        GetMinTrackSize(least, inUse);
        r.setWidth(width);
        if (inUse)
            r.setWidth(std::max(width, int(least.cx)));
        r.setHeight(
            units.ScaleY(ReadProfileInt(m_strName, "Height", units.UnscaleY(r.height()), 0, kMaxWindowCoordinate)));
        // A window beside the main window that reaches below the screen gives up height, as far as
        // its least height, before it moves up over the windows above it.
        if (m_nSnapPosition != qn::ui::kSnapScreen && main) {
            const QRect area = qn::ui::AvailableAreaFor(m);
            const int room = area.top() + area.height() - r.top();
            if (r.height() > room)
                r.setHeight(std::max(room, inUse ? int(least.cy) : 0));
        }
        // A window left of the main window that needs more or less than its kept width grows or
        // narrows on its left: it still ends where it did, beside the main window.
        if (leftOfMain)
            r.moveRight(right);
    }
    if (m_nSnapPosition != qn::ui::kSnapScreen && main)
        r = ApartFromNeighbours(r);
    // A window that lowered its least size after its first (its layout's) holds the new one
    // before the kept size is applied, or the toolkit would hold the kept size to the layout's.
    HoldMinimumSize();
    PlaceOnScreen(r);
}

// Offsets and sizes grown with the font are each rounded on their own: windows whose edges met
// at the default font may cross by a pixel or two at another. Such a crossing with the main window
// or a tool window already shown is undone, never into the main window.
QRect CToolDlg::ApartFromNeighbours(QRect r) const
{
    constexpr int kRounding = 2;
    const QWidget* main = MainWindowWidget();
    std::vector<const QWidget*> others { main };
    if (g_pMainDlg) {
        for (const QWidget* other : g_pMainDlg->ToolWindowSlots())
            others.push_back(other);
    }
    for (const QWidget* other : others) {
        if (!other || other == this || !other->isVisible())
            continue;
        const QRect o = WindowRectOf(other);
        const QRect cross = r.intersected(o);
        if (cross.isEmpty())
            continue;
        QRect moved = r;
        if (cross.width() <= kRounding && cross.width() < cross.height())
            moved.translate(r.center().x() < o.center().x() ? -cross.width() : cross.width(), 0);
        else if (cross.height() <= kRounding && cross.height() < cross.width())
            moved.translate(0, r.center().y() < o.center().y() ? -cross.height() : cross.height());
        if (other == main || !main || !moved.intersects(WindowRectOf(main)))
            r = moved;
    }
    return r;
}

void CToolDlg::SavePosition()
{
    if (IsMainWindow() || m_strName.empty())
        return;
    WriteProfileInt(m_strName, kSnapPositionValue, m_nSnapPosition);
    WriteProfileInt(m_strName, "Minimize", m_bMinimized ? 1 : 0);
    WriteProfileInt(m_strName, "Auto hide", m_bAutoHide ? 1 : 0);
    QRect r = WindowRect();
    const qn::ui::CDialogUnits units = qn::ui::CDialogUnits::Of(this);
    if (m_bResizable) {
        WriteProfileInt(m_strName, "Width", units.UnscaleX(r.width()));
        WriteProfileInt(m_strName, "Height", units.UnscaleY(m_bMinimized ? m_restoreHeight : r.height()));
    }
    QPoint p = r.topLeft();
    QWidget* main = MainWindowWidget();
    if (m_nSnapPosition != qn::ui::kSnapScreen && main) {
        QRect m = WindowRectOf(main);
        if (m_nSnapPosition == qn::ui::kSnapAbove || m_nSnapPosition == qn::ui::kSnapLeft)
            p -= m.topLeft();
        else if (m_nSnapPosition == qn::ui::kSnapRight)
            p -= QPoint(m.left() + m.width(), m.top());
        else if (m_nSnapPosition == qn::ui::kSnapBelow)
            p -= QPoint(m.left(), m.top() + m.height());
        p = QPoint(units.UnscaleX(p.x()), units.UnscaleY(p.y()));
    }
    WriteProfileInt(m_strName, "X", p.x());
    WriteProfileInt(m_strName, "Y", p.y());
}
