/*
 * Decides whether the dark or the light palette applies. Changes to the stored "appTheme", changes
 * of the application's appearance and the setter all end in update(), which reads the theme afresh
 * and emits changed(), even when the result stays the same.
 */
#include "ui/app/Theme.h"

#include "app/Appearance.h"
#include "app/SettingsStore.h"
#include "ui/app/AppServices.h"

#include <QQmlEngine>

namespace kalvane {

Theme::Theme(SettingsStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    if (m_store)
        connect(m_store, &SettingsStore::valueChanged, this, [this](const QString &key) {
            if (key == QLatin1String("appTheme"))
                update();
        });
    connect(ApplicationAppearance::instance(), &ApplicationAppearance::changed, this, &Theme::update);
    update();
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    auto *theme = new Theme(AppServices::instance() ? AppServices::instance()->settingsStore() : nullptr);
    // No C++ object keeps this instance, so the engine has to delete it.
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::JavaScriptOwnership);
    return theme;
}

QString Theme::appTheme() const
{
    // Without a store the theme reads as dark and setAppTheme() keeps nothing.
    if (!m_store)
        return QStringLiteral("dark");
    return m_store->stringValue(QStringLiteral("appTheme")).value_or(QStringLiteral("dark"));
}

void Theme::setAppTheme(const QString &raw)
{
    if (m_store)
        m_store->setValue(QStringLiteral("appTheme"), raw);
    // The store's signal may already have run update(); without a store this call is the only
    // notification.
    update();
}

void Theme::setApplicationAppearance(const QString &raw)
{
    ApplicationAppearance::instance()->apply(raw == QLatin1String("light")  ? AppearanceMode::light
                                             : raw == QLatin1String("dark") ? AppearanceMode::dark
                                                                            : AppearanceMode::system);
}

void Theme::update()
{
    bool dark;
    const auto theme = appThemeFromRaw(appTheme());
    if (theme == AppThemeType::dark) {
        dark = true;
    } else if (theme == AppThemeType::light) {
        dark = false;
    } else {
        // No preference (also for any unknown text): follow the application.
        dark = ApplicationAppearance::instance()->isDark();
    }
    m_dark = dark;
    emit changed();
}

} // namespace kalvane
