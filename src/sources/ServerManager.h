#pragma once

#include "sources/Server.h"
#include "sources/ServerProbe.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include "model/Error.h"
#include <QCoro/QCoroTask>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kalvane {

class Clock;
class SecretStore;
class SettingsManager;
class SettingsStore;
class SourceManager;
struct UserSource;
class NetworkManager;
class XtreamAPI;

// Failures of the server operations; description() is in the interface language.
class ServerError : public Error
{
public:
    enum class Kind { missingCredentials, invalidResponse, notImplemented, invalidURL, noContentAvailable };
    explicit ServerError(Kind kind) : Error(describe(kind)), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }
    static QString describe(Kind kind);

private:
    Kind m_kind;
};

// The registry of saved servers: persistence, availability tests, connecting
// and editing. Lives on the main thread.
class ServerManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList servers READ serversForQml NOTIFY serversChanged)
    Q_PROPERTY(int serverCount READ serverCount NOTIFY serversChanged)
    Q_PROPERTY(bool hasConnectedServer READ hasConnectedServer NOTIFY hasConnectedServerChanged)
    Q_PROPERTY(bool showingServerSelection READ showingServerSelection WRITE setShowingServerSelection NOTIFY showingServerSelectionChanged)
    Q_PROPERTY(bool userDidManualDisconnect READ userDidManualDisconnect WRITE setUserDidManualDisconnect NOTIFY userDidManualDisconnectChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isLoadingTests READ isLoadingTests NOTIFY isLoadingTestsChanged)
    Q_PROPERTY(int availableServers READ availableServers NOTIFY availableServersChanged)
    Q_PROPERTY(QDateTime lastTestTime READ lastTestTimeValue NOTIFY lastTestTimeChanged)
    Q_PROPERTY(double testProgress READ testProgress NOTIFY testProgressChanged)
    // Non-empty while the secret service could not be used: passwords may be
    // missing from the list until it answers again.
    Q_PROPERTY(QString secretStoreError READ secretStoreError NOTIFY secretStoreErrorChanged)
    // Non-empty when the stored list was longer than the app loads.
    Q_PROPERTY(QString unloadedServersNotice READ unloadedServersNotice NOTIFY unloadedServersChanged)
