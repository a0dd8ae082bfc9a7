/*
 * Turns a QObject into a poster that queues each call onto that object's thread.
 */
#include "ui/PostToOwner.h"

#include <QMetaObject>
#include <QObject>

namespace qn::ui {

qn::support::PostToOwner PostTo(QObject* owner)
{
    return [owner](std::function<void()> call) {
        QMetaObject::invokeMethod(owner, std::move(call), Qt::QueuedConnection);
    };
}

} // namespace qn::ui
