#include "ui/ControlId.h"

#include <QAction>
#include <QVariant>
#include <QWidget>

namespace qn::ui {

namespace {
constexpr const char* kControlIdProperty = "qnControlId";
constexpr const char* kCommandIdProperty = "qnCommandId";
constexpr int kNoId = -1;
} // namespace

void SetControlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(kControlIdProperty, id);
}

int ControlId(const QWidget* widget)
{
    if (!widget)
        return kNoId;
    if (widget->isWindow())
        return 0;
    QVariant v = widget->property(kControlIdProperty);
    return v.isValid() ? v.toInt() : kNoId;
}

void SetCommandId(QAction* action, int id)
{
    if (action)
        action->setProperty(kCommandIdProperty, id);
}

int CommandId(const QAction* action)
{
    if (!action)
        return 0;
    QVariant v = action->property(kCommandIdProperty);
    return v.isValid() ? v.toInt() : 0;
}

QWidget* FindControl(const QWidget* parent, int id)
{
    if (!parent)
        return nullptr;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && ControlId(w) == id)
            return w;
    }
    return nullptr;
}

} // namespace qn::ui
