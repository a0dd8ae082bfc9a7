#pragma once

class QAction;
class QWidget;

namespace qn::ui {

// Every widget that stands for a control keeps its decimal identifier, because
// language files key its text by that number and its notifications carry it.
void SetControlId(QWidget* control, int id);

// The identifier of a control; a top-level window (a dialog) answers 0, so its caption is key
// "0"; a child without an identifier answers -1.
int ControlId(const QWidget* widget);

// Menu commands keep their identifier on the action: language files key menu texts by it and
// the window's command path receives it. 0 for an action without one (a separator).
void SetCommandId(QAction* action, int id);
int CommandId(const QAction* action);

// The direct child of parent with this identifier, or null.
QWidget* FindControl(const QWidget* parent, int id);

} // namespace qn::ui
