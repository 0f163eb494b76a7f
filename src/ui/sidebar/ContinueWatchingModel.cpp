/*
 * Lists the stored resume points, leaves out locked ones and starts playback from a chosen one.
 * reload() fills the rows and two lists parallel to them, the foreign marks and source names;
 * refreshMarks() recomputes just those two when the source or the servers change. Names come from
 * m_registry, so refreshRegistry() has to run before either. Resuming tries another server, a
 * catalogue series and a catalogue movie in that order, and otherwise plays from the point's own
 * data.
 */
#include "ui/sidebar/ContinueWatchingModel.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "model/EpisodeOrder.h"
#include "model/UserSource.h"
#include "parental/ContentLock.h"
#include "playback/MovieProgressManager.h"
#include "playback/PlayerViewModel.h"
#include "ui/app/PosterCache.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace kalvane {

ContinueWatchingModel::ContinueWatchingModel(QObject *parent)
    : ContinueWatchingModel(SidebarDependencies::fromApp(), parent)
{
}

ContinueWatchingModel::ContinueWatchingModel(const SidebarDependencies &deps, QObject *parent)
    : QAbstractListModel(parent), m_deps(deps)
{
    if (m_deps.progress)
        connect(m_deps.progress, &MovieProgressManager::allItemsChanged, this, &ContinueWatchingModel::reload);
    if (m_deps.sources)
        connect(m_deps.sources, &SourceManager::currentSourceChanged, this, &ContinueWatchingModel::refreshMarks);
    if (m_deps.servers) {
        connect(m_deps.servers, &ServerManager::serversChanged, this, [this] {
            refreshRegistry();
            refreshMarks();
        });
    }
    if (m_deps.language) {
        connect(m_deps.language, &LanguageManager::revisionChanged, this, [this] {
            // An empty list has no last row, so index(0) to index(-1) would be an invalid range.
            if (!m_items.isEmpty())
                emit dataChanged(index(0), index(int(m_items.size()) - 1), {RemainingRole});
        });
    }
    if (m_deps.lock) {
        connect(m_deps.lock, &ContentLock::changed, this, &ContinueWatchingModel::reload);
        if (m_deps.sources) {
            // Points without a stored category are judged through the catalogue, so newly arrived
            // movies can lock a row. An idle lock filters nothing, which makes the reload
            // needless.
            connect(m_deps.sources, &SourceManager::moviesChanged, this, [this] {
                if (!m_deps.lock->isIdle())
                    reload();
            });
        }
    }
    refreshRegistry();
    reload();
}

// Judges each point by the first thing that applies: its stored category, even for another source;
// then foreign points stay, as the active catalogue says nothing about them; then the stream id;
// then the address. A point whose movie isn't found in the catalogue stays listed.
QList<MovieProgress> ContinueWatchingModel::withoutLocked(QList<MovieProgress> items) const
{
    ContentLock *lock = m_deps.lock;
    if (!lock || lock->isIdle() || !m_deps.sources || items.isEmpty())
        return items;
    // One walk of the catalogue finds the movies of the points by stream id.
    QSet<QString> wanted;
    for (const MovieProgress &p : std::as_const(items))
        if (p.itemId && !isForeign(p))
            wanted.insert(*p.itemId);
    QSet<QString> locked;
    // If several movies share a stream id, one locked movie among them is enough to hide the
    // point.
    for (const Movie &m : m_deps.sources->movies())
        if (m.streamId && wanted.contains(*m.streamId) && lock->isMovieLocked(m))
            locked.insert(*m.streamId);
    items.removeIf([&](const MovieProgress &p) {
        if (p.category)
            return lock->isCategoryLocked(p.category->kind, p.category->id, p.category->name);
        if (isForeign(p))
            return false;
        if (p.itemId)
            return locked.contains(*p.itemId);
        // Walks the catalogue again for each point that has neither a category nor a stream id.
        const std::optional<Movie> movie = catalogueMovie(p);
        return movie && lock->isMovieLocked(*movie);
    });
    return items;
}

void ContinueWatchingModel::refreshRegistry()
{
    m_registry.clear();
    if (!m_deps.servers)
        return;
    const QDateTime now = m_deps.clock ? m_deps.clock->now() : QDateTime::currentDateTimeUtc();
    for (const Server &s : m_deps.servers->servers()) {
        const auto source = ServerManager::makeSource(s, now);
        // A server that yields no source isn't registered: its points show their stored address as
        // name and can't be reconnected.
        if (!source)
            continue;
        // Made by the same function that isForeign() uses, so kind and address compare alike. The
        // source id isn't kept, since it changes with every connect.
        const ProgressSourceRef ref = ProgressSourceRef::from(*source);
        m_registry.append({ref.kind, ref.server, s});
    }
}

