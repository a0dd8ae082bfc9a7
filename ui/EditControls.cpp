/*
 * Implements an edit that keeps code changes from notifying its parent, and a translated context
 * menu shared by several edits. CEditEx turns textChanged into Changed unless a setter has set
 * m_notify to 0, and parses its text as numbers. The menu is built from a fixed command table
 * whose texts come from the main menu's translations; MenuRequest recognizes context menu events
 * and Shift+F10, and OpenEditMenu places the menu, shows it through a caller-given tracking
 * function and runs the chosen command on the edit. CNewEdit handles requests in its own event,
 * while Attach gives other edits the same behaviour through an event filter owned by the edit.
 */
#include "ui/EditControls.h"

#include "support/LanguageManager.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/MenuStyle.h"
#include "ui/UiText.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

using namespace qn::ui;

CEditEx::CEditEx(QWidget* parent)
    : QLineEdit(parent)
{
    // setText emits textChanged directly inside the setter's call, so the m_notify value the
    // setter chose is in force here.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!OnChangeReflect())
            emit Changed();
    });
}

std::string CEditEx::GetText() const
{
    return FromQt(text());
}

void CEditEx::SetText(const std::string& value)
{
    // SetText never notifies; m_notify goes back to 1 afterwards so the user's later edits notify
    // again.
    m_notify = 0;
    setText(ToQt(value));
    m_notify = 1;
}

void CEditEx::SetInt(bool notify, int value)
{
    m_notify = notify ? 1 : 0;
    setText(QString::number(value));
    m_notify = 1;
}

void CEditEx::SetDouble(bool notify, double value, const char* format)
{
    char buffer[64];
    // snprintf cuts an over-long conversion to 63 characters plus the terminator.
    std::snprintf(buffer, sizeof buffer, format, value);
    m_notify = notify ? 1 : 0;
    setText(QString::fromUtf8(buffer));
    m_notify = 1;
}

double CEditEx::GetDouble() const
{
    return std::atof(GetText().c_str());
}

