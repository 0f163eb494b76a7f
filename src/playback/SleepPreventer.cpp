/*
 * Turns enable() and disable() into D-Bus calls that do not wait for the desktop's answer.
 * enable() records the wish and sends Inhibit; the reply handler either stores the returned cookie
 * or gives it straight back if disable() came in between. m_wanted is the latest wish, m_pending
 * an unanswered request and m_active a held cookie; together they keep requests from overlapping.
 */
#include "playback/SleepPreventer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSleepPreventer, "kalvane.playback.sleep", QtWarningMsg)

namespace kalvane {

namespace {
// Becomes null when the object is destroyed, so the next shared() makes a new one instead of
// returning a dangling pointer.
QPointer<SleepPreventer> g_shared;
}

SleepPreventer::SleepPreventer(QObject *parent)
    : SleepPreventer(QDBusConnection::sessionBus(), parent)
{
}

SleepPreventer::SleepPreventer(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

SleepPreventer::SleepPreventer(const QDBusConnection &bus, const QString &reason, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_reason(reason)
{
}

SleepPreventer *SleepPreventer::shared()
{
    if (!g_shared)
        g_shared = new SleepPreventer();
    return g_shared;
}

void SleepPreventer::setShared(SleepPreventer *preventer)
{
    g_shared = preventer;
}

QString SleepPreventer::applicationName()
{
    return QStringLiteral("Kalvane");
}

QString SleepPreventer::reason()
{
    return QStringLiteral("IPTV video playback");
}

void SleepPreventer::enable()
{
    m_wanted = true;
    // Calls are not counted: one disable() undoes several enable() calls. With enable(),
    // disable(), enable() before the reply, only one Inhibit is sent and its cookie is kept,
    // because m_wanted is true again when it arrives.
    if (m_active || m_pending)
        return;
    if (!m_bus.isConnected()) {
        qCDebug(lcSleepPreventer) << "no session bus; display sleep left alone";
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
                                                       QLatin1String(interfaceName), QStringLiteral("Inhibit"));
    call << applicationName() << m_reason;
    m_pending = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_pending = false;
        QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            qCDebug(lcSleepPreventer) << "inhibit refused:" << reply.error().name();
            emit inhibitAnswered(false);
            return;
        }
        const quint32 cookie = reply.value();
        if (!m_wanted) {
            // Disabled while the request was on its way.
            release(cookie);
            emit inhibitAnswered(true);
            return;
        }
        m_cookie = cookie;
        m_active = true;
        emit isActiveChanged();
        emit inhibitAnswered(true);
    });
}

void SleepPreventer::disable()
{
    // Cleared even when nothing is held yet, since a pending reply reads it to decide whether to
    // keep its cookie.
    m_wanted = false;
    if (!m_active)
        return;
    release(m_cookie);
    m_cookie = 0;
    m_active = false;
    emit isActiveChanged();
}

void SleepPreventer::release(quint32 cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
                                                       QLatin1String(interfaceName), QStringLiteral("UnInhibit"));
    call << cookie;
    // NoBlock sends the message without waiting for a reply, so a failed release goes unnoticed
    // here.
    m_bus.call(call, QDBus::NoBlock);
}

} // namespace kalvane
