/*
 * Reads and writes the layout choices straight through the settings store and keeps no copy. A
 * setter emits nothing itself: the store's valueChanged comes back to the constructor's handler,
 * which picks the signal by key, so a change made elsewhere in the store reaches QML the same way.
 */
#include "ui/main/ViewSettings.h"

#include "app/SettingsStore.h"
#include "ui/app/AppServices.h"

#include <QQmlEngine>

namespace kalvane {

ViewSettings::ViewSettings(SettingsStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    if (!store)
        return;
    connect(store, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(channelKey))
            emit channelViewModeChanged();
        else if (key == QLatin1String(movieKey))
            emit movieViewModeChanged();
        else if (key == QLatin1String(seriesKey))
            emit seriesViewModeChanged();
    });
}

ViewSettings *ViewSettings::shared()
{
    static QPointer<ViewSettings> instance;
    static QPointer<SettingsStore> forStore;
    AppServices *root = AppServices::instance();
    SettingsStore *store = root ? root->settingsStore() : nullptr;
    // A new instance is made when the old one has been destroyed or the app's store is a different
    // one. A call before the services exist gives an instance without a store, which returns
    // defaults and drops writes; the first call after a store appears replaces it.
    if (!instance || forStore != store) {
        instance = new ViewSettings(store, root ? root->owner() : nullptr);
        forStore = store;
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    }
    return instance;
}

ViewSettings *ViewSettings::create(QQmlEngine *, QJSEngine *)
{
    return shared();
}

QString ViewSettings::read(const char *key, const QString &fallback) const
{
    if (!m_store)
        return fallback;
    return m_store->stringValue(QString::fromLatin1(key)).value_or(fallback);
}

void ViewSettings::write(const char *key, const QString &raw)
{
    // Compared with an empty fallback, not the default, so choosing "tower" while the key is
    // absent is still stored.
    if (!m_store || read(key, QString()) == raw)
        return;
    m_store->setValue(QString::fromLatin1(key), raw);
}

QString ViewSettings::channelViewMode() const { return read(channelKey, QStringLiteral("tower")); }
QString ViewSettings::movieViewMode() const { return read(movieKey, QStringLiteral("carousel")); }
QString ViewSettings::seriesViewMode() const { return read(seriesKey, QStringLiteral("carousel")); }
void ViewSettings::setChannelViewMode(const QString &raw) { write(channelKey, raw); }
void ViewSettings::setMovieViewMode(const QString &raw) { write(movieKey, raw); }
void ViewSettings::setSeriesViewMode(const QString &raw) { write(seriesKey, raw); }

ChannelViewMode ViewSettings::channelMode() const
{
    // An absent value is already "tower" here; this fallback catches a stored text that names no
    // mode.
    return channelViewModeFromRaw(channelViewMode()).value_or(ChannelViewMode::tower);
}

MovieViewMode ViewSettings::movieMode() const
{
    return movieViewModeFromRaw(movieViewMode()).value_or(MovieViewMode::carousel);
}

SeriesViewMode ViewSettings::seriesMode() const
{
    return seriesViewModeFromRaw(seriesViewMode()).value_or(SeriesViewMode::carousel);
}

} // namespace kalvane
