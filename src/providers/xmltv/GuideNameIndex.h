#pragma once

#include "model/Channel.h"
#include "providers/xmltv/ProgramTable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace kalvane {

// Finds the guide channel of a channel: by its own guide id, by its exact
// name, by a normalised name, and then by two fuzzy comparisons of names.
// Built once per published guide and never changed afterwards, so a copy may
// be read from any thread: the guide screen decides on a worker which
// channels have programmes with the same answers the rows and cards get.
class GuideNameIndex
{
public:
    GuideNameIndex() = default;
    GuideNameIndex(const ProgramTable &programs, const QHash<QString, QString> &channelMapping);

    // Guide channel (index into programs()) named by a channel's guide id;
    // -1 for none.
    int byGuideId(const QString &epgId) const;
    // Guide channel found from a channel's name; `key` is its normalised form.
    int byName(const QString &name, const QString &key) const;
    // The guide id first, then the name.
    int match(const Channel &channel) const;

    const ProgramTable &programs() const { return m_programs; }

    static QString normalizeChannelName(const QString &name);
    static QSet<QString> significantWords(const QString &name);

private:
    struct IndexedName
    {
        QString raw;
        QString normalized;
        QSet<QString> words;
    };

    // Points `name` at a guide channel unless it already names one with at
    // least as many programmes.
    void add(const QString &name, int guideChannel);
    // The guide channel a name points at, when it has programmes; -1 otherwise.
    int nonEmpty(const QString &name) const;
    qsizetype length(int guideChannel) const { return qsizetype(m_programs.records(guideChannel).size()); }

    ProgramTable m_programs;
    QHash<QString, int> m_byName;
    QSet<QString> m_allNames;
    QList<IndexedName> m_names; // of m_allNames, normalised once
};

} // namespace kalvane
