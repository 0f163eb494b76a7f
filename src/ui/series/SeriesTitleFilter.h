#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

namespace kalvane {

class SourceManager;

namespace seriesfilter {

// The search text without the spaces and tabs at either end (other
// whitespace is part of what the user typed).
QString trimSpacesAndTabs(const QString &text);

// Rows (indices into `sourceRows`) whose lower-cased title holds `needle`,
// in order. `lowered` is indexed by source row; `needle` is lower-cased
// already and not empty.
QVector<int> matchingRows(const QVector<int> &sourceRows, const QVector<QString> &lowered, const QString &needle);

} // namespace seriesfilter

// The titles of the source manager's series lower-cased in the current
// locale, one per series. Shared by every carousel over that manager (one
// is built per search keystroke) and brought up to date when read: only
// titles that are new or changed are lowered again.
class SeriesTitleIndex : public QObject
{
    Q_OBJECT
public:
    // The index of `sources`, made on first use and owned by it.
    static SeriesTitleIndex *of(SourceManager *sources);

    const QVector<QString> &titles();
    // `text` lower-cased like the titles.
    QString lower(const QString &text) const;

private:
    explicit SeriesTitleIndex(SourceManager *sources);

    QPointer<SourceManager> m_sources;
    QString m_locale;
    QVector<QString> m_originals;
    QVector<QString> m_lowered;
};

} // namespace kalvane
