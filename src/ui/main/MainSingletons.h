#pragma once

#include "app/NotificationCenter.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The notification centre for QML: post(name) and onPosted(name, payload).
struct NotificationCenterForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::NotificationCenter)
    QML_NAMED_ELEMENT(NotificationCenter)
    QML_SINGLETON
public:
    static NotificationCenter *create(QQmlEngine *, QJSEngine *)
    {
        NotificationCenter *c = NotificationCenter::instance();
        QQmlEngine::setObjectOwnership(c, QQmlEngine::CppOwnership);
        return c;
    }
};

} // namespace kalvane
