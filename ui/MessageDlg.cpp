/*
 * Builds and runs the program's message box. The constructor turns a button set into three
 * captions and result codes and places every control from fixed dialog-unit templates.
 * OnInitDialog then fills in texts, colours and icons and fits the text box and dialog to the
 * message. It hides unused buttons and centres the box within the screen's work area. Commands,
 * Enter and cancel end the dialog with a result code, and an event filter on the box and its
 * children drops key events whose press began before the box opened.
 */
#include "ui/MessageDlg.h"

#include "support/LanguageManager.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/DialogUnits.h"
#include "ui/IconResources.h"
#include "ui/MainWindowPort.h"
#include "ui/Ports.h"
#include "ui/UiText.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <algorithm>

using namespace qn::ui;

namespace {

struct SButtonSlot
{
    const char* key; // "Msg" key of the caption, null = hidden
    const char* defaultText;
    int result;
};

constexpr SButtonSlot kHidden { nullptr, nullptr, 0 };
constexpr SButtonSlot kYes { "yes", "Yes", IDYES };
constexpr SButtonSlot kNo { "no", "No", IDNO };
constexpr SButtonSlot kOk { "ok", "OK", IDOK };
constexpr SButtonSlot kCancel { "cancel", "Cancel", IDCANCEL };

// The columns line up with kButtonLayout, so a set with fewer buttons fills the right-hand places:
// the OK set shows OK alone in the third place (x 162), and OK/Cancel uses the second and third.
constexpr SButtonSlot kButtonSetTable[CMessageDlg::kButtonSets][3] = {
    { kHidden, kYes, kNo },
    { kHidden, kHidden, kOk },
    { kYes, kNo, kCancel },
    { kHidden, kOk, kCancel },
    { kHidden, kHidden, kHidden },
};

// The layout, in dialog units.
struct SControlLayout
{
    int id;
    int x, y, width, height;
};
constexpr int kDialogWidth = 220;
constexpr int kDialogHeight = 68;
constexpr SControlLayout kCaption { kIdCaption, 1, 1, 218, 12 };
constexpr SControlLayout kCaptionButton { kIdCaptionButton, 206, 2, 11, 10 };
constexpr SControlLayout kIcon { kIdMessageIcon, 8, 20, 21, 20 };
constexpr SControlLayout kText { kIdMessageText, 36, 20, 176, 20 };
constexpr SControlLayout kButtonLayout[3] = {
    { kIdMessageButton1, 50, 48, 50, 14 },
    { kIdMessageButton2, 106, 48, 50, 14 },
    { kIdMessageButton3, 162, 48, 50, 14 },
};
constexpr int kNoButtonsMargin = 8; // pixels at 96 DPI below the text when there are no buttons

// Sets the id, then turns the template's dialog units into pixels through the units of the
// control's window, so the control must already be a child of the dialog.
template <typename T> T* Place(T* control, const SControlLayout& layout)
{
    SetControlId(control, layout.id);
    control->setGeometry(
        CDialogUnits::Of(control->window()).Rect(layout.x, layout.y, layout.width, layout.height));
    return control;
}

// A word wider than the text may grow (a long file name) gets an invisible break opportunity
// between each two of its characters, so that word wrapping breaks it where it must rather
// than widen the box past the screen. Other words keep breaking only between words.
QString BreakLongWords(const QString& text, const QFontMetrics& metrics, int widest)
{
    QString result;
    // Walks the text in alternating runs of whitespace and non-whitespace; whitespace runs and
    // words no wider than widest are copied unchanged.
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        const bool space = text[at].isSpace();
        while (end < text.size() && text[end].isSpace() == space)
            ++end;
        const QString run = text.mid(at, end - at);
        if (space || metrics.horizontalAdvance(run) <= widest) {
            result += run;
        } else {
            // Grapheme boundaries keep combined characters and surrogate pairs whole; a zero-width
            // space goes before every grapheme but the first, so a too-wide "abc" becomes a, b and
            // c joined by two of them. toNextBoundary answers -1 at the end, which ends the loop.
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
            for (qsizetype from = 0, to; (to = characters.toNextBoundary()) > 0; from = to) {
                if (from > 0)
                    result += QChar(0x200B);
                result += run.mid(from, to - from);
            }
        }
        at = end;
    }
    return result;
}

} // namespace

