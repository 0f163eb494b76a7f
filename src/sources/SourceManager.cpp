/*
 * Holds the current source together with the channels, movies, series and categories published
 * from it, and saves, restores, switches and forgets that source. A stored source is read at
 * construction, completed with its secret from the secret store, validated and then loaded.
 * Starting or stopping a load moves a generation counter and a source change moves a revision
 * counter; coroutines compare their remembered value after a suspension and drop results that have
 * gone stale. Published state changes through small setters that assign the member, inform the
 * list model where there is one, and then emit. Favourites are kept as sets of text keys per
 * source, merged with the stored sets before a toggle and written back after it.
 */
#include "sources/SourceManager.h"
#include "app/AwaitSignal.h"

#include "providers/http/UrlHelpers.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "app/NotificationCenter.h"
#include "app/SecretStore.h"
#include "app/SettingsStore.h"
#include "model/ReferenceDate.h"
#include "providers/http/InputLimits.h"
#include "providers/http/NetworkError.h"
#include "providers/http/NetworkManager.h"
#include "providers/http/UrlHelpers.h"
#include "providers/m3u/M3UParser.h"
#include "providers/stalker/StalkerAPI.h"
#include "providers/xmltv/EPGService.h"
#include "providers/xtream/XtreamAPI.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QCoro/QCoroSignal>
#include <algorithm>

Q_LOGGING_CATEGORY(lcSources, "kalvane.sources", QtWarningMsg)

namespace kalvane {

// Each code maps to a translated text. The return after the switch covers a value outside the
// enumerators and gives an empty string.
QString SourceManagerError::describe(Code code)
{
    switch (code) {
    case noSource: return L(QStringLiteral("error.sources.no_source"));
    case invalidCatchupURL: return L(QStringLiteral("error.sources.invalid_catchup_url"));
    case catchupNotSupported: return L(QStringLiteral("error.sources.catchup_not_supported"));
    }
    return {};
}

namespace {

// Adds the key when absent, drops it when present; returns whether it is a favourite now.
bool flipFavorite(QSet<QString> &favorites, const QString &key)
{
    // QSet::remove reports whether the key was there, so a single call both tests and drops it.
    if (favorites.remove(key))
        return false;
    favorites.insert(key);
    return true;
}

// Marks the published row of the item with this id and tells the list model.
template<typename T>
void markRow(QList<T> &items, ContentListModel *model, const QUuid &id, bool favorite)
{
    // The list index doubles as the model row, so the list and its model must be in step here. The
    // search ends at the first match, and an id that is no longer published changes nothing.
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].id == id) {
            items[i].isFavorite = favorite;
            model->rowChanged(i);
            break;
        }
    }
}

} // namespace

// Holds the clients the manager had to build because the caller passed none; an injected client
// never gets in here. Members are destroyed in reverse order, so xtream and m3u go before the
// network object they were given. The access manager is a plain pointer and is not deleted here.
struct SourceManager::OwnedClients
{
    QNetworkAccessManager *accessManager = nullptr;
    std::unique_ptr<NetworkManager> network;
    std::unique_ptr<XtreamAPI> xtream;
    std::unique_ptr<M3UParser> m3u;
    std::unique_ptr<StalkerAPI> stalker;
    ~OwnedClients()
    {
        // The portal client is handed to the event loop instead of being deleted on the spot.
        // release() is needed, or the unique_ptr would delete it a second time.
        if (stalker)
            stalker.release()->deleteLater();
    }
};

// One load's own set of clients, so its downloads can be cancelled without touching any other
// request. The network member must stay first: the other two take its address while they are being
// constructed.
struct SourceManager::LoadClients
{
    explicit LoadClients(QNetworkAccessManager *manager)
        : network(manager), xtream(&network), m3u(&network)
    {
    }
    NetworkManager network;
    XtreamAPI xtream;
    M3UParser m3u;
};

// Each set shares the one access manager but gets its own NetworkManager, which is the object
// stopLoad cancels.
std::shared_ptr<SourceManager::LoadClients> SourceManager::newLoadClients()
{
    return std::make_shared<LoadClients>(m_clients->accessManager);
}

// The per-load client is used only when the manager built its own Xtream client and a load set
// exists; an injected client is always used as it is. The returned pointer may belong to
// m_loadClients, so it is valid only while somebody holds that set.
XtreamAPI *SourceManager::loadXtreamAPI() const
{
    return m_clients->xtream && m_loadClients ? &m_loadClients->xtream : m_xtream;
}

// Same choice as loadXtreamAPI, decided separately: an injected playlist parser can go along with
// a self-built Xtream client.
M3UParser *SourceManager::loadM3UParser() const
{
    return m_clients->m3u && m_loadClients ? &m_loadClients->m3u : m_m3u;
}

