#include "SettingsViewModel.h"

#include "app/NotificationCenter.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"

#include <QJsonValue>

namespace kalvane {

namespace {

const QString kLanguage = QStringLiteral("language");
const QString kBufferSize = QStringLiteral("bufferSize");
const QString kHardware = QStringLiteral("hardwareAcceleration");
const QString kPlayerMode = QStringLiteral("playerMode");
const QString kExternalPath = QStringLiteral("externalPlayerPath");
const QString kFallback = QStringLiteral("fallbackToLibVLC");
const QString kPreferTS = QStringLiteral("preferVLCForTS");

// Whole numbers only; anything else reads as absent.
int intEntry(const QJsonObject &record, const QString &key, int fallback)
{
    const QJsonValue v = record.value(key);
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (d != static_cast<double>(static_cast<qint64>(d)) || d < INT_MIN || d > INT_MAX)
        return fallback;
    return static_cast<int>(d);
}

bool boolEntry(const QJsonObject &record, const QString &key, bool fallback)
{
    const QJsonValue v = record.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

QString stringEntry(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    return v.isString() ? v.toString() : QString();
}

} // namespace

SettingsViewModel::SettingsViewModel(SettingsStore *store, SettingsManager *settings, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
{
    connect(m_store, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(themeKey))
            emit themeIndexChanged();
    });
}

int SettingsViewModel::themeIndex() const
{
    const QString theme = m_store->stringValue(QLatin1String(themeKey)).value_or(QStringLiteral("dark"));
    if (theme == QLatin1String("light"))
        return 0;
    if (theme == QLatin1String("dark"))
        return 1;
    return 2;
}

void SettingsViewModel::setThemeIndex(int index)
{
    static const char *const names[] = {"light", "dark", "auto"};
    if (index < 0 || index > 2 || index == themeIndex())
        return;
    m_store->setValue(QLatin1String(themeKey), QString::fromLatin1(names[index]));
}

void SettingsViewModel::setBufferSize(int value)
{
    if (m_bufferSize == value)
        return;
    m_bufferSize = value;
    emit recordChanged();
}

void SettingsViewModel::setHardwareAcceleration(bool value)
{
    if (m_hardwareAcceleration == value)
        return;
    m_hardwareAcceleration = value;
    emit recordChanged();
}

void SettingsViewModel::setFallbackToLibVLC(bool value)
{
    if (m_fallbackToLibVLC == value)
        return;
    m_fallbackToLibVLC = value;
    emit recordChanged();
}

void SettingsViewModel::setPreferVLCForTS(bool value)
{
    if (m_preferVLCForTS == value)
        return;
    m_preferVLCForTS = value;
    emit recordChanged();
}

void SettingsViewModel::setExternalPlayerPath(const QString &path)
{
    if (m_externalPlayerPath == path)
        return;
    m_externalPlayerPath = path;
    emit recordChanged();
    if (m_loaded && !m_resetting)
        saveSettings();
}

void SettingsViewModel::setPlayerMode(const QString &mode)
{
    if (m_playerMode == mode)
        return;
    // The first value the host hands over is where the watch starts.
    const bool first = m_playerMode.isEmpty();
    m_playerMode = mode;
    emit playerModeChanged();
    if (m_loaded && !m_resetting && !first)
        saveSettings();
}

QJsonObject SettingsViewModel::record() const
{
    QJsonObject record;
    record.insert(kLanguage, m_languageIndex);
    record.insert(kBufferSize, m_bufferSize);
    record.insert(kHardware, m_hardwareAcceleration);
    record.insert(kPlayerMode, m_playerMode);
    record.insert(kExternalPath, m_externalPlayerPath);
    record.insert(kFallback, m_fallbackToLibVLC);
    record.insert(kPreferTS, m_preferVLCForTS);
    return record;
}

void SettingsViewModel::loadSettings()
{
    const QString key = QLatin1String(recordKey);
    if (m_store->contains(key)) {
        const QJsonValue stored = m_store->jsonValue(key);
        if (stored.isObject()) {
            const QJsonObject r = stored.toObject();
            m_languageIndex = intEntry(r, kLanguage, 0);
            m_bufferSize = intEntry(r, kBufferSize, 10);
            m_hardwareAcceleration = boolEntry(r, kHardware, true);
            m_externalPlayerPath = stringEntry(r, kExternalPath);
            m_fallbackToLibVLC = boolEntry(r, kFallback, true);
            m_preferVLCForTS = boolEntry(r, kPreferTS, true);
            emit recordChanged();
        } else {
            // Not a record: keep it aside so the next save cannot lose it.
            m_store->keepUnreadable(key);
        }
    }
    if (!m_loaded) {
        m_loaded = true;
        emit loadedChanged();
    }
}

void SettingsViewModel::saveSettings()
{
    m_store->setJsonValue(QLatin1String(recordKey), record());
    NotificationCenter::instance()->post(QStringLiteral("playerSettingsChanged"));
    NotificationCenter::instance()->post(QStringLiteral("subtitleSettingsChanged"));
    emit closeRequested();
}

void SettingsViewModel::resetToDefaults()
{
    m_resetting = true;
    m_store->setValue(QLatin1String(themeKey), QStringLiteral("dark"));
    m_languageIndex = 0;
    m_bufferSize = 10;
    m_hardwareAcceleration = true;
    // Stored too: the player reloads "playerMode" on the notification below,
    // and would otherwise go back to the old mode.
    m_store->setValue(kPlayerMode, QStringLiteral("Auto"));
    if (m_playerMode != QLatin1String("Auto")) {
        m_playerMode = QStringLiteral("Auto");
        emit playerModeChanged();
    }
    m_externalPlayerPath.clear();
    m_fallbackToLibVLC = true;
    m_preferVLCForTS = true;
    emit recordChanged();

    m_store->setValue(QStringLiteral("subtitleFontName"), QStringLiteral("Helvetica"));
    m_store->setValue(QStringLiteral("subtitleFontSize"), 24.0);
    m_store->setValue(QStringLiteral("subtitleTextColorHex"), QStringLiteral("#FFFFFF"));
    m_store->setValue(QStringLiteral("subtitleBackgroundColorHex"), QStringLiteral("#000000B2"));
    m_store->setValue(QStringLiteral("subtitleBackgroundTransparent"), false);
    m_store->setValue(QStringLiteral("subtitleBackgroundOpacity"), 0.7);
    m_store->setValue(QStringLiteral("subtitleAutoLoad"), true);
    m_store->setValue(QStringLiteral("subtitleEncodingIndex"), 0);
    m_store->setValue(QStringLiteral("globalSubtitleDirectory"), QString());
    m_store->setValue(QStringLiteral("epgTimezone"), QStringLiteral("UTC"));
    m_store->setValue(QStringLiteral("catchupTimezoneOffset"), 0);
    if (m_settings)
        m_settings->resetToDefaults();
    m_resetting = false;
    saveSettings();
    emit resetDone();
}

} // namespace kalvane
