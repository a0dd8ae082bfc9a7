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