// Missing clients are built here and kept in m_clients, while m_xtream, m_m3u and m_stalker point
// at either the injected or the owned one. A null clock falls back to the system clock.
SourceManager::SourceManager(SettingsStore *store, SecretStore *secrets, QNetworkAccessManager *network,
                             Clock *clock, XtreamAPI *xtream, StalkerAPI *stalker, M3UParser *m3u,
                             EPGService *epg, QObject *parent)
    : QObject(parent), m_store(store), m_secrets(secrets), m_clock(clock ? clock : Clock::system()),
      m_xtream(xtream), m_stalker(stalker), m_m3u(m3u), m_epg(epg)
{
    m_clients = std::make_shared<OwnedClients>();
    m_clients->accessManager = network;
    // The network object is needed if even one of the two clients has to be built, and it must
    // exist before them because they receive its pointer.
    if (!m_xtream || !m_m3u)
        m_clients->network = std::make_unique<NetworkManager>(network);
    if (!m_xtream) {
        m_clients->xtream = std::make_unique<XtreamAPI>(m_clients->network.get());
        m_xtream = m_clients->xtream.get();
    }
    if (!m_m3u) {
        m_clients->m3u = std::make_unique<M3UParser>(m_clients->network.get());
        m_m3u = m_clients->m3u.get();
    }
    if (!m_stalker) {
        m_clients->stalker = std::make_unique<StalkerAPI>(network, m_clock);
        m_stalker = m_clients->stalker.get();
    }
    // The models receive the addresses of the member lists, so a list is replaced by assigning to
    // the member and the address stays valid.
    m_channelsModel = new ChannelListModel(&m_channels, this);
    m_moviesModel = new MovieListModel(&m_movies, this);
    m_seriesModel = new SeriesListModel(&m_series, this);
    // This comes last because the coroutine runs at once up to its first suspension and may
    // already publish state through the models. Signals sent in that stretch come before a caller
    // can have connected to this object.
    loadSavedSource();
}

SourceManager::~SourceManager()
{
    // Late steps of running loads find the generation moved on.
    ++m_loadGeneration;
}

// --- Published state ---------------------------------------------------------

QVariant SourceManager::pairValue(const LoadPair &p)
{
    // No pair gives an invalid QVariant, which differs from a pair of zeros. A pair of 3 and 10
    // becomes loaded 3, total 10.
    if (!p)
        return {};
    return QVariantMap{{QStringLiteral("loaded"), p->first}, {QStringLiteral("total"), p->second}};
}

// The count is taken from the channel list itself, whereas the movie and series categories below
// report a stored count.
QVariantList SourceManager::categoryList() const
{
    QVariantList list;
    for (const Category &c : m_categories) {
        list.append(QVariantMap{{"id", c.id.toString(QUuid::WithoutBraces)}, {"name", c.name}, {"icon", c.icon},
                                {"count", int(c.channels.size())}});
    }
    return list;
}

QVariantList SourceManager::vodCategoryList() const
{
    QVariantList list;
    for (const VODCategory &c : m_vodCategories)
        list.append(QVariantMap{{"id", c.id}, {"name", c.name}, {"count", c.count}});
    return list;
}

QVariantList SourceManager::seriesCategoryList() const
{
    QVariantList list;
    for (const SeriesCategory &c : m_seriesCategories)
        list.append(QVariantMap{{"id", c.id}, {"name", c.name}, {"count", c.count}});
    return list;
}

// Like the other setters of single values below, this one returns early on an equal value, so a
// repeated call causes no signal.
void SourceManager::setLoadingStatus(const QString &text)
{
    if (m_loadingStatus == text)
        return;
    m_loadingStatus = text;
    emit loadingStatusChanged();
}

void SourceManager::setLoadingProgress(double value)
{
    // The comparison is exact: a value that differs by the smallest amount is still published.
    if (m_loadingProgress == value)
        return;
    m_loadingProgress = value;
    emit loadingProgressChanged();
}

// Picks the member through a reference, so the comparison and the assignment act on the same flag.
// A kind that is neither channels nor movies means series, and one signal serves all three flags.
void SourceManager::setLoadingFlag(Kind kind, bool value)
{
    bool &flag = kind == Kind::channels ? m_isLoadingChannels : kind == Kind::movies ? m_isLoadingMovies
                                                                                     : m_isLoadingSeries;
    if (flag == value)
        return;
    flag = value;
    emit loadingFlagsChanged();
}

// The pairs are optional, and two empty ones compare equal, so clearing progress that is already
// clear stays silent.
void SourceManager::setLoadPair(Kind kind, const LoadPair &value)
{
    LoadPair &p = kind == Kind::channels ? m_channelLoadProgress : kind == Kind::movies ? m_movieLoadProgress
                                                                                        : m_seriesLoadProgress;
    if (p == value)
        return;
    p = value;
    emit loadProgressChanged();
}

void SourceManager::setHasMinimalContent(bool value)
{
    if (m_hasMinimalContent == value)
        return;
    m_hasMinimalContent = value;
    emit hasMinimalContentChanged();
}

void SourceManager::setConfigured(bool value)
{
    if (m_isConfigured == value)
        return;
    m_isConfigured = value;
    emit isConfiguredChanged();
}

// The order matters: the member is replaced first, then the model learns the new size, then
// listeners are told. A listener that reads the list or the model on the signal finds both already
// updated. The same holds for movies and series.
void SourceManager::setChannels(QList<Channel> list, bool appended)
{
    m_channels = std::move(list);
    m_channelsModel->publish(int(m_channels.size()), appended);
    emit channelsChanged();
}

void SourceManager::setMovies(QList<Movie> list, bool appended)
{
    m_movies = std::move(list);
    m_moviesModel->publish(int(m_movies.size()), appended);
    emit moviesChanged();
}

void SourceManager::setSeries(QList<Series> list, bool appended)
{
    m_series = std::move(list);
    m_seriesModel->publish(int(m_series.size()), appended);
    emit seriesChanged();
}

void SourceManager::setCategories(QList<Category> list)
{
    m_categories = std::move(list);
    emit categoriesChanged();
}

void SourceManager::setVODCategories(QList<VODCategory> list)
{
    m_vodCategories = std::move(list);
    emit vodCategoriesChanged();
}

void SourceManager::setSeriesCategories(QList<SeriesCategory> list)
{
    m_seriesCategories = std::move(list);
    emit seriesCategoriesChanged();
}

