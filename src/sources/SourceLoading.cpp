/*
 * Fills the channel, movie and series lists from the current source: an Xtream server, a Stalker
 * portal or a playlist. loadContent calls runLoad, which stops the earlier load, takes the
 * generation number g and dispatches on the source type; the loaders compare g after their waits
 * and drop their results once a newer load has begun. m_keptKinds marks the kinds whose earlier
 * list is still on screen, so a reload replaces that list only when the new one is whole. A
 * failure of one Xtream or Stalker list is noted and the other lists go on, while a playlist or
 * sign-in failure reaches the caller of loadContent.
 */
#include "sources/SourceManager.h"

#include "app/AwaitSignal.h"
#include "app/LanguageManager.h"
#include "app/SettingsStore.h"
#include "model/Error.h"
#include "providers/http/Background.h"
#include "providers/http/InputLimits.h"
#include "providers/http/NetworkError.h"
#include "providers/m3u/M3UError.h"
#include "providers/m3u/M3UParser.h"
#include "providers/stalker/StalkerAPI.h"
#include "providers/xmltv/EPGService.h"
#include "providers/xtream/XtreamAPI.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <algorithm>
#include <type_traits>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcSources)

namespace kalvane {

namespace {

// The limit error is tested first because its message is translated and names the limit; what() is
// the last resort.
QString describeFailure(const std::exception &e)
{
    if (const auto *limit = dynamic_cast<const InputLimitError *>(&e))
        return SourceManager::limitMessage(*limit);
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->description();
    return QString::fromUtf8(e.what());
}

// Resumes after the calls already queued on the main thread have run.
class QueuedYield : public QObject
{
    Q_OBJECT
public:
    void post() { QMetaObject::invokeMethod(this, &QueuedYield::fired, Qt::QueuedConnection); }
signals:
    void fired();
};

QCoro::Task<void> afterQueuedCalls()
{
    QueuedYield y;
    // The queued call is delivered only when control is back in the event loop, so the wait below
    // is set up before fired() can be emitted. Calls queued earlier for the same thread at the
    // same priority run before it.
    y.post();
    co_await qCoro(&y, &QueuedYield::fired);
}

// The stored favourite key of each content type.
QString favoriteKey(const QString &key, const Channel &c) { return SourceManager::channelFavoriteKey(key, c); }
QString favoriteKey(const QString &key, const Movie &m) { return SourceManager::movieFavoriteKey(key, m); }
QString favoriteKey(const QString &key, const Series &s) { return SourceManager::seriesFavoriteKey(key, s); }

template<typename T>
void markFavorite(T &item, const QSet<QString> &favorites, const QString &key)
{
    // Most loads have no favourites: their keys need not be made.
    item.isFavorite = !favorites.isEmpty() && favorites.contains(favoriteKey(key, item));
}

// Takes the list by value: a list moved in is changed in place, while one that is still shared is
// copied on the first write, so the caller's list keeps its flags.
template<typename T>
QList<T> marked(QList<T> list, const QSet<QString> &favorites, const QString &key)
{
    for (T &item : list)
        markFavorite(item, favorites, key);
    return list;
}

// The client hands over the whole list so far: when the head is the one already
// published, keep it and mark only the new tail. Returns the list to publish and
// whether it appends to what was there.
template<typename T>
std::pair<QList<T>, bool> grownList(const QList<T> &current, const QList<T> &delivered,
                                    const QSet<QString> &favorites, const QString &key)
{
    const int have = int(current.size());
    // Only the last held id is compared, not the whole head. With 200 items held and 300
    // delivered, the ids at index 199 must match; items 200 to 299 are then the new tail. The size
    // test comes first and keeps the index within the delivered list.
    const bool grows = have > 0 && delivered.size() >= have && delivered[have - 1].id == current[have - 1].id;
    // A list that does not continue the held one is published whole. It counts as appended only
    // when nothing was held before.
    if (!grows)
        return {marked(delivered, favorites, key), have == 0};
    // Starts from the held items and not the delivered ones, because the held ones already carry
    // their favourite flags.
    QList<T> list = current;
    list.reserve(delivered.size());
    for (qsizetype i = have; i < delivered.size(); ++i) {
        T item = delivered[i];
        markFavorite(item, favorites, key);
        list.append(std::move(item));
    }
    return {std::move(list), true};
}

} // namespace

QString SourceManager::limitMessage(const InputLimitError &e)
{
    QString key;
    switch (e.kind()) {
    case InputLimitError::Kind::replyTooLarge: key = QStringLiteral("sources.limit.reply_too_large"); break;
    case InputLimitError::Kind::tooManyItems: key = QStringLiteral("sources.limit.too_many_items"); break;
    case InputLimitError::Kind::playlistTooLarge: key = QStringLiteral("sources.limit.playlist_too_large"); break;
    case InputLimitError::Kind::tookTooLong: key = QStringLiteral("sources.limit.took_too_long"); break;
    }
    return LanguageManager::shared()->format(key, {e.limitText()});
}

// Turns a caught exception into text for the user by throwing it again and sorting it by type, so
// `error` must not be null. An empty text means the request was cancelled and there is nothing to
// report; callers have to test for it.
QString SourceManager::loadFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const M3UError &e) {
        return e.kind() == M3UError::Kind::notAPlaylist ? L(QStringLiteral("sources.not_a_playlist")) : e.description();
    } catch (const NetworkError &e) {
        return e.kind() == NetworkError::Kind::cancelled ? QString() : e.description();
    } catch (const std::exception &e) {
        return describeFailure(e);
    } catch (...) {
    }
    // Reached for thrown objects that do not derive from std::exception.
    return L(QStringLiteral("sources.load_stopped_unknown"));
}

