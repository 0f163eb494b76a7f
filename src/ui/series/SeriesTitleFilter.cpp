/*
 * Supports searching series by title. The needle is trimmed and lower-cased, then looked up in a
 * cached list of lower-cased titles that runs parallel to the source manager's series. The cache
 * hangs on the manager as a child object, so everyone asking for the same manager shares it.
 */
#include "ui/series/SeriesTitleFilter.h"

#include "sources/SourceManager.h"

#include <QLocale>

namespace kalvane {

namespace seriesfilter {

QString trimSpacesAndTabs(const QString &text)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Returns positions in sourceRows, not the source rows themselves. With sourceRows 4, 0, 2 and
// matches in titles 4 and 2, the result is 0, 2. Source rows outside the title list are skipped.
QVector<int> matchingRows(const QVector<int> &sourceRows, const QVector<QString> &lowered, const QString &needle)
{
    QVector<int> out;
    const qsizetype n = sourceRows.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int src = sourceRows[i];
        if (src >= 0 && src < lowered.size() && lowered[src].contains(needle))
            out.append(int(i));
    }
    return out;
}

} // namespace seriesfilter

// Being a child of the manager is what lets of() find the index again and what deletes it along
// with the manager.
SeriesTitleIndex::SeriesTitleIndex(SourceManager *sources) : QObject(sources), m_sources(sources) {}

SeriesTitleIndex *SeriesTitleIndex::of(SourceManager *sources)
{
    if (!sources)
        return nullptr;
    if (auto *index = sources->findChild<SeriesTitleIndex *>(QString(), Qt::FindDirectChildrenOnly))
        return index;
    return new SeriesTitleIndex(sources);
}

QString SeriesTitleIndex::lower(const QString &text) const
{
    return QLocale().toLower(text);
}

const QVector<QString> &SeriesTitleIndex::titles()
{
    if (!m_sources) {
        m_originals.clear();
        m_lowered.clear();
        return m_lowered;
    }
    const QLocale locale;
    // Case rules differ between locales, as with the Turkish dotted and dotless i, so a change of
    // locale invalidates each lowered title.
    if (locale.name() != m_locale) {
        m_locale = locale.name();
        m_originals.clear();
        m_lowered.clear();
    }
    const QList<Series> &list = m_sources->series();
    const qsizetype n = list.size();
    // Both lists shrink together before the loop, which keeps them paired and makes every kept
    // position valid in the new series list.
    if (m_originals.size() > n) {
        m_originals.resize(n);
        m_lowered.resize(n);
    }
    // A title kept from the last read is the same string (shared), so this
    // costs a pointer comparison per series; a new list lowers what differs.
    const qsizetype kept = m_originals.size();
    for (qsizetype i = 0; i < kept; ++i) {
        const QString &title = list[i].title;
        if (!m_originals[i].isSharedWith(title) && m_originals[i] != title) {
            m_originals[i] = title;
            m_lowered[i] = locale.toLower(title);
        }
    }
    m_originals.reserve(n);
    m_lowered.reserve(n);
    for (qsizetype i = kept; i < n; ++i) {
        m_originals.append(list[i].title);
        m_lowered.append(locale.toLower(list[i].title));
    }
    return m_lowered;
}

} // namespace kalvane
