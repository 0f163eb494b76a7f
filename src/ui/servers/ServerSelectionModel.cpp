/*
 * Runs the start screen: it turns the registry's server list into card rows, a banner and
 * diagnostic lines, and carries out the user's actions on one server or the whole list. Registry
 * signals, a language switch, the minute timer and finished actions lead to refresh(), which
 * rebuilds the cached values and emits changed(). The slow actions are coroutines that take what
 * they need first, raise a busy flag or a status text, await the registry and then test their
 * guarded pointers before touching members again. Other properties are read from the registry or
 * the settings store on demand.
 */
#include "ui/servers/ServerSelectionModel.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "app/SettingsStore.h"
#include "ui/app/AppServices.h"
#include "model/Error.h"
#include "playback/PlayerViewModel.h"
#include "sources/ServerManager.h"
#include "ui/servers/ServerCards.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>

// The threshold is warning, so the debug lines of dumpStoredServers() appear only when logging
// rules enable this category.
Q_LOGGING_CATEGORY(lcStartScreen, "kalvane.ui.servers", QtWarningMsg)

namespace kalvane {

namespace {
// Read once by each model's constructor; a later change leaves existing models at their old scale.
double g_defaultTimeScale = 1.0;

const QString kViewModeKey = QStringLiteral("serverViewMode");
const QString kSeenGuideKey = QStringLiteral("hasSeenWelcomeGuide");
const QString kLastConnectedKey = QStringLiteral("last_connected_server_id");
const QString kServersKey = QStringLiteral("saved_servers_v3");

QVariantMap line(const QString &text, const QString &tone)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("tone"), tone}};
}

// Rethrows the stored exception to learn its type. The pointer must not be null, so connectTask()
// tests it first. Something that is neither an Error nor a std::exception gives an empty text.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QString();
}
} // namespace

void ServerSelectionModel::setDefaultTimeScale(double scale)
{
    g_defaultTimeScale = scale;
}

// Without an AppServices instance the model still works: registry and store are null, which the
// methods check for, and time comes from the system clock.
ServerSelectionModel::ServerSelectionModel(QObject *parent)
    : ServerSelectionModel(AppServices::instance() ? AppServices::instance()->serverManager() : nullptr,
                           AppServices::instance() ? AppServices::instance()->settingsStore() : nullptr,
                           AppServices::instance() ? AppServices::instance()->clock() : Clock::system(), parent)
{
}

ServerSelectionModel::ServerSelectionModel(ServerManager *servers, SettingsStore *store, Clock *clock, QObject *parent)
    : QObject(parent), m_servers(servers), m_store(store), m_clock(clock ? clock : Clock::system()),
      m_timeScale(g_defaultTimeScale)
{
    connect(&m_status, &StatusLine::textChanged, this, &ServerSelectionModel::changed);
    // Stored texts were translated when they were built, so a language switch has to build them
    // anew: the progress message first, then the diagnostics through refresh().
    connect(LanguageManager::shared(), &LanguageManager::revisionChanged, this, [this] {
        onTestingChanged();
        refresh();
    });
    // Relative test times and expiry days move with the clock.
    m_minuteTimer.setInterval(60 * 1000);
    connect(&m_minuteTimer, &QTimer::timeout, this, &ServerSelectionModel::refresh);
    m_minuteTimer.start();
    attach();
    if (PlayerViewModel *player = PlayerViewModel::shared())
        connect(player, &PlayerViewModel::mediaChanged, this, &ServerSelectionModel::changed);
    // The subscriptions get the current values at once.
    onTestingChanged();
    onTestProgressChanged();
    refresh();
}