void SourceManager::setLoadError(const QString &text, quint64 g)
{
    // Text from a superseded load is dropped, and an unchanged text emits no signal.
    if (!isCurrent(g) || m_loadError == text)
        return;
    m_loadError = text;
    emit loadErrorChanged();
}

// --- Dispatch ------------------------------------------------------------------

QCoro::Task<void> SourceManager::loadContent()
{
    // Inside a coroutine this reaches the caller when the task is awaited, not at the call itself.
    if (!m_currentSource)
        throw StalkerAPIError(StalkerAPIError::Kind::noData);
    // Counts overlapping loads: a superseded one may still be winding down when the next starts.
    // loadFinished is emitted only when the last of them has ended.
    ++m_runningLoads;
    QPointer<SourceManager> self(this);
    std::exception_ptr error;
    try {
        co_await runLoad();
    } catch (...) {
        // Held back so that the counter goes down and the signal goes out for a failed load too;
        // it is thrown again at the end.
        error = std::current_exception();
    }
    if (self && --m_runningLoads == 0)
        emit self->loadFinished();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<void> SourceManager::runLoad()
{
    // A copy, because m_currentSource can change while the load is suspended.
    const UserSource source = *m_currentSource;
    // Whatever is on screen came from this source (a switch to another one
    // empties the lists): it stays until this load has replaced it whole, and
    // stays for good where this load fails.
    stopLoad(/*keepContent=*/true);
    // Read after stopLoad(), so that g is the number isCurrent() accepts for this load.
    const quint64 g = m_loadGeneration;
    // One bit for each kind that has something on screen now. With channels and movies but no
    // series, the first two are held until their replacements are whole, and series appear as they
    // arrive. Series count as present when either the list or its categories are filled.
    m_keptKinds = (m_channels.isEmpty() ? 0 : kindBit(Kind::channels)) | (m_movies.isEmpty() ? 0 : kindBit(Kind::movies))
                | (m_series.isEmpty() && m_seriesCategories.isEmpty() ? 0 : kindBit(Kind::series));
    m_loadClients = newLoadClients();
    if (m_loadError.size()) {
        m_loadError.clear();
        emit loadErrorChanged();
    }
    clearLoadIssues();
    if (auto s = source.type.asStalker())
        co_await loadStalkerContent(s->macAddress, s->portalURL, g);
    else if (auto x = source.type.asXtream())
        co_await loadXtreamContent(x->username, x->password, x->serverURL, g);
    else if (source.type.asM3U() || source.type.asM3UFile())
        co_await loadPlaylist(source.type, g);
}

// Holds the failure until the end, because the earlier channels may need a note first. The note is
// made only on a reload that is still current; the exception goes on to the caller in every case.
QCoro::Task<void> SourceManager::loadPlaylist(SourceType type, quint64 g)
{
    QPointer<SourceManager> self(this);
    std::exception_ptr error;
    try {
        if (auto m = type.asM3U())
            co_await loadPlaylistAddress(m->url, g);
        else if (auto f = type.asM3UFile())
            co_await loadPlaylistFile(f->path, g);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    // A reload that failed leaves the earlier channels, and says why.
    if (self && isCurrent(g) && keeping(Kind::channels)) {
        const QString text = loadFailureText(error);
        if (!text.isEmpty())
            noteLoadIssue(Kind::channels, text);
    }
    std::rethrow_exception(error);
}

// --- Playlists ---------------------------------------------------------------------

QCoro::Task<void> SourceManager::loadPlaylistAddress(QString address, quint64 g)
{
    const auto keepClients = m_clients;
    // Kept in the coroutine frame: a newer load assigns m_loadClients while this one may still be
    // waiting on the parser taken below.
    const auto load = m_loadClients;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web addresses are fetched here; local files come as a file source.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw Error(L(QStringLiteral("sources.unsupported_playlist_address")));
    QPointer<SourceManager> self(this);
    M3UParser *parser = loadM3UParser();
    QList<Channel> channels = co_await parser->parse(url);
    // The manager may be gone or a newer load may have begun while the playlist was fetched; the
    // result is then dropped without an error.
    if (!self || !isCurrent(g))
        co_return;
    publishPlaylist(std::move(channels));
}

QCoro::Task<void> SourceManager::loadPlaylistFile(QString path, quint64 g)
{
    const auto keepClients = m_clients;
    QPointer<SourceManager> self(this);
    // Read and parsed on the thread pool, a block at a time; a newer load
    // meanwhile wins.
    auto job = [path]() { return M3UParser().parseFile(path); };
    QList<Channel> channels = co_await runInBackground(std::move(job));
    if (!self || !isCurrent(g))
        co_return;
    publishPlaylist(std::move(channels));
}

// Replaces the channels in one go, without suspending. Favourites are applied before the
// categories are built, so the categories are made from channels that already carry their flags.
void SourceManager::publishPlaylist(QList<Channel> channels)
{
    m_keptKinds &= ~kindBit(Kind::channels);
    // The argument is worked out before the call, so it tells whether the old list was empty.
    setChannels(std::move(channels), /*appended=*/m_channels.isEmpty());
    applyChannelFavorites(QStringLiteral("default"));
    m_favoritesLoaded = true;
    setCategories(buildChannelCategories(m_channels));
    setHasMinimalContent(true);
    postCategoriesDidLoad();
}

// --- Xtream --------------------------------------------------------------------------

QCoro::Task<void> SourceManager::loadXtreamContent(QString username, QString password, QString serverURL, quint64 g)
{
    QPointer<SourceManager> self(this);
    const QString key = favoritesKeyForAddress(serverURL);
    const FavoriteSets fav = readFavoriteSets(key);
    // Registered before the tasks start: three lists and the guide.
    registerTasks(g, 4);
    const auto load = m_loadClients;
    XtreamAPI *api = loadXtreamAPI();
    // A QCoro task starts running when it is called, so the four requests go on side by side; the
    // awaits below only collect them. Each list task catches its own standard exceptions, so one
    // failed list does not stop the others.
    auto live = xtreamListTask<Channel>(
        Kind::channels, QStringLiteral("live streams"), L(QStringLiteral("sources.status.loading_channels")),
        [api, username, password, serverURL] { return api->fetchLiveStreams(username, password, serverURL); }, g,
        key, fav.channels);
    auto vod = xtreamListTask<Movie>(
        Kind::movies, QStringLiteral("movies"), QString(),
        [api, username, password, serverURL] { return api->fetchVODStreams(username, password, serverURL); }, g,
        key, fav.movies);
    auto series = xtreamListTask<Series>(
        Kind::series, QStringLiteral("series"), QString(),
        [api, username, password, serverURL] { return api->fetchSeries(username, password, serverURL); }, g, key,
        fav.series);
    auto guide = xtreamGuideTask(username, password, serverURL);
    co_await std::move(live);
    co_await std::move(vod);
    co_await std::move(series);
    co_await std::move(guide);
    if (!self)
        co_return;
    // Called for a superseded load too, with its own number; only the completion below is reserved
    // for the current one.
    finishTasks(g);
    if (!isCurrent(g))
        co_return;
    completeLoad(fav);
}

// Fetches one list, marks the favourites and publishes it whole. A failure switches off the
// loading flag of its kind, and the task then ends normally, so the caller goes on with the other
// lists.
template<typename T>
QCoro::Task<void> SourceManager::xtreamListTask(Kind kind, QString what, QString status,
                                                std::function<QCoro::Task<QList<T>>()> fetch, quint64 g,
                                                QString key, QSet<QString> favorites)
{
    const auto keepClients = m_clients;
    QPointer<SourceManager> self(this);
    if (!isCurrent(g))
        co_return;
    setLoadingFlag(kind, true);
    // Only the channel task passes a status text; an empty one leaves the current status as it is.
    if (!status.isEmpty())
        setLoadingStatus(status);
    QList<T> list;
    try {
        list = co_await fetch();
    } catch (const InputLimitError &e) {
        // A list refused for its size is told: the user would otherwise see
        // a server with nothing in it.
        qCWarning(lcSources) << "❌" << qPrintable(what + QLatin1Char(':')) << e.what();
        // A size limit is reported on a first load as well, both as an issue of this kind and as
        // the load error. Other failures are noted only when an earlier list stays on screen.
        if (self && isCurrent(g)) {
            setLoadingFlag(kind, false);
            noteLoadIssue(kind, limitMessage(e));
            setLoadError(limitMessage(e), g);
        }
        co_return;
    } catch (const std::exception &e) {
        qCWarning(lcSources) << "❌" << qPrintable(what + QLatin1Char(':')) << e.what();
        if (self && isCurrent(g)) {
            setLoadingFlag(kind, false);
            // A reload that failed keeps the earlier list; the user is told
            // why it did not change.
            if (keeping(kind))
                noteLoadIssue(kind, loadFailureText(std::current_exception()));
        }
        co_return;
    }
    if (!self || !isCurrent(g))
        co_return;
    QList<T> published = marked(std::move(list), effectiveFavorites(kind, favorites), key);
    if constexpr (std::is_same_v<T, Series>) {
        // Grouping a large catalogue by category copies every series and
        // took the main thread for several frames.
        auto job = [published] {
            // The categories are made from the groups before the groups are moved into the result.
            // The job works on its own copy of the list, so `published` can still be moved out
            // afterwards.
            auto grouped = groupSeriesByCategory(published);
            auto categories = sortedSeriesCategoriesFromGroups(grouped);
            return std::pair(std::move(grouped), std::move(categories));
        };
        auto grouped = co_await runInBackground(std::move(job));
        // Checked once more, because the grouping was another wait in which a newer load could
        // begin.
        if (!self || !isCurrent(g))
            co_return;
        publishXtreamList(std::move(published), std::move(grouped.first), std::move(grouped.second), g);
    } else {
        publishXtreamList(std::move(published), g);
    }
}

void SourceManager::publishXtreamList(QList<Channel> list, quint64 g)
{
    if (!isCurrent(g))
        return;
    // The bit goes before the new list is set: from here on the channels belong to this load and
    // no longer count as kept.
    m_keptKinds &= ~kindBit(Kind::channels);
    setChannels(std::move(list), /*appended=*/m_channels.isEmpty());
    // Built from m_channels, because `list` has been moved away above.
    setCategories(buildChannelCategories(m_channels));
    setHasMinimalContent(true);
    setLoadingFlag(Kind::channels, false);
    postCategoriesDidLoad();
}

void SourceManager::publishXtreamList(QList<Movie> list, quint64 g)
{
    if (!isCurrent(g))
        return;
    m_keptKinds &= ~kindBit(Kind::movies);
    setMovies(std::move(list), /*appended=*/m_movies.isEmpty());
    setVODCategories(buildVODCategories(m_movies));
    setLoadingFlag(Kind::movies, false);
    postCategoriesDidLoad();
}

// Takes the groups ready-made from the worker thread. List, groups and categories are set without
// a wait between them, so no other load can come in halfway.
void SourceManager::publishXtreamList(QList<Series> list, QMap<QString, QList<Series>> byCategory,
                                      QList<SeriesCategory> categories, quint64 g)
{
    if (!isCurrent(g))
        return;
    m_keptKinds &= ~kindBit(Kind::series);
    setSeries(std::move(list), /*appended=*/m_series.isEmpty());
    setSeriesByCategory(std::move(byCategory));
    setSeriesCategories(std::move(categories));
    setLoadingFlag(Kind::series, false);
    postCategoriesDidLoad();
}

QCoro::Task<void> SourceManager::xtreamGuideTask(QString username, QString password, QString serverURL)
{
    // Without a guide service the task completes at once, and the caller can await it all the
    // same.
    EPGService *epg = m_epg ? m_epg : nullptr;
    if (epg)
        co_await epg->loadEPG(username, password, serverURL, false);
}

// --- Stalker -------------------------------------------------------------------------

QCoro::Task<void> SourceManager::loadStalkerContent(QString mac, QString portalURL, quint64 g)
{
    const auto keepClients = m_clients;
    QPointer<SourceManager> self(this);
    // The lists are requested only after this. Nothing here catches a failed sign-in, so it leaves
    // through loadContent and no list task is started.
    co_await m_stalker->authenticate(mac, portalURL, false);
    if (!self || !isCurrent(g))
        co_return;
    const QString key = favoritesKeyForAddress(portalURL);
    const FavoriteSets fav = readFavoriteSets(key);
    registerTasks(g, 3);
    // A local copy of the pointer lets the page functions below do without capturing `this`.
    StalkerAPI *api = m_stalker;
    auto channels = stalkerPagedTask<Channel>(
        Kind::channels, QStringLiteral("portal channels"),
        [api, mac, portalURL](PageHandler<Channel> onPage) {
            return api->loadAllChannelsProgressively(mac, portalURL, std::move(onPage));
        },
        g, key, fav.channels);
    auto movies = stalkerPagedTask<Movie>(
        Kind::movies, QStringLiteral("portal movies"),
        [api, mac, portalURL](PageHandler<Movie> onPage) {
            return api->loadAllMoviesProgressively(mac, portalURL, std::move(onPage));
        },
        g, key, fav.movies);
    auto series = stalkerSeriesTask(mac, g, key, fav.series);
    co_await std::move(channels);
    co_await std::move(movies);
    co_await std::move(series);
    if (!self)
        co_return;
    finishTasks(g);
    if (!isCurrent(g))
        co_return;
    completeLoad(fav);
}

// Loads one kind page by page. The handler publishes or stores each delivery as it comes, and
// finishStalkerPages closes the kind once the handlers already queued have run.
template<typename T>
QCoro::Task<void> SourceManager::stalkerPagedTask(Kind kind, QString what,
                                                  std::function<QCoro::Task<void>(PageHandler<T>)> load, quint64 g,
                                                  QString key, QSet<QString> favorites)
{
    const auto keepClients = m_clients;
    QPointer<SourceManager> self(this);
    if (!isCurrent(g))
        co_return;
    setLoadingFlag(kind, true);
    try {
        // Named locals: temporaries inside a co_await expression are not safe with every compiler.
        const PageHandler<T> handler = [self, g, key, favorites](const QList<T> &delivered, const LoadingProgress &p) {
            // A page can arrive after the manager is gone, so the handler checks the guarded
            // pointer before it calls into it.
            if (self)
                self->appendStalkerPage(delivered, p, g, key, favorites);
        };
        co_await load(handler);
    } catch (const std::exception &e) {
        qCWarning(lcSources) << "❌" << qPrintable(what + QLatin1Char(':')) << e.what();
        if (self && isCurrent(g)) {
            setLoadingFlag(kind, false);
            setLoadPair(kind, std::nullopt);
            noteLoadIssue(kind, describeFailure(e));
            // The pages that came before a refused one stay; on a reload, the
            // earlier list stays instead.
            if (auto *limit = dynamic_cast<const InputLimitError *>(&e))
                setLoadError(limitMessage(*limit), g);
            if (keeping(kind)) {
                m_keptKinds &= ~kindBit(kind);
                m_pendingChannels.clear();
                m_pendingMovies.clear();
            }
        }
        co_return;
    }
    // The page handlers are queued; let the ones already delivered run first.
    co_await afterQueuedCalls();
    if (self)
        finishStalkerPages(kind, g, key, favorites);
}

// Each delivery holds the whole list so far. On a first load it is shown at once through
// grownList; on a reload it only replaces the pending list, which finishStalkerPages publishes
// later.
void SourceManager::appendStalkerPage(const QList<Channel> &delivered, const LoadingProgress &progress, quint64 g,
                                      const QString &key, const QSet<QString> &favorites)
{
    if (!isCurrent(g))
        return;
    // An error reported with a page does not stop the load, but finishStalkerPages sees the issue
    // and will not let an incomplete list replace the earlier one.
    if (progress.error)
        noteLoadIssue(Kind::channels, *progress.error);
    if (keeping(Kind::channels)) {
        // A reload: the earlier list stays until the last page.
        m_pendingChannels = delivered;
        setLoadPair(Kind::channels, std::make_pair(progress.loaded, progress.total));
        return;
    }
    auto [list, appended] = grownList(m_channels, delivered, effectiveFavorites(Kind::channels, favorites), key);
    setChannels(std::move(list), appended);
    setLoadPair(Kind::channels, std::make_pair(progress.loaded, progress.total));
    // Rebuilding the categories walks the whole list, so it is not done for every page. With pages
    // of 20 it happens at 500, 1000 and so on, and again when the progress reaches the total; at
    // 520 it is left out.
    if (m_channels.size() % 500 == 0 || progress.loaded >= progress.total) {
        setCategories(buildChannelCategories(m_channels));
        postCategoriesDidLoad();
    }
    if (!m_hasMinimalContent && !m_channels.isEmpty())
        setHasMinimalContent(true);
}

void SourceManager::appendStalkerPage(const QList<Movie> &delivered, const LoadingProgress &progress, quint64 g,
                                      const QString &key, const QSet<QString> &favorites)
{
    if (!isCurrent(g))
        return;
    if (progress.error)
        noteLoadIssue(Kind::movies, *progress.error);
    if (keeping(Kind::movies)) {
        // A reload: the earlier list stays until the last page.
        m_pendingMovies = delivered;
        setLoadPair(Kind::movies, std::make_pair(progress.loaded, progress.total));
        return;
    }
    // The same head comparison as for channels, so movies already shown keep their flags and only
    // the new tail is marked.
    auto [list, appended] = grownList(m_movies, delivered, effectiveFavorites(Kind::movies, favorites), key);
    setMovies(std::move(list), appended);
    setLoadPair(Kind::movies, std::make_pair(progress.loaded, progress.total));
    if (m_movies.size() % 500 == 0 || progress.loaded >= progress.total) {
        setVODCategories(buildVODCategories(m_movies));
        postCategoriesDidLoad();
    }
}

// Closes a paged kind. After a first load the pages are already shown and only the categories are
// rebuilt; after a reload the pending list takes the place of the earlier one, provided no issue
// was noted for the kind.
void SourceManager::finishStalkerPages(Kind kind, quint64 g, const QString &key, const QSet<QString> &favorites)
{
    if (!isCurrent(g))
        return;
    setLoadingFlag(kind, false);
    setLoadPair(kind, std::nullopt);
    if (keeping(kind)) {
        m_keptKinds &= ~kindBit(kind);
        // Only a whole list replaces the earlier one; a load cut short has said so.
        const bool whole = !m_loadIssues.contains(kind);
        if (kind == Kind::channels) {
            // The pending list is emptied even when it is not used, so pages of an incomplete
            // reload do not linger.
            QList<Channel> list = std::exchange(m_pendingChannels, {});
            if (!whole)
                return;
            // Published as a replacement, not as appended items. The flags are set only now,
            // because pending pages are stored unmarked.
            setChannels(marked(std::move(list), effectiveFavorites(kind, favorites), key), false);
            setHasMinimalContent(true);
        } else {
            QList<Movie> list = std::exchange(m_pendingMovies, {});
            if (!whole)
                return;
            setMovies(marked(std::move(list), effectiveFavorites(kind, favorites), key), false);
        }
    }
    // stalkerPagedTask is started for channels and movies only, so the other branch means movies.
    if (kind == Kind::channels)
        setCategories(buildChannelCategories(m_channels));
    else
        setVODCategories(buildVODCategories(m_movies));
    postCategoriesDidLoad();
}

// Fetches the categories first and then the series of one category at a time. On a first load each
// category appears as soon as it is there; on a reload all are gathered and published together,
// and only if none failed.
QCoro::Task<void> SourceManager::stalkerSeriesTask(QString mac, quint64 g, QString key, QSet<QString> favorites)
{
    const auto keepClients = m_clients;
    QPointer<SourceManager> self(this);
    if (!isCurrent(g))
        co_return;
    setLoadingFlag(Kind::series, true);
    StalkerAPI::CategoryMap categories;
    try {
        categories = co_await m_stalker->fetchSeriesCategories(mac);
    } catch (const std::exception &e) {
        qCWarning(lcSources) << "❌ portal series categories:" << e.what();
        if (self && isCurrent(g)) {
            noteLoadIssue(Kind::series, describeFailure(e));
            // Without an earlier list to keep, the three series lists are emptied together so that
            // they agree.
            if (!keeping(Kind::series)) {
                setSeriesCategories({});
                setSeries({}, false);
                setSeriesByCategory({});
            }
            setLoadingFlag(Kind::series, false);
            setLoadPair(Kind::series, std::nullopt);
        }
        co_return;
    }
    if (!self || !isCurrent(g))
        co_return;
    // A reload gathers every category before it replaces the earlier ones.
    const bool reload = keeping(Kind::series);
    QList<SeriesCategory> gathered;
    QString failure;
    if (!reload) {
        setSeries({}, false);
        setSeriesByCategory({});
        setSeriesCategories({});
    }
    setHasMinimalContent(true);
    QList<SeriesCategory> work = portalSeriesCategories(categories);
    // Sorted before the loop, so categories are fetched and shown in the order of their names. The
    // stable sort keeps the given order for equal names.
    std::stable_sort(work.begin(), work.end(),
                     [](const SeriesCategory &a, const SeriesCategory &b) { return a.name < b.name; });
    for (SeriesCategory &entry : work) {
        if (!self || !isCurrent(g))
            break;
        bool failed = false;
        QList<Series> page;
        try {
            // A failure ends only this category; the loop goes on with the next one after the
            // pause.
            page = co_await m_stalker->fetchSeries(entry.id, 1, 20, mac);
        } catch (const std::exception &e) {
            failed = true;
            // Only the last failure is kept. One is enough to make a reload incomplete.
            failure = describeFailure(e);
        }
        if (!self)
            co_return;
        if (!failed) {
            if (!isCurrent(g))
                break;
            const QSet<QString> &fav = effectiveFavorites(Kind::series, favorites);
            entry.series = marked(std::move(page), fav, key);
            entry.count = int(entry.series.size());
            // Categories without series are left out and do not appear.
            if (!entry.series.isEmpty()) {
                if (reload)
                    gathered.append(entry);
                else
                    publishStalkerSeriesCategory(entry, g);
            }
        }
        // Paces the requests to the portal. The manager may be gone when this returns, which the
        // test at the top of the loop and the one after it catch.
        co_await sleepOrGone(this, m_seriesPauseMs);
    }
    if (!self || !isCurrent(g))
        co_return;
    if (reload) {
        // All or nothing: if 1 of 12 categories failed, the earlier series stay and the failure is
        // noted, because a partial list would look as if series had been removed.
        if (failure.isEmpty())
            publishStalkerSeriesWhole(std::move(gathered), g);
        else
            noteLoadIssue(Kind::series, failure);
        // Cleared in both cases: the reload is over, whichever list is on screen.
        m_keptKinds &= ~kindBit(Kind::series);
    }
    setLoadingFlag(Kind::series, false);
    postCategoriesDidLoad();
}

void SourceManager::publishStalkerSeriesWhole(QList<SeriesCategory> categories, quint64 g)
{
    if (!isCurrent(g))
        return;
    std::stable_sort(categories.begin(), categories.end(),
                     [](const SeriesCategory &a, const SeriesCategory &b) { return a.name < b.name; });
    QList<Series> all;
    // The series are collected before the categories are moved into the setter below; the other
    // way round there would be nothing left to collect.
    for (const SeriesCategory &c : std::as_const(categories))
        all += c.series;
    setSeriesCategories(std::move(categories));
    setSeries(std::move(all), false);
    // The earlier groups belong to the list just replaced, so they are emptied with it.
    setSeriesByCategory({});
}

void SourceManager::publishStalkerSeriesCategory(const SeriesCategory &entry, quint64 g)
{
    if (!isCurrent(g))
        return;
    for (const SeriesCategory &c : std::as_const(m_seriesCategories)) {
        // A category already present is ignored, which keeps its series from being added a second
        // time.
        if (c.id == entry.id)
            return;
    }
    // Sorted in a copy and handed over finished, so m_seriesCategories changes only through its
    // setter.
    QList<SeriesCategory> cats = m_seriesCategories;
    cats.append(entry);
    std::stable_sort(cats.begin(), cats.end(),
                     [](const SeriesCategory &a, const SeriesCategory &b) { return a.name < b.name; });
    setSeriesCategories(std::move(cats));
    // The earlier series stay at the head and the new ones follow, which is what the appended flag
    // tells. This list is in the order of arrival, while the categories are sorted by name.
    setSeries(m_series + entry.series, true);
    postCategoriesDidLoad();
}

} // namespace kalvane

#include "SourceLoading.moc"
