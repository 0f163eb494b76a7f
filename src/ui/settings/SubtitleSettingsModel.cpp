/*
 * Presents the subtitle settings to the screen without keeping copies: getters read the store on
 * each call and supply a default when a key is absent, and setters write through to it. A write
 * does not signal by itself; the store's valueChanged comes back and is passed on as changed() for
 * the keys watched here. A language change raises the same signal, because the labels are built
 * from translated text on demand. Without a store the getters give their defaults and writes are
 * dropped.
 */
#include "SubtitleSettingsModel.h"

#include "app/ColorHex.h"
#include "app/LanguageManager.h"
#include "app/SettingsStore.h"
#include "ui/app/AppServices.h"
#include "subtitles/SubtitleStyleSettings.h"

#include <QDir>
#include <QStandardPaths>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace kalvane {

namespace {
// A key added here must also go into watchedKeys, or the screen will not refresh when it changes.
const QString kAutoLoad = QStringLiteral("subtitleAutoLoad");
const QString kFolder = QStringLiteral("globalSubtitleDirectory");
const QString kLanguage = QStringLiteral("preferredSubtitleLanguage");
const QString kFont = QStringLiteral("subtitleFontName");
const QString kSize = QStringLiteral("subtitleFontSize");
const QString kTextColor = QStringLiteral("subtitleTextColorHex");
const QString kTransparent = QStringLiteral("subtitleBackgroundTransparent");
const QString kBackground = QStringLiteral("subtitleBackgroundColorHex");
const QString kOpacity = QStringLiteral("subtitleBackgroundOpacity");
const QString kEncoding = QStringLiteral("subtitleEncodingIndex");

const QStringList &watchedKeys()
{
    // Built once, on the first call, then shared by all instances.
    static const QStringList keys{kAutoLoad, kFolder,     kLanguage, kFont,    kSize,
                                  kTextColor, kTransparent, kBackground, kOpacity, kEncoding};
    return keys;
}

// The position in this table is the number that gets stored, so reordering or removing an entry
// changes the meaning of saved settings. The texts also end the translation keys made by
// encodingKey.
const char *const encodingKeys[] = {"auto", "utf8", "utf8bom", "win1250", "iso88591", "iso88592", "macroman", "ascii"};
constexpr int encodingCount = int(sizeof(encodingKeys) / sizeof(encodingKeys[0]));

// A size or opacity that is no finite number: NaN shows the default, an
// infinity the nearer end of the slider.
double finiteOr(double v, double fallback, double low, double high)
{
    // Only NaN and the infinities are replaced. With the font limits 12 and 48, plus infinity
    // gives 48, but a finite 60 passes unchanged.
    if (std::isnan(v))
        return fallback;
    if (std::isinf(v))
        return v > 0 ? high : low;
    return v;
}

// Cuts to a whole number, ignoring the binary noise of values like 0.7 * 100.
qint64 cut(double v) { return qint64(std::floor(v + 1e-9)); }
} // namespace

SubtitleSettingsModel::SubtitleSettingsModel(QObject *parent)
    : SubtitleSettingsModel(AppServices::instance()->settingsStore(), AppServices::instance()->subtitleStyle(),
                            AppServices::instance()->languageManager(), parent)
{
}

