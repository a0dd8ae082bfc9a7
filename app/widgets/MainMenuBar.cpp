#include "app/widgets/MainMenuBar.h"

#include "app/commands/CommandStates.h"
#include "app/commands/Keyboard.h"
#include "app/commands/MenuRouter.h"
#include "iconfiles/widgets/RecentFileIcon.h"
#include "support/LanguageManager.h"
#include "ui/ControlId.h"
#include "ui/MenuStyle.h"
#include "ui/Translate.h"
#include "ui/UiText.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <vector>

namespace qn::app {
namespace {

QAction* AddAction(QWidget* menu, const QString& text)
{
    auto* action = new QAction(text, menu);
    menu->addAction(action);
    return action;
}

QMenu* AddPopup(QWidget* menu, const QString& text)
{
    auto* popup = new QMenu(text, menu);
    popup->setStyle(&MenuStyle());
    menu->addAction(popup->menuAction());
    return popup;
}

// The bar makes the menu of its overflow button once items first overflow, in the toolkit's
// look; it takes the bar's look, which shows each title as the bar does (without the mark of the
// item that ends the bar), before the button that opens it shows.
class COverflowMenuLook : public QObject
{
public:
    explicit COverflowMenuLook(QToolButton* button)
        : QObject(button)
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (QMenu* menu = static_cast<QToolButton*>(watched)->menu();
                menu && menu->style() != &MenuStyle())
                ApplyMenuStyle(menu);
        return false;
    }
};

// Builds rows[index ..] into menu up to the End that closes it; returns the index after it.
size_t BuildRows(QWidget* menu, std::span<const SMenuRow> rows, size_t index)
{
    while (index < rows.size()) {
        const SMenuRow& row = rows[index++];
        switch (row.kind) {
        case EMenuRow::End:
            return index;
        case EMenuRow::Separator:
            AddAction(menu, {})->setSeparator(true);
            break;
        case EMenuRow::Popup:
            index = BuildRows(AddPopup(menu, ui::ToQt(row.text)), rows, index);
            break;
        case EMenuRow::Command: {
            QAction* action = AddAction(menu, ui::ToQt(row.text));
            ui::SetCommandId(action, row.id);
            action->setEnabled(CommandState(SMenuState {}, row.id).enabled);
            break;
        }
        }
    }
    return index;
}

// The index just past the End that closes the pop-up whose rows begin at index.
size_t SkipRows(std::span<const SMenuRow> rows, size_t index)
{
    for (int depth = 1; index < rows.size();) {
        const EMenuRow kind = rows[index++].kind;
        if (kind == EMenuRow::Popup)
            ++depth;
        else if (kind == EMenuRow::End && --depth == 0)
            break;
    }
    return index;
}

// Set on a bar whose pull-downs have their titles but not yet their items.
constexpr const char* kItemsPending = "qn_menu_items_pending";

void ConnectMenus(CMenuPort& port, QWidget* menu)
{
    for (QAction* action : menu->actions()) {
        QMenu* popup = action->menu();
        if (!popup)
            continue;
        QObject::connect(
            popup, &QMenu::aboutToShow, popup, [&port, popup] { ApplyMenuStates(popup, port.MenuState()); });
        ConnectMenus(port, popup);
    }
}

} // namespace

void BuildMenu(QWidget* menu, std::span<const SMenuRow> rows)
{
    BuildRows(menu, rows, 0);
}