void SourceManager::setSeriesByCategory(QMap<QString, QList<Series>> map)
{
    m_seriesByCategory = std::move(map);
    emit seriesByCategoryChanged();
}

// Only lists that hold something are replaced, so clearing an empty catalogue emits nothing and a
// second call is harmless.
void SourceManager::clearContent()
{
    if (!m_channels.isEmpty())
        setChannels({}, false);
    if (!m_movies.isEmpty())
        setMovies({}, false);
    if (!m_series.isEmpty())
        setSeries({}, false);
    if (!m_categories.isEmpty())
        setCategories({});
    if (!m_vodCategories.isEmpty())
        setVODCategories({});
    if (!m_seriesCategories.isEmpty())
        setSeriesCategories({});
    if (!m_seriesByCategory.isEmpty())
        setSeriesByCategory({});
}

void SourceManager::postCategoriesDidLoad()
{
    NotificationCenter::instance()->post(QStringLiteral("categoriesDidLoad"));
}

// --- Source ------------------------------------------------------------------

void SourceManager::cancelLoading()
{
    stopLoad(/*keepContent=*/false);
}

// Ends whatever load is running and resets its progress state. With keepContent the published
// lists and the minimal-content flag stay, which lets a reload replace them later; otherwise both
// are cleared too.
void SourceManager::stopLoad(bool keepContent)
{
    // The handles are shared, so a task holding one still sees the cancelled mark after the list
    // has been emptied.
    for (const auto &h : std::as_const(m_loadingTasks))
        h->cancelled = true;
    m_loadingTasks.clear();
    // The generation moves before the downloads are cancelled, so a step that wakes up because of
    // the cancellation already finds itself outdated.
    ++m_loadGeneration;
    // The older load's downloads stop here; they end as cancelled, which its
    // tasks drop along with their stale generation.
    if (auto older = std::exchange(m_loadClients, nullptr))
        older->network.cancel();
    if (m_epg)
        m_epg->cancelLoading();
    setLoadingFlag(Kind::channels, false);
    setLoadingFlag(Kind::movies, false);
    setLoadingFlag(Kind::series, false);
    setLoadPair(Kind::channels, std::nullopt);
    setLoadPair(Kind::movies, std::nullopt);
    setLoadPair(Kind::series, std::nullopt);
    m_keptKinds = 0;
    // Batches collected but not yet published belong to the ended load and must not leak into the
    // next one.
    m_pendingChannels.clear();
    m_pendingMovies.clear();
    if (keepContent)
        return;
    clearContent();
    setHasMinimalContent(false);
}

// Creates count separate handles that all carry generation g. The earlier handles are replaced
// without being marked cancelled, so stopLoad has to come first if they should stop.
void SourceManager::registerTasks(quint64 g, int count)
{
    Handles handles;
    for (int i = 0; i < count; ++i) {
        auto h = std::make_shared<LoadHandle>();
        h->generation = g;
        handles.append(h);
    }
    m_loadingTasks = handles;
}

void SourceManager::finishTasks(quint64 g)
{
    // Only the load that owns the handles may drop them: a late finish of an
    // older load must leave the newer load cancellable.
    if (isCurrent(g))
        m_loadingTasks.clear();
}

void SourceManager::switchSource(const UserSource &source)
{
    // The same account again (a reconnect) keeps its catalogue on screen
    // until the load that follows has replaced it.
    const bool same = m_currentSource && m_currentSource->type == source.type;
    // The comparison above has to happen before m_currentSource is overwritten. A different source
    // clears the catalogue; an equal one keeps its lists, favourites and load issues.
    stopLoad(same);
    // A restore still waiting for the secret store compares this number and gives way to the
    // source set here.
    ++m_sourceRevision;
    m_currentSource = source;
    setConfigured(true);
    if (!same) {
        clearLoadIssues();
        clearContent();
        setHasMinimalContent(false);
        // The sets in memory belong to the previous source. Clearing the loaded mark as well makes
        // the next use read the stored sets under the new source's key.
        m_favoriteChannelKeys.clear();
        m_favoriteMovieKeys.clear();
        m_favoriteSeriesKeys.clear();
        m_favoritesLoaded = false;
        emit favoritesChanged();
    }
    emit currentSourceChanged();
    saveCurrentSource(source);
}

// The log line is written once per process, while the text shown to the user is stored and
// signalled whenever it differs from the last one, for example after a language change.
void SourceManager::reportSecretFailure(const QString &detail)
{
    // The registry says it too; one line per run is plenty.
    static bool logged = false;
    if (!std::exchange(logged, true))
        qCWarning(lcSources) << "❌ secret store:" << detail;
    const QString text = L(QStringLiteral("servers.secret_store_unavailable"));
    if (m_secretStoreError != text) {
        m_secretStoreError = text;
        emit secretStoreErrorChanged();
    }
}

void SourceManager::saveCurrentSource(const UserSource &source)
{
    // The secret is stripped from a copy, so the source in memory keeps its password or full
    // address and can go on loading.
    UserSource copy = source;
    // The secret of the saved source: an Xtream password, or a playlist
    // address that carries credentials (the file keeps it masked).
    std::optional<QString> secret;
    if (auto *x = std::get_if<SourceType::Xtream>(&copy.type.value)) {
        secret = x->password;
        x->password.clear();
    } else if (auto *m = std::get_if<SourceType::M3U>(&copy.type.value); m && carriesCredentials(m->url)) {
        // The address has to be taken before the next line masks it, since the masked form cannot
        // be turned back.
        secret = m->url;
        m->url = redactUrl(m->url);
    }
    // A source without a secret leaves no item of an earlier one behind.
    setSourceSecret(secret);
    // The settings are written straight away, without waiting for the secret store;
    // flushSourceSecret is the way to wait for that part.
    m_store->setValue(QString::fromLatin1(sourceKey), QString::fromUtf8(copy.toJsonBytes()));
}

