#pragma once

#include "model/Channel.h"
#include "model/Movie.h"
#include "ui/main/ContentPipelines.h"
#include "ui/main/ContentTab.h"
#include "ui/main/IndexListModel.h"
#include "ui/main/MainDependencies.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kalvane {

class MainWindowModel;

// The central area of the main window: which screen the selected tab shows,
// the filtered lists of channels, movies and series, the filter values, the
// layout identities, and the choose and focus actions of the layouts.
// Owned by MainWindowModel, whose focus, search and guide state it writes.
class ContentAreaModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MainWindowModel")
    Q_PROPERTY(kalvane::ContentTabs::Tab selectedTab READ selectedTab NOTIFY navigationChanged)
    Q_PROPERTY(QVariant selectedCategory READ selectedCategoryValue NOTIFY navigationChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY navigationChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(kalvane::IndexListModel *channels READ channelModel CONSTANT)
    Q_PROPERTY(kalvane::IndexListModel *movies READ movieModel CONSTANT)
    Q_PROPERTY(kalvane::IndexListModel *categoryMovies READ categoryMovieModel CONSTANT)
    Q_PROPERTY(kalvane::IndexListModel *series READ seriesModel CONSTANT)
    Q_PROPERTY(int categoryChannelCount READ categoryChannelCount NOTIFY channelsChanged)
    Q_PROPERTY(QString channelSearch READ channelSearch WRITE setChannelSearch NOTIFY channelSearchChanged)
    Q_PROPERTY(QString seriesSearchText READ seriesSearchText WRITE setSeriesSearchText NOTIFY seriesSearchTextChanged)
    Q_PROPERTY(QString movieSearchText READ movieSearchText WRITE setMovieSearchText NOTIFY movieFiltersChanged)
    // "all", "genre" or "rating".
    Q_PROPERTY(QString movieFilterMode READ movieFilterModeText WRITE setMovieFilterModeText NOTIFY movieFiltersChanged)
    // null for none.
    Q_PROPERTY(QVariant movieSelectedGenre READ movieSelectedGenreValue WRITE setMovieSelectedGenreValue
                   NOTIFY movieFiltersChanged)
    Q_PROPERTY(QVariant movieSelectedRatingBucket READ movieSelectedRatingBucketValue
                   WRITE setMovieSelectedRatingBucketValue NOTIFY movieFiltersChanged)
    Q_PROPERTY(QString localMovieDescription READ localMovieDescription NOTIFY localMovieDescriptionChanged)
    Q_PROPERTY(QString groupTitle READ groupTitle NOTIFY groupTitleChanged)
    // The group the guide lists, by identity: "All", "favorites" or a category id.
    Q_PROPERTY(QString guideGroup READ guideGroup NOTIFY navigationChanged)
    // The layout each browser shows ("tower"/"shelf"/"grid", "carousel"/"grid").
    Q_PROPERTY(QString channelLayout READ channelLayout NOTIFY layoutChanged)
    Q_PROPERTY(QString movieLayout READ movieLayout NOTIFY layoutChanged)
    Q_PROPERTY(QString seriesLayout READ seriesLayout NOTIFY layoutChanged)
    // A new identity means a fresh layout (focus and scroll start over).
    Q_PROPERTY(QString channelLayoutIdentity READ channelLayoutIdentity NOTIFY layoutChanged)
    Q_PROPERTY(QString movieLayoutIdentity READ movieLayoutIdentity NOTIFY layoutChanged)
    Q_PROPERTY(QString seriesLayoutIdentity READ seriesLayoutIdentity NOTIFY layoutChanged)
    // The identity of the layout the selected tab shows.
    Q_PROPERTY(QString layoutIdentity READ layoutIdentity NOTIFY layoutChanged)
    // Tab, category and layout choice, without the series search: a new value
    // means the user navigated (the new layout then takes the keyboard).
    Q_PROPERTY(QString navigationIdentity READ navigationIdentity NOTIFY layoutChanged)
public:
    enum Screen {
        Guide,      // the programme guide (live and catch-up)
        Nothing,    // no longer shown: movies and series ignore the guide flag
        EmptyState, // the tab has nothing to list
        SearchEmpty,// toolbar over the no-result state
        Browser     // toolbar over the layout
    };
    Q_ENUM(Screen)

    struct XtreamCredentials
    {
        QString username;
        QString password;
        QString serverURL;
    };

    ContentAreaModel(MainWindowModel *main, const MainDependencies &deps, QObject *parent = nullptr);
    ~ContentAreaModel() override;

    ContentTab selectedTab() const { return m_tab; }
    const std::optional<QString> &selectedCategory() const { return m_category; }
    QVariant selectedCategoryValue() const { return m_category ? QVariant(*m_category) : QVariant(); }
    QColor accentColor() const { return kalvane::accentColor(m_tab); }
    // The accent of any tab, for what is drawn only on that tab.
    Q_INVOKABLE QColor tabAccent(kalvane::ContentTabs::Tab tab) const { return kalvane::accentColor(tab); }
    Screen screen() const { return m_screen; }

    IndexListModel *channelModel() const { return m_channels; }
    IndexListModel *movieModel() const { return m_movies; }
    IndexListModel *categoryMovieModel() const { return m_categoryMovies; }
    IndexListModel *seriesModel() const { return m_series; }
    // Row vectors into the source manager's lists.
    const QVector<int> &categoryChannelRows() const { return m_categoryChannelRows; }
    const QVector<int> &visibleChannelRows() const { return m_channels->rows(); }
    const QVector<int> &categoryMovieRows() const { return m_categoryMovies->rows(); }
    const QVector<int> &visibleMovieRows() const { return m_movies->rows(); }
    const QVector<int> &visibleSeriesRows() const { return m_series->rows(); }
    int categoryChannelCount() const { return int(m_categoryChannelRows.size()); }
    // The item shown at a row of the visible list; null when out of range.
    const Channel *channelAt(int row) const;
    const Movie *movieAt(int row) const;
    const Series *seriesAt(int row) const;

    QString channelSearch() const;
    void setChannelSearch(const QString &text);
    QString seriesSearchText() const { return m_seriesSearch; }
    void setSeriesSearchText(const QString &text);
    QString movieSearchText() const { return m_movieSearch; }
    void setMovieSearchText(const QString &text);
    MovieFilterMode movieFilterMode() const { return m_filterMode; }
    void setMovieFilterMode(MovieFilterMode mode);
    QString movieFilterModeText() const;
    void setMovieFilterModeText(const QString &text);
    const std::optional<QString> &movieSelectedGenre() const { return m_genre; }
    void setMovieSelectedGenre(const std::optional<QString> &genre);
    const std::optional<QString> &movieSelectedRatingBucket() const { return m_bucket; }
    void setMovieSelectedRatingBucket(const std::optional<QString> &bucket);
    QVariant movieSelectedGenreValue() const { return m_genre ? QVariant(*m_genre) : QVariant(); }
    void setMovieSelectedGenreValue(const QVariant &v);
    QVariant movieSelectedRatingBucketValue() const { return m_bucket ? QVariant(*m_bucket) : QVariant(); }
    void setMovieSelectedRatingBucketValue(const QVariant &v);
    QString localMovieDescription() const { return m_description; }
    QString groupTitle() const;
    QString guideGroup() const { return m_category.value_or(QStringLiteral("All")); }

    QString channelLayout() const;
    QString movieLayout() const;
    QString seriesLayout() const;
    QString channelLayoutIdentity() const;
    QString movieLayoutIdentity() const;
    QString seriesLayoutIdentity() const;
    QString layoutIdentity() const;
    QString navigationIdentity() const;

    // The current source's account when it is an Xtream source, else empty
    // texts. Never a QML property: the password stays in C++.
    XtreamCredentials xtreamCredentials() const;

    // Layout actions, by row of the visible list.
    Q_INVOKABLE void chooseChannel(int row);
    Q_INVOKABLE void focusChannel(int row);
    Q_INVOKABLE void chooseMovie(int row);
    Q_INVOKABLE void focusMovie(int row);
    Q_INVOKABLE void chooseSeries(int row);
    Q_INVOKABLE void focusSeries(int row);
    // The movie carousel settled on a movie with this description.
    Q_INVOKABLE void reportMovieDescription(const QString &text);
    // The guide's Done action.
    Q_INVOKABLE void closeGuide();
    // The no-result state's clear button (channel or series search by tab).
    Q_INVOKABLE void clearSearch();

    // Hands the zap lists to the player now (normally a little after the last change).
    void flushZapLists();
    void setZapDelayMs(int ms) { m_zapTimer.setInterval(ms); }

    // Called by the main window after a tab or category change.
    void onNavigationChanged();
    // Called by the main window when its guide flag or channel search changed.
    void onGuideChanged();
    void onChannelSearchChanged();

signals:
    void navigationChanged();
    void screenChanged();
    void channelsChanged();
    void channelSearchChanged();
    void seriesSearchTextChanged();
    void movieFiltersChanged();
    void localMovieDescriptionChanged();
    void groupTitleChanged();
    void layoutChanged();
    // The text the movie carousel reported (the main window's description callback).
    void descriptionChanged(const QString &text);

private:
    // The channels' lower-cased names and rows by id, for a search and a
    // chosen category: made on first need, for the rows that lack them.
    void dropChannelTexts();
    void ensureChannelTexts();
    void appendChannelTexts(int first, int last);
    void rebuildMovieTexts();
    void appendMovieTexts(int first, int last);
    void rebuildSeriesTexts();
    void appendSeriesTexts(int first, int last);
    void recomputeChannels();
    // `searchOnly`: only the search changed since the last run.
    void filterChannels(bool searchOnly);
    void recomputeMovies();
    // An enrichment entry came or changed: its movie's genres, and with a
    // genre chosen, whether that movie is shown.
    void onMovieEntryChanged(const QString &streamId);
    void retestMovieRow(int row);
    void recomputeSeries();
    void updateScreen();
    void scheduleZapLists();

    QPointer<MainWindowModel> m_main;
    MainDependencies m_deps;
    ContentTab m_tab = ContentTab::Live;
    std::optional<QString> m_category;
    Screen m_screen = Browser;

    QString m_seriesSearch;
    QString m_movieSearch;
    MovieFilterMode m_filterMode = MovieFilterMode::all;
    std::optional<QString> m_genre;
    std::optional<QString> m_bucket;
    QString m_description;

    // Lower-cased texts, made once per published batch (the channels' on first need).
    PackedTexts m_channelNames;
    QHash<QUuid, int> m_channelRowById;
    PackedTexts m_movieTitles;
    InternedTexts m_movieCategories;
    MovieGenreIndex m_movieGenres; // follows the titles' rows and the store's entries
    PackedTexts m_seriesTitles;
    InternedTexts m_seriesCategories;
    InternedTextLists m_seriesGenres;

    QVector<int> m_categoryChannelRows;
    IndexListModel *m_channels = nullptr;
    IndexListModel *m_movies = nullptr;
    IndexListModel *m_categoryMovies = nullptr;
    IndexListModel *m_series = nullptr;
    QTimer m_zapTimer;
    bool m_zapPending = false;
};

} // namespace kalvane
