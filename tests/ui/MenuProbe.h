#pragma once

// Opens a pop-up menu the way the user does and reads it while it is up: the texts of its items
// ("-" for a separator) and where it opened; then chooses the item with the given text, or
// closes the menu when there is none.

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

namespace qn::test {

struct SOpenedMenu
{
    bool opened = false;
    std::string items; // the items' texts joined by "|"
    QPoint at;
};

inline SOpenedMenu ReadContextMenu(const std::function<void()>& request, const QString& choose = {})
{
    // A menu that the request shows at once runs its own event loop, in which the first look
    // comes; one shown by a posted command comes up later, however long the machine takes (the
    // deadline only ends a wait for a menu that never comes).
    constexpr int kLookIntervalMs = 10;
    const QDeadlineTimer deadline(60000);
    SOpenedMenu seen;
    bool done = false;
    std::function<void()> look = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (!deadline.hasExpired())
                QTimer::singleShot(kLookIntervalMs, look);
            else
                done = true;
            return;
        }
        done = true;
        seen.opened = true;
        seen.at = menu->pos();
        QStringList texts;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!action->isSeparator() && action->text() == choose)
                chosen = action;
        }
        seen.items = texts.join('|').toStdString();
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    };
    QTimer::singleShot(0, look);
    request();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // What the choice posted.
    QCoreApplication::processEvents();
    return seen;
}

// The field's menu opened with Shift+F10.
inline SOpenedMenu ReadKeyboardMenu(QWidget* field, const QString& choose = {})
{
    return ReadContextMenu([field] { QTest::keyClick(field, Qt::Key_F10, Qt::ShiftModifier); }, choose);
}

} // namespace qn::test