void SourceManager::forgetSource()
{
    cancelLoading();
    ++m_sourceRevision;
    // Remembered before the reset, so the change signal goes out only if there was a source to
    // forget.
    const bool had = m_currentSource.has_value();
    m_currentSource.reset();
    setConfigured(false);
    clearContent();
    setHasMinimalContent(false);
    if (had)
        emit currentSourceChanged();
    m_store->remove(QString::fromLatin1(sourceKey));
    setSourceSecret(std::nullopt);
}

// Two levels of optional are at work: the outer one says that a change is waiting, the inner one
// says whether to write a secret or remove it. Only the latest request is kept: if B and then C
// arrive while A is being written, B is skipped and C follows A.
void SourceManager::setSourceSecret(std::optional<QString> secret)
{
    m_pendingSourceSecret = std::move(secret);
    if (!m_sourceSecretBusy)
        drainSourceSecret();
}

// A single drain runs at a time, guarded by m_sourceSecretBusy, so writes and removals for the one
// account reach the store in order. It goes on until no request is waiting.
QCoro::Task<void> SourceManager::drainSourceSecret()
{
    QPointer<SourceManager> self(this);
    m_sourceSecretBusy = true;
    while (self && m_pendingSourceSecret) {
        const std::optional<QString> wanted = *m_pendingSourceSecret;
        // The request is taken out before the suspension. One that arrives during the write then
        // fills the slot again and is picked up by the next round.
        m_pendingSourceSecret.reset();
        SecretStore *secrets = m_secrets;
        SecretStore::Result r;
        const QString account = QString::fromLatin1(passwordAccount);
        if (!secrets) {
            r.status = SecretStore::Status::Unavailable;
        } else if (wanted) {
            const QByteArray value = wanted->toUtf8();
            r = co_await secrets->write(account, value);
        } else {
            r = co_await secrets->remove(account);
        }
        // The manager may be destroyed while the store is working, so no member may be touched
        // before this check.
        if (!self)
            co_return;
        // NotFound is no failure here: removing a secret that does not exist leaves the wanted
        // state.
        if (!r.ok() && r.status != SecretStore::Status::NotFound)
            reportSecretFailure(r.errorText);
    }
    if (!self)
        co_return;
    // The busy mark is lowered before the signal, otherwise a waiter in flushSourceSecret would
    // check it and go back to sleep.
    m_sourceSecretBusy = false;
    emit sourceSecretFlushed();
}

QCoro::Task<void> SourceManager::flushSourceSecret()
{
    QPointer<SourceManager> self(this);
    // The mark is checked again after each wake-up, because a new drain may have begun in between.
    while (self && m_sourceSecretBusy)
        co_await signalOrGone(this, &SourceManager::sourceSecretFlushed);
}

namespace {

bool validSource(const UserSource &s)
{
    if (auto x = s.type.asXtream())
        return !x->username.isEmpty() && !x->password.isEmpty() && x->serverURL.size() > 10;
    if (auto st = s.type.asStalker())
        return !st->macAddress.isEmpty() && st->portalURL != QLatin1String("http://") && st->portalURL.size() > 10;
    if (auto m = s.type.asM3U())
        return m->url.size() > 10;
    if (auto f = s.type.asM3UFile())
        return !f->path.isEmpty();
    return false;
}

} // namespace

