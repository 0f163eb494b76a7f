#pragma once

#include "app/SecretStore.h"
#include "app/SettingsStore.h"

#include <QTemporaryDir>
#include <memory>

namespace kalvane::test {

// A settings store in a fresh temporary folder plus an in-memory secret store.
struct TempStores
{
    TempStores();
    // A new SettingsStore on the same file, as after a restart.
    std::unique_ptr<SettingsStore> reopen() const;

    QTemporaryDir dir;
    QString settingsPath;
    std::unique_ptr<SettingsStore> settings;
    MemorySecretStore secrets;
};

} // namespace kalvane::test