public:
    // More servers than anyone keeps: only this many stored records are read.
    static constexpr qsizetype maxStoredServers = 10000;

    static constexpr const char *serversKey = "saved_servers_v3";
    static constexpr const char *oldServersKey = "saved_servers_v2";
    static constexpr const char *lastConnectedKey = "last_connected_server_id";
    // The names of the secret-store items that hold an import's passwords,
    // many to an item (names only: never a password).
    static constexpr const char *passwordBatchesKey = "server_password_batches";

    // `xtream` answers the account expiry requests; it may be null (no expiry data).
    ServerManager(SettingsStore *store, SecretStore *secrets, SettingsManager *settings, SourceManager *sources,
                  QNetworkAccessManager *network, Clock *clock, XtreamAPI *xtream = nullptr,
                  QObject *parent = nullptr);
    ~ServerManager() override;

    // --- Published state ---------------------------------------------------
    const QList<Server> &servers() const { return m_servers; }
    QVariantList serversForQml() const;
    int serverCount() const { return int(m_servers.size()); }
    bool hasConnectedServer() const { return m_hasConnectedServer; }
    bool showingServerSelection() const { return m_showingServerSelection; }
    void setShowingServerSelection(bool showing);
    bool userDidManualDisconnect() const { return m_userDidManualDisconnect; }
    void setUserDidManualDisconnect(bool value);
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    bool isLoadingTests() const { return m_isLoadingTests; }
    // Counted from the list as it is, after every change of it.
    int availableServers() const { return m_availableServers; }
    std::optional<QDateTime> lastTestTime() const { return m_lastTestTime; }
    QDateTime lastTestTimeValue() const { return m_lastTestTime.value_or(QDateTime()); }
    double testProgress() const { return m_testProgress; }
    QString secretStoreError() const { return m_secretStoreError; }

    // Resolves once the passwords of the loaded list have been read.
    QCoro::Task<void> waitUntilReady();
    bool isReady() const { return m_pendingPasswordReads == 0; }
    // Resolves once every queued secret-store write has run.
    QCoro::Task<void> flushSecrets();
    // Passwords whose secret-store writes or removals are queued or running
    // (an item of an import's passwords counts each one it holds).
    int pendingSecretCount() const { return int(m_pendingSecretWeight); }
    // How many run at once (at least one).
    void setSecretsInFlight(int count) { m_maxSecretsInFlight = std::max(1, count); }
    int secretsInFlight() const { return m_maxSecretsInFlight; }
    // An import's passwords go to the secret store this many to an item:
    // a keyring rewrites its whole file for each item written, so one item
    // per password grows slower than the count.
    void setPasswordBatchSize(int size) { m_passwordBatchSize = std::max(1, size); }
    // The secret-store account of a new item of an import's passwords.
    static QString newPasswordBatchAccount();
    // The batch item holding a server's password, if one does.
    QString passwordBatchOf(const QUuid &id) const { return m_batchOf.value(id); }

    // --- Store ---------------------------------------------------------------
    void loadServers();
    void saveServers();
    // Records past the stored-list limit were not loaded (0: none); they
    // stay in the store untouched and are written back at each save.
    qsizetype unloadedServerCount() const { return m_unloadedCount; }
    QString unloadedServersNotice() const;
    void saveLastConnectedServer(const Server &server);
    std::optional<Server> lastConnectedServer() const;
    std::optional<Server> defaultServer() const;
    std::optional<Server> server(const QUuid &id) const;
    // The secret-store account of a server's password.
    static QString passwordAccount(const QUuid &id);
    // What that account holds: the password; for a playlist its address when
    // that carries credentials, and the optional login password typed with it
    // (both at once as a small JSON object). Nothing when there is no secret.
    static std::optional<QString> secretOf(const Server &server);
    // Puts what the account gave back into the record: a playlist's address
    // only where the record holds it masked; a password only where it has none.
    static void takeSecret(Server &server, const QString &secret);
    // An older record of a playlist held its address as its password: the
    // address goes where it belongs and the password is cleared.
    static void separatePlaylistAddress(Server &server);

    // --- Connecting ------------------------------------------------------------
    // Throws ServerError::missingCredentials.
    QCoro::Task<bool> connect(Server server);
    QCoro::Task<bool> connectAnyway(Server server);
    // Connects the last, else the default, else the first server. A second
    // call while one runs waits for that one and returns its result.
    QCoro::Task<bool> autoConnect();
    bool autoConnectRunning() const { return m_autoConnectRunning; }
    QCoro::Task<bool> attemptAutoConnect(Server server);
    QCoro::Task<void> fetchExpiryInfo(Server server);
    // The source a server connects to; nothing when a needed field is absent.
    static std::optional<UserSource> makeSource(const Server &server, const QDateTime &now);
    // The local path of an M3U server whose address is a file URL on this
    // machine (a playlist the user picked); nothing for any other server.
    static std::optional<QString> localPlaylistPath(const Server &server);
    // The record lacks the secret it needs: an Xtream password, or the
    // credentials of a playlist address that is only known masked.
    static bool secretMissing(const Server &server);
    // The address used for an Xtream server: "http://" added unless it has an http(s) scheme.
    static QString xtreamBaseAddress(const QString &url);

    // --- Editing -------------------------------------------------------------
    QCoro::Task<bool> addServer(Server server);
    // Adds many records at once (an import): one save and one batch of
    // secret writes for all of them, then checks them a few at a time.
    // `checked(done, total)` follows the checks; saves during them are
    // gathered into one a second.
    QCoro::Task<void> addServers(QList<Server> servers, std::function<void(int, int)> checked);
    QCoro::Task<bool> updateServer(Server server);
    void deleteServer(const QUuid &id);
    void setDefaultServer(const QUuid &id);

    // --- Availability ----------------------------------------------------------
    // Single-flight: a call while a run is going waits for that run.
    QCoro::Task<void> testAllServers(bool force);
    // Forgets every server's last test time (saved by the next run).
    void clearTestCache();
    // One probe without the whole-list time limit; true when available.
    QCoro::Task<bool> testServer(Server server);
    // The same probe, telling what it found.
    QCoro::Task<ProbeResult> probeServer(Server server);
    // A single test of a saved server: one probe, whose outcome becomes the
    // record's availability (and is saved); its connected flag stays.
    QCoro::Task<ProbeResult> testAndRecord(Server server);
    // What the last probe of a saved server found in this run of the app.
    std::optional<ProbeResult> lastProbe(const QUuid &id) const;
    static QString normalizePortalURL(const QString &portal);
    void updateConnectionStatus();

    // --- Timings (tests shorten them) ----------------------------------------
    void setLoadDelayMs(int ms) { m_loadDelayMs = ms; }
    void setTestPauseMs(int ms) { m_testPauseMs = ms; }
    // Milliseconds per unit of "testTimeout" (1000 in the app).
    void setTimeoutUnitMs(int ms) { m_timeoutUnitMs = ms; }
    // How long a single probe (connect, add, save, test) waits for a server
    // that never answers.
    void setSingleProbeLimitMs(int ms) { m_singleProbeLimitMs = ms; }

    // --- QML -----------------------------------------------------------------
    // Each runs the operation and reports through operationFinished(name, id, ok, error).
    Q_INVOKABLE void connectServer(const QString &id);
    Q_INVOKABLE void connectServerAnyway(const QString &id);
    // The connected server whose load brought nothing, until the user answers.
    QString noContentServerId() const { return m_noContentServer; }
    void clearNoContent();
    Q_INVOKABLE void addServerFromMap(const QVariantMap &fields);
    Q_INVOKABLE void updateServerFromMap(const QVariantMap &fields);
    Q_INVOKABLE void removeServer(const QString &id);
    Q_INVOKABLE void makeDefault(const QString &id);
    Q_INVOKABLE void runTests(bool force);
    Q_INVOKABLE void startAutoConnect();
    Q_INVOKABLE QVariantMap serverMap(const QString &id) const;
    // Marks every record not connected and remembers that the user chose this.
    Q_INVOKABLE void disconnectByUser();
    Q_INVOKABLE void forgetLastConnectedServer();