// Restores the saved source in steps: read the settings, fetch the secret if the file lacks it,
// check that nobody switched meanwhile, validate, publish, load. Each way out while the manager is
// alive calls done(), since waitUntilRestored depends on it.
QCoro::Task<void> SourceManager::loadSavedSource()
{
    QPointer<SourceManager> self(this);
    // Taken before the first suspension, so that a switchSource or forgetSource during the secret
    // read can be noticed afterwards.
    const quint64 revision = m_sourceRevision;
    m_restoring = true;
    auto done = [&] {
        if (self) {
            // The flag falls before the signal, so a waiter that wakes up finds the restore
            // finished.
            m_restoring = false;
            emit restored();
        }
    };
    const QString key = QString::fromLatin1(sourceKey);
    QByteArray bytes;
    // Two stored shapes are accepted: a text holding JSON, which is what saveCurrentSource writes,
    // and a plain JSON object, which is turned into the same bytes.
    if (auto text = m_store->stringValue(key)) {
        bytes = text->toUtf8();
    } else if (m_store->jsonValue(key).isObject()) {
        bytes = QJsonDocument(m_store->jsonValue(key).toObject()).toJson(QJsonDocument::Compact);
    } else {
        setConfigured(false);
        done();
        co_return;
    }
    std::optional<UserSource> source;
    try {
        source = UserSource::fromJsonBytes(bytes);
    } catch (const std::exception &) {
        qCWarning(lcSources) << "⚠️ stored source unreadable; kept";
        setConfigured(false);
        done();
        co_return;
    }
    // The source's secret lives apart: an Xtream password, or a playlist
    // address that carries credentials (the file holds it masked).
    auto *x = std::get_if<SourceType::Xtream>(&source->type.value);
    // Both pointers reach into source, so the password or address filled in below lands in the
    // source that is later published.
    auto *m = std::get_if<SourceType::M3U>(&source->type.value);
    bool passwordFromFile = false; // an older file: the secret moves to the secret store
    bool secretNeeded = false;
    // The secret store is asked only if the file lacks the secret. A password present in the file
    // is used directly and moved out at the end; an empty one triggers the read. A playlist needs
    // the read only when its address is masked.
    if (x) {
        passwordFromFile = !x->password.isEmpty();
        secretNeeded = !passwordFromFile;
    } else if (m) {
        passwordFromFile = carriesCredentials(m->url);
        secretNeeded = !passwordFromFile && isRedacted(m->url);
    }
    if (secretNeeded) {
        SecretStore::Result r;
        if (m_secrets)
        {
            const QString account = QString::fromLatin1(passwordAccount);
            r = co_await m_secrets->read(account);
        }
        else
            r.status = SecretStore::Status::Unavailable;
        if (!self)
            co_return;
        const QString secret = QString::fromUtf8(r.data);
        // A playlist secret counts only if masking it gives exactly the address in the file, so an
        // entry left from another playlist is not mixed in. For Xtream a missing entry passes on
        // to validation, where the empty password fails.
        bool usable = false;
        if (x) {
            if (r.ok())
                x->password = secret;
            // No password at all is judged below, with the rest of the source.
            usable = r.ok() || r.status == SecretStore::Status::NotFound;
        } else {
            // Without its address the masked one would only fail to load.
            usable = r.ok() && redactUrl(secret) == m->url;
            if (usable)
                m->url = secret;
        }
        if (!usable) {
            // Not "no secret": keep the stored source and tell the user.
            if (!r.ok() && r.status != SecretStore::Status::NotFound)
                reportSecretFailure(r.errorText);
            // If another source was set during the read, the configured state now belongs to that
            // source and stays untouched.
            if (revision == m_sourceRevision)
                setConfigured(false);
            done();
            co_return;
        }
    }
    if (revision != m_sourceRevision) {
        // A switch came while we were reading the secret store.
        done();
        co_return;
    }
    // A source that can be read but not used is removed from the settings along with its secret,
    // unlike unreadable bytes or a failing secret store, where the stored entry is kept.
    if (!validSource(*source)) {
        m_currentSource.reset();
        setConfigured(false);
        emit currentSourceChanged();
        m_store->remove(key);
        setSourceSecret(std::nullopt);
        done();
        co_return;
    }
    m_currentSource = source;
    setConfigured(true);
    emit currentSourceChanged();
    if (passwordFromFile)
        saveCurrentSource(*source); // the clear password moves to the secret store
    // Waiters for the restore are released before the load begins, and startLoading does not wait
    // for its load. Whoever needs the content as well has to use waitUntilIdle.
    done();
    startLoading();
}

QCoro::Task<void> SourceManager::waitUntilRestored()
{
    QPointer<SourceManager> self(this);
    while (self && m_restoring)
        co_await signalOrGone(this, &SourceManager::restored);
}

// Starts a load that no caller awaits, so its outcome is reported through signals only.
void SourceManager::startLoading()
{
    QPointer<SourceManager> guard(this);
    // The guard is passed as a parameter instead of being captured: parameters are copied into the
    // coroutine frame, whereas captures would die with this temporary lambda at the first
    // suspension.
    [](QPointer<SourceManager> self) -> QCoro::Task<void> {
        if (!self)
            co_return;
        // The load about to start cancels the one before and takes the next
        // generation; once a newer one has begun, this one's end is nobody's news.
        const quint64 g = self->m_loadGeneration + 1;
        QString error;
        try {
            co_await self->loadContent();
        } catch (...) {
            // Nobody awaits this task, so an exception has to be turned into text here or it would
            // go unnoticed.
            error = loadFailureText(std::current_exception());
        }
        if (!self || !self->isCurrent(g))
            co_return;
        if (error.isEmpty()) {
            // A load without an error that still published nothing gets a signal of its own, so it
            // can be told from a successful one.
            if (self->m_channels.isEmpty() && self->m_movies.isEmpty() && self->m_series.isEmpty())
                emit self->loadEndedEmpty();
            co_return;
        }
        if (self->m_loadError == error)
            co_return;
        self->m_loadError = error;
        emit self->loadErrorChanged();
    }(guard);
}

// Several loads can overlap while an older one winds down, so the counter is checked again after
// each finished load.
QCoro::Task<void> SourceManager::waitUntilIdle()
{
    QPointer<SourceManager> self(this);
    while (self && m_runningLoads > 0)
        co_await signalOrGone(this, &SourceManager::loadFinished);
}

// --- Favourites ----------------------------------------------------------------

QString SourceManager::favoritesKeyForAddress(const QString &address)
{
    // Only the host is kept, so favourites survive a change of scheme, port or path on the same
    // server. Text without a scheme has no host for QUrl and is used whole.
    const QUrl url(address);
    if (url.isValid() && !url.host().isEmpty())
        return url.host();
    return address;
}

// Playlists, whether by address or file, share the key default with the state of having no source.
QString SourceManager::favoritesSourceKey() const
{
    if (!m_currentSource)
        return QStringLiteral("default");
    if (auto x = m_currentSource->type.asXtream())
        return favoritesKeyForAddress(x->serverURL);
    if (auto s = m_currentSource->type.asStalker())
        return favoritesKeyForAddress(s->portalURL);
    return QStringLiteral("default");
}

QString SourceManager::channelFavoriteKey(const QString &sourceKey, const Channel &c)
{
    // Source key h and stream id 12 give fav_ch_h_12; without an id the name takes its place.
    // These texts are stored, so a change of the format would orphan saved favourites.
    return QStringLiteral("fav_ch_") + sourceKey + QLatin1Char('_') + c.streamId.value_or(c.name);
}

