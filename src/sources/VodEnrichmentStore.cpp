/*
 * Keeps movie details by stream id and fills the gaps through an Xtream client, singly or in
 * batches. A batch is a loop: `runBatchStep` starts a slice of requests, each `fetchOne` stores
 * its result and counts down `pending`, and the last one starts the pause timer, which calls
 * `runBatchStep` again until the list is used up. Genres are counted per entry alongside the data,
 * so the two must change together. Code that resumes after a wait must compare its generation
 * before touching the store.
 */
#include "sources/VodEnrichmentStore.h"

#include "providers/http/NetworkManager.h"
#include "providers/xtream/XtreamAPI.h"
#include "sources/SourceManager.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcEnrichment, "kalvane.enrichment", QtWarningMsg)

namespace kalvane {

namespace {
// Becomes null by itself when the store is deleted, so the next `shared` call makes a new one.
QPointer<VodEnrichmentStore> g_shared;
}

// The requests of one generation. Cancelled by `clear`; kept alive by the
// requests still winding down.
struct VodEnrichmentStore::Client
{
    explicit Client(QNetworkAccessManager *manager) : network(manager), api(&network) {}
    // Must stay declared before `api`, which is given its address: members are built in this order
    // and destroyed in reverse.
    NetworkManager network;
    XtreamAPI api;
};

VodEnrichmentStore::VodEnrichmentStore(QObject *parent) : EnrichmentLookup(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(50);
    connect(&m_pause, &QTimer::timeout, this, &VodEnrichmentStore::runBatchStep);
}

VodEnrichmentStore::~VodEnrichmentStore()
{
    // Requests still winding down hold their own reference to the client, so it can outlive the
    // store.
    if (m_client)
        m_client->network.cancel();
}

VodEnrichmentStore *VodEnrichmentStore::shared()
{
    if (!g_shared)
        g_shared = new VodEnrichmentStore;
    return g_shared;
}

void VodEnrichmentStore::setShared(VodEnrichmentStore *store)
{
    g_shared = store;
}

void VodEnrichmentStore::setSourceManager(SourceManager *sources)
{
    m_sources = sources;
}

VodEnrichmentStore::Credentials VodEnrichmentStore::credentials() const
{
    // A fixed account wins over the source manager, even when its texts are empty.
    if (m_fixedCredentials)
        return *m_fixedCredentials;
    if (!m_sources || !m_sources->currentSource())
        return {};
    if (const auto *x = m_sources->currentSource()->type.asXtream())
        return {x->username, x->password, x->serverURL};
    return {};
}

void VodEnrichmentStore::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    m_network = manager;
    if (m_client)
        m_client->network.cancel();
    // The next call of `client` builds one on the new manager.
    m_client.reset();
}

std::shared_ptr<VodEnrichmentStore::Client> VodEnrichmentStore::client()
{
    if (!m_client)
        m_client = std::make_shared<Client>(m_network.data());
    return m_client;
}

const VodEnrichment *VodEnrichmentStore::entry(const QString &streamId) const
{
    auto it = m_data.constFind(streamId);
    return it == m_data.cend() ? nullptr : &it.value();
}

void VodEnrichmentStore::addGenres(const QStringList &genres, int delta)
{
    bool listChanged = false;
    // A genre named twice in one entry counts once, both when added and when removed, so the
    // counts stay balanced.
    QSet<QString> seen;
    for (const QString &g : genres) {
        if (seen.contains(g))
            continue;
        seen.insert(g);
        // A genre not yet known starts at 0. Going from 0 to 1 or from 1 to 0 changes the list and
        // is signalled; going from 1 to 2 is not.
        int &refs = m_genreRefs[g];
        const bool wasListed = refs > 0;
        refs += delta;
        if (refs <= 0) {
            m_genreRefs.remove(g);
            listChanged = listChanged || wasListed;
        } else if (!wasListed) {
            listChanged = true;
        }
    }
    if (listChanged)
        emit genresChanged();
}

void VodEnrichmentStore::setEntry(const QString &streamId, const VodEnrichment &entry)
{
    m_active.remove(streamId);
    store(streamId, entry);
}

void VodEnrichmentStore::store(const QString &streamId, const VodEnrichment &entry)
{
    auto it = m_data.find(streamId);
    if (it != m_data.end()) {
        // The old genres must be released before the entry is overwritten. A genre that only this
        // entry had, and still has, is signalled as gone and then as back.
        addGenres(it->genres, -1);
        *it = entry;
    } else {
        m_data.insert(streamId, entry);
    }
    addGenres(entry.genres, +1);
    emit entryChanged(streamId);
    emit changed();
}

bool VodEnrichmentStore::request(const QString &streamId)
{
    if (streamId.isEmpty() || m_data.contains(streamId) || m_active.contains(streamId))
        return false;
    start(streamId, credentials(), 0);
    return true;
}

void VodEnrichmentStore::start(const QString &streamId, const Credentials &credentials, quint64 batch)
{
    // Marked first, because `fetchOne` can finish before it returns; marking afterwards would
    // leave the id in flight for good.
    m_active.insert(streamId);
    fetchOne(streamId, credentials, m_generation, batch, client());
}