// Without a registry nothing is connected and the screen stays empty. Signals that can alter rows,
// banner or diagnostics go to refresh(), since those are cached; the others update just their own
// part.
void ServerSelectionModel::attach()
{
    if (!m_servers)
        return;
    ServerManager *s = m_servers;
    connect(s, &ServerManager::serversChanged, this, &ServerSelectionModel::refresh);
    connect(s, &ServerManager::availableServersChanged, this, &ServerSelectionModel::refresh);
    connect(s, &ServerManager::hasConnectedServerChanged, this, &ServerSelectionModel::refresh);
    connect(s, &ServerManager::userDidManualDisconnectChanged, this, &ServerSelectionModel::refresh);
    connect(s, &ServerManager::lastTestTimeChanged, this, &ServerSelectionModel::refresh);
    // Ends the "connecting" state so that the list is back on screen behind the connect-anyway
    // alert, even if the awaiting connect has not returned yet.
    connect(s, &ServerManager::noContentLoaded, this, [this] {
        m_isLoading = false;
        emit changed();
    });
    connect(s, &ServerManager::isLoadingTestsChanged, this, [this] {
        onTestingChanged();
        refresh();
    });
    // Progress can tick often during a run, so only the message is rebuilt here and not the cards
    // and diagnostics.
    connect(s, &ServerManager::testProgressChanged, this, [this] {
        onTestProgressChanged();
        emit changed();
    });
}

int ServerSelectionModel::scaled(int ms) const
{
    return qMax(0, int(ms * m_timeScale));
}

int ServerSelectionModel::welcomeDelayMs() const
{
    return scaled(500);
}

QString ServerSelectionModel::L(const QString &key) const
{
    return LanguageManager::shared()->localized(key);
}

QString ServerSelectionModel::format(const QString &key, const QVariantList &args) const
{
    return LanguageManager::shared()->format(key, args);
}

// A negative delay is handed on as -1 and not scaled, because scaled() would turn it into 0 and so
// into a real delay.
void ServerSelectionModel::showStatus(const QString &text, int clearAfterMs)
{
    m_status.show(text, clearAfterMs < 0 ? -1 : scaled(clearAfterMs));
}

// Returns a copy, so callers can hold it across a suspension while the registry's list changes.
// Text that is no UUID parses to the null id and matches no server with a real one.
std::optional<Server> ServerSelectionModel::find(const QString &serverId) const
{
    if (!m_servers)
        return std::nullopt;
    const QUuid id(serverId);
    for (const Server &s : m_servers->servers())
        if (s.id == id)
            return s;
    return std::nullopt;
}

// Takes the time once, so all rows, the banner and the diagnostics agree on the same moment.
// changed() comes last, when every cached value is in place.
void ServerSelectionModel::refresh()
{
    const QDateTime now = m_clock->now();
    const QList<Server> all = m_servers ? m_servers->servers() : QList<Server>();
    QList<QVariantMap> rows;
    for (const Server &s : servercards::displayed(all, m_showOnlyAvailable))
        rows << servercards::card(s, now, m_servers ? m_servers->lastProbe(s.id) : std::nullopt);
    m_cards.setRows(rows);
    // The banner looks at the whole list, so the availability filter cannot hide an expiry
    // warning.
    const auto banner = servercards::expiryBanner(all, now);
    m_bannerKind = banner.kind;
    m_bannerText = banner.text;
    m_diagnostics = computeDiagnostics();
    emit changed();
}

// Sets the plain "testing" text first; onTestProgressChanged() then replaces it by a count if the
// run has already made progress. When testing ends the message is emptied.
void ServerSelectionModel::onTestingChanged()
{
    const bool testing = isLoadingTests();
    m_showTestProgress = testing;
    m_testProgressMessage = testing ? L(QStringLiteral("server.testing")) : QString();
    if (testing)
        onTestProgressChanged();
    emit changed();
}

// Leaves the message alone while progress is zero or no run is active, and leaves the emit to the
// caller. The count is rounded down: progress 0.5 with 7 servers reads as 3 of 7.
void ServerSelectionModel::onTestProgressChanged()
{
    const double p = testProgress();
    if (p > 0 && isLoadingTests()) {
        const int total = serverCount();
        m_testProgressMessage = format(QStringLiteral("server.tested"), {int(p * total), total});
    }
}

// ---- read-only state ----

QString ServerSelectionModel::contentState() const
{
    // Connecting wins over the list, so the cards give way to the headline as long as either busy
    // flag is set.
    if (m_isLoading || m_isAutoConnecting)
        return QStringLiteral("connecting");
    return serverCount() > 0 ? QStringLiteral("list") : QStringLiteral("empty");
}

