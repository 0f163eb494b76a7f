/*
 * Matches the playing title to a movie in the catalogue and hands its facts and the playback
 * position to QML. setTitle() stores the title and rematch() looks it up in a hash from title to
 * row, which is built when first needed, extended as rows are appended and marked stale on a model
 * reset. The match is kept as a copy of the movie, while genres and plot are read from the
 * enrichment lookup at each call. Title and facts are announced by changed(), the position by
 * playbackChanged().
 */
#include "ui/sidebar/MovieContextModel.h"

#include "sources/EnrichmentLookup.h"
#include "sources/SourceManager.h"
#include "ui/main/InfoPanelFacts.h"
#include "ui/sidebar/PlaybackBar.h"

namespace kalvane {

MovieContextModel::MovieContextModel(SourceManager *sources, EnrichmentLookup *enrichment, QObject *parent)
    : QObject(parent), m_sources(sources), m_enrichment(enrichment)
{
    if (m_sources) {
        connect(m_sources->moviesModel(), &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    // The index stays stale only while no title is set; the rebuild that comes
                    // with the next title reads these rows too.
                    if (m_indexStale)
                        return;
                    const auto &list = m_sources->movies();
                    for (int i = first; i <= last && i < list.size(); ++i)
                        if (!m_rowByTitle.contains(list[i].title))
                            m_rowByTitle.insert(list[i].title, i);
                    // A match already made stands, since the hash keeps the first row of a title.
                    // Only a title still without a movie is looked up again.
                    if (m_title && !m_movie && m_rowByTitle.contains(*m_title))
                        rematch();
                });
        connect(m_sources->moviesModel(), &QAbstractItemModel::modelReset, this, [this] {
            m_indexStale = true;
            rematch();
        });
        // Favourite flags change in place; the facts shown do not.
    }
    if (m_enrichment) {
        connect(m_enrichment, &EnrichmentLookup::entryChanged, this, [this](const QString &streamId) {
            // A movie without a stream id equals no id here, so it causes no signal.
            if (m_movie && m_movie->streamId == streamId)
                emit changed();
        });
        connect(m_enrichment, &EnrichmentLookup::cleared, this, &MovieContextModel::changed);
    }
}

void MovieContextModel::rebuildIndex()
{
    m_rowByTitle.clear();
    if (m_sources) {
        const auto &list = m_sources->movies();
        m_rowByTitle.reserve(list.size());
        for (int i = 0; i < list.size(); ++i)
            if (!m_rowByTitle.contains(list[i].title))
                m_rowByTitle.insert(list[i].title, i);
    }
    m_indexStale = false;
}

void MovieContextModel::setTitle(const std::optional<QString> &title)
{
    if (title == m_title)
        return;
    m_title = title;
    rematch();
}

void MovieContextModel::rematch()
{
    std::optional<Movie> found;
    if (m_title && m_sources) {
        if (m_indexStale)
            rebuildIndex();
        const auto it = m_rowByTitle.constFind(*m_title);
        // A row past the end of the list counts as no match.
        if (it != m_rowByTitle.constEnd() && *it < m_sources->movies().size())
            found = m_sources->movies()[*it];
    }
    m_movie = found;
    // Emitted without a match too, because title() then falls back to the title that was set.
    emit changed();
}

void MovieContextModel::setPlayback(bool isVOD, double position)
{
    if (isVOD == m_isVOD && position == m_position)
        return;
    m_isVOD = isVOD;
    m_position = position;
    emit playbackChanged();
}

QString MovieContextModel::title() const
{
    if (m_movie)
        return m_movie->title;
    return m_title.value_or(QString());
}

QString MovieContextModel::ratingText() const
{
    // One decimal, only above 0 (the info panel's rule).
    return m_movie ? infopanel::ratingText(m_movie->rating) : QString();
}

QString MovieContextModel::yearText() const
{
    return m_movie ? infopanel::yearText(m_movie->year) : QString();
}

QString MovieContextModel::genresText() const
{
    if (!m_movie || !m_movie->streamId || !m_enrichment)
        return {};
    const VodEnrichment *e = m_enrichment->enrichment(*m_movie->streamId);
    if (!e)
        return {};
    // At most two genres: three entries "Drama", "Crime", "War" give "Drama · Crime".
    return e->genres.mid(0, 2).join(QStringLiteral(" \u00B7 "));
}

QString MovieContextModel::plot() const
{
    if (!m_movie || !m_movie->streamId || !m_enrichment)
        return {};
    const VodEnrichment *e = m_enrichment->enrichment(*m_movie->streamId);
    return e ? e->description : QString();
}

QString MovieContextModel::percentText() const
{
    return playbackPercentText(m_isVOD, m_position);
}

} // namespace kalvane
