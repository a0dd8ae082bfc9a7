#include "ui/ControlId.h"

#include <QVariant>
#include <QWidget>

namespace qn::ui {

namespace {
constexpr const char* kControlIdProperty = "qnControlId";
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