QCoro::Task<void> VodEnrichmentStore::fetchOne(QString streamId, Credentials credentials, quint64 generation,
                                               quint64 batch, std::shared_ptr<Client> client)
{
    QPointer<VodEnrichmentStore> self = this;
    std::optional<VodEnrichment> result;
    // Without a server nothing can be asked; the movie gets the empty entry.
    if (!credentials.serverURL.isEmpty()) {
        const QString id = streamId;
        const QString user = credentials.username;
        const QString pass = credentials.password;
        const QString server = credentials.serverURL;
        result = co_await client->api.fetchVodInfo(id, user, pass, server);
    }
    // The store may have been deleted during the wait, so `self` is tested before any member is
    // read.
    if (!self || generation != m_generation) {
        qCDebug(lcEnrichment) << "dropped a reply of an earlier source";
        co_return;
    }
    m_active.remove(streamId);
    // No result is stored as an empty entry, which also keeps `request` and `fetchMissing` from
    // asking for that id again while the entry stays.
    store(streamId, result.value_or(VodEnrichment{}));
    // Tested after `store`, whose signals may have ended the batch. The serial keeps a late reply
    // from counting down another batch.
    if (batch != 0 && m_batch && m_batch->serial == batch && --m_batch->pending == 0)
        m_pause.start();
}

void VodEnrichmentStore::fetchMissing(const QStringList &streamIds)
{
    if (m_batchFetching)
        return;
    QStringList missing;
    QSet<QString> seen;
    for (const QString &id : streamIds) {
        if (id.isEmpty() || m_data.contains(id) || seen.contains(id))
            continue;
        seen.insert(id);
        missing.append(id);
    }
    if (missing.isEmpty())
        return;
    // The serial is raised before use, so it starts at 1 and does not meet the 0 that marks a
    // single request. The account is fixed here for the whole batch.
    m_batch = Batch{missing, credentials(), 0, 0, ++m_batchSerial};
    setBatchFetching(true);
    runBatchStep();
}

void VodEnrichmentStore::runBatchStep()
{
    if (!m_batch)
        return;
    if (m_batch->next >= m_batch->missing.size()) {
        m_batch.reset();
        setBatchFetching(false);
        return;
    }
    // Twelve missing ids go out as 5, 5 and 2. One more step after the last pause finds `next` at
    // 12 and ends the batch.
    const int end = std::min<int>(m_batch->next + kBatchSize, int(m_batch->missing.size()));
    const QStringList slice = m_batch->missing.mid(m_batch->next, end - m_batch->next);
    m_batch->next = end;
    const Credentials account = m_batch->credentials;
    // Held while starting, so a request that ends at once (an id that is no
    // number, no server) cannot start the pause before its siblings are sent.
    ++m_batch->pending;
    const quint64 generation = m_generation;
    // The loop runs over copies, since a slot called during `start` may reset the batch. `clear`
    // is noticed by the generation, `stopBatch` by the empty `m_batch`.
    for (const QString &id : slice) {
        // A single request may have fetched it (or be fetching it) meanwhile.
        if (m_data.contains(id) || m_active.contains(id))
            continue;
        ++m_batch->pending;
        start(id, account, m_batch->serial);
        if (generation != m_generation || !m_batch)
            return;
    }
    // Releases the hold taken above. If all ids were skipped or ended at once, this is what starts
    // the pause.
    if (--m_batch->pending == 0)
        m_pause.start();
}

void VodEnrichmentStore::setBatchFetching(bool on)
{
    if (m_batchFetching == on)
        return;
    m_batchFetching = on;
    emit batchFetchingChanged();
}

void VodEnrichmentStore::dropAll()
{
    // Raised before the cancelling, so a request that resumes during it already counts as outdated
    // and stores nothing. Apart from the batch flag nothing is signalled here; the callers do that
    // once the data is in its final state.
    ++m_generation;
    m_pause.stop();
    m_batch.reset();
    if (m_client) {
        m_client->network.cancel();
        m_client.reset();
    }
    m_data.clear();
    m_active.clear();
    m_genreRefs.clear();
    setBatchFetching(false);
}

void VodEnrichmentStore::clear()
{
    // Read before `dropAll` empties the counts.
    const bool hadGenres = !m_genreRefs.isEmpty();
    dropAll();
    if (hadGenres)
        emit genresChanged();
    emit cleared();
    emit changed();
}

void VodEnrichmentStore::stopBatch()
{
    m_pause.stop();
    if (!m_batch)
        return;
    // Requests already sent finish and are stored; none follows them.
    m_batch.reset();
    setBatchFetching(false);
}

void VodEnrichmentStore::switchSource(const QString &key)
{
    if (key == m_sourceKey)
        return;
    // Entries gathered while no key was set have nothing to be filed under and are dropped.
    if (!m_sourceKey.isEmpty() && !m_data.isEmpty())
        m_kept.insert(m_sourceKey, m_data);
    // Taken out rather than copied, so a source's entries are either current or set aside, not
    // both.
    const QHash<QString, VodEnrichment> back = m_kept.take(key);
    m_sourceKey = key;
    const bool hadGenres = !m_genreRefs.isEmpty();
    dropAll();
    m_data = back;
    for (const VodEnrichment &e : std::as_const(m_data))
        for (const QString &g : QSet<QString>(e.genres.cbegin(), e.genres.cend()))
            ++m_genreRefs[g];
    if (hadGenres || !m_genreRefs.isEmpty())
        emit genresChanged();
    emit cleared();
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it)
        emit entryChanged(it.key());
    emit changed();
}

} // namespace kalvane
