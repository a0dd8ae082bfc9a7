#include "ui/ControlId.h"

#include <QAction>
#include <QWidget>
#include <optional>
#include <unordered_map>

namespace qn::ui {

namespace {

constexpr int kNoId = -1;

// Identifiers live in a table beside their objects rather than in dynamic properties:
// windows look controls up by identifier all the time, and a property lookup compares names
// through every class of the object. An object leaves the table as it is destroyed.
class CIdTable
{
public:
    void Set(QObject* object, int id)
    {
        auto [it, added] = m_ids.try_emplace(object, id);
        if (!added) {
            it->second = id;
            return;
        }
        QObject::connect(object, &QObject::destroyed, [this](QObject* gone) { m_ids.erase(gone); });
    }
    std::optional<int> Get(const QObject* object) const
    {
        auto it = m_ids.find(object);
        return it == m_ids.end() ? std::nullopt : std::optional<int>(it->second);
    }

private:
    std::unordered_map<const QObject*, int> m_ids;
};

CIdTable& ControlIds()
{
    static CIdTable table;
    return table;
}

CIdTable& CommandIds()
{
    static CIdTable table;
    return table;
}

} // namespace

void SetControlId(QWidget* control, int id)
{
    if (control)
        ControlIds().Set(control, id);
}

int ControlId(const QWidget* widget)
{
    if (!widget)
        return kNoId;
    if (widget->isWindow())
        return 0;
    return ControlIds().Get(widget).value_or(kNoId);
}

void SetCommandId(QAction* action, int id)
{
    if (action)
        CommandIds().Set(action, id);
}

int CommandId(const QAction* action)
{
    if (!action)
        return 0;
    return CommandIds().Get(action).value_or(0);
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
