#pragma once

#include "model/Channel.h"
#include "model/EPGProgram.h"
#include "model/Error.h"
#include "model/LoadingProgress.h"
#include "model/Movie.h"
#include "model/UserSource.h"
#include "sources/ContentListModel.h"
#include "sources/SourceCategories.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariantList>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace kalvane {

class Clock;
class EPGService;
class M3UParser;
class InputLimitError;
class NetworkManager;
class SecretStore;
class SettingsStore;
class StalkerAPI;
class XtreamAPI;

// Errors of the catch-up URL ("SourceManager" domain, codes 1 to 3).
class SourceManagerError : public Error
{
public:
    enum Code { noSource = 1, invalidCatchupURL = 2, catchupNotSupported = 3 };
    explicit SourceManagerError(Code code) : Error(describe(code)), m_code(code) {}
    Code code() const noexcept { return m_code; }
    static QString domain() { return QStringLiteral("SourceManager"); }
    static QString describe(Code code);

private:
    Code m_code;
};

// The active source and everything loaded from it. Lives on the main thread.
class SourceManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConfigured READ isConfigured NOTIFY isConfiguredChanged)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY currentSourceChanged)
    Q_PROPERTY(QString sourceName READ sourceName NOTIFY currentSourceChanged)
    // "xtream", "stalker", "m3u", "m3uFile" or empty.
    Q_PROPERTY(QString sourceKind READ sourceKind NOTIFY currentSourceChanged)
    Q_PROPERTY(QString favoritesSourceKey READ favoritesSourceKey NOTIFY currentSourceChanged)
    Q_PROPERTY(ContentListModel *channelsModel READ channelsModel CONSTANT)
    Q_PROPERTY(ContentListModel *moviesModel READ moviesModel CONSTANT)
    Q_PROPERTY(ContentListModel *seriesModel READ seriesModel CONSTANT)
    Q_PROPERTY(QVariantList categoryList READ categoryList NOTIFY categoriesChanged)
    Q_PROPERTY(QVariantList vodCategoryList READ vodCategoryList NOTIFY vodCategoriesChanged)
    Q_PROPERTY(QVariantList seriesCategoryList READ seriesCategoryList NOTIFY seriesCategoriesChanged)
    Q_PROPERTY(QString loadingStatus READ loadingStatus NOTIFY loadingStatusChanged)
    Q_PROPERTY(double loadingProgress READ loadingProgress NOTIFY loadingProgressChanged)
    Q_PROPERTY(bool isLoadingChannels READ isLoadingChannels NOTIFY loadingFlagsChanged)
    Q_PROPERTY(bool isLoadingMovies READ isLoadingMovies NOTIFY loadingFlagsChanged)
    Q_PROPERTY(bool isLoadingSeries READ isLoadingSeries NOTIFY loadingFlagsChanged)
    Q_PROPERTY(QVariant channelLoadProgress READ channelLoadProgressValue NOTIFY loadProgressChanged)
    Q_PROPERTY(QVariant movieLoadProgress READ movieLoadProgressValue NOTIFY loadProgressChanged)
    Q_PROPERTY(QVariant seriesLoadProgress READ seriesLoadProgressValue NOTIFY loadProgressChanged)
    Q_PROPERTY(bool hasMinimalContent READ hasMinimalContent NOTIFY hasMinimalContentChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    Q_PROPERTY(QString loadIssue READ loadIssue NOTIFY loadIssueChanged)
    Q_PROPERTY(QString secretStoreError READ secretStoreError NOTIFY secretStoreErrorChanged)
public:
    using LoadPair = std::optional<std::pair<int, int>>;
    static constexpr const char *sourceKey = "currentSource";
    static constexpr const char *passwordAccount = "current-source-password";

    // Null clients are made here on `network`.
    SourceManager(SettingsStore *store, SecretStore *secrets, QNetworkAccessManager *network, Clock *clock,
                  XtreamAPI *xtream = nullptr, StalkerAPI *stalker = nullptr, M3UParser *m3u = nullptr,
                  EPGService *epg = nullptr, QObject *parent = nullptr);
    ~SourceManager() override;

    // --- State ---------------------------------------------------------------
    const std::optional<UserSource> &currentSource() const { return m_currentSource; }
    bool hasSource() const { return m_currentSource.has_value(); }
    QString sourceName() const { return m_currentSource ? m_currentSource->name : QString(); }
    QString sourceKind() const { return m_currentSource ? m_currentSource->type.caseName() : QString(); }
    bool isConfigured() const { return m_isConfigured; }
    const QList<Channel> &channels() const { return m_channels; }
    const QList<Movie> &movies() const { return m_movies; }
    const QList<Series> &series() const { return m_series; }
    const QList<Category> &categories() const { return m_categories; }
    const QList<VODCategory> &vodCategories() const { return m_vodCategories; }
    const QList<SeriesCategory> &seriesCategories() const { return m_seriesCategories; }
    const QMap<QString, QList<Series>> &seriesByCategory() const { return m_seriesByCategory; }
    QString loadingStatus() const { return m_loadingStatus; }
    double loadingProgress() const { return m_loadingProgress; }
    bool isLoadingChannels() const { return m_isLoadingChannels; }
    bool isLoadingMovies() const { return m_isLoadingMovies; }
    bool isLoadingSeries() const { return m_isLoadingSeries; }
    LoadPair channelLoadProgress() const { return m_channelLoadProgress; }
    LoadPair movieLoadProgress() const { return m_movieLoadProgress; }
    LoadPair seriesLoadProgress() const { return m_seriesLoadProgress; }
    bool hasMinimalContent() const { return m_hasMinimalContent; }
    const QSet<QString> &favoriteChannelKeys() const { return m_favoriteChannelKeys; }
    const QSet<QString> &favoriteMovieKeys() const { return m_favoriteMovieKeys; }
    const QSet<QString> &favoriteSeriesKeys() const { return m_favoriteSeriesKeys; }
    quint64 loadGeneration() const { return m_loadGeneration; }
    int loadingTaskCount() const { return int(m_loadingTasks.size()); }
    QString loadError() const { return m_loadError; }
    // Why the last load left the catalogue incomplete (which part stopped,
    // and the portal's reason); empty when nothing was cut short.
    QString loadIssue() const;
    QString secretStoreError() const { return m_secretStoreError; }

    ContentListModel *channelsModel() const { return m_channelsModel; }
    ContentListModel *moviesModel() const { return m_moviesModel; }
    ContentListModel *seriesModel() const { return m_seriesModel; }
    QVariantList categoryList() const;
    QVariantList vodCategoryList() const;
    QVariantList seriesCategoryList() const;
    QVariant channelLoadProgressValue() const { return pairValue(m_channelLoadProgress); }
    QVariant movieLoadProgressValue() const { return pairValue(m_movieLoadProgress); }
    QVariant seriesLoadProgressValue() const { return pairValue(m_seriesLoadProgress); }

    XtreamAPI *xtreamAPI() const { return m_xtream; }
    StalkerAPI *stalkerAPI() const { return m_stalker; }

    // --- Source ----------------------------------------------------------------
    void cancelLoading();
    void switchSource(const UserSource &source);
    void saveCurrentSource(const UserSource &source);
    // Drops the current source, its stored copy and its secret-store item
    // (the account it came from was removed).
    void forgetSource();
    // Resolves once the source's secret-store item holds what it should.
    QCoro::Task<void> flushSourceSecret();
    // Resolves once the stored source has been restored (or found invalid).
    QCoro::Task<void> waitUntilRestored();

    // --- Loading ---------------------------------------------------------------
    // Throws StalkerAPIError::noData without a source; passes the loaders' errors on.
    QCoro::Task<void> loadContent();
    // loadContent without waiting; a failure is kept in loadError.
    Q_INVOKABLE void startLoading();
    // Resolves when no load is running.
    QCoro::Task<void> waitUntilIdle();
    bool isLoadRunning() const { return m_runningLoads > 0; }
    void applyChannelFavorites(const QString &sourceKey);

    // --- Favourites ------------------------------------------------------------
    QString favoritesSourceKey() const;
    static QString favoritesKeyForAddress(const QString &address);
    // The user's-language sentence for an input refused for its size or time.
    static QString limitMessage(const InputLimitError &error);
    static QString channelFavoriteKey(const QString &sourceKey, const Channel &channel);
    static QString movieFavoriteKey(const QString &sourceKey, const Movie &movie);
    static QString seriesFavoriteKey(const QString &sourceKey, const Series &series);
    void toggleChannelFavorite(const Channel &channel);
    void toggleMovieFavorite(const Movie &movie);
    // Flips the series' stored favourite; returns whether it is one now.
    bool toggleSeriesFavorite(const Series &series);
    bool isSeriesFavorite(const Series &series);
    void saveFavorites();
    Q_INVOKABLE void toggleChannelFavoriteAt(int row);
    Q_INVOKABLE void toggleMovieFavoriteAt(int row);
    Q_INVOKABLE bool isMovieFavorite(int row) const;

    // --- Catalogue helpers -----------------------------------------------------
    static QString iconForCategory(const QString &name);
    static QList<Category> buildChannelCategories(const QList<Channel> &channels);
    static QMap<QString, QList<Series>> groupSeriesByCategory(const QList<Series> &series);
    static QList<SeriesCategory> sortedSeriesCategories(const QList<Series> &series);
    static QList<SeriesCategory> sortedSeriesCategoriesFromGroups(const QMap<QString, QList<Series>> &grouped);
    static std::optional<int> extractYear(const QString &text);
    static void sortVODCategories(QList<VODCategory> &categories);
    static QList<VODCategory> buildVODCategories(const QList<Movie> &movies);
    static QList<SeriesCategory> buildSeriesCategories(const QMap<QString, QList<Series>> &grouped);
    static QList<SeriesCategory> portalSeriesCategories(const QMap<QString, QString> &categories);

    // --- Playable URLs -------------------------------------------------------
    QCoro::Task<QUrl> getStreamURL(Channel channel);
    // The channel's address failed to play: a portal's kept link is dropped.
    void forgetStreamURL(const Channel &channel);
    QCoro::Task<QUrl> getMovieStreamURL(Movie movie);
    QCoro::Task<QUrl> getEpisodeStreamURL(Episode episode);
    QCoro::Task<QUrl> catchupURL(Channel channel, EPGProgram program);
    QCoro::Task<QList<Season>> loadSeasons(Series series);
    // Builders of the Xtream URLs: every credential and id is one encoded path segment.
    static std::optional<QUrl> xtreamLiveURL(const QString &serverURL, const QString &username,
                                             const QString &password, const QString &streamId);
    static std::optional<QUrl> xtreamCatchupURL(const QString &serverURL, const QString &username,
                                                const QString &password, const Channel &channel,
                                                const EPGProgram &program, int offsetHours,
                                                const std::optional<QString> &storedExtension);
    // The movie id a portal link is asked for, from the movie's address.
    static QString stalkerMovieId(const QUrl &videoURL);

    // --- Timings (tests shorten them) ----------------------------------------
    void setSeriesCategoryPauseMs(int ms) { m_seriesPauseMs = ms; }

signals:
    void currentSourceChanged();
    void isConfiguredChanged();
    void channelsChanged();
    void moviesChanged();
    void seriesChanged();
    void categoriesChanged();
    void vodCategoriesChanged();
    void seriesCategoriesChanged();
    void seriesByCategoryChanged();
    void loadingStatusChanged();
    void loadingProgressChanged();
    void loadingFlagsChanged();
    void loadProgressChanged();
    void hasMinimalContentChanged();
    void favoritesChanged();
    void loadErrorChanged();
    void loadIssueChanged();
    void secretStoreErrorChanged();
    void restored();
    void sourceSecretFlushed();
    void loadFinished();
    // A load ended without error and without a single channel, movie or series.
    void loadEndedEmpty();

private:
    struct LoadHandle
    {
        quint64 generation = 0;
        bool cancelled = false;
    };
    using Handles = QList<std::shared_ptr<LoadHandle>>;
    enum class Kind { channels, movies, series };

    static QVariant pairValue(const LoadPair &p);
    bool isCurrent(quint64 g) const { return g == m_loadGeneration; }
    void setLoadingStatus(const QString &text);
    void setLoadingProgress(double value);
    void setLoadingFlag(Kind kind, bool value);
    // Keeps a load's failure for the screens, unless a newer load has begun.
    void setLoadError(const QString &text, quint64 g);
    void setLoadPair(Kind kind, const LoadPair &value);
    void setHasMinimalContent(bool value);
    void setConfigured(bool value);
    void setChannels(QList<Channel> list, bool appended);
    void setMovies(QList<Movie> list, bool appended);
    void setSeries(QList<Series> list, bool appended);
    void setCategories(QList<Category> list);
    void setVODCategories(QList<VODCategory> list);
    void setSeriesCategories(QList<SeriesCategory> list);
    void setSeriesByCategory(QMap<QString, QList<Series>> map);
    void clearContent();
    // Stops the running load; with `keepContent` the lists on screen stay
    // until the next load has replaced them whole.
    void stopLoad(bool keepContent);
    static unsigned kindBit(Kind kind) { return 1u << unsigned(kind); }
    bool keeping(Kind kind) const { return (m_keptKinds & kindBit(kind)) != 0; }
    // What a failed load says to the user; empty for a load that was only cancelled.
    static QString loadFailureText(const std::exception_ptr &error);
    void postCategoriesDidLoad();
    void reportSecretFailure(const QString &detail);
    void registerTasks(quint64 g, int count);
    void finishTasks(quint64 g);

    // Favourites a load marks with: those published once a toggle loaded them, else the stored ones.
    struct FavoriteSets
    {
        QSet<QString> channels;
        QSet<QString> movies;
        QSet<QString> series;
    };
    QSet<QString> readFavoriteSet(const QString &prefix, const QString &key) const;
    FavoriteSets readFavoriteSets(const QString &key) const;
    void ensureFavoritesLoaded();
    const QSet<QString> &effectiveFavorites(Kind kind, const QSet<QString> &stored) const;
    void finishFavorites(const FavoriteSets &stored);
    // Ends a provider load whose every list has been published.
    void completeLoad(const FavoriteSets &stored);
    // A part of the load stopped before its end.
    void noteLoadIssue(Kind kind, const QString &reason);
    void clearLoadIssues();

    QCoro::Task<void> loadSavedSource();
    QCoro::Task<void> runLoad();
    QCoro::Task<void> loadPlaylistAddress(QString url, quint64 g);
    QCoro::Task<void> loadPlaylistFile(QString path, quint64 g);
    QCoro::Task<void> loadPlaylist(SourceType type, quint64 g);
    void publishPlaylist(QList<Channel> channels);

    QCoro::Task<void> loadXtreamContent(QString username, QString password, QString serverURL, quint64 g);
    // Loads one whole list (channels, movies or series) and publishes it marked.
    template<typename T>
    QCoro::Task<void> xtreamListTask(Kind kind, QString what, QString status,
                                     std::function<QCoro::Task<QList<T>>()> fetch, quint64 g, QString key,
                                     QSet<QString> favorites);
    QCoro::Task<void> xtreamGuideTask(QString username, QString password, QString serverURL);
    void publishXtreamList(QList<Channel> list, quint64 g);
    void publishXtreamList(QList<Movie> list, quint64 g);
    // With their grouping by category, made on a worker.
    void publishXtreamList(QList<Series> list, QMap<QString, QList<Series>> byCategory,
                           QList<SeriesCategory> categories, quint64 g);

    QCoro::Task<void> loadStalkerContent(QString mac, QString portalURL, quint64 g);
    template<typename T>
    using PageHandler = std::function<void(const QList<T> &loadedSoFar, const LoadingProgress &progress)>;
    // Loads channels or movies page by page, publishing each page as it comes.
    template<typename T>
    QCoro::Task<void> stalkerPagedTask(Kind kind, QString what,
                                       std::function<QCoro::Task<void>(PageHandler<T>)> load, quint64 g,
                                       QString key, QSet<QString> favorites);
    QCoro::Task<void> stalkerSeriesTask(QString mac, quint64 g, QString key, QSet<QString> favorites);
    void appendStalkerPage(const QList<Channel> &delivered, const LoadingProgress &progress, quint64 g,
                           const QString &key, const QSet<QString> &favorites);
    void appendStalkerPage(const QList<Movie> &delivered, const LoadingProgress &progress, quint64 g,
                           const QString &key, const QSet<QString> &favorites);
    void finishStalkerPages(Kind kind, quint64 g, const QString &key, const QSet<QString> &favorites);
    void publishStalkerSeriesCategory(const SeriesCategory &entry, quint64 g);
    void publishStalkerSeriesWhole(QList<SeriesCategory> categories, quint64 g);

    SettingsStore *m_store;
    SecretStore *m_secrets;
    Clock *m_clock;
    // The clients this manager made. A call still running when the manager
    // goes away holds a reference, so the client outlives the call.
    struct OwnedClients;
    std::shared_ptr<OwnedClients> m_clients;
    // Clients of the running load alone: a newer load cancels them, which
    // aborts every request the older one still has open.
    struct LoadClients;
    std::shared_ptr<LoadClients> m_loadClients;
    std::shared_ptr<LoadClients> newLoadClients();
    // The clients the running load uses: its own when this manager made the
    // clients, the ones handed in otherwise.
    XtreamAPI *loadXtreamAPI() const;
    M3UParser *loadM3UParser() const;
    XtreamAPI *m_xtream;
    StalkerAPI *m_stalker;
    M3UParser *m_m3u;
    EPGService *m_epg;

    std::optional<UserSource> m_currentSource;
    bool m_isConfigured = false;
    // The source's secret item: what it should hold next (nothing: removed),
    // written one change at a time so an older write cannot land last.
    void setSourceSecret(std::optional<QString> secret);
    QCoro::Task<void> drainSourceSecret();
    std::optional<std::optional<QString>> m_pendingSourceSecret;
    bool m_sourceSecretBusy = false;
    QMap<QString, QList<Series>> m_seriesByCategory;
    QList<SeriesCategory> m_seriesCategories;
    QList<Channel> m_channels;
    QList<Movie> m_movies;
    QList<Series> m_series;
    QList<Category> m_categories;
    QList<VODCategory> m_vodCategories;
    QString m_loadingStatus;
    double m_loadingProgress = 0;
    bool m_isLoadingChannels = false;
    bool m_isLoadingMovies = false;
    bool m_isLoadingSeries = false;
    LoadPair m_channelLoadProgress;
    LoadPair m_movieLoadProgress;
    LoadPair m_seriesLoadProgress;
    bool m_hasMinimalContent = false;
    Handles m_loadingTasks;
    quint64 m_loadGeneration = 0;
    QSet<QString> m_favoriteChannelKeys;
    QSet<QString> m_favoriteMovieKeys;
    QSet<QString> m_favoriteSeriesKeys;
    // The published sets hold the stored ones of the active source (read early by a toggle).
    bool m_favoritesLoaded = false;
    QString m_loadError;
    QMap<Kind, QString> m_loadIssues;
    // Kinds whose earlier list stays on screen while the running load fetches
    // the new one (a reload); their portal pages wait here until the last one.
    unsigned m_keptKinds = 0;
    // Issues of kinds whose earlier list stayed.
    unsigned m_keptIssues = 0;
    QList<Channel> m_pendingChannels;
    QList<Movie> m_pendingMovies;
    QString m_secretStoreError;
    quint64 m_sourceRevision = 0;
    bool m_restoring = false;
    int m_runningLoads = 0;
    int m_seriesPauseMs = 100;

    ChannelListModel *m_channelsModel;
    MovieListModel *m_moviesModel;
    SeriesListModel *m_seriesModel;
};

} // namespace kalvane
