#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QVariantList>

namespace kalvane {

class SettingsStore;

// Looks dotted keys up in the string table of the current language; the key
// itself is the fallback. `revision` changes on every language change so that
// QML bindings that read it re-evaluate.
class LanguageManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentLanguage READ currentLanguage NOTIFY currentLanguageChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    // Reads "appLanguage" (default "en") from `store` when one is given.
    explicit LanguageManager(SettingsStore *store = nullptr, QObject *parent = nullptr);

    // The process-wide instance; one with "en" is made on first use when none was set.
    static LanguageManager *shared();
    static void setShared(LanguageManager *manager);

    QString currentLanguage() const { return m_current; }
    int revision() const { return m_revision; }

    // Language codes that ship a string table.
    static QStringList availableLanguages();

    // The locale dates and numbers are written in: the system's when it
    // speaks the interface language, else that language's usual one. The
    // shared manager makes it the process default, so QLocale() follows it.
    QLocale locale() const;
    static QLocale localeFor(const QString &language, const QLocale &system);

    Q_INVOKABLE void setLanguage(const QString &code);
    Q_INVOKABLE QString localized(const QString &key) const;
    // Looks `key` up and fills its printf-style placeholders (%d, %@, %s, %ld,
    // %1$d ...) with `args` in order.
    Q_INVOKABLE QString format(const QString &key, const QVariantList &args) const;

    // Like format(key, {count}), but a key whose table entry holds plural forms
    // ({"one": …, "few": …, "other": …}) uses the form the current language
    // takes for `count`.
    Q_INVOKABLE QString formatCount(const QString &key, qint64 count) const;

    // Fills printf-style placeholders of `pattern`; never interprets anything else.
    static QString fillPlaceholders(const QString &pattern, const QVariantList &args);
    // "one", "few" or "other": the plural form `language` uses for `count`.
    static QString pluralCategory(const QString &language, qint64 count);

signals:
    void currentLanguageChanged();
    void revisionChanged();

private:
    struct Table {
        QHash<QString, QString> texts;
        // Plural forms by key, then by category; texts holds the "other" form.
        QHash<QString, QHash<QString, QString>> plurals;
    };
    static Table loadTable(const QString &code, bool *found);

    void applyDefaultLocale() const;

    QString m_current = QStringLiteral("en");
    // Errors made on worker threads look texts up too.
    mutable QReadWriteLock m_lock;
    Table m_table;
    Table m_defaultTable;
    int m_revision = 0;
};

// Shorthand for LanguageManager::shared()->localized(key).
QString L(const QString &key);
// Shorthand for LanguageManager::shared()->format(key, args).
QString L(const QString &key, const QVariantList &args);

} // namespace kalvane
