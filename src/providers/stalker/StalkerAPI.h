#pragma once

#include "model/Channel.h"
#include "model/Error.h"
#include "model/LoadingProgress.h"
#include "model/Movie.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kalvane {

class Clock;

// The portal client's own failures; description() is in the interface language.
class StalkerAPIError : public Error
{
public:
    enum class Kind {
        invalidURL,
        authFailed,
        noData,
        invalidStreamFormat,
        streamNotAvailable,
        missingStreamId,
        tokenExpired,
        parsingError,
    };

    explicit StalkerAPIError(Kind kind) : Error(errorDescription(kind)), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }
    static QString errorDescription(Kind kind);

    friend bool operator==(const StalkerAPIError &a, const StalkerAPIError &b) { return a.m_kind == b.m_kind; }

private:
    Kind m_kind;
};

// The connection itself failed (refused, reset, timed out): no portal reply at all.
class PortalTransportError : public Error
{
public:
    PortalTransportError(QNetworkReply::NetworkError code, QString description)
        : Error(std::move(description)), m_code(code) {}
    QNetworkReply::NetworkError code() const noexcept { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};

// Client of a set-top-box middleware portal: handshake and token, genres and
// categories, paged catalogues, series episodes and playable links.
//
// Lives on the main thread. Every operation is a coroutine; several may be in
// flight at once. Session state is read before a request and re-checked after
// it: a sign-in to another portal or MAC drops the token, the category tables
// and the link cache of the previous one.
//
// Everything thrown derives from kalvane::Error: StalkerAPIError, a
// PortalTransportError when the connection itself failed, and a DecodingError
// for a channel link reply that is not JSON.
class StalkerAPI : public QObject
{
    Q_OBJECT
public:
    using CategoryMap = QMap<QString, QString>; // id -> title
    using ChannelPageHandler = std::function<void(const QList<Channel> &loadedSoFar, const LoadingProgress &progress)>;
    using MoviePageHandler = std::function<void(const QList<Movie> &loadedSoFar, const LoadingProgress &progress)>;

    static constexpr int tokenTTLSeconds = 3600;
    static constexpr int cacheTTLSeconds = 300;
    static constexpr int pageSize = 100;
    static constexpr int maxPages = 500;

    explicit StalkerAPI(QNetworkAccessManager *network, Clock *clock = nullptr, QObject *parent = nullptr);
    ~StalkerAPI() override;

    // --- Session ---------------------------------------------------------

    // Signs in (reusing a fresh token for the same portal and MAC unless
    // forceRefresh). Tries "/server/load.php", "/portal.php",
    // "/stalker_portal/server/load.php". Throws StalkerAPIError authFailed
    // (also for a malformed MAC).
    QCoro::Task<QString> authenticate(QString mac, QString portalURL, bool forceRefresh = false);
    // A token at most an hour old, signing in again on the cached portal.
    QCoro::Task<QString> validToken(QString mac);

    // --- Categories --------------------------------------------------------

    QCoro::Task<CategoryMap> fetchGenres(QString mac);
    QCoro::Task<CategoryMap> fetchVODCategories(QString mac);
    // An empty map (no error) when not signed in.
    QCoro::Task<CategoryMap> fetchSeriesCategories(QString mac);

    // --- Catalogue ---------------------------------------------------------

    QCoro::Task<QList<Series>> fetchSeries(QString categoryId, int page, int limit, QString mac);
    QCoro::Task<QList<Movie>> fetchMovies(int page, int limit, QString portalURL, QString mac, QString token,
                                          CategoryMap categories);
    // The portal's item count for "itv"/"vod"; 0 when unknown. Never throws.
    QCoro::Task<int> fetchTotalItems(QString type, QString portalURL, QString apiPath, QString mac, QString token);

    // Pages through the whole list, calling onPage (queued on the main thread,
    // in page order, never awaited) after every non-empty page and once more at
    // the end. Throws sign-in and category errors before any report. A token
    // older than an hour is renewed between pages. A page that cannot be read
    // is retried once after a fresh sign-in; if it still fails, the final
    // report carries LoadingProgress::error (its total stays above what was
    // loaded when the portal announced more) and the call returns normally.
    QCoro::Task<void> loadAllChannelsProgressively(QString mac, std::optional<QString> portalURL,
                                                   ChannelPageHandler onPage);
    QCoro::Task<void> loadAllMoviesProgressively(QString mac, std::optional<QString> portalURL,
                                                 MoviePageHandler onPage);

    // --- Series episodes ---------------------------------------------------

    // Seasons of a series, trying three portal methods; empty when none answers.
    QCoro::Task<QList<Season>> loadEpisodes(qint64 seriesId, QString mac, QString portalURL);

    // --- Stream links ------------------------------------------------------

