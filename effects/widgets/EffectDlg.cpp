/*
 * Shared behaviour of the modal effect and parameter dialogs. Opening makes an effect session when
 * the section starts with "Effect" and a target is given, restores the stored position and borrows
 * a help topic. Control changes queue previews that DrawPreview draws later. Apply redraws and
 * keeps the preview, while Cancel and any other close undo it, and done writes the position back
 * once. Labels can become command sources through an event filter, and the first value control
 * takes the focus on the first show.
 */
#include "effects/widgets/EffectDlg.h"

#include "platform/AppProfile.h"
#include "platform/WindowPlacement.h"
#include "support/LanguageManager.h"
#include "ui/ButtonFace.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/CommandTarget.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/MainWindowPort.h"
#include "ui/Translate.h"
#include "ui/WindowLayout.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <algorithm>

// Set in OnInitDialog and cleared by a dialog's first done.
bool g_bEffectDlgOpen = false;

namespace {

// With no stored X the dialog stays where Qt puts it; the default Y is used only when X is stored
// but Y is not.
constexpr int kNoPosition = -1;
constexpr int kDefaultY = 50;

SInterfaceColors Colours()
{
    return g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
}

} // namespace

CEffectDlg::CEffectDlg(QWidget* parent, CEffectTarget* target)
    : CToolDlg(parent, Qt::Dialog)
    , m_target(target)
{
    // Dialogs stand where the user left them; they do not snap to the tool windows.
    m_bSnap = false;
    setModal(true);
}

CEffectDlg::~CEffectDlg() = default;

void CEffectDlg::PaintBackground(QPainter& dc, const RECT& inner, const SInterfaceColors& colours) const
{
    const int lines = ReadLineContrast();
    const int rows = height();
    for (int y = 0; y < rows; ++y) {
        // One row high: the top colour alone, rather than a division by zero.
        const double t = rows > 1 ? 1.0 - static_cast<double>(y) / (rows - 1) : 1.0;
        // Takes the byte at shift 0, 8 or 16 of each COLORREF and blends the two by t.
        auto mix = [&](int shift) {
            return static_cast<int>(
                ((colours.top >> shift) & 0xFF) * t + ((colours.bottom >> shift) & 0xFF) * (1.0 - t));
        };
        const COLORREF row = qn::ui::Rgb(mix(0), mix(8), mix(16));
        qn::ui::FillSolidRect(dc, RECT { inner.left, y, inner.right, y + 1 },
            qn::ui::OffsetColor(row, y % 2 == 1 ? lines : -lines));
    }
}

bool CEffectDlg::IsEffectDialog() const
{
    // rfind from position 0 tests only the prefix, so the default "Effect dialog" passes.
    return m_strSection.rfind("Effect", 0) == 0;
}

bool CEffectDlg::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    g_bEffectDlgOpen = true;
    m_closed = false;
    // A parameter dialog, or one without a target, gets no session, and every preview request is
    // then ignored.
    if (IsEffectDialog() && m_target)
        m_session = std::make_unique<CEffectSession>(*m_target, SessionOptions());
    if (m_strHelpTopic.empty()) {
        // F1 in a dialog without a topic of its own shows the main window's.
        if (auto* main = dynamic_cast<CToolDlg*>(g_pMainDlg ? g_pMainDlg->MainWindow() : nullptr))
            m_strHelpTopic = main->m_strHelpTopic;
    }
    // Both coordinates are read within -kMaxWindowCoordinate to kMaxWindowCoordinate.
    const int x = ReadProfileInt(m_strSection, "X", kNoPosition, -kMaxWindowCoordinate, kMaxWindowCoordinate);
    const int y = ReadProfileInt(m_strSection, "Y", kDefaultY, -kMaxWindowCoordinate, kMaxWindowCoordinate);
    if (x != kNoPosition)
        PlaceOnScreen(QRect(QPoint(x, y), size()));
    return true;
}

void CEffectDlg::RequestPreview()
{
    if (!m_session)
        return;
    // A queued call is scheduled only when Post returns true, and the draw reads the controls when
    // it runs, not when asked.
    if (m_preview.Post(true))
        QMetaObject::invokeMethod(
            this, [this] { DrawPendingPreview(); }, Qt::QueuedConnection);
}

