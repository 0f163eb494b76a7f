#pragma once

#include <QString>

namespace kalvane {

// Names the application to the desktop: organisation and application names
// (they place the settings folder), the version from the project, the
// desktop entry "kalvane.desktop" and the window icon. Call once the
// QGuiApplication exists.
void applyAppIdentity();

// The project version the build was made from.
QString appVersion();

} // namespace kalvane