// An automatic connect has a fixed headline, as autoConnectTask() shows no status text of its own
// until it ends; a connect by the user shows the current status line.
QString ServerSelectionModel::connectingHeadline() const
{
    return m_isAutoConnecting ? L(QStringLiteral("server.auto_connecting")) : m_status.text();
}

// Reads the store each time and keeps no copy. A missing key, a missing store or an unknown value
// all mean "list".
QString ServerSelectionModel::viewMode() const
{
    const QString stored = m_store ? m_store->stringValue(kViewModeKey).value_or(QString()) : QString();
    return stored == QLatin1String("grid") ? stored : QStringLiteral("list");
}

void ServerSelectionModel::setViewMode(const QString &mode)
{
    const QString value = mode == QLatin1String("grid") ? mode : QStringLiteral("list");
    // An equal value is skipped only if the key exists. Choosing "list" on a fresh store is
    // therefore still written, though viewMode() already returns it by default.
    if (value == viewMode() && m_store && m_store->contains(kViewModeKey))
        return;
    if (m_store)
        m_store->setValue(kViewModeKey, value);
    emit changed();
}

void ServerSelectionModel::setShowOnlyAvailable(bool on)
{
    if (m_showOnlyAvailable == on)
        return;
    m_showOnlyAvailable = on;
    refresh();
}

// True only when the filter is on and left nothing over. Without the filter an empty list is the
// "empty" content state instead.
bool ServerSelectionModel::noAvailableVisible() const
{
    return m_showOnlyAvailable && m_cards.rowCount() == 0;
}

double ServerSelectionModel::testProgress() const
{
    return m_servers ? m_servers->testProgress() : 0.0;
}

bool ServerSelectionModel::isLoadingTests() const
{
    return m_servers && m_servers->isLoadingTests();
}

// Needs both flags: m_testAllRunning spans the whole testAllTask(), while isLoadingTests() also
// covers runs that were started elsewhere.
bool ServerSelectionModel::testAllEnabled() const
{
    return m_servers && !isLoadingTests() && !m_testAllRunning;
}

// A running test takes precedence over the result of an earlier one; with neither, the empty
// string means no badge.
QString ServerSelectionModel::testBadge() const
{
    if (isLoadingTests())
        return QStringLiteral("testing");
    if (m_servers && m_servers->lastTestTime())
        return QStringLiteral("result");
    return QString();
}

// Gives available over total, such as "3/5", whenever no test is running, even if testBadge() is
// empty; the caller decides by testBadge() whether to show it.
QString ServerSelectionModel::testBadgeText() const
{
    if (testBadge() == QLatin1String("testing"))
        return L(QStringLiteral("server.testing"));
    return QStringLiteral("%1/%2").arg(availableCount()).arg(serverCount());
}

int ServerSelectionModel::serverCount() const
{
    return m_servers ? int(m_servers->servers().size()) : 0;
}

int ServerSelectionModel::availableCount() const
{
    // Counted from the list itself: the registry's own count is not redone on
    // every change (a deletion left "1/0").
    if (!m_servers)
        return 0;
    int n = 0;
    for (const Server &s : m_servers->servers())
        n += s.isAvailable ? 1 : 0;
    return n;
}

// Only exactly one server takes the singular text; zero goes through the plural format.
QString ServerSelectionModel::countText() const
{
    const int n = serverCount();
    return n == 1 ? L(QStringLiteral("server.count_single")) : format(QStringLiteral("server.count_plural"), {n});
}

// Empty at zero, so that the header shows no "0 available".
QString ServerSelectionModel::availableText() const
{
    const int n = availableCount();
    return n >= 1 ? QStringLiteral("%1 ").arg(n) + L(QStringLiteral("server.available")) : QString();
}

QString ServerSelectionModel::nowPlayingText() const
{
    PlayerViewModel *player = PlayerViewModel::shared();
    if (!player)
        return QString();
    if (const auto channel = player->currentChannelName())
        return *channel;
    return player->currentMovieTitle().value_or(QString());
}

bool ServerSelectionModel::hasConnectedServer() const
{
    return m_servers && m_servers->hasConnectedServer();
}