QString SourceManager::movieFavoriteKey(const QString &sourceKey, const Movie &m)
{
    return QStringLiteral("fav_mov_") + sourceKey + QLatin1Char('_') + m.streamId.value_or(m.title);
}

QString SourceManager::seriesFavoriteKey(const QString &sourceKey, const Series &s)
{
    return QStringLiteral("fav_ser_") + sourceKey + QLatin1Char('_')
        + (s.seriesId ? QString::number(*s.seriesId) : s.title);
}

// A missing entry or one that is not an array gives an empty set, and array elements that are not
// strings are skipped.
QSet<QString> SourceManager::readFavoriteSet(const QString &prefix, const QString &key) const
{
    QSet<QString> set;
    const QJsonValue v = m_store->jsonValue(prefix + key);
    if (v.isArray()) {
        for (const QJsonValue &e : v.toArray()) {
            if (e.isString())
                set.insert(e.toString());
        }
    }
    return set;
}

SourceManager::FavoriteSets SourceManager::readFavoriteSets(const QString &key) const
{
    return {readFavoriteSet(QStringLiteral("favCh_"), key), readFavoriteSet(QStringLiteral("favMov_"), key),
            readFavoriteSet(QStringLiteral("favSer_"), key)};
}

void SourceManager::ensureFavoritesLoaded()
{
    // A toggle before the load published the stored sets must not save over them.
    if (m_favoritesLoaded)
        return;
    const FavoriteSets stored = readFavoriteSets(favoritesSourceKey());
    // The stored keys are merged into the sets in memory, so nothing already marked there gets
    // lost.
    m_favoriteChannelKeys.unite(stored.channels);
    m_favoriteMovieKeys.unite(stored.movies);
    m_favoriteSeriesKeys.unite(stored.series);
    m_favoritesLoaded = true;
}

// Returns a reference either to a member or to the caller's own set, so the set passed in must
// outlive the result.
const QSet<QString> &SourceManager::effectiveFavorites(Kind kind, const QSet<QString> &stored) const
{
    if (!m_favoritesLoaded)
        return stored;
    return kind == Kind::channels ? m_favoriteChannelKeys : kind == Kind::movies ? m_favoriteMovieKeys
                                                                                 : m_favoriteSeriesKeys;
}

void SourceManager::finishFavorites(const FavoriteSets &stored)
{
    // Sets already loaded, for example by a toggle during the load, are newer than the stored copy
    // taken for it and therefore win. The signal goes out in both cases.
    if (!m_favoritesLoaded) {
        m_favoriteChannelKeys = stored.channels;
        m_favoriteMovieKeys = stored.movies;
        m_favoriteSeriesKeys = stored.series;
        m_favoritesLoaded = true;
    }
    emit favoritesChanged();
}

void SourceManager::noteLoadIssue(Kind kind, const QString &reason)
{
    const QString text = reason.isEmpty() ? L(QStringLiteral("sources.load_stopped_unknown")) : reason;
    // While a reload runs, the earlier list of this kind is what stays.
    const bool kept = keeping(kind);
    const bool wasKept = (m_keptIssues & kindBit(kind)) != 0;
    // The same reason counts as news if the kept state changed, because loadIssue words the two
    // cases differently.
    if (m_loadIssues.value(kind) == text && m_loadIssues.contains(kind) && kept == wasKept)
        return;
    m_loadIssues.insert(kind, text);
    m_keptIssues = kept ? (m_keptIssues | kindBit(kind)) : (m_keptIssues & ~kindBit(kind));
    emit loadIssueChanged();
}

void SourceManager::clearLoadIssues()
{
    if (m_loadIssues.isEmpty())
        return;
    m_loadIssues.clear();
    m_keptIssues = 0;
    emit loadIssueChanged();
}

// Joins one phrase per affected kind under a common lead. If movies were kept and series were not,
// the phrases are part_movies_kept and part_series and the lead is catalogue_incomplete;
// catalogue_not_reloaded needs every affected kind to be kept.
QString SourceManager::loadIssue() const
{
    if (m_loadIssues.isEmpty())
        return QString();
    QStringList parts;
    bool allKept = true;
    for (auto it = m_loadIssues.cbegin(); it != m_loadIssues.cend(); ++it) {
        QString part = it.key() == Kind::channels ? QStringLiteral("sources.part_channels")
                     : it.key() == Kind::movies   ? QStringLiteral("sources.part_movies")
                                                  : QStringLiteral("sources.part_series");
        if (m_keptIssues & kindBit(it.key()))
            part += QStringLiteral("_kept");
        else
            allKept = false;
        parts << LanguageManager::fillPlaceholders(L(part), {it.value()});
    }
    const QString lead = allKept ? QStringLiteral("sources.catalogue_not_reloaded")
                                 : QStringLiteral("sources.catalogue_incomplete");
    return LanguageManager::fillPlaceholders(L(lead), {parts.join(QStringLiteral("; "))});
}

// Favourites are settled before the status changes. Progress reaches 1.0 and the source counts as
// configured with or without load issues; only the status text differs.
void SourceManager::completeLoad(const FavoriteSets &stored)
{
    finishFavorites(stored);
    // A load cut short is finished, but not "ready": the status says what is missing.
    if (!m_loadIssues.isEmpty()) {
        setLoadingStatus(loadIssue());
        setLoadingProgress(1.0);
        setConfigured(true);
        return;
    }
    setLoadingStatus(L(QStringLiteral("sources.status.ready")));
    setLoadingProgress(1.0);
    setConfigured(true);
}

