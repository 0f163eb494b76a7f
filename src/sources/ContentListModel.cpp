/*
 * Shows lists owned elsewhere to QML without copying them. The three typed models hold a pointer
 * to their list, while the base class keeps m_rows, the row count last announced to views. The
 * owner changes its list first and then calls publish, rowChanged or allRowsChanged; until publish
 * runs, views still work with the old count. The list must outlive its model, because data() reads
 * through the pointer on each call.
 */
#include "sources/ContentListModel.h"

#include "model/UserSource.h"

namespace kalvane {

namespace {
// An unset value becomes an invalid QVariant, which QML sees as undefined rather than as an empty
// string or zero.
template<typename T>
QVariant opt(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}
// Views read an address kept as text as a URL.
QVariant opt(const std::optional<UrlText> &v)
{
    return v ? QVariant(v->toUrl()) : QVariant();
}
} // namespace

// Growing from 100 to 150 with appended set announces rows 100 to 149, so views keep their
// existing delegates. The same count with appended set announces nothing, and a smaller one falls
// through to a full reset.
void ContentListModel::publish(int newCount, bool appended)
{
    if (appended && newCount >= m_rows) {
        if (newCount > m_rows) {
            beginInsertRows({}, m_rows, newCount - 1);
            m_rows = newCount;
            endInsertRows();
            emit countChanged();
        }
        return;
    }
    beginResetModel();
    // Compared before m_rows is overwritten; a list replaced by one of equal length resets the
    // views but leaves count bindings alone.
    const bool changed = m_rows != newCount;
    m_rows = newCount;
    endResetModel();
    if (changed)
        emit countChanged();
}

// The row is checked against the published count, so a change to a row not yet announced is
// dropped. Naming no roles tells views to reread all of them.
void ContentListModel::rowChanged(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

// An empty model has no valid first or last index, so nothing is sent.
void ContentListModel::allRowsChanged()
{
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1));
}

// Works for each typed model through the virtual roleNames() and data(). A row out of range gives
// an empty map.
QVariantMap ContentListModel::get(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= m_rows)
        return map;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}

// The bound is the list's real size, not m_rows, so a list that shrank before publish yields an
// empty value instead of a read past its end.
QVariant ChannelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items->size())
        return {};
    const Channel &c = m_items->at(index.row());
    switch (role) {
    case IdRole: return uuidText(c.id);
    case NameRole: return c.name;
    case LogoRole: return opt(c.logoURL);
    case StreamUrlRole: return c.streamURL.toUrl();
    case CategoryRole: return c.category;
    case StreamIdRole: return opt(c.streamId);
    case EpgIdRole: return opt(c.epgId);
    case FavoriteRole: return c.isFavorite;
    case CatchupRole: return c.catchupSupported;
    }
    return {};
}

// These names are both the delegate properties and the keys of get(); renaming one breaks the QML
// that uses it.
QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return {{IdRole, "channelId"}, {NameRole, "name"}, {LogoRole, "logoURL"}, {StreamUrlRole, "streamURL"},
            {CategoryRole, "category"}, {StreamIdRole, "streamId"}, {EpgIdRole, "epgId"},
            {FavoriteRole, "isFavorite"}, {CatchupRole, "catchupSupported"}};
}

QVariant MovieListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items->size())
        return {};
    const Movie &m = m_items->at(index.row());
    switch (role) {
    case IdRole: return uuidText(m.id);
    case TitleRole: return m.title;
    case PosterRole: return opt(m.posterURL);
    case YearRole: return opt(m.year);
    case RatingRole: return opt(m.rating);
    case DurationRole: return opt(m.duration);
    case CategoryIdRole: return opt(m.categoryId);
    case CategoryNameRole: return opt(m.categoryName);
    case StreamIdRole: return opt(m.streamId);
    case FavoriteRole: return m.isFavorite;
    }
    return {};
}

QHash<int, QByteArray> MovieListModel::roleNames() const
{
    return {{IdRole, "movieId"}, {TitleRole, "title"}, {PosterRole, "posterURL"}, {YearRole, "year"},
            {RatingRole, "rating"}, {DurationRole, "duration"}, {CategoryIdRole, "categoryId"},
            {CategoryNameRole, "categoryName"}, {StreamIdRole, "streamId"}, {FavoriteRole, "isFavorite"}};
}

QVariant SeriesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items->size())
        return {};
    const Series &s = m_items->at(index.row());
    switch (role) {
    case IdRole: return uuidText(s.id);
    case TitleRole: return s.title;
    case PosterRole: return opt(s.posterURL);
    case YearRole: return opt(s.year);
    case RatingRole: return opt(s.rating);
    case CategoryNameRole: return opt(s.categoryName);
    case SeriesIdRole: return opt(s.seriesId);
    case FavoriteRole: return s.isFavorite;
    }
    return {};
}

// The record's own id appears as itemId, since seriesId carries the separate optional field.
QHash<int, QByteArray> SeriesListModel::roleNames() const
{
    return {{IdRole, "itemId"}, {TitleRole, "title"}, {PosterRole, "posterURL"}, {YearRole, "year"},
            {RatingRole, "rating"}, {CategoryNameRole, "categoryName"}, {SeriesIdRole, "seriesId"},
            {FavoriteRole, "isFavorite"}};
}

} // namespace kalvane
