/*
 * Keeps the interface texts of one language in memory, looks them up by key and fills in arguments
 * and plural forms. A language change loads that code's JSON tables from the resources and swaps
 * them in under a write lock, while lookups take the read lock. If the manager is the shared one,
 * the change also reaches the process default locale and the translators for Qt's own texts.
 * Signals go out after the lock is released, so slots may look texts up at once.
 */
#include "app/LanguageManager.h"

#include "app/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTranslator>

namespace kalvane {

namespace {
// Clears itself when the installed manager is destroyed, so shared() then falls back to the
// built-in one.
QPointer<LanguageManager> g_shared;
// The one shared() makes when none is installed. It lives as long as the
// process, also while another is installed (callers may still hold it), and is
// the one shared() gives again once that one is taken away.
LanguageManager *g_builtIn = nullptr;

// Qt's own texts (file and colour dialogs, standard buttons, context menus)
// come from the system's Qt catalogues, not from our tables.
QMutex g_qtTranslatorLock;
QTranslator *g_qtTranslator = nullptr;
QString g_qtTranslatorLanguage;

// The few labels of Qt Quick's own file and colour dialogs that Qt's
// catalogues leave out, from our tables.
class QuickDialogTexts final : public QTranslator
{
public:
    // No file is loaded into this translator, so the base class would report it empty and Qt would
    // send no language change event on installing it.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        static const struct { const char *context, *source, *key; } texts[] = {
            {"FileDialog", "File name", "dialog.file_name"},
            {"FileDialog", "Filter", "dialog.filter"},
            {"ColorDialog", "Color", "dialog.colour"},
        };
        if (!context || !source)
            return {};
        for (const auto &t : texts)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(source, t.source) == 0)
                return LanguageManager::shared()->localized(QString::fromLatin1(t.key));
        // A null string makes Qt go on to the translators installed earlier.
        return {};
    }
};
QuickDialogTexts *g_dialogTexts = nullptr;

void applyQtTranslations(const QString &language)
{
    // Installing a translator sends events to the application object, so
    // only its own thread does it.
    QCoreApplication *app = QCoreApplication::instance();
    // Leaving before the language is recorded lets a later call on the application's thread still
    // do the work.
    if (!app || QThread::currentThread() != app->thread())
        return;
    QMutexLocker lock(&g_qtTranslatorLock);
    if (language == g_qtTranslatorLanguage)
        return;
    g_qtTranslatorLanguage = language;
    if (g_qtTranslator) {
        QCoreApplication::removeTranslator(g_qtTranslator);
        delete g_qtTranslator;
        g_qtTranslator = nullptr;
    }
    if (g_dialogTexts) {
        QCoreApplication::removeTranslator(g_dialogTexts);
        delete g_dialogTexts;
        g_dialogTexts = nullptr;
    }
    // English is what Qt's sources say; a language without Qt catalogues
    // installed shows Qt's English texts, as before.
    if (language == QLatin1String("en") || !LanguageManager::availableLanguages().contains(language))
        return;
    auto *translator = new QTranslator;
    // "qt_<lang>" pulls in qtbase, qtdeclarative, qtmultimedia and the rest.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Falls back to the qtbase catalogue alone where the combined one cannot be loaded.
    if (translator->load(QStringLiteral("qt_") + language, dir)
        || translator->load(QStringLiteral("qtbase_") + language, dir)) {
        g_qtTranslator = translator;
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
    // Installed last, so asked first.
    g_dialogTexts = new QuickDialogTexts;
    QCoreApplication::installTranslator(g_dialogTexts);
}
}

LanguageManager::LanguageManager(SettingsStore *store, QObject *parent)
    : QObject(parent)
{
    bool found = false;
    // Loaded before setLanguage() runs, which falls back to this table for a code that has none.
    m_defaultTable = loadTable(QStringLiteral("en"), &found);
    m_table = m_defaultTable;
    QString code = QStringLiteral("en");
    if (store)
        code = store->stringValue(QStringLiteral("appLanguage")).value_or(code);
    // This object is not the shared one yet, so the default locale and Qt's translators stay as
    // they are until it is installed.
    setLanguage(code);
}

LanguageManager *LanguageManager::shared()
{
    if (LanguageManager *installed = g_shared)
        return installed;
    // Errors made on a worker can be the first to ask: the instance made
    // then belongs to the main thread all the same.
    static QMutex creating;
    QMutexLocker lock(&creating);
    // Checked again under the mutex, since another thread may have made the instance while this
    // one waited.
    if (!g_shared) {
        if (!g_builtIn) {
            g_builtIn = new LanguageManager(nullptr, nullptr);
            if (QCoreApplication *app = QCoreApplication::instance(); app && g_builtIn->thread() != app->thread())
                g_builtIn->moveToThread(app->thread());
        }
        // Needed each time the built-in one takes over, because the manager before it may have
        // left another locale behind.
        g_builtIn->applyDefaultLocale();
        g_shared = g_builtIn;
    }
    return g_shared;
}