void SourceManager::toggleChannelFavorite(const Channel &channel)
{
    // This must precede the flip: without the stored keys a saved favourite would look absent and
    // be added instead of removed, and the save below would overwrite the stored set.
    ensureFavoritesLoaded();
    const bool now = flipFavorite(m_favoriteChannelKeys, channelFavoriteKey(favoritesSourceKey(), channel));
    markRow(m_channels, m_channelsModel, channel.id, now);
    // Categories carry their own channel lists, so the flag has to be set there too. The break
    // ends only the inner loop, and the remaining categories are still searched.
    for (Category &cat : m_categories) {
        for (Channel &c : cat.channels) {
            if (c.id == channel.id) {
                c.isFavorite = now;
                break;
            }
        }
    }
    emit favoritesChanged();
    emit channelsChanged();
    saveFavorites();
}

void SourceManager::toggleMovieFavorite(const Movie &movie)
{
    ensureFavoritesLoaded();
    const bool now = flipFavorite(m_favoriteMovieKeys, movieFavoriteKey(favoritesSourceKey(), movie));
    markRow(m_movies, m_moviesModel, movie.id, now);
    emit favoritesChanged();
    emit moviesChanged();
    saveFavorites();
}

// Returns the new state, so the caller need not ask again.
bool SourceManager::toggleSeriesFavorite(const Series &series)
{
    ensureFavoritesLoaded();
    const bool now = flipFavorite(m_favoriteSeriesKeys, seriesFavoriteKey(favoritesSourceKey(), series));
    markRow(m_series, m_seriesModel, series.id, now);
    emit favoritesChanged();
    emit seriesChanged();
    saveFavorites();
    return now;
}

// Not const, because the first question may have to read the stored sets.
bool SourceManager::isSeriesFavorite(const Series &series)
{
    ensureFavoritesLoaded();
    return m_favoriteSeriesKeys.contains(seriesFavoriteKey(favoritesSourceKey(), series));
}

void SourceManager::toggleChannelFavoriteAt(int row)
{
    if (row >= 0 && row < m_channels.size())
        toggleChannelFavorite(m_channels[row]);
}

void SourceManager::toggleMovieFavoriteAt(int row)
{
    if (row >= 0 && row < m_movies.size())
        toggleMovieFavorite(m_movies[row]);
}

bool SourceManager::isMovieFavorite(int row) const
{
    if (row < 0 || row >= m_movies.size())
        return false;
    return m_favoriteMovieKeys.contains(movieFavoriteKey(favoritesSourceKey(), m_movies[row]));
}

// Writes all three sets whichever one changed, so they must have been loaded before.
void SourceManager::saveFavorites()
{
    const QString key = favoritesSourceKey();
    auto toArray = [](const QSet<QString> &set) {
        QStringList list(set.cbegin(), set.cend());
        // A QSet has no fixed order; sorting makes equal sets produce equal JSON.
        list.sort();
        return QJsonArray::fromStringList(list);
    };
    m_store->setJsonValue(QStringLiteral("favCh_") + key, toArray(m_favoriteChannelKeys));
    m_store->setJsonValue(QStringLiteral("favMov_") + key, toArray(m_favoriteMovieKeys));
    m_store->setJsonValue(QStringLiteral("favSer_") + key, toArray(m_favoriteSeriesKeys));
}

// Replaces the channel keys with the stored set for the given key and recomputes the flag of each
// published channel. All rows are then announced together instead of one by one.
void SourceManager::applyChannelFavorites(const QString &sourceKey)
{
    m_favoriteChannelKeys = readFavoriteSet(QStringLiteral("favCh_"), sourceKey);
    for (Channel &c : m_channels)
        c.isFavorite = m_favoriteChannelKeys.contains(channelFavoriteKey(sourceKey, c));
    m_channelsModel->allRowsChanged();
    emit favoritesChanged();
}

// --- Catalogue helpers ---------------------------------------------------------

QString SourceManager::iconForCategory(const QString &name)
{
    // The first matching word wins, so the order counts: a name with both sport and movie gets
    // sportscourt. Words match anywhere inside the lower-cased name.
    static const QList<std::pair<QString, QString>> table = {
        {"sport", "sportscourt"},
        {"news", "newspaper"},
        {"movie", "film"},
        {"film", "film"},
        {"music", "music.note"},
        {"kids", "figure.2.and.child.holdinghands"},
        {"child", "figure.2.and.child.holdinghands"},
        {"document", "doc.text"},
        {"entertainment", "sparkles.tv"},
    };
    const QString lower = name.toLower();
    for (const auto &[word, icon] : table) {
        if (lower.contains(word))
            return icon;
    }
    return QStringLiteral("tv");
}

// Groups channels by category name and keeps their order inside a group. For categories B, A, B
// the first pass gives groupOf 0, 1, 0 and sizes 2, 1; the second fills the lists, and the sort
// then puts A before B.
QList<Category> SourceManager::buildChannelCategories(const QList<Channel> &channels)
{
    QHash<QString, int> indexOf;
    QList<Category> groups;
    // Each channel's group, then every group's list made at its final size:
    // growing them one by one would hold up to twice the copies for a while.
    QList<int> groupOf;
    QList<qsizetype> sizes;
    groupOf.reserve(channels.size());
    for (const Channel &c : channels) {
        auto it = indexOf.constFind(c.category);
        int i;
        if (it == indexOf.constEnd()) {
            i = int(groups.size());
            indexOf.insert(c.category, i);
            Category cat;
            // The id is random, so a rebuilt category gets a new one even if its name is the same.
            cat.id = QUuid::createUuid();
            cat.name = c.category;
            cat.icon = iconForCategory(c.category);
            groups.append(std::move(cat));
            sizes.append(0);
        } else {
            i = *it;
        }
        groupOf.append(i);
        ++sizes[i];
    }
    if (groups.size() == 1) {
        // One group holds the whole list in its order (a playlist or panel
        // without groups): it shares the list instead of a copy of each.
        groups[0].channels = channels;
        return groups;
    }
    for (qsizetype i = 0; i < groups.size(); ++i)
        groups[i].channels.reserve(sizes[i]);
    // The numbers in groupOf are positions in order of first appearance, so the groups may be
    // sorted only after this loop.
    for (qsizetype k = 0; k < channels.size(); ++k)
        groups[groupOf[k]].channels.append(channels[k]);
    // Plain text order: by UTF-16 code units, case-sensitive, stable.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Category &a, const Category &b) { return a.name < b.name; });
    return groups;
}

