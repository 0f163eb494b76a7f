#include "app/Notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace kalvane {

QString DBusNotifier::appName()
{
    return QStringLiteral("Kalvane");
}

void DBusNotifier::post(const Notification &n)
{
    QPointer<DBusNotifier> self(this);
    auto send = [self, n] {
        if (!self)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        const QString service = QStringLiteral("org.freedesktop.Notifications");
        if (!bus.interface() || !bus.interface()->isServiceRegistered(service).value())
            return;
        QDBusMessage msg = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/freedesktop/Notifications"), service, QStringLiteral("Notify"));
        QVariantMap hints;
        if (n.sound)
            hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kalvane"));
        msg << appName() << uint(0) << QString() << n.title << n.body << QStringList() << hints << int(-1);
        bus.asyncCall(msg);
    };
    if (n.delayMs > 0)
        QTimer::singleShot(n.delayMs, this, send);
    else
        send();
}

} // namespace kalvane