    QCoro::Task<QUrl> channelStreamURL(Channel channel, QString mac, QString portalURL);
    // Drops the kept link of a channel (it failed to play): the next
    // channelStreamURL asks the portal again.
    void forgetChannelLink(const Channel &channel);
    // create_link for an arbitrary portal command on the current session.
    QCoro::Task<QUrl> createLink(QString cmd, QString type);
    QCoro::Task<QUrl> vodStreamURL(QString movieId, QString mac);
    // Entry for an episode's fileId ("series:season:episode" or a portal id).
    QCoro::Task<QUrl> episodeStreamURLDeprecated(QString episodeId, QString mac);
    QCoro::Task<QUrl> episodeStreamURL(Episode episode, QString mac);

    // --- Session state (read only) ----------------------------------------

    std::optional<QString> token() const { return m_token; }
    std::optional<QDateTime> tokenTimestamp() const { return m_tokenTimestamp; }
    std::optional<QString> cachedPortalURL() const { return m_cachedPortalURL; }
    std::optional<QString> cachedMac() const { return m_cachedMac; }
    std::optional<QString> cachedApiPath() const { return m_cachedApiPath; }
    // cachedApiPath, else "/server/load.php".
    QString apiPath() const;

    // --- Tuning (tests shorten these) --------------------------------------

    void setPagePause(std::chrono::milliseconds pause) { m_pagePause = pause; }
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    // --- Pure helpers ------------------------------------------------------

    // Six hex pairs separated by ":" (surrounding white space ignored),
    // upper-cased; nothing for anything else.
    static std::optional<QString> normalizeMac(const QString &mac);
    // Every byte outside A-Z a-z 0-9 - . _ ~ becomes %XX.
    static QByteArray encodeQueryValue(const QString &value);

    static QList<Channel> convertChannels(const QJsonArray &items, const QString &portalURL, const CategoryMap &genres);
    static QList<Movie> convertMovies(const QJsonArray &items, const QString &portalURL, const CategoryMap &categories);
    static QList<Series> convertSeries(const QJsonArray &items, const QString &portalURL, const CategoryMap &categories);
    static QString channelIdFromCmd(const QString &cmd);
    static QString cleanStreamURL(const QString &text);
    static QString cleanTitle(const QString &title);
    static QString cleanEpisodeTitle(const QString &title);
    static qint64 extractSeasonNumber(const QJsonObject &record);
    static qint64 extractEpisodeNumber(const QJsonObject &record, qint64 position);
    static bool isEpisodeItem(const QJsonObject &record, qint64 seriesId);
    static QList<QJsonObject> filterEpisodeItems(const QList<QJsonObject> &records, qint64 seriesId);
    static bool isSeasonEntry(const QJsonObject &item);
    static qint64 fixDuplicatedID(qint64 id);
    static QList<Season> parseEpisodeItems(const QList<QJsonObject> &records, qint64 seriesId, const QString &portalURL);
    static Season makeSeason(qint64 number, QList<Episode> episodes);
    static QList<Season> parseSeasonList(const QList<QJsonObject> &records, qint64 seriesId, const QString &portalURL);
    // Thumbnails without a scheme resolve against the cached portal.
    QList<Episode> parseSeasonEpisodeItems(const QList<QJsonObject> &records, qint64 season, qint64 seriesId) const;
    // The playable link of a create_link reply used for episodes; nothing when unusable.
    static std::optional<QUrl> parseLinkReply(const QByteArray &data);
    // A picture address from a reply, against the portal's base address.
    static std::optional<QUrl> absoluteURL(const QString &path, const QString &base);
    // An absolute address with a stream scheme the player accepts.
    static std::optional<QUrl> playableURL(const QString &text);

private:
    struct Session;
    struct Frame;
    struct Response;
    struct EpisodeRequest;
    struct PageResult;
    struct CatalogueSink;
    struct PageAttempt;
    enum class Table { genres, vod, series };

    QCoro::Task<QString> authenticateImpl(QString mac, QString portalURL, bool forceRefresh);
    QCoro::Task<QString> validTokenImpl(QString mac);
    QCoro::Task<CategoryMap> fetchGenresImpl(QString mac);
    QCoro::Task<CategoryMap> fetchVODCategoriesImpl(QString mac);
    QCoro::Task<CategoryMap> fetchSeriesCategoriesImpl(QString mac);
    QCoro::Task<QList<Series>> fetchSeriesImpl(QString categoryId, int page, int limit, QString mac);
    QCoro::Task<QList<Movie>> fetchMoviesImpl(int page, int limit, QString portalURL, QString mac, QString token, CategoryMap categories);
    QCoro::Task<int> fetchTotalItemsImpl(QString type, QString portalURL, QString apiPath, QString mac, QString token);
    QCoro::Task<void> loadAllChannelsProgressivelyImpl(QString mac, std::optional<QString> portalURL, ChannelPageHandler onPage);
    QCoro::Task<void> loadAllMoviesProgressivelyImpl(QString mac, std::optional<QString> portalURL, MoviePageHandler onPage);
    QCoro::Task<QList<Season>> loadEpisodesImpl(qint64 seriesId, QString mac, QString portalURL);
    QCoro::Task<QUrl> channelStreamURLImpl(Channel channel, QString mac, QString portalURL);
    QCoro::Task<QUrl> createLinkImpl(QString cmd, QString type);
    QCoro::Task<QUrl> vodStreamURLImpl(QString movieId, QString mac);
    QCoro::Task<QUrl> episodeStreamURLDeprecatedImpl(QString episodeId, QString mac);
    QCoro::Task<QUrl> episodeStreamURLImpl(Episode episode, QString mac);

