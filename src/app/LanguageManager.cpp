#include "app/LanguageManager.h"

#include "app/SettingsStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace kalvane {

namespace {
QPointer<LanguageManager> g_shared;
}

LanguageManager::LanguageManager(SettingsStore *store, QObject *parent)
    : QObject(parent)
{
    bool found = false;
    m_defaultTable = loadTable(QStringLiteral("en"), &found);
    m_table = m_defaultTable;
    QString code = QStringLiteral("en");
    if (store)
        code = store->stringValue(QStringLiteral("appLanguage")).value_or(code);
    setLanguage(code);
}

LanguageManager *LanguageManager::shared()
{
    if (!g_shared)
        g_shared = new LanguageManager(nullptr, nullptr);
    return g_shared;
}

void LanguageManager::setShared(LanguageManager *manager)
{
    g_shared = manager;
}

QStringList LanguageManager::availableLanguages()
{
    return {QStringLiteral("en"), QStringLiteral("hr")};
}

QHash<QString, QString> LanguageManager::loadTable(const QString &code, bool *found)
{
    QHash<QString, QString> table;
    *found = false;
    if (code.isEmpty() || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('.')))
        return table;
    QFile file(QStringLiteral(":/i18n/%1.json").arg(code));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    *found = true;
    return table;
}

void LanguageManager::setLanguage(const QString &code)
{
    m_current = code;
    emit currentLanguageChanged();
    bool found = false;
    QHash<QString, QString> table = loadTable(code, &found);
    // A code without a table falls back to the default localisation.
    m_table = found ? std::move(table) : m_defaultTable;
    ++m_revision;
    emit revisionChanged();
}

QString LanguageManager::localized(const QString &key) const
{
    return m_table.value(key, key);
}

QString LanguageManager::format(const QString &key, const QVariantList &args) const
{
    return fillPlaceholders(localized(key), args);
}

QString LanguageManager::fillPlaceholders(const QString &pattern, const QVariantList &args)
{
    QString out;
    out.reserve(pattern.size() + 16);
    int next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        if (pattern[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // %[n$][l|ll]d / %@ / %s / %i / %u / %f
        qsizetype j = i + 1;
        int position = -1;
        qsizetype digitsEnd = j;
        while (digitsEnd < pattern.size() && pattern[digitsEnd].isDigit())
            ++digitsEnd;
        if (digitsEnd > j && digitsEnd < pattern.size() && pattern[digitsEnd] == QLatin1Char('$')) {
            position = pattern.mid(j, digitsEnd - j).toInt() - 1;
            j = digitsEnd + 1;
        }
        while (j < pattern.size() && (pattern[j] == QLatin1Char('l') || pattern[j] == QLatin1Char('h')))
            ++j;
        if (j >= pattern.size()) {
            out += pattern.mid(i);
            break;
        }
        const QChar conv = pattern[j];
        if (QStringLiteral("d@siuf").contains(conv)) {
            const int index = position >= 0 ? position : next++;
            const QVariant arg = index >= 0 && index < args.size() ? args[index] : QVariant();
            if (conv == QLatin1Char('f'))
                out += QString::number(arg.toDouble(), 'f', 6);
            else
                out += arg.toString();
            i = j;
        } else {
            out += c;
        }
    }
    return out;
}

QString L(const QString &key)
{
    return LanguageManager::shared()->localized(key);
}

} // namespace kalvane