CMessageDlg::CMessageDlg(const std::string& text, unsigned iconId, int buttonSet, QWidget* parent)
    : CToolDlg(parent, Qt::Dialog)
    , m_iconId(iconId)
    , m_message(text)
{
    m_strName = "Message dialog";
    setModal(true);
    if (buttonSet < 0 || buttonSet >= kButtonSets)
        buttonSet = kFallbackButtonSet;
    // Hidden places keep an empty caption and result 0; OnInitDialog hides a button by its empty
    // caption.
    for (size_t i = 0; i < 3; ++i) {
        const SButtonSlot& slot = kButtonSetTable[buttonSet][i];
        if (slot.key)
            m_captions[i] = g_languageManager.GetText("Msg", slot.key, slot.defaultText);
        m_results[i] = slot.result;
    }
    resize(CDialogUnits::Of(this).Size(kDialogWidth, kDialogHeight));
    Place(new CCaptionControl(this), kCaption);
    m_captionButton = Place(new CButtonST(this), kCaptionButton);
    m_icon = Place(new CTranspStatic(this), kIcon);
    m_text = Place(new CTranspStatic(this), kText);
    m_text->SetStaticStyle(SS_CENTER);
    for (size_t i = 0; i < 3; ++i) {
        m_buttons[i] = Place(new CButtonST(this), kButtonLayout[i]);
        // No button becomes the default by taking the focus, so Enter reaches keyPressEvent and
        // answers EnterResult.
        m_buttons[i]->setAutoDefault(false);
    }
}

bool CMessageDlg::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    QString appName = ToQt(g_strAppName);
    setWindowTitle(appName);
    static_cast<QLabel*>(FindControl(this, kIdCaption))->setText(appName);
    SInterfaceColors colours = g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
    m_captionButton->SetIcon(kIconCaptionClose);
    m_captionButton->SetFaceColor(colours.controls, false);
    m_captionButton->SetHotFaceColor(colours.onControls, false);
    m_icon->SetIcon(m_iconId);
    m_text->setText(ToQt(m_message));

    AnchorControl(FindControl(this, kIdCaption), ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AnchorControl(m_captionButton, ANCHOR_TOP_RIGHT, ANCHOR_NONE);
    for (CButtonST* button : m_buttons)
        AnchorControl(button, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE);

    const int heightBeforeFit = height();
    FitText();

    // Only the set without buttons leaves the third caption empty, since every other set puts a
    // button in the third place.
    if (m_captions[2].empty()) {
        for (CButtonST* button : m_buttons)
            button->hide();
        // The buttons follow the box's bottom only once it is shown, so the place the first one
        // takes after the fit is its template place moved down by what the fit added.
        const int buttonTop = CDialogUnits::Of(this).ToPixelsY(kButtonLayout[0].y) + (height() - heightBeforeFit);
        // The box ends a margin below where the first button would have started, the 8 design
        // pixels scaled from the design DPI to the window's.
        resize(width(), buttonTop + MulDivRound(kNoButtonsMargin, PackedDpiX(CurrentWindowDpi()), kDesignDpi));
    } else {
        for (size_t i = 0; i < 3; ++i) {
            CButtonST* button = m_buttons[i];
            if (m_captions[i].empty()) {
                button->hide();
                continue;
            }
            button->setText(ToQt(m_captions[i]));
            button->SetFaceColor(colours.controls, false);
            button->SetHotFaceColor(colours.onControls, false);
            // Yes and OK get the OK icon, No the No icon and Cancel the Cancel icon; the first
            // place only ever holds Yes.
            unsigned icon = kIconButtonOk;
            if (i == 1 && m_results[i] == IDNO)
                icon = kIconButtonNo;
            if (i == 2)
                icon = m_results[i] == IDOK ? kIconButtonOk
                                            : (m_results[i] == IDNO ? kIconButtonNo : kIconButtonCancel);
            button->SetIcon(icon, 0, 16, 16);
        }
    }
    // Only children that exist now get the filter, along with the box itself, so a key held when
    // the box opened is swallowed whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    installEventFilter(this);

    // Centred on the parent's window, or on the screen, and kept within the screen's work area.
    const QRect screenArea = WorkArea();
    QRect area = parentWidget() ? parentWidget()->window()->frameGeometry()
                                : (screenArea.isValid() ? screenArea : QRect(0, 0, width(), height()));
    QPoint at = area.center() - QPoint(width() / 2, height() / 2);
    if (screenArea.isValid()) {
        // Example: on a work area from x 0 to 1919, a 400-pixel box whose centring would put it at
        // x 1700 moves to 1520. A box wider than the area gets its left edge at the area's left,
        // since max is applied last.
        at.setX(std::max(screenArea.left(), std::min(at.x(), screenArea.right() + 1 - width())));
        at.setY(std::max(screenArea.top(), std::min(at.y(), screenArea.bottom() + 1 - height())));
    }
    move(at);
    return true;
}

