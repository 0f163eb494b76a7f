#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace kalvane {

// Keeps the display awake while video plays: holds at most one inhibition
// of the desktop's org.freedesktop.ScreenSaver service. Without a session
// bus or without such a service nothing happens and playback goes on.
class SleepPreventer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)

public:
    static constexpr const char *serviceName = "org.freedesktop.ScreenSaver";
    static constexpr const char *objectPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char *interfaceName = "org.freedesktop.ScreenSaver";

    // Uses the session bus.
    explicit SleepPreventer(QObject *parent = nullptr);
    explicit SleepPreventer(const QDBusConnection &bus, QObject *parent = nullptr);
    // A second holder with a reason of its own (the picture-in-picture panel).
    SleepPreventer(const QDBusConnection &bus, const QString &reason, QObject *parent = nullptr);

    static SleepPreventer *shared();
    static void setShared(SleepPreventer *preventer);

    // Takes the inhibition unless one is held or being asked for.
    Q_INVOKABLE void enable();
    // Releases the held inhibition (or the one still being granted).
    Q_INVOKABLE void disable();

    bool isActive() const { return m_active; }
    // An Inhibit call is on its way.
    bool isPending() const { return m_pending; }
    quint32 cookie() const { return m_cookie; }

    void setCallTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The name and reason the desktop shows for the inhibition.
    static QString applicationName();
    static QString reason();
    // The reason this holder gives.
    QString inhibitReason() const { return m_reason; }

signals:
    void isActiveChanged();
    // An Inhibit call was answered (granted or not).
    void inhibitAnswered(bool granted);

private:
    void release(quint32 cookie);

    QDBusConnection m_bus;
    QString m_reason = reason();
    bool m_active = false;
    bool m_pending = false;
    bool m_wanted = false;
    quint32 m_cookie = 0;
    int m_timeoutMs = 3000;
};

} // namespace kalvane