// Emits on a real change only, like the setters below, so a binding that writes its own value back
// does not set off another round of updates.
void ServerSelectionModel::setShowWelcomeGuide(bool show)
{
    if (m_showWelcomeGuide != show) {
        m_showWelcomeGuide = show;
        emit changed();
    }
}

void ServerSelectionModel::setShowingAddServer(bool show)
{
    if (m_showingAddServer != show) {
        m_showingAddServer = show;
        emit changed();
    }
}

void ServerSelectionModel::setShowSettings(bool show)
{
    if (m_showSettings != show) {
        m_showSettings = show;
        emit changed();
    }
}

// The id is written without braces, a form that QUuid also parses, so it can be passed back to
// find().
QString ServerSelectionModel::serverToEdit() const
{
    return m_serverToEdit ? m_serverToEdit->id.toString(QUuid::WithoutBraces) : QString();
}

void ServerSelectionModel::setShowingTestAlert(bool show)
{
    if (m_showingTestAlert != show) {
        m_showingTestAlert = show;
        emit changed();
    }
}

QString ServerSelectionModel::deleteConfirmText() const
{
    return m_serverToDelete ? format(QStringLiteral("alert.delete_confirm"), {m_serverToDelete->name}) : QString();
}

// Requires the remembered id to match a saved server still, so deleting that server also withdraws
// the offer.
bool ServerSelectionModel::showingConnectAnywayAlert() const
{
    return m_servers && !m_servers->noContentServerId().isEmpty() && find(m_servers->noContentServerId());
}

QString ServerSelectionModel::connectAnywayText() const
{
    const auto server = m_servers ? find(m_servers->noContentServerId()) : std::nullopt;
    return server ? format(QStringLiteral("alert.no_content_msg"), {server->name}) : QString();
}

void ServerSelectionModel::cancelConnectAnyway()
{
    if (m_servers)
        m_servers->clearNoContent();
}

void ServerSelectionModel::connectAnyway()
{
    connectAnywayTask();
}

// Second attempt for a server whose load brought nothing. It has no alert of its own: on failure
// the busy state ends and nothing is saved as last connected.
QCoro::Task<void> ServerSelectionModel::connectAnywayTask()
{
    if (!m_servers)
        co_return;
    // The server is copied before clearNoContent(), because the id needed to find it is gone
    // afterwards.
    const std::optional<Server> server = find(m_servers->noContentServerId());
    m_servers->clearNoContent();
    if (!server)
        co_return;
    // Screen and registry can both be destroyed while the coroutine is suspended. The guarded
    // pointers live in the coroutine frame and turn null then, whereas reading a member of a
    // deleted model would be undefined.
    QPointer<ServerSelectionModel> self(this);
    QPointer<ServerManager> servers(m_servers);
    m_isLoading = true;
    showStatus(format(QStringLiteral("status.connect_anyway"), {server->name}));
    emit changed();
    bool ok = false;
    // An exception leaves ok at false and is treated like a refused connect; without the catch
    // m_isLoading would stay set and block the screen.
    try {
        ok = co_await servers->connectAnyway(*server);
    } catch (...) {
    }
    if (!self || !servers)
        co_return;
    m_isLoading = false;
    if (ok) {
        showStatus(format(QStringLiteral("status.connect_anyway_ok"), {server->name}), 2000);
        servers->saveLastConnectedServer(*server);
    }
    refresh();
}

bool ServerSelectionModel::showEnableAutoConnect() const
{
    return m_servers && m_servers->userDidManualDisconnect();
}

// ---- actions ----

void ServerSelectionModel::appeared()
{
    // Loading has to come before autoConnectTask(), which gives up on an empty list.
    if (m_servers && m_servers->servers().isEmpty())
        m_servers->loadServers();
    refresh();
    // Not awaited: the task runs up to its first suspension, then appeared() goes on to the
    // welcome guide.
    autoConnectTask();
    if (m_store && !m_store->boolValue(kSeenGuideKey).value_or(false)) {
        // The timer is bound to this model and is dropped if the model goes first. The key is
        // written only once the guide is shown, so leaving earlier brings it up again next time.
        QTimer::singleShot(welcomeDelayMs(), this, [this] {
            setShowWelcomeGuide(true);
            if (m_store)
                m_store->setValue(kSeenGuideKey, true);
        });
    }
}