    Session currentSession() const;
    // The current session used with mac (normalised); nothing when mac is not
    // a MAC address or no portal is signed in.
    std::optional<Session> signedInSession(const QString &mac) const;
    bool isCurrent(const Session &s) const;
    bool tokenFresh() const;
    bool sessionMatches(const QString &portal, const QString &mac) const;
    void storeSession(quint64 attempt, const QString &token, const QString &portal, const QString &mac,
                      const QString &path);
    double ageSeconds(const QDateTime &since) const;
    CategoryMap &tableField(Table table);

    QCoro::Task<Response> send(Frame frame);
    // For a step whose failed request reads as no answer: the reply's "js"
    // object, or nothing when the request failed or the body holds none.
    QCoro::Task<std::optional<QJsonObject>> payloadOf(Frame frame);
    // For a step that reads an unusable address as an empty answer; every
    // other error reaches the caller.
    QCoro::Task<std::optional<Response>> sendUnlessInvalidURL(Frame frame);
    QCoro::Task<QString> handshake(QString portalURL, QString path, QString mac);
    QCoro::Task<CategoryMap> fetchTable(Table table, QString mac, bool throwWithoutSession);
    QCoro::Task<CategoryMap> tableFor(Table table, Session session);
    QCoro::Task<PageResult> fetchCataloguePage(QString url, Session session);
    QCoro::Task<Session> refreshSession(Session session, bool force);
    QCoro::Task<PageAttempt> loadPage(bool channels, Session session, int page);
    static QString cataloguePageUrl(bool channels, const Session &s, int page);
    QCoro::Task<void> loadCatalogue(LoadingProgress::ContentType type, QString mac, std::optional<QString> portalURL,
                                    CatalogueSink sink);

    QCoro::Task<QList<Season>> fetchEpisodesByMovieId(EpisodeRequest req);
    QCoro::Task<QList<Season>> fetchEpisodesBySeriesInfo(EpisodeRequest req);
    QCoro::Task<QList<Season>> fetchEpisodesByCatalogueScan(EpisodeRequest req, qint64 fullSeriesId);
    QCoro::Task<QList<Season>> fetchEpisodesForSeasons(QList<QJsonObject> entries, EpisodeRequest req);
    QCoro::Task<QList<Episode>> fetchEpisodesForSeason(QJsonObject entry, qint64 seasonNumber, EpisodeRequest req);
    QCoro::Task<QList<Episode>> resolveEpisodeNumbers(QList<qint64> numbers, QJsonObject source, qint64 seasonNumber,
                                                       EpisodeRequest req);
    QCoro::Task<QList<Episode>> fetchEpisodesDetails(qint64 seasonNumber, QList<qint64> wanted, EpisodeRequest req);
    QCoro::Task<QUrl> fetchEpisodeLink(QString seriesId, qint64 season, qint64 episode, Session session,
                                       QString cacheKey);
    QCoro::Task<QString> findEpisodeId(QString seriesId, qint64 season, qint64 episode, Session session);

    std::optional<QUrl> cachedLink(const QString &key) const;
    void storeLink(const QString &key, const QUrl &url, const Session &session);

    QNetworkAccessManager *m_network;
    Clock *m_clock;
    std::chrono::milliseconds m_pagePause{50};
    std::chrono::milliseconds m_requestTimeout{60000};

    std::optional<QString> m_token;
    std::optional<QDateTime> m_tokenTimestamp;
    std::optional<QString> m_cachedPortalURL;
    std::optional<QString> m_cachedMac;
    std::optional<QString> m_cachedApiPath;
    // Bumped whenever the signed-in portal or MAC changes; results fetched
    // under an older value are not stored.
    quint64 m_sessionGeneration = 0;
    // Sign-in attempts in start order; an older attempt never overwrites a newer one's session.
    quint64 m_authAttempts = 0;
    quint64 m_storedAuthAttempt = 0;

    CategoryMap m_tvCategories;
    CategoryMap m_vodCategories;
    CategoryMap m_seriesCategories;
    struct CachedLink { QUrl url; QDateTime timestamp; };
    QHash<QString, CachedLink> m_streamCache;
};

} // namespace kalvane
