/*
 * Passes named notifications on to listeners, making sure that the signal is emitted on the
 * application's thread whichever thread posts.
 */
#include "app/NotificationCenter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace kalvane {

NotificationCenter *NotificationCenter::instance()
{
    static NotificationCenter *center = [] {
        auto *c = new NotificationCenter;
        // The first caller may be a worker, and queued posts run in the thread this object belongs
        // to.
        if (QCoreApplication::instance())
            c->moveToThread(QCoreApplication::instance()->thread());
        return c;
    }();
    return center;
}

void NotificationCenter::post(const QString &name, const QVariant &payload)
{
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QMetaObject::invokeMethod(this, [this, name, payload] { emit posted(name, payload); }, Qt::QueuedConnection);
        return;
    }
    emit posted(name, payload);
}

} // namespace kalvane