void CEffectDlg::DrawPendingPreview()
{
    if (!m_preview.Begin())
        return;
    DrawPreview();
    // A true from End queues one more pass through this method instead of drawing again at once.
    if (m_preview.End())
        QMetaObject::invokeMethod(
            this, [this] { DrawPendingPreview(); }, Qt::QueuedConnection);
}

void CEffectDlg::OnOK()
{
    if (m_session) {
        // What is kept is what the controls show, whether or not its preview was drawn.
        m_preview.Begin();
        DrawPreview();
        m_preview.End();
        m_session->Apply();
    }
    accept();
}

void CEffectDlg::OnCancel()
{
    if (m_session)
        m_session->Cancel();
    reject();
}

void CEffectDlg::done(int result)
{
    // accept and reject both end here, so the guard limits the session cancel, the flag reset and
    // the position write to the first call.
    if (!m_closed) {
        m_closed = true;
        // A dialog closed by other means than its buttons changes nothing.
        if (m_session)
            m_session->Cancel();
        g_bEffectDlgOpen = false;
        // Saved for OnInitDialog to read at the next opening.
        const QPoint corner = WindowRect().topLeft();
        WriteProfileInt(m_strSection, "X", corner.x());
        WriteProfileInt(m_strSection, "Y", corner.y());
    }
    CToolDlg::done(result);
}

void CEffectDlg::Translate(const char* section)
{
    qn::ui::TranslateDialog(g_languageManager, section, this);
    qn::ui::TranslateTooltips(g_languageManager, section, this);
}

void CEffectDlg::StyleSlider(CIconSlider* slider, int min, int max, int pos)
{
    const SInterfaceColors colours = Colours();
    slider->SetColors(colours.middle, colours.controls, colours.onControls);
    // The start is clamped into range: pos 250 with a range of -100 to 100 starts at 100.
    slider->SetRangeAndPos(min, max, std::clamp(pos, min, max));
}

void CEffectDlg::StyleApplyCancel()
{
    const SInterfaceColors colours = Colours();
    // A layout without one of these buttons is skipped.
    for (int id : { qn::ui::kIdOk, qn::ui::kIdCancel }) {
        if (auto* button = qn::ui::LayoutControl<CButtonST>(this, id)) {
            button->SetFaceColor(colours.controls, false);
            button->SetHotFaceColor(colours.onControls, false);
        }
    }
}

void CEffectDlg::StyleHelpButton()
{
    const SInterfaceColors colours = Colours();
    if (auto* help = qn::ui::LayoutControl<CButtonST>(this, qn::effects::kIdHelp)) {
        help->SetFaceColor(colours.controls, false);
        help->SetHotFaceColor(colours.onControls, false);
        help->SetIcon(qn::ui::kIconHelpButton);
    }
}

void CEffectDlg::ShowSwitch(CButtonST* button, bool on)
{
    button->SetCheck(on);
    button->SetIcon(on ? qn::ui::kIconSwitchOn : qn::ui::kIconSwitchOff);
}

void CEffectDlg::MakeNotifying(QWidget* label)
{
    m_notifying.push_back(label);
    label->installEventFilter(this);
}

bool CEffectDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto found = std::find(m_notifying.begin(), m_notifying.end(), watched);
        if (found != m_notifying.end()) {
            // The press is swallowed and the label's identifier is posted as a command for
            // OnCommand.
            qn::ui::PostCommand(*found);
            return true;
        }
    }
    return CToolDlg::eventFilter(watched, event);
}

void CEffectDlg::showEvent(QShowEvent* event)
{
    // The title is taken from the caption's text at each show, so it follows the translated
    // caption.
    if (QWidget* caption = qn::ui::FindControl(this, qn::ui::kIdCaption))
        setWindowTitle(caption->property("text").toString());
    CToolDlg::showEvent(event);
    // Only the first show places the focus, so hiding and showing the dialog again keeps the
    // user's focus.
    if (!m_focusPlaced) {
        m_focusPlaced = true;
        FocusFirstValue();
    }
}

void CEffectDlg::FocusFirstValue()
{
    // Walks the focus chain until it wraps back to the dialog; isAncestorOf keeps the search to
    // this dialog's own widgets.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        const bool value = qobject_cast<QAbstractSlider*>(w) || qobject_cast<QLineEdit*>(w)
            || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<QPlainTextEdit*>(w);
        if (value && isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this)
            && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (QWidget* apply = qn::ui::FindControl(this, qn::ui::kIdOk))
        apply->setFocus(Qt::OtherFocusReason);
}