void LanguageManager::setShared(LanguageManager *manager)
{
    g_shared = manager;
    if (manager)
        manager->applyDefaultLocale();
}

QLocale LanguageManager::localeFor(const QString &language, const QLocale &system)
{
    // With "en", a system set to en_US keeps en_US, while a German system gets en_GB. Codes other
    // than "hr" are treated as English here.
    const QLocale wanted(language == QLatin1String("hr") ? QStringLiteral("hr_HR") : QStringLiteral("en_GB"));
    return system.language() == wanted.language() ? system : wanted;
}

QLocale LanguageManager::locale() const
{
    QReadLocker lock(&m_lock);
    return localeFor(m_current, QLocale::system());
}

void LanguageManager::applyDefaultLocale() const
{
    QLocale::setDefault(locale());
    QString language;
    {
        // Copied out so that the lock is free while translators are installed: that sends events,
        // and their handlers may look texts up.
        QReadLocker lock(&m_lock);
        language = m_current;
    }
    applyQtTranslations(language);
}

QStringList LanguageManager::availableLanguages()
{
    return {QStringLiteral("en"), QStringLiteral("hr")};
}

LanguageManager::Table LanguageManager::loadTable(const QString &code, bool *found)
{
    Table table;
    *found = false;
    // Slashes and dots are refused so that the code stays a single folder name under :/i18n.
    if (code.isEmpty() || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('.')))
        return table;
    // Each area keeps its own table file; a key defined twice keeps the first file's text.
    QDir dir(QStringLiteral(":/i18n/%1").arg(code));
    // Sorting by name fixes which file counts as the first when two define the same key.
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return table;
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (table.texts.contains(it.key()))
                continue;
            if (it.value().isString()) {
                table.texts.insert(it.key(), it.value().toString());
            } else if (it.value().isObject()) {
                const QJsonObject forms = it.value().toObject();
                // Without an "other" text there is no form to fall back on, so the entry is passed
                // over and a later file may still supply the key.
                if (!forms.value(QStringLiteral("other")).isString())
                    continue;
                QHash<QString, QString> byCategory;
                for (auto f = forms.begin(); f != forms.end(); ++f)
                    if (f.value().isString())
                        byCategory.insert(f.key(), f.value().toString());
                // The "other" form doubles as the plain text, so localized() and format() also
                // work for plural keys.
                table.texts.insert(it.key(), byCategory.value(QStringLiteral("other")));
                table.plurals.insert(it.key(), byCategory);
            }
        }
    }
    *found = true;
    return table;
}

void LanguageManager::setLanguage(const QString &code)
{
    bool found = false;
    Table table = loadTable(code, &found);
    {
        QWriteLocker lock(&m_lock);
        // An unknown code is kept as given, so currentLanguage() returns it even while the default
        // table is in use.
        m_current = code;
        // A code without a table falls back to the default localisation.
        m_table = found ? std::move(table) : m_defaultTable;
    }
    if (g_shared == this)
        applyDefaultLocale();
    // Slots connected directly to this signal see the new table but still the old revision;
    // bindings that read the revision follow with the second signal.
    emit currentLanguageChanged();
    ++m_revision;
    emit revisionChanged();
}

QString LanguageManager::localized(const QString &key) const
{
    QReadLocker lock(&m_lock);
    return m_table.texts.value(key, key);
}

QString LanguageManager::formatCount(const QString &key, qint64 count) const
{
    QString pattern;
    {
        // The lock ends with this block because format() below locks again, and a nested read lock
        // can deadlock when a writer is waiting in between.
        QReadLocker lock(&m_lock);
        const auto forms = m_table.plurals.constFind(key);
        if (forms != m_table.plurals.cend())
            pattern = forms->value(pluralCategory(m_current, count), forms->value(QStringLiteral("other")));
    }
    if (pattern.isNull())
        return format(key, {count});
    return fillPlaceholders(pattern, {count});
}