QMenuBar* CreateMainMenuBar(CMenuPort& port, QWidget* parent, const std::function<void()>& itemsNeeded)
{
    auto* bar = new QMenuBar(parent);
    bar->setStyle(&MenuStyle());
    bar->setNativeMenuBar(false);
    if (auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
        new COverflowMenuLook(overflow);
    const std::span<const SMenuRow> rows = MainMenuRows();
    for (size_t index = 0; index < rows.size();) {
        const SMenuRow& row = rows[index++];
        if (row.kind != EMenuRow::Popup)
            continue;
        QMenu* pullDown = AddPopup(bar, ui::ToQt(row.text));
        // The items come first, then their states.
        if (itemsNeeded)
            QObject::connect(pullDown, &QMenu::aboutToShow, pullDown, itemsNeeded);
        QObject::connect(pullDown, &QMenu::aboutToShow, pullDown,
            [&port, pullDown] { ApplyMenuStates(pullDown, port.MenuState()); });
        index = SkipRows(rows, index);
    }
    bar->setProperty(kItemsPending, true);
    QObject::connect(bar, &QMenuBar::triggered, bar,
        [&port](QAction* action) { RouteMenuCommand(port, ui::CommandId(action)); });
    return bar;
}

bool HasMainMenuItems(const QMenuBar* bar)
{
    return bar && !bar->property(kItemsPending).toBool();
}

bool BuildMainMenuItems(CMenuPort& port, QMenuBar* bar)
{
    if (!bar || HasMainMenuItems(bar))
        return false;
    bar->setProperty(kItemsPending, false);
    const std::span<const SMenuRow> rows = MainMenuRows();
    size_t index = 0;
    for (QAction* action : bar->actions()) {
        while (index < rows.size() && rows[index].kind != EMenuRow::Popup)
            ++index;
        QMenu* pullDown = action->menu();
        if (index == rows.size() || !pullDown)
            break;
        index = BuildRows(pullDown, rows, index + 1);
        ConnectMenus(port, pullDown);
    }
    return true;
}

void ApplyMenuStates(QMenu* menu, const SMenuState& state)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->menu())
            continue;
        const SCommandState s = CommandState(state, ui::CommandId(action));
        action->setEnabled(s.enabled);
        action->setCheckable(s.checked || s.radio);
        action->setChecked(s.checked || s.radio);
    }
}

QMenu* FindMenuOf(QWidget* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* popup = action->menu()) {
            if (QMenu* found = FindMenuOf(popup, id))
                return found;
        } else if (ui::CommandId(action) == id) {
            return qobject_cast<QMenu*>(menu);
        }
    }
    return nullptr;
}