// A number typed beyond what an int holds is taken as the nearest value it holds, never as
// a wrapped one of the other sign.
int CEditEx::GetInt() const
{
    // strtol reads base 10; whether long is wider than int or strtol saturates at the long limits,
    // the clamp ends at the int limits, e.g. "3000000000" gives 2147483647.
    const long value = std::strtol(GetText().c_str(), nullptr, 10);
    return static_cast<int>(
        std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int CEditEx::GetRoundedInt() const
{
    const double value = GetDouble();
    // NaN (atof reads "nan") has no int to round to, so it gives 0; other values are clamped
    // first, e.g. 1e12 gives 2147483647, and lround takes 2.5 to 3.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::lround(
        std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

namespace {

// One row of the edit menu: a command id, the key of the same item in the main menu's
// translations, and the English fallback; a null text marks a separator.
struct SEditCommand
{
    int id;
    int mainMenuKey;
    const char* defaultText;
};

constexpr SEditCommand kEditCommands[] = {
    { kIdEditUndo, kMainMenuUndo, "Undo" },
    { 0, 0, nullptr },
    { kIdEditCopy, kMainMenuCopy, "Copy" },
    { kIdEditCut, kMainMenuCut, "Cut" },
    { kIdEditPaste, kMainMenuPaste, "Paste" },
};

constexpr int kKeyboardMenuOffset = 10;
// Marks a request from the keyboard; OpenEditMenu replaces it with a point 10 pixels right and
// down from the edit's top-left corner.
const QPoint kFromKeyboard(-1, -1);

std::unique_ptr<QMenu> MakeEditMenu(QWidget* owner)
{
    auto menu = std::make_unique<QMenu>(owner);
    menu->setStyle(&MenuStyle());
    for (const SEditCommand& command : kEditCommands) {
        if (!command.defaultText) {
            menu->addSeparator();
            continue;
        }
        std::string text
            = g_languageManager.LookupTextById("Main_menu", command.mainMenuKey, command.defaultText);
        // The main menu keeps its shortcut after a tab.
        text = text.substr(0, text.find('\t'));
        QAction* action = menu->addAction(ToQt(text));
        // This id is what CommandId gives back for the chosen action in OpenEditMenu.
        SetCommandId(action, command.id);
    }
    return menu;
}

// Where a request for the context menu wants it, nothing when the event is no such request.
// The menu key reaches a widget as a context menu request from the keyboard; Shift+F10 only as
// a key.
std::optional<QPoint> MenuRequest(const QEvent& event)
{
    if (event.type() == QEvent::ContextMenu) {
        const auto& request = static_cast<const QContextMenuEvent&>(event);
        // A mouse request keeps its global position; a keyboard one gets the keyboard marker.
        return request.reason() == QContextMenuEvent::Keyboard ? kFromKeyboard : request.globalPos();
    }
    if (event.type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        // Only Shift exactly: F10 alone or with Ctrl+Shift does not match.
        if (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier)
            return kFromKeyboard;
    }
    return std::nullopt;
}

// QLineEdit and QPlainTextEdit share these slots but no base that has them.
template <typename Edit> void RunEditCommand(Edit& edit, int id)
{
    switch (id) {
    case kIdEditUndo:
        edit.undo();
        break;
    case kIdEditCopy:
        edit.copy();
        break;
    case kIdEditCut:
        edit.cut();
        break;
    case kIdEditPaste:
        edit.paste();
        break;
    // Any other id, including whatever a dismissed menu yields, does nothing.
    default:
        break;
    }
}

template <typename Edit, typename Track> void OpenEditMenu(Edit& edit, QPoint screen, Track track)
{
    if (screen == kFromKeyboard)
        screen = edit.mapToGlobal(QPoint(0, 0)) + QPoint(kKeyboardMenuOffset, kKeyboardMenuOffset);
    edit.setFocus();
    std::unique_ptr<QMenu> menu = MakeEditMenu(&edit);
    // The menu lives until the function ends, so the action track returns still exists when
    // CommandId reads it.
    RunEditCommand(edit, CommandId(track(*menu, screen)));
}

template <typename Edit> class AttachedEditMenu : public QObject
{
public:
    explicit AttachedEditMenu(Edit* edit)
        : QObject(edit)
        , m_edit(edit)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const std::optional<QPoint> screen = MenuRequest(*event);
        if (!screen)
            return false;
        // Attached edits always show the menu with QMenu::exec; only CNewEdit goes through its
        // virtual TrackPopupMenu.
        OpenEditMenu(*m_edit, *screen, [](QMenu& menu, QPoint at) { return menu.exec(at); });
        // Returning true consumes the event, so the edit's own context menu does not open as well.
        return true;
    }

private:
    Edit* m_edit;
};

} // namespace

CNewEdit::CNewEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void CNewEdit::Attach(QLineEdit* edit)
{
    // The filter is a child of the edit and is deleted with it.
    edit->installEventFilter(new AttachedEditMenu<QLineEdit>(edit));
}

void CNewEdit::Attach(QPlainTextEdit* edit)
{
    auto* menu = new AttachedEditMenu<QPlainTextEdit>(edit);
    edit->installEventFilter(menu);
    // A right click reaches the viewport, not the edit.
    edit->viewport()->installEventFilter(menu);
}

std::unique_ptr<QMenu> CNewEdit::BuildContextMenu()
{
    return MakeEditMenu(this);
}

void CNewEdit::OnContextMenu(QPoint screen)
{
    OpenEditMenu(*this, screen, [this](QMenu& menu, QPoint at) { return TrackPopupMenu(menu, at); });
}

bool CNewEdit::event(QEvent* event)
{
    // Handled here rather than in contextMenuEvent so that the Shift+F10 key press is caught
    // before QLineEdit handles it.
    if (const std::optional<QPoint> screen = MenuRequest(*event)) {
        OnContextMenu(*screen);
        return true;
    }
    return QLineEdit::event(event);
}

QAction* CNewEdit::TrackPopupMenu(QMenu& menu, QPoint screen)
{
    return menu.exec(screen);
}