void ContinueWatchingModel::reload()
{
    QList<MovieProgress> items =
        withoutLocked(m_deps.progress ? m_deps.progress->allItems() : QList<MovieProgress>());
    // The periodic save of what plays changes positions only: update the rows
    // in place, so a hovered card keeps its buttons and the row its scroll.
    const bool sameRows = items.size() == m_items.size()
                          && std::equal(items.cbegin(), items.cend(), m_items.cbegin(),
                                        [](const MovieProgress &a, const MovieProgress &b) { return a.key == b.key; });
    if (!sameRows)
        beginResetModel();
    m_items = std::move(items);
    m_foreign.clear();
    m_sourceNames.clear();
    // Both parallel lists are complete before any closing signal, so a view that reads at once
    // gets marks that belong to the new rows.
    for (const MovieProgress &p : std::as_const(m_items)) {
        m_foreign.append(isForeign(p));
        m_sourceNames.append(sourceName(p));
    }
    if (!sameRows) {
        endResetModel();
        // Sent after every reset, also when only the order changed and the count did not.
        emit countChanged();
    } else if (!m_items.isEmpty()) {
        emit dataChanged(index(0), index(int(m_items.size()) - 1));
    }
}

void ContinueWatchingModel::refreshMarks()
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        m_foreign[i] = isForeign(m_items[i]);
        m_sourceNames[i] = sourceName(m_items[i]);
    }
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {ForeignRole, SourceNameRole});
}

bool ContinueWatchingModel::isForeign(const MovieProgress &item) const
{
    // A point that names no source is treated as belonging to whichever source is active.
    if (!item.source)
        return false;
    const std::optional<UserSource> current = m_deps.sources ? m_deps.sources->currentSource() : std::nullopt;
    if (!current)
        return true;
    // The player's rule: the same source, or the same kind at the same address
    // (every connect makes a new source id).
    const ProgressSourceRef mine = ProgressSourceRef::from(*current);
    // The kind must match in both cases. With equal kind and address, a point saved under an older
    // source id is still the user's own; an equal id with another kind is foreign.
    return !(mine.kind == item.source->kind
             && (mine.sourceId == item.source->sourceId || mine.server == item.source->server));
}

std::optional<Server> ContinueWatchingModel::registryServer(const ProgressSourceRef &ref) const
{
    // When two saved servers share kind and address, the first in registry order gives the name
    // and is the one connected.
    for (const Known &k : m_registry) {
        if (k.kind == ref.kind && k.server == ref.server)
            return k.record;
    }
    return std::nullopt;
}

QString ContinueWatchingModel::sourceName(const MovieProgress &item) const
{
    if (!item.source)
        return {};
    if (const auto server = registryServer(*item.source))
        return server->name;
    return item.source->server;
}

int ContinueWatchingModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ContinueWatchingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const MovieProgress &p = m_items[index.row()];
    switch (role) {
    case KeyRole:
        return p.key;
    case Qt::DisplayRole:
    case TitleRole:
        return p.title;
    case PosterRole:
        return p.posterURL && isAllowedImageUrl(*p.posterURL) ? p.posterURL->toString() : QString();
    case PercentageRole:
        // The finite test comes first because clamping NaN gives NaN. Infinity also becomes 0,
        // while 1.2 becomes 1.
        return std::clamp(std::isfinite(p.percentage) ? p.percentage : 0.0, 0.0, 1.0);
    case PositionTextRole:
        return p.formattedPosition() + QStringLiteral(" / ") + p.formattedDuration();
    case RemainingRole:
        return p.remainingText();
    case ForeignRole:
        return m_foreign.value(index.row());
    case SourceNameRole:
        return m_sourceNames.value(index.row());
    }
    return {};
}

QHash<int, QByteArray> ContinueWatchingModel::roleNames() const
{
    return {{KeyRole, "key"},
            {TitleRole, "title"},
            {PosterRole, "posterUrl"},
            {PercentageRole, "percentage"},
            {PositionTextRole, "positionText"},
            {RemainingRole, "remainingText"},
            {ForeignRole, "isForeign"},
            {SourceNameRole, "sourceName"}};
}

