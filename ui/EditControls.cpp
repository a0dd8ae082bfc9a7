#include "ui/EditControls.h"

#include "support/LanguageManager.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/MenuStyle.h"
#include "ui/UiText.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace qn::ui;

CEditEx::CEditEx(QWidget* parent)
    : QLineEdit(parent)
{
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
    std::snprintf(buffer, sizeof buffer, format, value);
    m_notify = notify ? 1 : 0;
    setText(QString::fromUtf8(buffer));
    m_notify = 1;
}

double CEditEx::GetDouble() const
{
    return std::atof(GetText().c_str());
}

int CEditEx::GetInt() const
{
    return static_cast<int>(std::strtol(GetText().c_str(), nullptr, 10));
}

int CEditEx::GetRoundedInt() const
{
    return static_cast<int>(std::lround(GetDouble()));
}

namespace {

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

} // namespace

CNewEdit::CNewEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

std::unique_ptr<QMenu> CNewEdit::BuildContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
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
        SetCommandId(action, command.id);
    }
    return menu;
}

void CNewEdit::OnContextMenu(QPoint screen)
{
    if (screen == QPoint(-1, -1))
        screen = mapToGlobal(QPoint(0, 0)) + QPoint(kKeyboardMenuOffset, kKeyboardMenuOffset);
    setFocus();
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    QAction* chosen = TrackPopupMenu(*menu, screen);
    switch (CommandId(chosen)) {
    case kIdEditUndo:
        undo();
        break;
    case kIdEditCopy:
        copy();
        break;
    case kIdEditCut:
        cut();
        break;
    case kIdEditPaste:
        paste();
        break;
    default:
        break;
    }
}

void CNewEdit::contextMenuEvent(QContextMenuEvent* event)
{
    OnContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos());
}

QAction* CNewEdit::TrackPopupMenu(QMenu& menu, QPoint screen)
{
    return menu.exec(screen);
}
