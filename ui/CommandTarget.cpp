/*
 * Routes a control's command number to the nearest ancestor that implements CommandTarget, either
 * by a direct call or queued on the parent's event loop; a control with no parent, or with no such
 * ancestor, drops the command.
 */
#include "ui/CommandTarget.h"

#include "ui/ControlId.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace qn::ui {

CommandTarget* FindCommandTarget(const QWidget* control)
{
    // The search starts at the parent, so a control that is itself a CommandTarget never receives
    // its own command.
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* target = dynamic_cast<CommandTarget*>(w))
            return target;
    }
    return nullptr;
}

void PostCommand(QWidget* control)
{
    PostCommand(control, ControlId(control));
}

void PostCommand(QWidget* control, int id)
{
    if (!control || !control->parentWidget())
        return;
    // The control may be gone by the time the event loop runs the call.
    QPointer<QWidget> guard(control);
    QMetaObject::invokeMethod(
        control->parentWidget(),
        [guard, id] {
            if (!guard)
                return;
            if (CommandTarget* target = FindCommandTarget(guard))
                target->OnCommand(id);
        },
        Qt::QueuedConnection);
}

void SendCommand(QWidget* control, int id)
{
    if (CommandTarget* target = FindCommandTarget(control))
        target->OnCommand(id);
}

} // namespace qn::ui