namespace {

// count actions for menu, the ones it has reused in order. A pop-up is filled again while
// one of its own items is being chosen, so no action is deleted under the choice: extra
// ones leave the menu at once and are deleted once the choice is over.
std::vector<QAction*> ReuseActions(QMenu* menu, size_t count)
{
    std::vector<QAction*> actions;
    for (QAction* action : menu->actions()) {
        if (actions.size() < count) {
            action->setSeparator(false);
            actions.push_back(action);
        } else {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    while (actions.size() < count)
        actions.push_back(AddAction(menu, {}));
    return actions;
}

constexpr const char* kIconFilesProperty = "qnHistoryIconFiles";
constexpr const char* kIconHookProperty = "qnHistoryIconHook";

// Each entry of a history pop-up takes the icon of the file given for it, if any.
void ShowHistoryIcons(QMenu* menu)
{
    const auto files = menu->property(kIconFilesProperty).value<QList<QByteArray>>();
    const QList<QAction*> actions = menu->actions();
    for (qsizetype n = 0; n < actions.size(); ++n)
        actions[n]->setIcon(n < files.size() && actions[n]->isEnabled()
                ? RecentFileIcon(std::string(files[n].constData(), size_t(files[n].size())))
                : QIcon());
}

} // namespace

void FillLanguageMenu(QMenuBar* bar, const std::vector<std::string>& languages, int current)
{
    QMenu* menu = FindMenuOf(bar, kCmdLanguageFirst);
    if (!menu)
        return;
    if (languages.empty()) {
        menu->actions().front()->setCheckable(true);
        menu->actions().front()->setChecked(true);
        return;
    }
    const std::vector<QAction*> actions = ReuseActions(menu, languages.size());
    for (size_t i = 0; i < languages.size(); ++i) {
        QAction* action = actions[i];
        action->setText(ui::ToQt(languages[i]));
        ui::SetCommandId(action, kCmdLanguageFirst + int(i));
        action->setCheckable(int(i) == current);
        action->setChecked(int(i) == current);
        // Only the first languages have a command; later ones are listed but cannot be chosen.
        action->setEnabled(i < size_t(kLanguageCommands));
    }
}

void FillHistoryMenu(QMenuBar* bar, int placeholderId, const std::vector<std::string>& entries,
    const std::string& emptyText, const std::vector<std::string>& iconFiles)
{
    // Once filled, the pop-up is found by its first entry.
    QMenu* menu = FindMenuOf(bar, placeholderId);
    if (!menu)
        menu = FindMenuOf(bar, placeholderId + 1);
    if (!menu)
        return;
    // The files' icons are read when the pop-up opens, not each time the lists change (at
    // start, and after every open and save).
    QList<QByteArray> files;
    for (const std::string& file : iconFiles)
        files.append(QByteArray(file.data(), qsizetype(file.size())));
    menu->setProperty(kIconFilesProperty, QVariant::fromValue(files));
    if (!menu->property(kIconHookProperty).toBool()) {
        menu->setProperty(kIconHookProperty, true);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { ShowHistoryIcons(menu); });
    }
    if (entries.empty()) {
        QAction* none = ReuseActions(menu, 1).front();
        none->setText(ui::ToQt(emptyText));
        none->setIcon({});
        ui::SetCommandId(none, placeholderId);
        none->setEnabled(false);
        return;
    }
    const size_t shown = std::min(entries.size(), size_t(kHistoryItemsShown));
    const std::vector<QAction*> actions = ReuseActions(menu, shown);
    for (size_t n = 0; n < shown; ++n) {
        actions[n]->setText(ui::ToQt(entries[n]));
        actions[n]->setIcon({});
        ui::SetCommandId(actions[n], placeholderId + 1 + int(n));
        actions[n]->setEnabled(true);
    }
}

void PostMenuCommand(CMenuPort& port, QObject* context, int id)
{
    if (id == kCmdNone)
        return;
    QTimer::singleShot(0, context, [&port, id] { RouteMenuCommand(port, id); });
}

std::unique_ptr<QMenu> BuildStripMenu(QWidget* owner)
{
    auto menu = std::make_unique<QMenu>(owner);
    menu->setStyle(&MenuStyle());
    BuildMenu(menu.get(), StripMenuRows());
    // Its items are the main menu's, translated the same way.
    ui::TranslateMenu(g_languageManager, kMainMenuSection, menu.get());
    // The strip's menu shows its items as they are: no state rules run for it.
    for (QAction* action : menu->findChildren<QAction*>())
        if (!action->isSeparator() && !action->menu())
            action->setEnabled(FindCommand(ui::CommandId(action)) != nullptr);
    return menu;
}

void TrackStripMenu(CMenuPort& port, QWidget* owner, const QPoint& screenPoint)
{
    std::unique_ptr<QMenu> menu = BuildStripMenu(owner);
    QAction* chosen = menu->exec(screenPoint);
    PostMenuCommand(port, owner, chosen ? ui::CommandId(chosen) : kCmdNone);
}

int CommandOfKeyEvent(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    uint8_t modifiers = kModNone;
    if (mods & Qt::ShiftModifier)
        modifiers |= kModShift;
    if (mods & Qt::ControlModifier)
        modifiers |= kModCtrl;
    if (mods & Qt::AltModifier)
        modifiers |= kModAlt;
    const int key = event.key();
    const bool keypad = mods & Qt::KeypadModifier;
    uint16_t vk = 0;
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9 && !keypad))
        vk = uint16_t(key);
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        vk = VkF(key - Qt::Key_F1 + 1);
    else {
        switch (key) {
        case Qt::Key_Backspace:
            vk = kVkBack;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            vk = kVkReturn;
            break;
        case Qt::Key_Space:
            vk = kVkSpace;
            break;
        case Qt::Key_End:
            vk = kVkEnd;
            break;
        case Qt::Key_Home:
            vk = kVkHome;
            break;
        case Qt::Key_Up:
            vk = kVkUp;
            break;
        case Qt::Key_Down:
            vk = kVkDown;
            break;
        case Qt::Key_Insert:
            vk = kVkInsert;
            break;
        case Qt::Key_Delete:
            vk = kVkDelete;
            break;
        // The grey operator keys are keypad keys only.
        case Qt::Key_Asterisk:
            vk = keypad ? kVkMultiply : 0;
            break;
        case Qt::Key_Plus:
            vk = keypad ? kVkAdd : 0;
            break;
        case Qt::Key_Minus:
            vk = keypad ? kVkSubtract : 0;
            break;
        default:
            break;
        }
    }
    return vk ? CommandOfKey(vk, modifiers) : 0;
}

} // namespace qn::app