// The style settings parameter is unnamed and unused. A null store is accepted, and a null
// language is replaced by the shared one.
SubtitleSettingsModel::SubtitleSettingsModel(SettingsStore *store, SubtitleStyleSettings *,
                                             LanguageManager *language, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_language(language ? language : LanguageManager::shared())
{
    if (store)
        connect(store, &SettingsStore::valueChanged, this, [this](const QString &key) {
            // The store reports changes to other settings too; the filter spares the bindings
            // needless updates.
            if (watchedKeys().contains(key))
                emit changed();
        });
    // No stored value changes here, but the translated labels do, so everything is announced
    // again.
    if (m_language)
        connect(m_language, &LanguageManager::revisionChanged, this, &SubtitleSettingsModel::changed);
}

QString SubtitleSettingsModel::text(const QString &key) const
{
    return m_language ? m_language->localized(key) : key;
}

void SubtitleSettingsModel::write(const QString &key, const QVariant &value)
{
    // Does nothing without a store. There is no signal here, since the store's own notice brings
    // the refresh.
    if (m_store)
        m_store->setValue(key, value);
}

bool SubtitleSettingsModel::autoLoad() const
{
    // Automatic loading counts as on until a choice is stored.
    return m_store ? m_store->boolValue(kAutoLoad).value_or(true) : true;
}

void SubtitleSettingsModel::setAutoLoad(bool on) { write(kAutoLoad, on); }

QString SubtitleSettingsModel::globalSubtitleDirectory() const
{
    // An empty string means that no folder is chosen; folderText and folderCaption test for it.
    return m_store ? m_store->stringValue(kFolder).value_or(QString()) : QString();
}

QString SubtitleSettingsModel::preferredLanguage() const
{
    return m_store ? m_store->stringValue(kLanguage).value_or(QStringLiteral("hr")) : QStringLiteral("hr");
}

void SubtitleSettingsModel::setPreferredLanguage(const QString &code) { write(kLanguage, code); }

int SubtitleSettingsModel::preferredLanguageIndex() const
{
    const QVariantList list = languages();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).toMap().value(QStringLiteral("code")).toString() == preferredLanguage())
            return i;
    // The stored code is not in the list, so no row is selected.
    return -1;
}

QString SubtitleSettingsModel::fontName() const
{
    return m_store ? m_store->stringValue(kFont).value_or(QStringLiteral("Helvetica")) : QStringLiteral("Helvetica");
}

void SubtitleSettingsModel::setFontName(const QString &name) { write(kFont, name); }

// Gives -1 for a stored font outside the list; fontName still returns that name.
int SubtitleSettingsModel::fontIndex() const { return int(availableFonts().indexOf(fontName())); }

double SubtitleSettingsModel::fontSize() const
{
    const double v = m_store ? m_store->doubleValue(kSize).value_or(defaultFontSize) : defaultFontSize;
    return finiteOr(v, defaultFontSize, 12, 48);
}

// Compares with the size as read, defaults included: choosing the default size while nothing is
// stored writes nothing. NaN and infinities are refused, so they do not reach the store from here.
void SubtitleSettingsModel::setFontSize(double size)
{
    if (std::isfinite(size) && size != fontSize())
        write(kSize, size);
}

QString SubtitleSettingsModel::textColorHex() const
{
    return m_store ? m_store->stringValue(kTextColor).value_or(QStringLiteral("#FFFFFF")) : QStringLiteral("#FFFFFF");
}

QColor SubtitleSettingsModel::textColor() const { return colorFromHex(textColorHex()); }

void SubtitleSettingsModel::setTextColor(const QColor &color)
{
    QColor opaque = color;
    opaque.setAlpha(255); // the colour dialog offers no opacity
    write(kTextColor, colorToHex(opaque));
}

void SubtitleSettingsModel::resetTextColor() { write(kTextColor, QStringLiteral("#FFFFFF")); }

// Kept apart from the colour and opacity, so switching transparency on and off loses neither.
bool SubtitleSettingsModel::backgroundTransparent() const
{
    return m_store ? m_store->boolValue(kTransparent).value_or(false) : false;
}

void SubtitleSettingsModel::setBackgroundTransparent(bool on) { write(kTransparent, on); }

QString SubtitleSettingsModel::backgroundColorHex() const
{
    return m_store ? m_store->stringValue(kBackground).value_or(QStringLiteral("#000000B2"))
                   : QStringLiteral("#000000B2");
}

QColor SubtitleSettingsModel::backgroundColor() const { return colorFromHex(backgroundColorHex()); }