QMap<QString, QList<Series>> SourceManager::groupSeriesByCategory(const QList<Series> &series)
{
    QMap<QString, QList<Series>> map;
    for (const Series &s : series) {
        // Trimming puts names that differ only in surrounding spaces into one group. A series
        // without a category name goes to Uncategorized, while a name made of spaces only becomes
        // the empty key.
        const QString name = s.categoryName ? s.categoryName->trimmed() : QStringLiteral("Uncategorized");
        map[name].append(s);
    }
    return map;
}

namespace {
// A fixed hash of a text (FNV-1a), so derived ids stay the same between runs.
qint64 stableHash(const QString &text)
{
    quint64 h = 1469598103934665603ULL;
    const QByteArray bytes = text.toUtf8();
    for (char c : bytes) {
        // The cast keeps a byte above 127 from being sign-extended where char is signed, which
        // would give a different hash on other platforms.
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    // Clearing the top bit keeps the result from being negative, so ids built from it contain no
    // minus sign.
    return qint64(h & 0x7fffffffffffffffULL);
}
} // namespace

// The id depends on the name alone, so a category keeps it across reloads. The series are sorted
// by title in the category's own list, which leaves the grouped map as it was.
QList<SeriesCategory> SourceManager::buildSeriesCategories(const QMap<QString, QList<Series>> &grouped)
{
    QList<SeriesCategory> list;
    for (auto it = grouped.cbegin(); it != grouped.cend(); ++it) {
        SeriesCategory c;
        c.id = QStringLiteral("series_") + QString::number(stableHash(it.key()));
        c.name = it.key();
        c.count = int(it.value().size());
        c.series = it.value();
        std::stable_sort(c.series.begin(), c.series.end(),
                         [](const Series &a, const Series &b) { return a.title < b.title; });
        list.append(std::move(c));
    }
    return list;
}

QList<SeriesCategory> SourceManager::sortedSeriesCategories(const QList<Series> &series)
{
    return sortedSeriesCategoriesFromGroups(groupSeriesByCategory(series));
}

QList<SeriesCategory> SourceManager::sortedSeriesCategoriesFromGroups(const QMap<QString, QList<Series>> &grouped)
{
    QList<SeriesCategory> list = buildSeriesCategories(grouped);
    std::stable_sort(list.begin(), list.end(),
                     [](const SeriesCategory &a, const SeriesCategory &b) { return a.name < b.name; });
    // Grouping a series list never produces an empty group; this matters for a map handed in
    // directly.
    list.removeIf([](const SeriesCategory &c) { return c.count <= 0; });
    return list;
}

// Takes the first four digits in a row without judging whether they make a likely year: Movies
// 2023 gives 2023, and 12345 gives 1234.
std::optional<int> SourceManager::extractYear(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("\\d{4}"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const QString digits = m.captured(0);
    // Only ASCII digits read as a number.
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int year = digits.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return year;
}

// Names with a year come first, newest on top, followed by the rest in text order. Drama, 2021,
// Film 2023, Action becomes Film 2023, 2021, Action, Drama. Equal years keep their incoming order
// because the sort is stable.
void SourceManager::sortVODCategories(QList<VODCategory> &categories)
{
    std::stable_sort(categories.begin(), categories.end(), [](const VODCategory &a, const VODCategory &b) {
        const auto ya = extractYear(a.name);
        const auto yb = extractYear(b.name);
        if (ya && !yb)
            return true;
        if (!ya && yb)
            return false;
        if (ya && yb)
            return *ya > *yb;
        return a.name < b.name;
    });
}

// Derives categories from the movies themselves, counting per category id; movies without an id
// are left out.
QList<VODCategory> SourceManager::buildVODCategories(const QList<Movie> &movies)
{
    QHash<QString, int> indexOf;
    QList<VODCategory> list;
    for (const Movie &m : movies) {
        if (!m.categoryId)
            continue;
        auto it = indexOf.constFind(*m.categoryId);
        int i;
        if (it == indexOf.constEnd()) {
            i = int(list.size());
            indexOf.insert(*m.categoryId, i);
            list.append(VODCategory{*m.categoryId, QString(), 0});
        } else {
            i = *it;
        }
        list[i].count += 1;
        // The name is set again for every movie, so the last one in a category decides it, and
        // Nepoznato appears if that movie has no category name.
        list[i].name = m.categoryName.value_or(QStringLiteral("Nepoznato"));
    }
    sortVODCategories(list);
    return list;
}

// Only ids and names come from the map; counts start at 0 and the series lists are empty. The
// order is that of the id as text, so 10 comes before 9.
QList<SeriesCategory> SourceManager::portalSeriesCategories(const QMap<QString, QString> &categories)
{
    QList<SeriesCategory> list;
    for (auto it = categories.cbegin(); it != categories.cend(); ++it)
        list.append(SeriesCategory{it.key(), it.value(), 0, {}});
    return list;
}

} // namespace kalvane
