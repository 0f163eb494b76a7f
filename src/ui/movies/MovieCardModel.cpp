/*
 * Adds poster, text, badge and favourite roles to a filtered movie list without changing its rows.
 * A row leads through the source model to a place in the source manager's movie list, and that
 * movie's stream id leads to an entry in the metadata store. The added roles are worked out on
 * each read, so a change in the store or the favourites needs only a dataChanged. For a single
 * entry, an index from stream id to rows finds the cards to refresh.
 */
#include "ui/movies/MovieCardModel.h"

#include "model/Movie.h"
#include "ui/app/PosterCache.h"
#include "sources/SourceManager.h"
#include "sources/VodEnrichmentStore.h"
#include "ui/main/IndexListModel.h"
#include "ui/movies/MovieCardTexts.h"

#include <algorithm>

namespace kalvane {

MovieCardModel::MovieCardModel(SourceManager *sources, VodEnrichmentStore *store, QObject *parent)
    : QIdentityProxyModel(parent), m_sources(sources), m_store(store)
{
    if (store) {
        connect(store, &EnrichmentLookup::entryChanged, this, &MovieCardModel::onEntryChanged);
        // Only the roles that use an entry's genres are refreshed; year, rating and badge come
        // from the movie itself.
        connect(store, &EnrichmentLookup::cleared, this, [this] {
            if (rowCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, 0),
                                 {GenreLineRole, DetailTextRole, DetailIsGenreRole});
        });
    }
    if (sources)
        connect(sources, &SourceManager::favoritesChanged, this, [this] {
            if (rowCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {IsFavoriteRole});
        });
    auto changed = [this] {
        // Rows held in the index no longer fit after such a change, so it is dropped before
        // countChanged reaches any listener.
        invalidateIndex();
        emit countChanged();
    };
    connect(this, &QAbstractItemModel::modelReset, this, changed);
    connect(this, &QAbstractItemModel::rowsInserted, this, changed);
    connect(this, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(this, &QAbstractItemModel::layoutChanged, this, changed);
}

void MovieCardModel::setSourceModel(QAbstractItemModel *model)
{
    QIdentityProxyModel::setSourceModel(model);
    invalidateIndex();
    emit countChanged();
}

const Movie *MovieCardModel::movieAt(int row) const
{
    if (!m_sources || row < 0 || row >= rowCount() || !sourceModel())
        return nullptr;
    // The proxy row is a position in the filtered list, and this role gives the one in the full
    // list: if row 2 carries 57, the result is &movies[57]. The pointer must be used before the
    // source manager's list changes.
    const int src = sourceModel()->data(sourceModel()->index(row, 0), IndexListModel::SourceRowRole).toInt();
    const QList<Movie> &movies = m_sources->movies();
    return src >= 0 && src < movies.size() ? &movies[src] : nullptr;
}

QString MovieCardModel::streamIdAt(int row) const
{
    const Movie *m = movieAt(row);
    return m && m->streamId ? *m->streamId : QString();
}

QVariant MovieCardModel::data(const QModelIndex &index, int role) const
{
    // Roles handled below must form one unbroken run from PosterSourceRole to MovieIdRole; any
    // role outside it goes to the source model.
    if (role < PosterSourceRole || role > MovieIdRole)
        return QIdentityProxyModel::data(index, role);
    const Movie *m = movieAt(index.row());
    if (!m)
        return {};
    // Null without a stream id or an entry, in which case detailLine gets no genres, only the
    // category.
    const VodEnrichment *entry = m_store && m->streamId ? m_store->entry(*m->streamId) : nullptr;
    switch (role) {
    case PosterSourceRole: {
        const QUrl poster = m->posterURL ? m->posterURL->toUrl() : QUrl();
        return m->posterURL && isAllowedImageUrl(poster) ? poster : QUrl();
    }
    case YearTextRole: return moviecards::yearText(m->year);
    case RatingTextRole: return moviecards::ratingText(m->rating);
    case GenreLineRole: return entry ? moviecards::genreLine(entry->genres) : QString();
    case DetailTextRole:
        return moviecards::detailLine(entry ? entry->genres : QStringList(), m->categoryName).text;
    case DetailIsGenreRole:
        return moviecards::detailLine(entry ? entry->genres : QStringList(), m->categoryName).isGenre;
    case BadgeRole: return moviecards::qualityBadge(m->title, m->categoryName);
    case IsFavoriteRole:
        return m_sources && m_sources->favoriteMovieKeys().contains(
                   SourceManager::movieFavoriteKey(m_sources->favoritesSourceKey(), *m));
    case MovieStreamIdRole: return m->streamId.value_or(QString());
    case RowRole: return index.row();
    case MovieIdRole: return m->id.toString(QUuid::WithoutBraces);
    }
    return {};
}

QHash<int, QByteArray> MovieCardModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(PosterSourceRole, "posterSource");
    names.insert(YearTextRole, "yearText");
    names.insert(RatingTextRole, "ratingText");
    names.insert(GenreLineRole, "genreLine");
    names.insert(DetailTextRole, "detailText");
    names.insert(DetailIsGenreRole, "detailIsGenre");
    names.insert(BadgeRole, "badge");
    names.insert(IsFavoriteRole, "isFavorite");
    names.insert(MovieStreamIdRole, "movieStreamId");
    names.insert(RowRole, "row");
    names.insert(MovieIdRole, "movieId");
    return names;
}

void MovieCardModel::onEntryChanged(const QString &streamId)
{
    if (!m_indexed)
        buildIndex();
    // The index stores row + 1, so the default of 0 for an unknown id becomes -1 here and is not
    // mistaken for row 0.
    const int first = m_rowByStreamId.value(streamId) - 1;
    if (first < 0)
        return;
    QList<int> rows = m_moreRowsByStreamId.values(streamId);
    rows.prepend(first);
    // The first row is already the lowest, because buildIndex walks upwards; the hash returns the
    // others in no ascending order.
    std::sort(rows.begin() + 1, rows.end());
    for (int r : std::as_const(rows))
        emit dataChanged(index(r, 0), index(r, 0), {GenreLineRole, DetailTextRole, DetailIsGenreRole});
}

void MovieCardModel::buildIndex()
{
    // Built on the first entry after each change of the rows, which comes as
    // the carousel first shows: one flat entry per movie (a list per movie
    // cost tens of milliseconds over a large catalogue), the source rows read
    // straight from the content area's list.
    m_rowByStreamId.clear();
    m_moreRowsByStreamId.clear();
    // Set before the early return, so that with nothing to index, later entries do not try again.
    m_indexed = true;
    if (!m_sources || !sourceModel())
        return;
    const auto *list = qobject_cast<const IndexListModel *>(sourceModel());
    const QList<Movie> &movies = m_sources->movies();
    const int n = rowCount();
    m_rowByStreamId.reserve(n);
    for (int r = 0; r < n; ++r) {
        const int src = list ? list->sourceRow(r) : -1;
        // Another kind of source model has no sourceRow, so movieAt reads the row through its data
        // instead.
        const Movie *m = list ? (src >= 0 && src < movies.size() ? &movies[src] : nullptr) : movieAt(r);
        if (!m || !m->streamId)
            continue;
        // A new key starts at 0, meaning no row seen yet. An id on rows 4 and 9 stores 5 here, and
        // a plain 9 in the other hash.
        int &first = m_rowByStreamId[*m->streamId];
        if (first == 0)
            first = r + 1;
        else
            m_moreRowsByStreamId.insert(*m->streamId, r);
    }
}

} // namespace kalvane