signals:
    void serversChanged();
    void hasConnectedServerChanged();
    void showingServerSelectionChanged();
    void userDidManualDisconnectChanged();
    void errorMessageChanged();
    void isLoadingTestsChanged();
    void availableServersChanged();
    void lastTestTimeChanged();
    void testProgressChanged();
    void secretStoreErrorChanged();
    void unloadedServersChanged();
    // The server just connected loaded nothing at all (not after "connect
    // anyway"); also sent when that is cleared, with an empty id.
    void noContentLoaded(const QString &serverId);
    void autoConnectFinished(bool connected);
    void testRunFinished();
    void readyChanged();
    void passwordBatchesLoaded();
    void secretsFlushed();
    // pendingSecretCount() changed: a write or removal was queued or ended.
    void pendingSecretsChanged();
    void operationFinished(const QString &operation, const QString &id, bool ok, const QString &error);

protected:
    // The connection attempt itself; runs at most once at a time.
    virtual QCoro::Task<bool> runAutoConnect();

private:
    class ProbeContext;
    struct SecretOp
    {
        enum class Kind { write, remove };
        SecretOp() = default;
        SecretOp(Kind k, QString a, QString v, QUuid id)
            : kind(k), account(std::move(a)), value(std::move(v)), serverId(id)
        {
        }
        Kind kind = Kind::write;
        QString account;
        QString value;
        QUuid serverId;
        // An item of many passwords: what it holds, by server.
        bool batchItem = false;
        QHash<QUuid, QString> batch;
        qsizetype weight() const { return batchItem ? std::max<qsizetype>(1, batch.size()) : 1; }
    };
    // An item holding many passwords of an import.
    struct PasswordBatch
    {
        QHash<QUuid, QString> entries;
        // Could not be read: what it holds is unknown, and it is never rewritten.
        bool unknown = false;
        // The secret store holds `entries` as they are.
        bool written = false;
    };

    void migrateOldServers();
    // Sets aside, raw, the stored records past the limit and cuts `bytes`
    // to the ones before it.
    void takeUnloadedRecords(QByteArray &bytes);
    void appendUnloadedRecords(QByteArray &bytes) const;
    // True when an import gathers saves: this one is done later.
    bool gatherSave();
    void saveGathered();
    struct ImportCheck;
    QCoro::Task<void> checkImported(std::shared_ptr<ImportCheck> check);
    void noteClearSecrets();
    bool decodeServersManually(const QByteArray &bytes);
    void setServers(QList<Server> servers);
    void setAvailableServers(int value);
    void setTestProgress(double value);
    void setLoadingTests(bool value);
    int indexOf(const QUuid &id) const;
    QDateTime now() const;
    double nowSeconds() const;
    void reportSecretFailure(const QString &detail);
    // Asks the secret store once at start, so that a desktop without one is
    // known before anyone types a password.
    QCoro::Task<void> probeSecretStore();
    void clearSecretFailure();
    void readPasswords(const QList<QUuid> &ids);
    QCoro::Task<void> readPasswordsAfterBatches(QList<QUuid> ids);
    QCoro::Task<void> readPassword(QUuid id);
    // Reads every listed batch item once; later calls wait for that read.
    QCoro::Task<void> loadPasswordBatches();
    void readBatchNames();
    void writeBatchNames();
    // Puts the secrets of the servers from `first` on into new batch items.
    void queueImportPasswords(int first);
    // Queues the write of a batch item as it now stands (its removal when empty).
    void queueBatch(const QString &account);
    // The server's password no longer lives in its batch item.
    void dropFromBatch(const QUuid &id);
    // A batch item waits for this secret of the server.
    bool batchWillHold(const QUuid &id, const QString &secret) const;
    // `gone`: a removal found nothing, which is as good as done.
    void batchOpEnded(const SecretOp &op, bool ok, bool gone, const QString &errorText);
    // Queues without running; startSecretDrain() runs the queue.
    void enqueueSecret(SecretOp op);
    // Starts queued operations up to the bound; each one that ends starts
    // the next. Two on one account never run at once, so the newer lands last.
    void startSecretDrain();
    QCoro::Task<void> runSecretOp(SecretOp op);
    // The stored list as it stands, without touching the secret store.
    void writeServerList();
    void markConnected(const Server &server, bool clearOthers);
    void startExpiryFetch(const QUuid &id);
    void startContentLoad();

    struct HttpAnswer
    {
        int status = 0; // 0: no HTTP answer
        QByteArray body; // at most the limit asked for
    };
    QCoro::Task<ProbeResult> probeXtream(Server server, std::shared_ptr<ProbeContext> ctx);
    QCoro::Task<ProbeResult> probeStalker(Server server, std::shared_ptr<ProbeContext> ctx);
    QCoro::Task<ProbeResult> probeM3U(Server server, std::shared_ptr<ProbeContext> ctx);
    QCoro::Task<ProbeResult> probe(Server server, std::shared_ptr<ProbeContext> ctx);
    // The status and up to `limit` bytes of the body (none for 0).
    QCoro::Task<HttpAnswer> fetchHead(QUrl url, std::shared_ptr<ProbeContext> ctx, qint64 limit);
    int testTimeoutMs() const;
    QCoro::Task<std::optional<ProbeResult>> testWithTimeout(Server server, int timeoutMs);
    // Writes a probe's outcome on the saved record (not saved); false when
    // the server is not in the list.
    bool recordProbe(const QUuid &id, const ProbeResult &result);
    int countAvailable() const;
    QCoro::Task<void> runTestAll(bool force);
    void runOperation(const QString &name, const QString &id, std::function<QCoro::Task<bool>()> op);

    SettingsStore *m_store;
    SecretStore *m_secrets;
    SettingsManager *m_settings;
    SourceManager *m_sources;
    QNetworkAccessManager *m_network;
    Clock *m_clock;
    XtreamAPI *m_xtream;
    // Made here when none is given; a running account request keeps them alive.
    struct OwnedClients;
    std::shared_ptr<OwnedClients> m_clients;

    QList<Server> m_servers;
    mutable int m_indexHint = -1;
    std::optional<QString> m_errorMessage;
    bool m_userDidManualDisconnect = false;
    bool m_hasConnectedServer = false;
    bool m_isLoadingTests = false;
    int m_availableServers = 0;
    std::optional<QDateTime> m_lastTestTime;
    double m_testProgress = 0;
    bool m_showingServerSelection = false;
    bool m_autoConnectRunning = false;
    bool m_testRunning = false;
    QString m_secretStoreError;
    bool m_secretFailureLogged = false;
    // The server the user chose to connect to anyway: an empty load is expected.
    QUuid m_connectedAnyway;
    QString m_noContentServer;
    QHash<QUuid, ProbeResult> m_lastProbe;

    // Passwords: which ones we could not read (never delete those items),
    // which ones came from a clear-text store and are not yet in the secret
    // store (kept in the file until they are), what the store last accepted.
    QSet<QUuid> m_passwordUnknown;
    QHash<QUuid, QString> m_clearTextPending; // the secret as the file held it
    // Saved with a secret the secret store did not give back at start.
    QSet<QUuid> m_askPassword;

    QHash<QUuid, QString> m_storedPasswords;
    int m_pendingPasswordReads = 0;
    // Accounts in the order their operations were queued (an account whose
    // operation was dropped may still stand here: it is skipped); the newest
    // operation of each waits in m_secretPending, so a save that queues the
    // whole list again costs one look-up per server.
    QList<QString> m_secretOrder;
    QHash<QString, SecretOp> m_secretPending;
    bool m_secretDraining = false;
    QHash<QString, SecretOp> m_secretsInFlight; // by account
    int m_reportedPendingSecrets = 0;
    qsizetype m_pendingSecretWeight = 0;
    // Batch items of imported passwords, by account, in the order made.
    QStringList m_batchNames;
    QHash<QString, PasswordBatch> m_batches;
    QHash<QUuid, QString> m_batchOf;
    bool m_batchesLoaded = false;
    bool m_batchesLoading = false;
    int m_passwordBatchSize = 500;
    int m_maxSecretsInFlight = 4;
    bool m_startingSecrets = false;
    // A write went through for a password the file held in clear.
    bool m_secretRewriteFile = false;

    // The stored records past the limit, raw, as found; and how many.
    QByteArray m_unloadedRecords;
    qsizetype m_unloadedCount = 0;
    // While an import checks its records, saves are gathered.
    int m_gatherSaves = 0;
    bool m_saveWanted = false;
    bool m_saveTimerRunning = false;
    // How long the last write of the list took on this thread.
    qint64 m_lastListWriteMs = 0;

    int m_loadDelayMs = 100;
    int m_testPauseMs = 300;
    int m_timeoutUnitMs = 1000;
    int m_startupTestDelayMs = 1000;
    int m_singleProbeLimitMs = 120 * 1000;
};

} // namespace kalvane
