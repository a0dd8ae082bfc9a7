#pragma once

// The one rule by which a key pressed in one of the program's own windows reaches the main
// window's shortcuts (its keyboard table), as if pressed in the main window.

class QEvent;
class QKeyEvent;
class QWidget;

namespace qn::ui {

// True when the event was a key that the main window's shortcuts took. A key goes there while
// `window` is the active window and modeless (a tool window, or the main window itself), no
// menu is open, the focus is not in a text field (Alt keys reach it from a field too) and the
// focused control does not claim the key as its own (it accepts the key's shortcut-override
// event, as the gradient strip does with Delete). A modal window holds the program until it
// closes, so no key pressed in it changes the document underneath.
bool PassKeyToMainWindow(const QWidget& window, QEvent& event);

// Whether a control handles the key itself (a text box of several lines its Return, the
// gradient strip its Delete): it accepts the key's shortcut-override event, the way Qt asks
// its widgets before any shortcut.
bool ControlClaimsKey(QWidget* control, const QKeyEvent& key);

} // namespace qn::ui
