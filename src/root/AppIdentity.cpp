#include "root/AppIdentity.h"

#include <QGuiApplication>
#include <QIcon>

#ifndef KALVANE_VERSION
#error "KALVANE_VERSION comes from the project version in CMake"
#endif

namespace kalvane {

QString appVersion()
{
    return QStringLiteral(KALVANE_VERSION);
}

void applyAppIdentity()
{
    QGuiApplication::setOrganizationName(QStringLiteral("Kalvane"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("com.kalvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Kalvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kalvane"));
    QGuiApplication::setApplicationVersion(appVersion());
    // Matches the installed kalvane.desktop, so docks and task bars group
    // the windows under the entry and show its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvane"));
    // The icon theme's copy once installed; the built-in one when run from the build tree.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kalvane"),
                                                    QIcon(QStringLiteral(":/kalvane/kalvane.svg"))));
}

} // namespace kalvane
