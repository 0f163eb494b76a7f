#pragma once

#include "model/Channel.h"
#include "model/Movie.h"

#include <QAbstractListModel>
#include <QList>

namespace kalvane {

// A QML view of one list the source manager owns. The manager tells it how
// the list changed: rows appended, one row changed, or replaced.
class ContentListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int count() const { return m_rows; }

    // The list now has `newCount` rows; when `appended` the first rows are unchanged.
    void publish(int newCount, bool appended);
    void rowChanged(int row);
    // Every row's data may have changed (favourite flags), the count did not.
    void allRowsChanged();

    // The data of one row for QML (role name -> value).
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    int m_rows = 0;
};

class ChannelListModel final : public ContentListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, LogoRole, StreamUrlRole, CategoryRole, StreamIdRole,
                EpgIdRole, FavoriteRole, CatchupRole };
    ChannelListModel(const QList<Channel> *items, QObject *parent = nullptr)
        : ContentListModel(parent), m_items(items) {}
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const QList<Channel> *m_items;
};

class MovieListModel final : public ContentListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, PosterRole, YearRole, RatingRole, DurationRole,
                CategoryIdRole, CategoryNameRole, StreamIdRole, FavoriteRole };
    MovieListModel(const QList<Movie> *items, QObject *parent = nullptr)
        : ContentListModel(parent), m_items(items) {}
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const QList<Movie> *m_items;
};

class SeriesListModel final : public ContentListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, PosterRole, YearRole, RatingRole, CategoryNameRole,
                SeriesIdRole, FavoriteRole };
    SeriesListModel(const QList<Series> *items, QObject *parent = nullptr)
        : ContentListModel(parent), m_items(items) {}
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const QList<Series> *m_items;
};

} // namespace kalvane
