#pragma once

#include <QHash>
#include <QMultiHash>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class SourceManager;
struct Movie;
class VodEnrichmentStore;

// A movie list (the content area's rows) with what the poster and grid cards
// draw: poster address (http and https only), year and rating texts, the
// fetched genres, the quality badge and the favourite mark. A card updates
// when its movie's entry arrives in the store or the favourites change.
class MovieCardModel : public QIdentityProxyModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        PosterSourceRole = Qt::UserRole + 3000,
        YearTextRole,
        RatingTextRole,
        GenreLineRole,   // fetched genres, first two
        DetailTextRole,  // genres, else the category name
        DetailIsGenreRole,
        BadgeRole,
        IsFavoriteRole,
        MovieStreamIdRole,
        RowRole,
        MovieIdRole,     // the movie's id as text
    };

    MovieCardModel(SourceManager *sources, VodEnrichmentStore *store, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }

    // The movie shown at `row`; null when out of range.
    const Movie *movieAt(int row) const;
    QString streamIdAt(int row) const;

signals:
    void countChanged();

private:
    void onEntryChanged(const QString &streamId);
    void buildIndex();
    void invalidateIndex()
    {
        m_rowByStreamId.clear();
        m_moreRowsByStreamId.clear();
        m_indexed = false;
    }

    QPointer<SourceManager> m_sources;
    QPointer<VodEnrichmentStore> m_store;
    // The first row of each stream id plus one, and any further rows.
    QHash<QString, int> m_rowByStreamId;
    QMultiHash<QString, int> m_moreRowsByStreamId;
    bool m_indexed = false;
};

} // namespace kalvane
