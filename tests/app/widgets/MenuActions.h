#pragma once

// Finding a built menu's action by its command identifier, through nested pop-ups.

#include "ui/ControlId.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

inline QAction* ActionOf(QWidget* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* popup = action->menu()) {
            if (QAction* found = ActionOf(popup, id))
                return found;
        } else if (qn::ui::CommandId(action) == id) {
            return action;
        }
    }
    return nullptr;
}

// The action of a command with the pull-downs that hold it opened first, so that the item
// takes the state it shows then, as when the user opens them; null for an unknown command.
inline QAction* OpenedAction(QWidget* bar, int id)
{
    QAction* action = ActionOf(bar, id);
    if (action)
        for (QObject* holder : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(holder))
                emit menu->aboutToShow();
    return action;
}
