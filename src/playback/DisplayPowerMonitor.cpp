/*
 * Subscribes to one D-Bus signal on each of two buses and translates their boolean argument into a
 * common pair of Qt signals. The two subscriptions are independent, so failing to get one leaves
 * the other working. Two flags remember which succeeded, and the destructor undoes just those. No
 * sleep state is kept, so listeners can get the same signal twice in a row when both sources
 * report.
 */
#include "playback/DisplayPowerMonitor.h"

namespace kalvane {

namespace {
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

DisplayPowerMonitor::DisplayPowerMonitor(QObject *parent)
    : DisplayPowerMonitor(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), parent)
{
}

DisplayPowerMonitor::DisplayPowerMonitor(const QDBusConnection &session, const QDBusConnection &system, QObject *parent)
    : QObject(parent), m_session(session), m_system(system)
{
    if (m_session.isConnected())
        m_watchesScreenSaver = m_session.connect(screenSaverService, screenSaverPath, screenSaverService,
                                                 QStringLiteral("ActiveChanged"), this,
                                                 SLOT(screenSaverActiveChanged(bool)));
    if (m_system.isConnected())
        m_watchesLogind = m_system.connect(logindService, logindPath, logindInterface,
                                           QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

DisplayPowerMonitor::~DisplayPowerMonitor()
{
    // The arguments must repeat those given to connect(), since they identify the subscription to
    // remove.
    if (m_watchesScreenSaver)
        m_session.disconnect(screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("ActiveChanged"),
                             this, SLOT(screenSaverActiveChanged(bool)));
    if (m_watchesLogind)
        m_system.disconnect(logindService, logindPath, logindInterface, QStringLiteral("PrepareForSleep"), this,
                            SLOT(prepareForSleep(bool)));
}

void DisplayPowerMonitor::screenSaverActiveChanged(bool active)
{
    if (active)
        emit displaysSlept();
    else
        emit displaysWoke();
}

void DisplayPowerMonitor::prepareForSleep(bool sleeping)
{
    // logind sends true just before the machine suspends and false after it resumes.
    if (sleeping)
        emit displaysSlept();
    else
        emit displaysWoke();
}

} // namespace kalvane