std::optional<Movie> ContinueWatchingModel::catalogueMovie(const MovieProgress &item) const
{
    if (!m_deps.sources)
        return std::nullopt;
    // The stored address has its credentials masked: compare the stream id,
    // or the address rebuilt for the active source.
    const std::optional<QUrl> url = item.playableUrl(m_deps.sources->currentSource());
    // Held as text, the address is told apart from most movies' without
    // parsing theirs.
    std::optional<UrlText> address;
    if (url)
        address = url->isValid() ? UrlText::fromValidText(url->toEncoded()) : UrlText(*url);
    // The first movie that matches either way wins, so an address match early in the catalogue
    // comes before a stream id match further down.
    for (const Movie &m : m_deps.sources->movies()) {
        if (item.itemId && m.streamId && *m.streamId == *item.itemId)
            return m;
        if (address && m.videoURL == *address)
            return m;
    }
    return std::nullopt;
}

std::optional<Series> ContinueWatchingModel::catalogueSeries(const MovieProgress &item) const
{
    if (!item.seriesId || !m_deps.sources)
        return std::nullopt;
    bool ok = false;
    // The point holds the id as text and the catalogue as a number: "12" finds series 12, while
    // text that isn't a number means no series, and resumeItem() goes on to the movies.
    const qint64 id = item.seriesId->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    for (const Series &s : m_deps.sources->series()) {
        if (s.seriesId && *s.seriesId == id)
            return s;
    }
    return std::nullopt;
}

// Takes its arguments by value: the coroutine outlives the call, and references could dangle once
// it is suspended.
QCoro::Task<> ContinueWatchingModel::resumeEpisode(MovieProgress item, Series series, quint64 generation)
{
    // The model can be destroyed while the seasons load; after the wait, no member may be touched
    // until this pointer is checked.
    QPointer<ContinueWatchingModel> self(this);
    QPointer<SourceManager> sources = m_deps.sources;
    QList<Season> seasons;
    try {
        if (sources) {
            const Series asked = series;
            seasons = co_await sources->loadSeasons(asked);
        }
    } catch (...) {
        // A failed load leaves no seasons, so no episode matches and the point plays from its own
        // data at the end.
        seasons.clear();
    }
    // The pointer is tested first because the other two tests read members. If resume 4 is still
    // loading when resume 5 starts, the counter is 5 and task 4 ends without playing.
    if (!self || generation != m_resumeGeneration || !m_deps.player)
        co_return;
    // The episode is the one the point was saved under.
    const QList<Episode> order = episodesInPlayOrder(seasons);
    for (const Episode &e : order) {
        if (m_deps.player->episodeProgressKey(e) == item.key) {
            m_deps.player->playEpisode(e, series, order, item.position);
            co_return;
        }
    }
    m_deps.player->resume(item);
}

void ContinueWatchingModel::resumeItem(const MovieProgress &item)
{
    if (!item.videoURL || !m_deps.player)
        return;
    // Counted before the branches, so resuming a movie or a foreign point also drops an episode
    // still loading. A point without an address returns earlier and leaves that load running.
    ++m_resumeGeneration;
    if (item.source && isForeign(item)) {
        const std::optional<Server> server = registryServer(*item.source);
        if (!server || !m_deps.servers) {
            m_deps.player->reportSourceUnavailable();
            return;
        }
        // As "connect anyway": no probe, the server becomes the connected one
        // and its content loads; the catalogue is empty until then, so the
        // point plays from its own data.
        m_deps.servers->connectServerAnyway(uuidText(server->id));
        m_deps.player->resume(item);
        return;
    }
    if (const std::optional<Series> series = catalogueSeries(item)) {
        const MovieProgress point = item;
        const Series shown = *series;
        const quint64 generation = m_resumeGeneration;
        // The returned task isn't kept: the coroutine starts at once and runs on by itself.
        resumeEpisode(point, shown, generation);
        return;
    }
    if (const std::optional<Movie> movie = catalogueMovie(item)) {
        m_deps.player->playMovie(*movie, item.position);
        return;
    }
    m_deps.player->resume(item);
}

void ContinueWatchingModel::resume(int row)
{
    if (row >= 0 && row < m_items.size()) {
        // A copy, because a reload during the call replaces m_items and would leave a reference
        // dangling.
        const MovieProgress item = m_items[row];
        resumeItem(item);
    }
}

void ContinueWatchingModel::remove(int row)
{
    if (row >= 0 && row < m_items.size() && m_deps.progress)
        m_deps.progress->removeProgress(m_items[row].key);
}

void ContinueWatchingModel::clearAll()
{
    if (!m_deps.progress)
        return;
    // Iterates over a copy, since a removal can trigger reload() and replace m_items in mid-loop.
    // Points hidden by the lock aren't in the list and are therefore kept.
    const QList<MovieProgress> listed = m_items;
    for (const MovieProgress &p : listed)
        m_deps.progress->removeProgress(p.key);
}

} // namespace kalvane