void SubtitleSettingsModel::setBackgroundColor(const QColor &color)
{
    QColor opaque = color;
    // The opacity has a key of its own, so the picked colour is stored without one.
    opaque.setAlpha(255);
    write(kBackground, colorToHex(opaque));
}

double SubtitleSettingsModel::backgroundOpacity() const
{
    const double v = m_store ? m_store->doubleValue(kOpacity).value_or(defaultOpacity) : defaultOpacity;
    // The limits 0.1 and 1.0 stand in for infinities only; other stored values are returned as
    // they are.
    return finiteOr(v, defaultOpacity, 0.1, 1.0);
}

void SubtitleSettingsModel::setBackgroundOpacity(double value)
{
    // Compared with a tolerance because slider steps carry rounding noise: 0.1 + 0.2 differs from
    // 0.3 by less than 1e-16 and is not written again.
    if (std::isfinite(value) && std::abs(value - backgroundOpacity()) > 1e-9)
        write(kOpacity, value);
}

int SubtitleSettingsModel::encodingIndex() const
{
    const qint64 v = m_store ? m_store->intValue(kEncoding).value_or(0) : 0;
    // Clamped while still 64 bits wide, as narrowing first could turn a huge number into a
    // valid-looking index. With eight entries, a stored 99 reads as 7 and -3 as 0.
    return int(std::clamp<qint64>(v, 0, encodingCount - 1));
}

void SubtitleSettingsModel::setEncodingIndex(int index)
{
    // An index outside the table is ignored here, not clamped as in the getter.
    if (index >= 0 && index < encodingCount && index != encodingIndex())
        write(kEncoding, index);
}

QString SubtitleSettingsModel::autoLoadText() const
{
    return text(autoLoad() ? QStringLiteral("general.enabled") : QStringLiteral("general.disabled"));
}

QString SubtitleSettingsModel::folderText() const
{
    return text(globalSubtitleDirectory().isEmpty() ? QStringLiteral("player.not_set") : QStringLiteral("general.set"));
}

QString SubtitleSettingsModel::folderCaption() const
{
    const QString folder = globalSubtitleDirectory();
    // Empty without a folder, so the caption does not appear with nothing after it.
    return folder.isEmpty() ? QString() : text(QStringLiteral("subtitles.current_dir")) + QLatin1Char(' ') + folder;
}

QString SubtitleSettingsModel::fontSizeText() const { return fontSizeLabel() + QStringLiteral(" pt"); }

// The cast drops the fraction instead of rounding: 18.9 shows as 18.
QString SubtitleSettingsModel::fontSizeLabel() const { return QString::number(qint64(fontSize())); }

QString SubtitleSettingsModel::backgroundText() const
{
    return text(backgroundTransparent() ? QStringLiteral("subtitles.transparent") : QStringLiteral("subtitles.solid"));
}

QString SubtitleSettingsModel::opacityText() const
{
    // Rounds to the nearest whole percent, unlike opacityLabel, which cuts: 0.576 gives 58% here
    // and 57% there.
    return QString::number(backgroundOpacity() * 100, 'f', 0) + QLatin1Char('%');
}

QString SubtitleSettingsModel::opacityLabel() const
{
    // The product 0.29 * 100 comes out just below 29; the small allowance in cut() makes it 29 and
    // not 28.
    return QString::number(cut(backgroundOpacity() * 100)) + QLatin1Char('%');
}

QString SubtitleSettingsModel::encodingKey(int index)
{
    // Any index outside the table is treated as the first entry, so the table is not read past its
    // ends.
    if (index < 0 || index >= encodingCount)
        index = 0;
    return QStringLiteral("subtitle.encoding.") + QLatin1String(encodingKeys[index]);
}

