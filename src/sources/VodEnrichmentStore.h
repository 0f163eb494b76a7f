#pragma once

#include "providers/xtream/VodEnrichment.h"
#include "sources/EnrichmentLookup.h"

#include <QHash>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>



namespace kalvane {

class SourceManager;

// Genres and plot of movies, by stream id, gathered for the current source.
// Entries are fetched on demand from the Xtream server's movie-info call:
// one at a time for what the user looks at, in batches of five for the list
// shown. A batch stops when the user leaves that list (`stopBatch`). What
// was learned is kept while the app runs: a source switched away from keeps
// its entries aside, and gets them back when it is current again.
//
// Every request carries the store's generation; `clear` starts a new one and
// aborts what is in flight, so a late reply never lands in the next source's
// map (stream ids are per server) and nothing is left marked as fetched.
class VodEnrichmentStore : public EnrichmentLookup
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool isBatchFetching READ isBatchFetching NOTIFY batchFetchingChanged)
    Q_PROPERTY(QStringList allGenres READ allGenres NOTIFY genresChanged)
public:
    struct Credentials
    {
        QString username;
        QString password;
        QString serverURL;
    };

    // Requests of one batch that run at once.
    static constexpr int kBatchSize = 5;

    explicit VodEnrichmentStore(QObject *parent = nullptr);
    ~VodEnrichmentStore() override;

    // The process-wide store, made on first use.
    static VodEnrichmentStore *shared();
    static void setShared(VodEnrichmentStore *store);

    // Where the account comes from: the current source when it is an Xtream
    // server, empty texts otherwise (nothing is then sent).
    void setSourceManager(SourceManager *sources);
    // Tests: a fixed account instead of a source manager.
    void setCredentials(std::optional<Credentials> credentials) { m_fixedCredentials = std::move(credentials); }
    Credentials credentials() const;
    // Requests go through this access manager (the shared one by default).
    void setNetworkAccessManager(QNetworkAccessManager *manager);
    // Pause after each batch (50 ms).
    void setBatchPauseMs(int ms) { m_pause.setInterval(ms); }

    const QHash<QString, VodEnrichment> &data() const { return m_data; }
    // The entry for `streamId`, when there is one.
    const VodEnrichment *entry(const QString &streamId) const;
    const VodEnrichment *enrichment(const QString &streamId) const override { return entry(streamId); }
    bool contains(const QString &streamId) const { return m_data.contains(streamId); }
    int count() const { return int(m_data.size()); }
    // Stream ids whose request is under way.
    const QSet<QString> &activeFetches() const { return m_active; }
    bool isBatchFetching() const { return m_batchFetching; }
    // Every distinct genre of all entries, ascending by code units, case-sensitive.
    QStringList allGenres() const { return m_genreRefs.keys(); }
    quint64 generation() const { return m_generation; }

    void setEntry(const QString &streamId, const VodEnrichment &entry);

    // One movie's entry: requested unless it is present, in flight, or the
    // id is empty. Returns whether a request started.
    Q_INVOKABLE bool request(const QString &streamId);
    // A batch for the movies (by stream id, in list order) that have no
    // entry; nothing when a batch is running already or none is missing.
    void fetchMissing(const QStringList &streamIds);

    // Stops the batch, aborts the requests in flight, drops every entry.
    // Signals `cleared` even when it was empty.
    void clear();
    // The user left the list the batch was for: no further request of it is
    // sent. Entries, and the requests already out, are kept.
    void stopBatch();
    // Another source is current: as `clear`, but the entries of the one
    // left are kept aside for its key, and those kept for `key` come back
    // (told as `cleared`, then one `entryChanged` each).
    void switchSource(const QString &key);
    const QString &sourceKey() const { return m_sourceKey; }

signals:
    // Any change of the data (besides `entryChanged` / `cleared`).
    void changed();
    void batchFetchingChanged();
    void genresChanged();

private:
    struct Client;
    struct Batch
    {
        QStringList missing;
        Credentials credentials;
        int next = 0;
        int pending = 0;
        // Replies of a stopped batch do not count for a later one.
        quint64 serial = 0;
    };

    // batch: the serial of the batch it belongs to, 0 for a single request.
    void start(const QString &streamId, const Credentials &credentials, quint64 batch);
    QCoro::Task<void> fetchOne(QString streamId, Credentials credentials, quint64 generation, quint64 batch,
                               std::shared_ptr<Client> client);
    void store(const QString &streamId, const VodEnrichment &entry);
    void runBatchStep();
    void setBatchFetching(bool on);
    void dropAll();
    void addGenres(const QStringList &genres, int delta);
    std::shared_ptr<Client> client();

    QHash<QString, VodEnrichment> m_data;
    QString m_sourceKey;
    // Entries of the sources switched away from, by their key.
    QHash<QString, QHash<QString, VodEnrichment>> m_kept;
    QSet<QString> m_active;
    QMap<QString, int> m_genreRefs;
    bool m_batchFetching = false;
    std::optional<Batch> m_batch;
    quint64 m_batchSerial = 0;
    QTimer m_pause;
    quint64 m_generation = 0;
    QPointer<SourceManager> m_sources;
    std::optional<Credentials> m_fixedCredentials;
    QPointer<QNetworkAccessManager> m_network;
    std::shared_ptr<Client> m_client;
};

} // namespace kalvane
