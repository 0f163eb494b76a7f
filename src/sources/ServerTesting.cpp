/*
 * Checks whether servers answer and records the result. Whole-list runs and single tests both go
 * through testWithTimeout, which gives one probe a timer and a shared ProbeContext; probe then
 * picks the check for the server type, and fetchHead makes the web requests. Results return by
 * value up to recordProbe, which looks the server up by id again, because the list can change
 * while a coroutine waits. The callers that touch the manager after a wait hold a QPointer to it
 * and stop when it is gone.
 */
#include "sources/ServerManager.h"
#include "app/AwaitSignal.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "app/SecretStore.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"
#include "model/UserSource.h"
#include "providers/http/NetworkManager.h"
#include "providers/http/UrlHelpers.h"
#include "providers/m3u/M3UParser.h"
#include "providers/xtream/XtreamAPI.h"
#include "sources/SourceManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

Q_DECLARE_LOGGING_CATEGORY(lcServers)

namespace kalvane {

// Cancels the requests of one probe when its time runs out.
class ServerManager::ProbeContext : public QObject
{
    Q_OBJECT
public:
    // Stays true once set: fetchHead then starts no further request, and testWithTimeout can tell
    // a timeout from an answer.
    bool expired = false;
    void expire()
    {
        // Set before the signal, because a coroutine waiting on an aborted reply can resume inside
        // the emit and must already see it.
        expired = true;
        emit aborted();
    }
signals:
    void aborted();
};

namespace {

QUrl httpUrl(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

// Encodes the separators of a query too: "a&b=c" becomes "a%26b%3Dc" and stays one value.
QByteArray encodeValue(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

// A readable regular file (never a device or pipe, which could block) whose
// start reads as a playlist.
ProbeResult::Kind playlistFileKind(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return ProbeResult::Kind::unreadableFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ProbeResult::Kind::unreadableFile;
    // At most the first 65,536 bytes are read, so the size of the playlist does not matter here.
    return M3UParser::looksLikePlaylist(file.read(64 * 1024)) ? ProbeResult::Kind::available
                                                              : ProbeResult::Kind::notPlaylist;
}

} // namespace

// --- Availability --------------------------------------------------------------

QString ServerManager::normalizePortalURL(const QString &portal)
{
    QString text = portal.trimmed();
    static const QStringList suffixes = {":80/c/", ":80/c", "/c/", "/c", "/stalker_portal", "/server", "/load.php"};
    for (const QString &suffix : suffixes) {
        if (text.endsWith(suffix))
            text.chop(suffix.size());
    }
    // Port 80 is the default for http. An address ending in ":8080" does not end in ":80" and
    // keeps its port.
    if (text.endsWith(QLatin1String(":80")))
        text.chop(3);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// Gets the status and at most `limit` bytes of the body; with a limit of 0 the body stays empty
// and only the status counts. Status 0 means there was no HTTP answer: no network manager, time
// already up, a failed connection or a reply that vanished. The arguments are taken by value
// because they must outlive the suspension.
QCoro::Task<ServerManager::HttpAnswer> ServerManager::fetchHead(QUrl url, std::shared_ptr<ProbeContext> ctx,
                                                               qint64 limit)
{
    HttpAnswer answer;
    if (!m_network || ctx->expired)
        co_return answer;
    // Only the start of the body is read: a playlist or an account answer
    // shows what it is in its first bytes, and a huge file is not fetched.
    QNetworkRequest request(url);
    QPointer<QNetworkReply> reply = m_network->get(request);
    // Aborting makes the reply finish, which wakes the wait below; the timeout needs no other way
    // into this coroutine.
    QObject::connect(ctx.get(), &ProbeContext::aborted, reply.data(), &QNetworkReply::abort);
    auto head = std::make_shared<QByteArray>();
    if (limit > 0) {
        QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), [r = reply.data(), head, limit] {
            // Once the head is whole the reply is aborted, and closed: a
            // readyRead already on its way then finds nothing to read.
            if (!r->isOpen() || head->size() >= limit)
                return;
            // Asks only for what is still missing: with a limit of 65,536 and 60,000 bytes held,
            // at most 5,536 more are taken.
            head->append(r->read(limit - head->size()));
            if (head->size() >= limit)
                r->abort();
        });
    }
    // A reply that has already finished does not emit finished() again, so waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await signalOrGone(reply.data(), &QNetworkReply::finished);
    if (!reply)
        co_return answer;
    // Takes what arrived after the last readyRead. A reply aborted on a full head is closed and is
    // skipped.
    if (limit > 0 && reply->isOpen())
        head->append(reply->read(limit - head->size()));
    // The attribute stays set after an abort, so a body cut at the limit still reports its 200;
    // one that was never set converts to 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = *head;
    // Deleted later, not here: this coroutine may be running from the reply's own finished()
    // signal.
    reply->deleteLater();
    co_return answer;
}

QCoro::Task<ProbeResult> ServerManager::probeXtream(Server server, std::shared_ptr<ProbeContext> ctx)
{
    using Kind = ProbeResult::Kind;
    if (!server.username || !server.password)
        co_return ProbeResult{Kind::missingCredentials};
    QString text = xtreamBaseAddress(server.url);
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    text += QStringLiteral("player_api.php");
    QUrl url = httpUrl(text);
    if (url.isEmpty())
        co_return ProbeResult{Kind::invalidAddress};
    // Both values go in through one arg() call. Chained calls would search the inserted name as
    // well: "a/b" is encoded as "a%2Fb", and its "%2" would be taken for the place of the
    // password.
    url.setQuery(QStringLiteral("username=%1&password=%2")
                     .arg(QString::fromLatin1(encodeValue(*server.username)),
                          QString::fromLatin1(encodeValue(*server.password))),
                 QUrl::StrictMode);
    // The query carries the password, so only the redacted form is logged.
    qCDebug(lcServers) << "🔍 probing" << redactUrl(url);
    // The account answer is small; a body this long is something else.
    const HttpAnswer answer = co_await fetchHead(url, ctx, 256 * 1024);
    if (answer.status == 0)
        co_return ProbeResult{Kind::noAnswer};
    if (answer.status != 200)
        co_return ProbeResult{Kind::httpError, answer.status};
    co_return ProbeResult{classifyXtreamAnswer(answer.body)};
}

// Tries the handshake paths in order and stops at the first 200. Otherwise the last HTTP error
// wins over silence: answers of 404, 0 and 0 give httpError 404, three zeros give noAnswer.
// invalidAddress remains only when no path made a usable URL.
QCoro::Task<ProbeResult> ServerManager::probeStalker(Server server, std::shared_ptr<ProbeContext> ctx)
{
    using Kind = ProbeResult::Kind;
    if (!server.portalURL)
        co_return ProbeResult{Kind::invalidAddress};
    const QString base = normalizePortalURL(*server.portalURL);
    static const QStringList paths = {
        QStringLiteral("/stalker_portal/server/load.php?type=stb&action=handshake"),
        QStringLiteral("/server/load.php?type=stb&action=handshake"),
        QStringLiteral("/c/server/load.php?type=stb&action=handshake"),
    };
    ProbeResult result{Kind::invalidAddress};
    for (const QString &path : paths) {
        const QUrl url = httpUrl(base + path);
        if (url.isEmpty())
            continue;
        const HttpAnswer answer = co_await fetchHead(url, ctx, 0);
        if (answer.status == 200)
            co_return ProbeResult{Kind::available};
        // An HTTP answer says more than a path that did not answer at all.
        if (answer.status != 0)
            result = ProbeResult{Kind::httpError, answer.status};
        else if (result.kind != Kind::httpError)
            result = ProbeResult{Kind::noAnswer};
        if (ctx->expired)
            co_return ProbeResult{Kind::noAnswer};
    }
    co_return result;
}

QCoro::Task<ProbeResult> ServerManager::probeM3U(Server server, std::shared_ptr<ProbeContext> ctx)
{
    using Kind = ProbeResult::Kind;
    if (!server.m3uURL)
        co_return ProbeResult{Kind::invalidAddress};
    // The masked form would only be refused by the provider.
    if (secretMissing(server))
        co_return ProbeResult{Kind::missingCredentials};
    // A local playlist is judged from the file itself, without the network or the timer.
    if (const auto path = localPlaylistPath(server))
        co_return ProbeResult{playlistFileKind(*path)};
    const QUrl url = httpUrl(*server.m3uURL);
    if (url.isEmpty())
        co_return ProbeResult{Kind::invalidAddress};
    // An error page or a binary file answers 200 too; the first entries tell.
    const HttpAnswer answer = co_await fetchHead(url, ctx, 64 * 1024);
    if (answer.status == 0)
        co_return ProbeResult{Kind::noAnswer};
    if (answer.status != 200)
        co_return ProbeResult{Kind::httpError, answer.status};
    co_return ProbeResult{M3UParser::looksLikePlaylist(answer.body) ? Kind::available : Kind::notPlaylist};
}

QCoro::Task<ProbeResult> ServerManager::probe(Server server, std::shared_ptr<ProbeContext> ctx)
{
    // Asked before the type checks, which would report the same server as missingCredentials.
    if (m_askPassword.contains(server.id) && secretMissing(server))
        co_return ProbeResult{ProbeResult::Kind::passwordNotKept};
    switch (server.type) {
    case ServerType::xtream: co_return co_await probeXtream(server, ctx);
    case ServerType::stalker: co_return co_await probeStalker(server, ctx);
    case ServerType::m3u: co_return co_await probeM3U(server, ctx);
    }
    co_return ProbeResult{ProbeResult::Kind::invalidAddress};
}

int ServerManager::testTimeoutMs() const
{
    const int seconds = m_settings ? m_settings->testTimeout() : 10;
    // A setting of 0 or less counts as one second: with a unit of 1000 that is 1000 ms.
    return std::max(1, seconds) * m_timeoutUnitMs;
}

QCoro::Task<bool> ServerManager::testServer(Server server)
{
    const ProbeResult result = co_await probeServer(server);
    co_return result.ok();
}

QCoro::Task<ProbeResult> ServerManager::probeServer(Server server)
{
    // The test limit belongs to whole-list runs only: a slow server can be
    // connected, added and saved. The far longer ceiling only keeps a server
    // that never answers from holding the screen for good.
    const auto result = co_await testWithTimeout(server, m_singleProbeLimitMs);
    co_return result.value_or(ProbeResult{ProbeResult::Kind::noAnswer});
}

std::optional<ProbeResult> ServerManager::lastProbe(const QUuid &id) const
{
    const auto it = m_lastProbe.constFind(id);
    if (it == m_lastProbe.cend())
        return std::nullopt;
    return *it;
}

// Returns false, and changes nothing, when the server was removed while its test ran. It changes
// memory only; saving is left to the caller.
bool ServerManager::recordProbe(const QUuid &id, const ProbeResult &result)
{
    const int i = indexOf(id);
    if (i < 0)
        return false;
    // Only the availability: the connected flag and account data stay.
    m_lastProbe.insert(id, result);
    m_servers[i].isAvailable = result.ok();
    m_servers[i].lastTested = nowSeconds();
    emit serversChanged(); // recounts the available servers
    return true;
}

QCoro::Task<ProbeResult> ServerManager::testAndRecord(Server server)
{
    QPointer<ServerManager> self(this);
    const ProbeResult result = co_await probeServer(server);
    if (!self)
        co_return result;
    if (recordProbe(server.id, result))
        saveServers();
    co_return result;
}

// Runs one probe against a single-shot timer. Once the timer has fired the result is nullopt, even
// if the probe still returned something.
QCoro::Task<std::optional<ProbeResult>> ServerManager::testWithTimeout(Server server, int timeoutMs)
{
    auto ctx = std::make_shared<ProbeContext>();
    QTimer timer;
    timer.setSingleShot(true);
    ProbeContext *raw = ctx.get();
    // The raw pointer stays valid for as long as the timer can fire: the timer is declared after
    // `ctx` and so is destroyed before it.
    QObject::connect(&timer, &QTimer::timeout, raw, [raw] { raw->expire(); });
    timer.start(std::max(1, timeoutMs));
    const ProbeResult result = co_await probe(server, ctx);
    timer.stop();
    if (ctx->expired)
        co_return std::nullopt;
    co_return result;
}

QCoro::Task<void> ServerManager::testAllServers(bool force)
{
    QPointer<ServerManager> self(this);
    // A call during a run starts no second one; it waits for the end of the first, and its own
    // `force` has no effect.
    if (m_testRunning) {
        co_await signalOrGone(this, &ServerManager::testRunFinished);
        co_return;
    }
    m_testRunning = true;
    co_await runTestAll(force);
    if (!self)
        co_return;
    // Cleared before the signal, so that a caller woken by it can start a new run at once.
    m_testRunning = false;
    emit testRunFinished();
}

void ServerManager::clearTestCache()
{
    // runTestAll takes 0 as not tested, so the next run probes these servers again; the
    // availability shown stays until then.
    for (Server &s : m_servers)
        s.lastTested = 0;
    emit serversChanged();
}

QCoro::Task<void> ServerManager::runTestAll(bool force)
{
    QPointer<ServerManager> self(this);
    co_await waitUntilReady();
    if (!self)
        co_return;
    if (m_servers.isEmpty()) {
        setLoadingTests(false);
        setTestProgress(0);
        co_return;
    }
    setLoadingTests(true);
    if (m_errorMessage) {
        m_errorMessage.reset();
        emit errorMessageChanged();
    }
    setTestProgress(0);
    const double window = force ? 0.0 : double(m_settings ? m_settings->testCacheDuration() : 3600);
    // The loop suspends between servers, so it walks a copy that changes to m_servers cannot
    // disturb.
    const QList<Server> copy = m_servers;
    // Progress is a share of the copy under test, whatever happens to the list meanwhile.
    const int total = int(copy.size());
    for (int index = 0; index < total; ++index) {
        const Server &s = copy[index];
        // With a window of 3600, a server tested 600 seconds ago is skipped and one tested 4000
        // seconds ago is probed again. Skipped servers still count as progress and cause no pause.
        if (!force && s.lastTested > 0 && window > nowSeconds() - s.lastTested) {
            setTestProgress(double(index + 1) / total);
            continue;
        }
        // Read again for each server, so a changed setting applies from the next one on.
        const int timeoutMs = testTimeoutMs();
        const auto result = co_await testWithTimeout(s, timeoutMs);
        if (!self)
            co_return;
        const ProbeResult found = result.value_or(ProbeResult{ProbeResult::Kind::noAnswer});
        recordProbe(s.id, found);
        setTestProgress(double(index + 1) / total);
        if (index < total - 1) {
            co_await sleepOrGone(this, m_testPauseMs);
            if (!self)
                co_return;
        }
    }
    m_lastTestTime = now();
    emit lastTestTimeChanged();
    setLoadingTests(false);
    // One save for the whole run, instead of one after each server.
    saveServers();
    // Both numbers from the list as it is now, as the screens show it.
    if (m_settings && m_settings->showTestNotifications())
        m_settings->sendTestCompleteNotification(countAvailable(), int(m_servers.size()));
}

} // namespace kalvane

#include "ServerTesting.moc"
