#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <functional>

namespace qn::ui {

// Runs an action on a button's double click instead of the click the second press would
// make. Owned by the button.
class CDoubleClickFilter : public QObject
{
public:
    CDoubleClickFilter(QObject* button, std::function<void()> action)
        : QObject(button)
        , m_action(std::move(action))
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick
            || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace qn::ui