// Does nothing if the user disconnected by hand, if there are no servers or if one is already
// connected. The busy flag is raised after these checks, so an early return cannot leave it set.
QCoro::Task<void> ServerSelectionModel::autoConnectTask()
{
    if (!m_servers)
        co_return;
    if (m_servers->userDidManualDisconnect()) {
        showStatus(L(QStringLiteral("status.auto_disabled")));
        co_return;
    }
    const QList<Server> all = m_servers->servers();
    if (all.isEmpty())
        co_return;
    for (const Server &s : all)
        if (s.isConnected)
            co_return;
    QPointer<ServerSelectionModel> self(this);
    QPointer<ServerManager> servers(m_servers);
    m_isAutoConnecting = true;
    emit changed();
    bool connected = false;
    try {
        connected = co_await servers->autoConnect();
    } catch (...) {
        connected = false;
    }
    // Testing self alone is enough: the code below does not use the local registry pointer, and
    // refresh() copes with a null m_servers.
    if (!self)
        co_return;
    m_isAutoConnecting = false;
    showStatus(L(connected ? QStringLiteral("status.auto_connect_ok") : QStringLiteral("status.auto_connect_fail")), 2000);
    refresh();
}

void ServerSelectionModel::connectToServer(const QString &serverId)
{
    connectTask(serverId);
}

// Reports one of four outcomes in the status line: an exception, success, a failure with the
// probe's reason, or a plain failure. m_isLoading lets only one connect run at a time.
QCoro::Task<void> ServerSelectionModel::connectTask(const QString &serverId)
{
    // serverId is a reference that may be gone after a suspension, so it is read only here; the
    // rest works on the copied server.
    const std::optional<Server> server = find(serverId);
    if (!server || m_isLoading)
        co_return;
    QPointer<ServerSelectionModel> self(this);
    QPointer<ServerManager> servers(m_servers);
    m_isLoading = true;
    showStatus(format(QStringLiteral("status.connecting"), {server->name}));
    emit changed();
    bool ok = false;
    std::exception_ptr error;
    try {
        ok = co_await servers->connect(*server);
    } catch (...) {
        // Kept for later, as the message may be shown only after the check that this model still
        // exists.
        error = std::current_exception();
    }
    // A successful connect usually replaces this screen by the main window.
    if (!self || !servers)
        co_return;
    m_isLoading = false;
    if (error) {
        showStatus(format(QStringLiteral("status.error"), {errorText(error)}), 3000);
    } else if (ok) {
        showStatus(format(QStringLiteral("status.connected"), {server->name}), 2000);
        // Saved on success only, so a failed attempt does not replace the server that was
        // connected last.
        servers->saveLastConnectedServer(*server);
    } else if (const auto probe = servers->lastProbe(server->id); probe && !probe->ok()) {
        // Say what the server answered, long enough to be read.
        showStatus(format(QStringLiteral("status.connect_fail_reason"), {server->name, probe->message()}), 6000);
    } else {
        // Reached when the registry holds no probe for this server, or holds one that passed and
        // so gives no reason.
        showStatus(format(QStringLiteral("status.connect_fail"), {server->name}), 3000);
    }
    refresh();
}

void ServerSelectionModel::testServer(const QString &serverId)
{
    testTask(serverId);
}

// Tests a single server and shows the outcome as an alert. It leaves m_isLoading alone, so the
// list stays on screen during the test.
QCoro::Task<void> ServerSelectionModel::testTask(const QString &serverId)
{
    const std::optional<Server> server = find(serverId);
    if (!server)
        co_return;
    QPointer<ServerSelectionModel> self(this);
    QPointer<ServerManager> servers(m_servers);
    showStatus(format(QStringLiteral("status.testing"), {server->name}));
    // One probe: its answer is the alert's and the card's (a passing test of
    // an offline server brings its connect button back).
    const ProbeResult result = co_await servers->testAndRecord(*server);
    if (!self)
        co_return;
    const bool ok = result.ok();
    m_testResultOk = ok;
    m_testResultMessage = ok ? L(QStringLiteral("server.test_ok"))
                             : format(QStringLiteral("server.test_fail_reason"), {result.message()});
    m_showingTestAlert = true;
    // Removes the "testing" text, which has no clear delay of its own; the outcome is now in the
    // alert.
    m_status.clear();
    refresh();
}

