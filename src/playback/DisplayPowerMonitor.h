#pragma once

#include <QDBusConnection>
#include <QObject>

namespace kalvane {

// Tells when the displays go to sleep and wake: the desktop's screen saver
// turning on and off (org.freedesktop.ScreenSaver ActiveChanged on the
// session bus) and the machine suspending and resuming (logind's
// PrepareForSleep on the system bus). Without either bus or service it stays
// silent.
class DisplayPowerMonitor : public QObject
{
    Q_OBJECT
public:
    explicit DisplayPowerMonitor(QObject *parent = nullptr);
    DisplayPowerMonitor(const QDBusConnection &session, const QDBusConnection &system, QObject *parent = nullptr);
    ~DisplayPowerMonitor() override;

    // Whether the screen saver and logind signals are being listened to.
    bool watchesScreenSaver() const { return m_watchesScreenSaver; }
    bool watchesLogind() const { return m_watchesLogind; }

signals:
    void displaysSlept();
    void displaysWoke();

private slots:
    void screenSaverActiveChanged(bool active);
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection m_session;
    QDBusConnection m_system;
    bool m_watchesScreenSaver = false;
    bool m_watchesLogind = false;
};

} // namespace kalvane
