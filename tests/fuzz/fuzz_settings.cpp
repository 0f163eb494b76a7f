// The settings file as found on disk: typed reads of every key it holds.
#include "FuzzSupport.h"
#include "app/SettingsStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureFuzzApp();
    // A folder of its own per input, removed with all the store set aside or
    // copied in it (backups carry a time and a counter in their names).
    QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(fuzzBytes(data, size));
    }
    kalvane::SettingsStore store(path);
    QStringList keys = {QStringLiteral("saved_servers_v3"), QStringLiteral("currentSource"),
                        QStringLiteral("appSettings"), QStringLiteral("appTheme"), QStringLiteral("movie_progress_v3")};
    keys += QJsonDocument::fromJson(fuzzBytes(data, size)).object().keys();
    for (const QString &key : keys) {
        (void)store.boolValue(key);
        (void)store.intValue(key);
        (void)store.doubleValue(key);
        (void)store.stringValue(key);
        (void)store.jsonValue(key);
        (void)store.value(key);
    }
    return 0;
}
