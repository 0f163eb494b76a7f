#pragma once

#include "ui/main/MainWindowModel.h"
#include "ui/movies/MovieGenreRows.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class ContentAreaModel;
class MainWindowModel;
class SourceManager;
class ViewSettings;
class VodEnrichmentStore;
struct MainDependencies;

// The movie toolbar: search, genre and rating filters over the content
// area's filter state, the view-mode switch and the counts. Opening the
// genre list fetches the genres still missing for the category's movies.
class MovieToolbarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kalvane::MainWindowModel *mainModel READ mainModel WRITE setMainModel NOTIFY mainModelChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filtersChanged)
    Q_PROPERTY(QString filterMode READ filterMode NOTIFY filtersChanged)
    Q_PROPERTY(QVariant selectedGenre READ selectedGenre NOTIFY filtersChanged)
    Q_PROPERTY(QVariant selectedRatingBucket READ selectedRatingBucket NOTIFY filtersChanged)
    Q_PROPERTY(bool showClearFilters READ showClearFilters NOTIFY filtersChanged)
    Q_PROPERTY(bool showGenrePopover READ showGenrePopover WRITE setShowGenrePopover NOTIFY popoversChanged)
    Q_PROPERTY(bool showRatingPopover READ showRatingPopover WRITE setShowRatingPopover NOTIFY popoversChanged)
    Q_PROPERTY(bool isBatchFetching READ isBatchFetching NOTIFY countsChanged)
    // "filtered / total", or while a batch runs "entries/total".
    Q_PROPERTY(QString countText READ countText NOTIFY countsChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY countsChanged)
    // [{ name, count, current }] in the store's genre order.
    Q_PROPERTY(QVariantList genres READ genres NOTIFY genresChanged)
    // The same rows as a list model (genreName, genreCount, isCurrent) for the popover.
    Q_PROPERTY(kalvane::MovieGenreRows *genreRows READ genreRows CONSTANT)
    // [{ bucket, count, current }] for "9+" .. "6+".
    Q_PROPERTY(QVariantList buckets READ buckets NOTIFY bucketsChanged)
    // "carousel" or "grid": the highlighted switch button.
    Q_PROPERTY(QString viewMode READ viewMode NOTIFY viewModeChanged)
public:
    static const QStringList &ratingBuckets();

    explicit MovieToolbarModel(QObject *parent = nullptr);
    MovieToolbarModel(const MainDependencies &deps, QObject *parent = nullptr);
    ~MovieToolbarModel() override;

    MainWindowModel *mainModel() const { return m_main; }
    void setMainModel(MainWindowModel *main);

    QString searchText() const;
    void setSearchText(const QString &text);
    QString filterMode() const;
    QVariant selectedGenre() const;
    QVariant selectedRatingBucket() const;
    bool showClearFilters() const;
    bool showGenrePopover() const { return m_showGenre; }
    void setShowGenrePopover(bool on);
    bool showRatingPopover() const { return m_showRating; }
    void setShowRatingPopover(bool on);
    bool isBatchFetching() const;
    QString countText() const;
    QString progressText() const;
    QVariantList genres() const;
    MovieGenreRows *genreRows() const { return m_genreRows; }
    QVariantList buckets() const;
    QString viewMode() const;

    // Number of the category's movies whose fetched genres hold `genre`.
    int genreCount(const QString &genre) const { return m_genreCounts.value(genre); }
    int bucketCount(const QString &bucket) const;

    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void clickGenreButton();
    Q_INVOKABLE void clickRatingButton();
    // null: the "All" row.
    Q_INVOKABLE void chooseGenre(const QVariant &genre);
    Q_INVOKABLE void chooseRatingBucket(const QVariant &bucket);
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void selectViewMode(const QString &raw);

    // How many unknown movies one open of the genre list asks for when no
    // category is chosen.
    static constexpr int catalogueBatchLimit = 200;
    void setCatalogueBatchLimit(int limit) { m_catalogueBatchLimit = limit; }

signals:
    void mainModelChanged();
    void filtersChanged();
    void popoversChanged();
    void countsChanged();
    void genresChanged();
    void bucketsChanged();
    void viewModeChanged();

private:
    ContentAreaModel *content() const;
    void rebuildCategory();
    void countEntry(const QString &streamId);
    void recountBuckets();
    void onFiltersChanged();
    void syncGenreRows();
    void scheduleEntryUpdate(bool genres);

    QPointer<MainWindowModel> m_main;
    QPointer<SourceManager> m_sources;
    QPointer<VodEnrichmentStore> m_store;
    QPointer<ViewSettings> m_viewSettings;
    MovieGenreRows *m_genreRows = nullptr;
    bool m_showGenre = false;
    int m_catalogueBatchLimit = catalogueBatchLimit;
    bool m_showRating = false;
    // Stream id -> how many of the category's movies carry it.
    QHash<QString, int> m_categoryIds;
    // Genres counted for each stream id, to take them back when an entry is replaced.
    QHash<QString, QStringList> m_counted;
    QHash<QString, int> m_genreCounts;
    // The category's movies at or above each bucket's floor; the search leaves them alone.
    QHash<double, int> m_bucketCounts;
    // The selections the popover rows last showed as current.
    std::optional<QString> m_shownGenre;
    std::optional<QString> m_shownBucket;
    // Entries arrive in batches: counts and genre rows are told once a batch.
    bool m_entryUpdatePending = false;
    bool m_entryGenresPending = false;
};

} // namespace kalvane