// Stores a copy as the server being edited. An unknown id stores nothing, which the screen reads
// as no edit.
void ServerSelectionModel::editServer(const QString &serverId)
{
    m_serverToEdit = find(serverId);
    emit changed();
}

void ServerSelectionModel::closeEdit()
{
    if (m_serverToEdit) {
        m_serverToEdit.reset();
        emit changed();
    }
}

// Only asks: the stored copy makes showingDeleteAlert() true, and nothing is removed before
// confirmDelete(). An unknown id closes an alert that was open.
void ServerSelectionModel::requestDelete(const QString &serverId)
{
    m_serverToDelete = find(serverId);
    emit changed();
}

void ServerSelectionModel::cancelDelete()
{
    m_serverToDelete.reset();
    emit changed();
}

// Deletes the server picked by requestDelete(); without one, or without a registry, it does
// nothing.
void ServerSelectionModel::confirmDelete()
{
    if (!m_serverToDelete || !m_servers)
        return;
    // Copied before the reset, which closes the alert, because id and name are still needed below.
    const Server server = *m_serverToDelete;
    m_serverToDelete.reset();
    // Looked up before the deletion, while the registry can still name the server. Its key is
    // removed so that the store keeps no id of a deleted server.
    const std::optional<Server> last = m_servers->lastConnectedServer();
    if (last && last->id == server.id && m_store)
        m_store->remove(kLastConnectedKey);
    m_servers->deleteServer(server.id);
    showStatus(format(QStringLiteral("status.deleted"), {server.name}), 3000);
    refresh();
}

void ServerSelectionModel::testAll()
{
    testAllTask();
}

// Runs the test of the whole list and ignores a second request while one is active. The flag is
// set and announced before the await, so the button is disabled at once.
QCoro::Task<void> ServerSelectionModel::testAllTask()
{
    if (!testAllEnabled())
        co_return;
    QPointer<ServerSelectionModel> self(this);
    QPointer<ServerManager> servers(m_servers);
    m_testAllRunning = true;
    emit changed();
    co_await servers->testAllServers(true);
    if (!self)
        co_return;
    m_testAllRunning = false;
    refresh();
}

void ServerSelectionModel::goBack()
{
    if (m_servers)
        m_servers->setShowingServerSelection(false);
}

// Lifts the block set by a manual disconnect. No connect is started here; the next
// autoConnectTask() finds the flag cleared.
void ServerSelectionModel::enableAutoConnect()
{
    if (!m_servers)
        return;
    m_servers->setUserDidManualDisconnect(false);
    showStatus(L(QStringLiteral("status.auto_connect_enabled")), 2000);
    refresh();
}

void ServerSelectionModel::reloadServers()
{
    if (!m_servers)
        return;
    m_servers->loadServers();
    showStatus(format(QStringLiteral("status.reloaded"), {serverCount()}), 3000);
    refresh();
}

// ---- diagnostics ----

namespace {
// The stored list as records; nothing when absent or when any record fails.
std::optional<QList<Server>> decodeStored(SettingsStore *store, const QDateTime &now, qint64 *bytes = nullptr,
                                          QString *error = nullptr)
{
    // An absent key returns without touching bytes or error, so callers that report them check for
    // the key first.
    if (!store || !store->contains(kServersKey))
        return std::nullopt;
    QJsonValue value = store->jsonValue(kServersKey);
    QByteArray raw;
    // The list may be stored in two forms, as a string holding JSON text or directly as a JSON
    // array. The string form is parsed here so that both continue as one value.
    if (value.isString()) {
        raw = value.toString().toUtf8();
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(raw, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            if (error)
                *error = parseError.errorString();
            if (bytes)
                *bytes = raw.size();
            return std::nullopt;
        }
        // A document that is an object is kept as one, so the list check below can refuse it with
        // its own message.
        value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    } else {
        // In this form the size is that of the array written out again as indented JSON, not of
        // the bytes in the store.
        raw = QJsonDocument(value.toArray()).toJson();
    }
    if (bytes)
        *bytes = raw.size();
    if (!value.isArray()) {
        if (error)
            *error = QStringLiteral("not a list");
        return std::nullopt;
    }
    QList<Server> out;
    try {
        for (const QJsonValue &v : value.toArray()) {
            if (!v.isObject())
                throw DecodingError(QStringLiteral("not an object"));
            out << Server::fromJson(v.toObject(), now);
        }
    } catch (const Error &e) {
        if (error)
            *error = e.description();
        return std::nullopt;
    }
    return out;
}
} // namespace

