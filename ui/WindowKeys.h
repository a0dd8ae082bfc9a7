#pragma once

// The rule by which Return and Esc belong to a window whatever control has the focus.

class QEvent;
class QObject;
class QWidget;

namespace qn::ui {

// The owner-drawn buttons take no part in a default button's handling: Return on a focused
// button is the window's Return (its OK), not a click of that button, and a field gives Return
// and Esc on to the window as well. A button keeps Space, a control that claims the key keeps
// it (a text box of several lines takes Return as its new line), and an open popup (a combo's
// list) is a window of its own with its own keys. True when the key pressed in `watched` was
// sent on to `window`, whose keyPressEvent decides what the key does there.
bool TakeWindowKey(QWidget& window, QObject* watched, QEvent& event);

// Watches every control of the window for the window's keys, with the window as the filter;
// controls made later are watched from the next call.
void WatchControlKeys(QWidget& window);

} // namespace qn::ui