// Pairs of name and description in table order, so a position in the result is also an encoding
// index. Without a language the keys themselves are returned.
QList<QPair<QString, QString>> SubtitleSettingsModel::encodingOptions(const LanguageManager *language)
{
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < encodingCount; ++i) {
        const QString key = encodingKey(i);
        // For example "subtitle.encoding.utf8" has its description under
        // "subtitle.encoding.utf8_desc".
        const QString descKey = key + QStringLiteral("_desc");
        out.append({language ? language->localized(key) : key, language ? language->localized(descKey) : descKey});
    }
    return out;
}

QString SubtitleSettingsModel::encodingDescription() const
{
    // encodingIndex() is clamped to the table, and the options have one entry for each table row,
    // so at() stays within the list.
    return encodingOptions(m_language).at(encodingIndex()).second;
}

QStringList SubtitleSettingsModel::encodingNames() const
{
    QStringList out;
    for (const auto &option : encodingOptions(m_language))
        out << option.first;
    return out;
}

// fontIndex counts positions in this list, but the store holds the name, so reordering keeps the
// user's choice. The default, Helvetica, has to stay in it to be selectable.
QStringList SubtitleSettingsModel::availableFonts()
{
    return {QStringLiteral("Helvetica"),       QStringLiteral("Helvetica Neue"), QStringLiteral("Arial"),
            QStringLiteral("Arial Rounded MT Bold"), QStringLiteral("Georgia"), QStringLiteral("Times New Roman"),
            QStringLiteral("Courier New"),     QStringLiteral("Verdana"),        QStringLiteral("Tahoma"),
            QStringLiteral("Trebuchet MS"),    QStringLiteral("Impact"),         QStringLiteral("Comic Sans MS"),
            QStringLiteral("SF Pro"),          QStringLiteral("SF Pro Rounded"), QStringLiteral("SF Mono")};
}

QVariantList SubtitleSettingsModel::languages() { return SubtitleStyleSettings::languages(); }

QUrl SubtitleSettingsModel::moviesFolder()
{
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // An empty URL tells the caller there is no usable movies folder.
    return !movies.isEmpty() && QDir(movies).exists() ? QUrl::fromLocalFile(movies) : QUrl();
}

QString SubtitleSettingsModel::backgroundDescription() const
{
    if (backgroundTransparent())
        return text(QStringLiteral("subtitle.transparent"));
    // Uses the same cut percentage as opacityLabel, so the two agree.
    return backgroundColorHex() + QStringLiteral(" (") + QString::number(cut(backgroundOpacity() * 100))
        + QStringLiteral("%)");
}

QString SubtitleSettingsModel::previewText() const
{
    if (!m_language)
        return {};
    // The order of the arguments has to match the placeholders of the translated string. The size
    // is cut to a whole number as in fontSizeLabel.
    return m_language->format(QStringLiteral("subtitle.preview_info"),
                              {fontName(), qint64(fontSize()), textColorHex(), backgroundDescription(),
                               encodingOptions(m_language).at(encodingIndex()).first, autoLoadText()});
}

void SubtitleSettingsModel::setGlobalSubtitleDirectoryUrl(const QUrl &url)
{
    // A URL that is not a local file is ignored and the earlier folder stays.
    if (url.isLocalFile())
        write(kFolder, url.toLocalFile());
}

// Stores an empty text instead of removing the key; the getter reads both alike.
void SubtitleSettingsModel::clearGlobalSubtitleDirectory() { write(kFolder, QString()); }

// Writes the defaults directly, not through the setters, which skip a value equal to the one
// shown: each default is thus stored even if its key was absent. The values must match the
// fallbacks in the getters. The preferred language is left as it is.
void SubtitleSettingsModel::resetSubtitleSettings()
{
    write(kFont, QStringLiteral("Helvetica"));
    write(kSize, defaultFontSize);
    write(kTextColor, QStringLiteral("#FFFFFF"));
    write(kBackground, QStringLiteral("#000000B2"));
    write(kTransparent, false);
    write(kOpacity, defaultOpacity);
    write(kAutoLoad, true);
    write(kEncoding, 0);
    write(kFolder, QString());
}

} // namespace kalvane