// Works on the magnitude, so -1 counts like 1. For "hr" the last digit decides unless the number
// ends in 11 to 14: 21 gives "one" and 23 "few", but 11 and 13 give "other".
QString LanguageManager::pluralCategory(const QString &language, qint64 count)
{
    const qint64 n = count < 0 ? -count : count;
    if (language == QLatin1String("hr")) {
        const qint64 tens = n % 100, units = n % 10;
        if (units == 1 && tens != 11)
            return QStringLiteral("one");
        if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
            return QStringLiteral("few");
        return QStringLiteral("other");
    }
    return n == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

QString LanguageManager::format(const QString &key, const QVariantList &args) const
{
    return fillPlaceholders(localized(key), args);
}

// Scans the pattern once, left to right, so text that comes from an argument is not searched for
// placeholders. Example: "%1$05d" with -42 has position 0, flag "0" and width 5; "-42" is two
// short, and the zeros go in after the sign, giving "-0042".
QString LanguageManager::fillPlaceholders(const QString &pattern, const QVariantList &args)
{
    // %[n$][flags][width][.precision][length]conversion; conversions d i u x X
    // o c f e g s @ take the next argument (or the n-th), %% is a percent sign.
    // Anything else is copied as it stands.
    static const QString conversions = QStringLiteral("diuxXocfeEgGs@");
    QString out;
    out.reserve(pattern.size() + 16);
    int next = 0;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out += c;
            continue;
        }
        if (pattern[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        auto digits = [&](qsizetype from) {
            qsizetype k = from;
            while (k < n && pattern[k].isDigit() && pattern[k].unicode() < 0x80)
                ++k;
            return k;
        };
        int position = -1;
        qsizetype end = digits(j);
        if (end > j && end < n && pattern[end] == QLatin1Char('$')) {
            // Positions count from 1 in the pattern and from 0 in args. A numbered placeholder
            // does not advance `next`.
            position = pattern.mid(j, end - j).toInt() - 1;
            j = end + 1;
        }
        QString flags;
        // A space is a flag too, so "5% off" contains the conversion "% o"; a literal percent sign
        // there has to be written as %%.
        while (j < n && QStringLiteral("-+ 0#'").contains(pattern[j]))
            flags += pattern[j++];
        end = digits(j);
        const int width = end > j ? pattern.mid(j, end - j).toInt() : 0;
        j = end;
        int precision = -1;
        if (j < n && pattern[j] == QLatin1Char('.')) {
            end = digits(j + 1);
            // A dot without digits gives precision 0, as in printf.
            precision = pattern.mid(j + 1, end - j - 1).toInt();
            j = end;
        }
        // Length modifiers are only skipped: d, i, u, x, X and o read 64 bits whatever the pattern
        // says.
        while (j < n && QStringLiteral("hlqLzjt").contains(pattern[j]))
            ++j;
        // Only the percent sign is copied here and the scan goes on right behind it, so the rest
        // comes out as ordinary text and no argument is used up. The two limits bound how much
        // padding and how many digits a pattern can ask for.
        if (j >= n || !conversions.contains(pattern[j]) || width > 256 || precision > 64) {
            out += c;
            continue;
        }
        const QChar conv = pattern[j];
        const int index = position >= 0 ? position : next++;
        // Beyond the end of args the text stays empty, though a width still pads it.
        const QVariant arg = index >= 0 && index < args.size() ? args[index] : QVariant();
        QString text;
        if (!arg.isValid())
            ; // a missing argument shows nothing
        else switch (conv.unicode()) {
        case 'd': case 'i':
            text = QString::number(arg.toLongLong());
            if (flags.contains(QLatin1Char('+')) && arg.toLongLong() >= 0)
                text.prepend(QLatin1Char('+'));
            break;
        case 'u': text = QString::number(arg.toULongLong()); break;
        case 'x': text = QString::number(arg.toULongLong(), 16); break;
        case 'X': text = QString::number(arg.toULongLong(), 16).toUpper(); break;
        case 'o': text = QString::number(arg.toULongLong(), 8); break;
        case 'c': text = QString(QChar(char16_t(arg.toUInt()))); break;
        case 'f': case 'e': case 'E': case 'g': case 'G':
            // QString::number ignores the default locale, so the decimal sign is a point in every
            // language.
            text = QString::number(arg.toDouble(), char(conv.unicode()), precision >= 0 ? precision : 6);
            break;
        default: // s, @
            text = arg.toString();
            if (precision >= 0)
                text.truncate(precision);
            break;
        }
        if (text.size() < width) {
            const bool left = flags.contains(QLatin1Char('-'));
            const bool zero = !left && flags.contains(QLatin1Char('0')) && QStringLiteral("diuxXofeEgG").contains(conv);
            const QString pad(width - text.size(), zero ? QLatin1Char('0') : QLatin1Char(' '));
            if (left)
                text += pad;
            else if (zero && (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))))
                text.insert(1, pad);
            else
                text.prepend(pad);
        }
        out += text;
        // Stops on the conversion letter; the loop's own step moves past it.
        i = j;
    }
    return out;
}

QString L(const QString &key)
{
    return LanguageManager::shared()->localized(key);
}

QString L(const QString &key, const QVariantList &args)
{
    return LanguageManager::shared()->format(key, args);
}

} // namespace kalvane
