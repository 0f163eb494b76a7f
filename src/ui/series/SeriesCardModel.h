#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QVector>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class ContentAreaModel;
class LanguageManager;
class SeriesTitleIndex;
class SourceManager;
struct Series;

// Rows of the content area's series list with what the series cards draw:
// the title, the poster address (http and https only), the facts (year,
// rating, seasons), the first two genres and the seasons badge. With the
// title filter on it keeps only the series whose title holds the search
// text (trimmed, lower-cased in the current locale): the carousel's list.
class SeriesCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TitleRole = Qt::UserRole + 4000,
        PosterSourceRole,
        YearTextRole,
        RatingTextRole,
        SeasonsTextRole, // "info.season_single" / "info.seasons"
        SeasonBadgeRole, // "1 Season" / "N Seasons"
        GenreLineRole,
        SeriesKeyRole,   // the series' id as text
        AreaRowRole,     // the row in the content area's list
    };

    SeriesCardModel(SourceManager *sources, LanguageManager *language, bool filterByTitle, QObject *parent = nullptr);

    void setArea(ContentAreaModel *area);
    ContentAreaModel *area() const { return m_area; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    // The content area's row shown at `row`, or -1.
    int areaRow(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : -1; }
    const Series *seriesAt(int row) const;
    // The search text as typed, and as matched (trimmed, lower-cased; empty: no filter).
    QString searchText() const;
    QString needle() const { return m_needle; }

signals:
    void countChanged();
    // The search text changed while the list was shown (after the rows).
    void searchChanged();

private:
    void recompute(bool force = false);
    void onAreaRowsInserted(int first, int last);
    void onSearchChanged();
    QString currentNeedle() const;

    QPointer<ContentAreaModel> m_area;
    QPointer<LanguageManager> m_language;
    SeriesTitleIndex *m_titles = nullptr;
    bool m_filter;
    QString m_needle;
    // The area's source rows the list was made from.
    QVector<int> m_seen;
    QVector<int> m_rows;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace kalvane
