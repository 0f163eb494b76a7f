/*
 * Gives typed access to the subtitle preferences kept in a key-value settings store: loading,
 * language, encoding, font, colours, background and shadow. Nothing is cached here. Getters go
 * through boolKey, doubleKey or stringKey, which supply a default when there is no value, and
 * setters write straight to the store. Changes come back through the store's valueChanged signal,
 * which is filtered by key and passed on as one parameterless changed(). An object without a store
 * still works, but it reports defaults and ignores writes. One process-wide instance can be
 * installed with setShared() or is created on first use by shared().
 */
#include "subtitles/SubtitleStyleSettings.h"

#include "app/ColorHex.h"
#include "app/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>
#include <cmath>

namespace kalvane {

namespace {
// These strings are the names under which values are stored, so changing one makes the value saved
// under the old name unreachable and the default shows instead.
constexpr const char *kAutoLoad = "subtitleAutoLoad";
constexpr const char *kFolder = "globalSubtitleDirectory";
constexpr const char *kLanguage = "preferredSubtitleLanguage";
constexpr const char *kEncoding = "subtitleEncodingIndex";
constexpr const char *kFont = "subtitleFontName";
constexpr const char *kSize = "subtitleFontSize";
constexpr const char *kTextColor = "subtitleTextColorHex";
constexpr const char *kTransparent = "subtitleBackgroundTransparent";
constexpr const char *kOpacity = "subtitleBackgroundOpacity";
constexpr const char *kBackground = "subtitleBackgroundColorHex";
constexpr const char *kAutoScale = "subtitleAutoScale";
constexpr const char *kShadow = "subtitleTextShadow";
constexpr const char *kShadowColor = "subtitleShadowColorHex";
constexpr const char *kShadowRadius = "subtitleShadowRadius";
constexpr const char *kShadowOpacity = "subtitleShadowOpacity";

// The filter for change notifications. A key that is read in this class but left out of this list
// would still load and save, yet a change to it would not emit changed().
const QStringList &ownKeys()
{
    static const QStringList keys{kAutoLoad, kFolder, kLanguage, kEncoding, kFont, kSize, kTextColor, kTransparent,
                                  kOpacity, kBackground, kAutoScale, kShadow, kShadowColor, kShadowRadius,
                                  kShadowOpacity};
    return keys;
}
} // namespace

SubtitleStyleSettings::SubtitleStyleSettings(SettingsStore *store, QObject *parent)
    : QObject(parent), m_store(store)
{
    if (store) {
        // Passing this as the context object ends the connection when the settings object is
        // destroyed, so the lambda cannot run on a dead object. The signal carries no key, so
        // listeners must read again whatever they use.
        connect(store, &SettingsStore::valueChanged, this, [this](const QString &key) {
            if (ownKeys().contains(key))
                emit changed();
        });
    }
}

namespace {
// Not an owning pointer: replacing it deletes nothing, and the destructor below resets it.
SubtitleStyleSettings *g_shared = nullptr;
}

SubtitleStyleSettings::~SubtitleStyleSettings()
{
    // The comparison matters when several instances exist: destroying one that has already been
    // replaced must not clear the pointer to its successor.
    if (g_shared == this)
        g_shared = nullptr;
}

SubtitleStyleSettings *SubtitleStyleSettings::shared()
{
    if (!g_shared)
        g_shared = new SubtitleStyleSettings(nullptr, qApp);
    return g_shared;
}

void SubtitleStyleSettings::setShared(SubtitleStyleSettings *settings) { g_shared = settings; }

bool SubtitleStyleSettings::boolKey(const char *key, bool fallback) const
{
    // The fallback covers two cases, no store at all and a store that returns no value for the
    // key. A stored false is a value and is returned as such.
    return m_store ? m_store->boolValue(QLatin1String(key)).value_or(fallback) : fallback;
}

double SubtitleStyleSettings::doubleKey(const char *key, double fallback) const
{
    return m_store ? m_store->doubleValue(QLatin1String(key)).value_or(fallback) : fallback;
}

QString SubtitleStyleSettings::stringKey(const char *key, const QString &fallback) const
{
    return m_store ? m_store->stringValue(QLatin1String(key)).value_or(fallback) : fallback;
}

bool SubtitleStyleSettings::autoLoad() const { return boolKey(kAutoLoad, true); }
void SubtitleStyleSettings::setAutoLoad(bool value) { if (m_store) m_store->setValue(QLatin1String(kAutoLoad), value); }
QString SubtitleStyleSettings::globalSubtitleDirectory() const { return stringKey(kFolder, QString()); }
void SubtitleStyleSettings::setGlobalSubtitleDirectory(const QString &path)
{
    if (m_store)
        m_store->setValue(QLatin1String(kFolder), path);
}
QString SubtitleStyleSettings::globalSubtitleDirectoryName() const
{
    // cleanPath drops a trailing slash, after which fileName() would otherwise be empty:
    // "/media/Subs/" becomes "/media/Subs" and gives "Subs". The root "/" has no last component
    // and gives an empty name.
    const QString path = globalSubtitleDirectory();
    return path.isEmpty() ? QString() : QFileInfo(QDir::cleanPath(path)).fileName();
}
void SubtitleStyleSettings::setGlobalSubtitleDirectoryUrl(const QUrl &url)
{
    // A URL that is not a local file is ignored and the folder set before stays in place.
    if (url.isLocalFile())
        setGlobalSubtitleDirectory(url.toLocalFile());
}
QString SubtitleStyleSettings::preferredLanguage() const { return stringKey(kLanguage, QStringLiteral("hr")); }
void SubtitleStyleSettings::setPreferredLanguage(const QString &code) { if (m_store) m_store->setValue(QLatin1String(kLanguage), code); }
int SubtitleStyleSettings::encodingIndex() const
{
    // The fallback 0 lines up with "Auto-detect", the first entry of encodingOptions(). The stored
    // number is not checked against the length of that list.
    return m_store ? int(m_store->intValue(QLatin1String(kEncoding)).value_or(0)) : 0;
}
void SubtitleStyleSettings::setEncodingIndex(int index) { if (m_store) m_store->setValue(QLatin1String(kEncoding), index); }
QString SubtitleStyleSettings::fontName() const { return stringKey(kFont, QStringLiteral("Helvetica")); }
void SubtitleStyleSettings::setFontName(const QString &name) { if (m_store) m_store->setValue(QLatin1String(kFont), name); }
double SubtitleStyleSettings::fontSize() const { return doubleKey(kSize, 24); }
void SubtitleStyleSettings::setFontSize(double size) { if (m_store) m_store->setValue(QLatin1String(kSize), size); }
QString SubtitleStyleSettings::textColorHex() const { return stringKey(kTextColor, QStringLiteral("#FFFFFF")); }
void SubtitleStyleSettings::setTextColorHex(const QString &hex) { if (m_store) m_store->setValue(QLatin1String(kTextColor), hex); }
QColor SubtitleStyleSettings::textColor() const { return colorFromHex(textColorHex()); }
void SubtitleStyleSettings::setTextColor(const QColor &color)
{
    QColor opaque = color;
    opaque.setAlpha(255); // the colour well has no opacity
    setTextColorHex(colorToHex(opaque));
}
bool SubtitleStyleSettings::backgroundTransparent() const { return boolKey(kTransparent, false); }
void SubtitleStyleSettings::setBackgroundTransparent(bool value) { if (m_store) m_store->setValue(QLatin1String(kTransparent), value); }
double SubtitleStyleSettings::backgroundOpacity() const { return doubleKey(kOpacity, 0.5); }
// Reads the same key as backgroundOpacity() with another default. With nothing stored the two
// return 0.7 and 0.5; once a value is stored they agree.
double SubtitleStyleSettings::sheetBackgroundOpacity() const { return doubleKey(kOpacity, 0.7); }
void SubtitleStyleSettings::setBackgroundOpacity(double value) { if (m_store) m_store->setValue(QLatin1String(kOpacity), value); }
QString SubtitleStyleSettings::backgroundColorHex() const { return stringKey(kBackground, QStringLiteral("#000000")); }
void SubtitleStyleSettings::setBackgroundColorHex(const QString &hex) { if (m_store) m_store->setValue(QLatin1String(kBackground), hex); }
QColor SubtitleStyleSettings::backgroundColor() const { return colorFromHex(backgroundColorHex()); }
bool SubtitleStyleSettings::autoScale() const { return boolKey(kAutoScale, true); }
bool SubtitleStyleSettings::textShadow() const { return boolKey(kShadow, true); }
QColor SubtitleStyleSettings::shadowColor() const { return colorFromHex(stringKey(kShadowColor, QStringLiteral("#000000"))); }
double SubtitleStyleSettings::shadowRadius() const { return doubleKey(kShadowRadius, 3); }
double SubtitleStyleSettings::shadowOpacity() const { return doubleKey(kShadowOpacity, 0.8); }

QString SubtitleStyleSettings::fontSizeTitleValue() const
{
    // The cast cuts toward zero, so 24.9 shows as "24pt". Infinity and NaN have no integer value
    // and converting them is undefined, hence the dash.
    const double v = fontSize();
    return std::isfinite(v) ? QString::number(qint64(v)) + QLatin1String("pt") : QStringLiteral("–");
}

QString SubtitleStyleSettings::opacityTitleValue() const
{
    // Uses the 0.7 default, so the title reads "70%" when nothing is stored. A stored 0.29 gives
    // 28.999999999999996, which the small addition lifts to "29%", while 0.295 is still cut to
    // "29%".
    const double v = sheetBackgroundOpacity() * 100;
    // 0.7 * 100 is 70.00000000000001 or 69.99999999999999 in binary: round
    // the noise away before cutting to a whole number.
    return std::isfinite(v) ? QString::number(qint64(std::floor(v + 1e-9))) + QLatin1String("%") : QStringLiteral("–");
}

QStringList SubtitleStyleSettings::availableFonts()
{
    return {QStringLiteral("Helvetica"), QStringLiteral("Helvetica Neue"), QStringLiteral("Arial"),
            QStringLiteral("Georgia"), QStringLiteral("Times New Roman"), QStringLiteral("Verdana"),
            QStringLiteral("Impact"), QStringLiteral("SF Pro")};
}

QStringList SubtitleStyleSettings::encodingOptions()
{
    return {QStringLiteral("Auto-detect"), QStringLiteral("UTF-8"), QStringLiteral("Windows-1250"),
            QStringLiteral("ISO-8859-2"), QStringLiteral("ISO-8859-1")};
}

QVariantList SubtitleStyleSettings::languages()
{
    // Each entry becomes a map with "code" and "name", the name written in the language itself.
    // The code is what setPreferredLanguage() takes, and "hr" is also the default there.
    const QList<QPair<const char *, QString>> list{
        {"hr", QStringLiteral("Hrvatski")}, {"en", QStringLiteral("English")}, {"de", QStringLiteral("Deutsch")},
        {"fr", QStringLiteral("Français")}, {"es", QStringLiteral("Español")}, {"it", QStringLiteral("Italiano")},
        {"sr", QStringLiteral("Srpski")},   {"bs", QStringLiteral("Bosanski")}};
    QVariantList out;
    for (const auto &[code, name] : list)
        out.append(QVariantMap{{QStringLiteral("code"), QString::fromLatin1(code)}, {QStringLiteral("name"), name}});
    return out;
}

void SubtitleStyleSettings::reset()
{
    if (!m_store)
        return;
    // Defaults are written as explicit values, not removed, so they must be kept in step with the
    // getters' fallbacks by hand. Each write is separate, and listeners may see changed() while
    // later keys still hold old values.
    m_store->setValue(QLatin1String(kAutoLoad), true);
    m_store->setValue(QLatin1String(kFolder), QString());
    m_store->setValue(QLatin1String(kLanguage), QStringLiteral("hr"));
    m_store->setValue(QLatin1String(kFont), QStringLiteral("Helvetica"));
    m_store->setValue(QLatin1String(kSize), 24.0);
    m_store->setValue(QLatin1String(kTextColor), QStringLiteral("#FFFFFF"));
    m_store->setValue(QLatin1String(kTransparent), false);
    // Storing 0.7 makes both opacity getters return 0.7 after a reset, including
    // backgroundOpacity(), whose own fallback is 0.5.
    m_store->setValue(QLatin1String(kOpacity), 0.7);
    m_store->setValue(QLatin1String(kEncoding), 0);
}

} // namespace kalvane