// Absent and unreadable data both give nothing, which the diagnostics show as the same "no data"
// line.
std::optional<int> ServerSelectionModel::storedServerCount() const
{
    const auto stored = decodeStored(m_store, m_clock->now());
    if (!stored)
        return std::nullopt;
    return int(stored->size());
}

// Compares the list in memory with the stored one. Optional facts add a line only when present, so
// the number of lines varies; without a registry there are none.
QVariantList ServerSelectionModel::computeDiagnostics() const
{
    QVariantList lines;
    if (!m_servers)
        return lines;
    const QList<Server> all = m_servers->servers();
    const int count = int(all.size());
    const int available = availableCount();
    lines << line(format(QStringLiteral("diag.memory"), {count}), QStringLiteral("primary"));
    // Green needs every server to be available; an empty list counts as such, since 0 equals 0.
    lines << line(format(QStringLiteral("diag.available"), {available, count}),
                  available == count ? QStringLiteral("green") : QStringLiteral("orange"));
    if (const auto last = m_servers->lastTestTime())
        lines << line(format(QStringLiteral("diag.last_test"),
                             {QLocale().toString(last->toLocalTime().time(), QLocale::ShortFormat)}),
                      QStringLiteral("primary"));
    if (m_servers->userDidManualDisconnect())
        lines << line(L(QStringLiteral("diag.manual")), QStringLiteral("orange"));
    // Decodes the whole stored list on each refresh(). A stored count that differs from the one in
    // memory turns red, for example 4 stored against 5 loaded.
    if (const auto stored = storedServerCount())
        lines << line(format(QStringLiteral("diag.stored"), {*stored}),
                      *stored == count ? QStringLiteral("green") : QStringLiteral("red"));
    else
        lines << line(L(QStringLiteral("diag.no_data")), QStringLiteral("red"));
    if (const auto last = m_servers->lastConnectedServer())
        lines << line(format(QStringLiteral("diag.last_connected"), {last->name}), QStringLiteral("green"));
    QStringList connected;
    for (const Server &s : all)
        if (s.isConnected)
            connected << s.name;
    if (!connected.isEmpty())
        lines << line(format(QStringLiteral("diag.connected"), {connected.join(QStringLiteral(", "))}),
                      QStringLiteral("green"));
    return lines;
}

// Writes the stored list, not the one in memory, to the debug log. A list that fails to decode is
// logged with its size and the error instead of its entries.
void ServerSelectionModel::dumpStoredServers()
{
    if (!m_store || !m_store->contains(kServersKey))
        return;
    qint64 bytes = 0;
    QString error;
    const auto stored = decodeStored(m_store, m_clock->now(), &bytes, &error);
    qCDebug(lcStartScreen).noquote() << QStringLiteral("✅ UserDefaults IMA podatke (%1 bajtova)").arg(bytes);
    if (!stored) {
        qCDebug(lcStartScreen).noquote() << QStringLiteral("❌ GREŠKA: ") + error;
        return;
    }
    qCDebug(lcStartScreen).noquote() << QStringLiteral("✅ Dekodirano %1 servera").arg(stored->size());
    for (int i = 0; i < stored->size(); ++i) {
        const Server &s = stored->at(i);
        // The three texts go into one arg() call, which fills them in a single pass; chained calls
        // would treat a "%3" inside a server name as a placeholder.
        qCDebug(lcStartScreen).noquote()
            << QStringLiteral("   [%1] %2 - %3 - Available: %4")
                   .arg(i)
                   .arg(s.name, serverTypeText(s.type), s.isAvailable ? QStringLiteral("true") : QStringLiteral("false"));
    }
}

} // namespace kalvane
