#pragma once

class QWidget;

namespace qn::ui {

// A window's one path for the commands its controls and menus raise.
class CommandTarget
{
public:
    virtual ~CommandTarget() = default;
    virtual void OnCommand(int id) = 0;
};

// The nearest ancestor of control that takes commands, or null.
CommandTarget* FindCommandTarget(const QWidget* control);

// A control's notification with its own identifier: posting reaches the window later, from the
// event loop (so the control finishes its own work first); sending is a direct call.
void PostCommand(QWidget* control);
void PostCommand(QWidget* control, int id);
void SendCommand(QWidget* control, int id);

} // namespace qn::ui