QRect CMessageDlg::WorkArea() const
{
    const QScreen* shown = parentWidget() ? parentWidget()->window()->screen() : screen();
    return shown ? shown->availableGeometry() : QRect();
}

void CMessageDlg::FitText()
{
    // gap, from the text box's left edge to the first button's, is the most the text and the
    // dialog may narrow.
    QRect t = m_text->geometry();
    int gap = m_buttons[0]->x() - t.left();
    QRect client(0, 0, t.width(), t.height());
    const QRect workArea = WorkArea();
    if (workArea.isValid()) {
        // widest is the text width at which the dialog would fill the work area, never less than
        // the current one: a 1920-pixel area and a dialog 88 pixels wider than its text give 1832.
        const int widest = std::max(client.width(), workArea.width() - (width() - client.width()));
        const QString text = BreakLongWords(m_text->text(), m_text->fontMetrics(), widest);
        if (text != m_text->text())
            m_text->setText(text);
    }
    QRect m = m_text->fontMetrics().boundingRect(client, Qt::TextWordWrap | Qt::AlignHCenter, m_text->text());
    if (m.size() == client.size())
        return;
    int dx = std::max(-gap, m.width() - client.width());
    int dy = std::max(0, m.height() - client.height());
    // A taller text takes a quarter of the old height from above the box and from the growth
    // below. Example: a 30-pixel box needing 70 pixels gives dy 40 and q 7, so the top rises 7,
    // the bottom drops 33 and the dialog grows 33.
    int q = client.height() / 4;
    if (dx == 0 && dy == 0)
        return;
    t.setRight(t.right() + dx);
    if (dy != 0) {
        t.setTop(t.top() - q);
        t.setBottom(t.bottom() + dy - q);
    }
    // A text fitted to its lines reads from the left.
    m_text->SetStaticStyle(m_text->StaticStyle() & ~SS_CENTER);
    m_text->setGeometry(t);
    ReanchorAllControls();
    resize(width() + dx, height() + std::max(0, dy - q));
}

// Enter answers Yes in every set that has it and OK otherwise, even in the OK/Cancel set and the
// set without buttons.
int CMessageDlg::EnterResult() const
{
    for (int result : m_results) {
        if (result == IDYES)
            return IDYES;
    }
    return IDOK;
}

void CMessageDlg::OnCommand(int id)
{
    for (size_t i = 0; i < 3; ++i) {
        if (id == kButtonLayout[i].id) {
            EndDialog(m_results[i]);
            return;
        }
    }
    if (id == kIdCloseButton || id == kIdCaptionButton) {
        // Only the set without buttons has an empty third caption, so there the window's close and
        // the caption's close button do nothing.
        if (!m_captions[2].empty())
            EndDialog(IDCANCEL);
        return;
    }
    CToolDlg::OnCommand(id);
}

void CMessageDlg::OnOK()
{
    EndDialog(EnterResult());
}

void CMessageDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Only a first press marks a key as begun here. A repeat or release passes only for such a key,
// and its release forgets it again. So a key held when the box opened is swallowed until released,
// and a fresh press of it afterwards counts.
bool CMessageDlg::KeyBeganElsewhere(const QKeyEvent& key)
{
    if (key.type() == QEvent::KeyPress && !key.isAutoRepeat()) {
        m_keysPressedHere.insert(key.key());
        return false;
    }
    const bool here = m_keysPressedHere.count(key.key()) != 0;
    if (key.type() == QEvent::KeyRelease && !key.isAutoRepeat())
        m_keysPressedHere.erase(key.key());
    return !here;
}

bool CMessageDlg::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && KeyBeganElsewhere(*static_cast<QKeyEvent*>(event)))
        return true;
    return CToolDlg::eventFilter(watched, event);
}

// Enter answers the box whatever has the focus (the window takes it before a button does),
// with or without Shift or Ctrl.
void CMessageDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EndDialog(EnterResult());
        return;
    }
    CToolDlg::keyPressEvent(event);
}

int RunMessageDlg(const std::string& text, unsigned iconId, int buttonSet, QWidget* parent)
{
    // The dialog lives on the stack for the whole modal run; the runner (exec by default) answers
    // the code passed to EndDialog.
    CMessageDlg dialog(text, iconId, buttonSet, parent);
    return GetModalRunner().RunModal(dialog);
}
