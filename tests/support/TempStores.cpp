/*
 * Puts a settings store in a temporary folder; declaration order matters, as dir gives
 * settingsPath and that opens settings.
 */
#include "support/TempStores.h"

namespace kalvane::test {

TempStores::TempStores()
    : settingsPath(dir.filePath(QStringLiteral("settings.json"))),
      settings(std::make_unique<SettingsStore>(settingsPath))
{
}

std::unique_ptr<SettingsStore> TempStores::reopen() const
{
    return std::make_unique<SettingsStore>(settingsPath);
}

} // namespace kalvane::test
