#include "app/Notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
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
        // No blocking look-up first: a service that is not there makes the
        // call fail on the bus, and that answer is ignored like any other.
        const QString service = QStringLiteral("org.freedesktop.Notifications");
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
