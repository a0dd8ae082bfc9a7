/*
 * WatchControlKeys makes the window the event filter of the children it has at that moment, and
 * TakeWindowKey, given each filtered event, sends Return, Enter and Esc on to the window unless
 * the control claims the key.
 */
#include "ui/WindowKeys.h"

#include "ui/MainWindowShortcuts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qn::ui {

bool TakeWindowKey(QWidget& window, QObject* watched, QEvent& event)
{
    // Skipping the window itself keeps a key already sent on to it from being taken a second time.
    if (event.type() != QEvent::KeyPress || watched == &window || !watched->isWidgetType())
        return false;
    const auto& key = static_cast<QKeyEvent&>(event);
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter && key.key() != Qt::Key_Escape)
        return false;
    auto* control = static_cast<QWidget*>(watched);
    if (control->window() != &window || ControlClaimsKey(control, key))
        return false;
    QCoreApplication::sendEvent(&window, &event);
    return true;
}

void WatchControlKeys(QWidget& window)
{
    for (QWidget* child : window.findChildren<QWidget*>())
        child->installEventFilter(&window);
}

} // namespace qn::ui
