/*
 * Presents the content area's series as cards, narrowed by title when the filter is on. m_rows
 * holds positions in the area's list, while m_seen and m_needle remember the source rows and the
 * search text they were made from. Signals from the area lead to recompute(), or to
 * onAreaRowsInserted() for rows that may simply be appended. data() goes from card row to area row
 * to series at each read, so no series pointer is kept here.
 */
#include "ui/series/SeriesCardModel.h"

#include "app/LanguageManager.h"
#include "model/Movie.h"
#include "ui/app/PosterCache.h"
#include "sources/SourceManager.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/IndexListModel.h"
#include "ui/movies/MovieCardTexts.h"
#include "ui/series/SeriesTexts.h"
#include "ui/series/SeriesTitleFilter.h"

#include <numeric>

namespace kalvane {

// The title index is fetched only for the filtering list; without it currentNeedle() stays empty
// and every row is kept.
SeriesCardModel::SeriesCardModel(SourceManager *sources, LanguageManager *language, bool filterByTitle,
                                 QObject *parent)
    : QAbstractListModel(parent),
      m_language(language ? language : LanguageManager::shared()),
      m_titles(filterByTitle ? SeriesTitleIndex::of(sources) : nullptr),
      m_filter(filterByTitle)
{
    connect(m_language, &LanguageManager::revisionChanged, this, [this] {
        // Only the seasons text is built with the language manager, so the other roles need no
        // update.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SeasonsTextRole});
    });
}

// Switches to another area, or to none with null. The old connections are cut one by one through
// their handles, which leaves the language connection in place.
void SeriesCardModel::setArea(ContentAreaModel *area)
{
    if (area == m_area)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_area = area;
    if (area) {
        IndexListModel *list = area->seriesModel();
        m_connections << connect(list, &QAbstractItemModel::rowsInserted, this,
                                 [this](const QModelIndex &, int first, int last) { onAreaRowsInserted(first, last); });
        // A removal shifts the positions stored in m_rows, so they are worked out again.
        m_connections << connect(list, &QAbstractItemModel::rowsRemoved, this, [this] { recompute(); });
        m_connections << connect(list, &QAbstractItemModel::modelReset, this, [this] { recompute(); });
        m_connections << connect(list, &QAbstractItemModel::layoutChanged, this, [this] { recompute(); });
        // The changed area rows are not mapped to cards; all cards are reported as changed
        // instead.
        m_connections << connect(list, &QAbstractItemModel::dataChanged, this, [this] {
            if (!m_rows.isEmpty())
                emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        });
        if (m_filter)
            m_connections << connect(area, &ContentAreaModel::seriesSearchTextChanged, this,
                                     &SeriesCardModel::onSearchChanged);
    }
    // Forced, because the rows may look the same while the series behind them belong to another
    // area.
    recompute(true);
}

QString SeriesCardModel::searchText() const
{
    return m_area && m_filter ? m_area->seriesSearchText() : QString();
}

QString SeriesCardModel::currentNeedle() const
{
    if (!m_filter || !m_area || !m_titles)
        return {};
    // Lower-casing goes through the title index, so the text is folded in the same way as the
    // titles it is compared with: " Dark " becomes "dark".
    return m_titles->lower(seriesfilter::trimSpacesAndTabs(m_area->seriesSearchText()));
}

// Rebuilds the rows with a reset. Unless forced, it does nothing when neither the source rows nor
// the needle changed.
void SeriesCardModel::recompute(bool force)
{
    const QVector<int> seen = m_area ? m_area->visibleSeriesRows() : QVector<int>();
    const QString needle = currentNeedle();
    // A search change reaches here twice (the area's new rows, then the new
    // text): the second time nothing it is made of changed.
    const bool sameRows = seen.isSharedWith(m_seen) || (seen.isEmpty() && m_seen.isEmpty());
    if (!force && sameRows && needle == m_needle)
        return;
    QVector<int> rows;
    if (needle.isEmpty()) {
        rows.resize(seen.size());
        // With no needle, card row i is area row i: four series give 0, 1, 2, 3.
        std::iota(rows.begin(), rows.end(), 0);
    } else {
        rows = seriesfilter::matchingRows(seen, m_titles->titles(), needle);
    }
    const int before = count();
    m_seen = seen;
    m_needle = needle;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // A search that swaps the cards but leaves as many of them emits no countChanged; views learn
    // of it from the reset.
    if (force || count() != before)
        emit countChanged();
}

// Appends cards without a reset, so views keep their place while the area's list grows.
void SeriesCardModel::onAreaRowsInserted(int first, int last)
{
    const QVector<int> &seen = m_area->visibleSeriesRows();
    // Only an append to what the list was made from can be appended here.
    if (first != m_seen.size() || currentNeedle() != m_needle
        || !std::equal(m_seen.cbegin(), m_seen.cend(), seen.cbegin())) {
        recompute();
        return;
    }
    QVector<int> added;
    if (m_needle.isEmpty()) {
        for (int i = first; i <= last; ++i)
            added.append(i);
    } else {
        const QVector<QString> &titles = m_titles->titles();
        for (int i = first; i <= last; ++i) {
            const int src = seen[i];
            // A source row with no entry in the title index cannot match and is left out.
            if (src >= 0 && src < titles.size() && titles[src].contains(m_needle))
                added.append(i);
        }
    }
    // Stored even when none of the new rows match, since the next append is checked against it.
    m_seen = seen;
    if (added.isEmpty())
        return;
    const int at = count();
    // The end is inclusive: three cards added to five are rows 5 to 7.
    beginInsertRows({}, at, at + int(added.size()) - 1);
    m_rows += added;
    endInsertRows();
    emit countChanged();
}

// The rows are renewed before searchChanged goes out, so listeners that read the count or move the
// selection see the filtered list.
void SeriesCardModel::onSearchChanged()
{
    recompute();
    emit searchChanged();
}

const Series *SeriesCardModel::seriesAt(int row) const
{
    return m_area ? m_area->seriesAt(areaRow(row)) : nullptr;
}

QVariant SeriesCardModel::data(const QModelIndex &index, int role) const
{
    const Series *s = index.isValid() ? seriesAt(index.row()) : nullptr;
    if (!s)
        return {};
    switch (role) {
    case TitleRole: return s->title;
    case PosterSourceRole: {
        const QUrl poster = s->posterURL ? s->posterURL->toUrl() : QUrl();
        // A poster address that is not allowed gives an empty URL, the same as no poster.
        return s->posterURL && isAllowedImageUrl(poster) ? poster : QUrl();
    }
    case YearTextRole: return seriestexts::yearText(s->year);
    case RatingTextRole: return seriestexts::ratingText(s->rating);
    case SeasonsTextRole: return seriestexts::seasonsFactText(int(s->seasons.size()), m_language);
    case SeasonBadgeRole: return s->seasons.isEmpty() ? QString() : seriestexts::seasonBadgeText(int(s->seasons.size()));
    case GenreLineRole: return moviecards::genreLine(s->genres);
    case SeriesKeyRole: return s->id.toString(QUuid::WithoutBraces);
    case AreaRowRole: return areaRow(index.row());
    }
    return {};
}

QHash<int, QByteArray> SeriesCardModel::roleNames() const
{
    return {{TitleRole, "title"},
            {PosterSourceRole, "posterSource"},
            {YearTextRole, "yearText"},
            {RatingTextRole, "ratingText"},
            {SeasonsTextRole, "seasonsText"},
            {SeasonBadgeRole, "seasonBadge"},
            {GenreLineRole, "genreLine"},
            {SeriesKeyRole, "seriesKey"},
            {AreaRowRole, "areaRow"}};
}

} // namespace kalvane
