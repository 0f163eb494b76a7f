#include "sources/ServerManager.h"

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
    bool expired = false;
    void expire()
    {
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

QByteArray encodeValue(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

// A readable regular file (never a device or pipe, which could block) whose
// start reads as a playlist.
bool looksLikePlaylistFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return M3UParser::looksLikePlaylist(file.read(64 * 1024));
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
    if (text.endsWith(QLatin1String(":80")))
        text.chop(3);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QCoro::Task<int> ServerManager::getStatus(QUrl url, std::shared_ptr<ProbeContext> ctx)
{
    if (!m_network || ctx->expired)
        co_return 0;
    QNetworkRequest request(url);
    QPointer<QNetworkReply> reply = m_network->get(request);
    QObject::connect(ctx.get(), &ProbeContext::aborted, reply.data(), &QNetworkReply::abort);
    co_await qCoro(reply.data()).waitForFinished();
    if (!reply)
        co_return 0;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    co_return status;
}

QCoro::Task<bool> ServerManager::probeXtream(Server server, std::shared_ptr<ProbeContext> ctx)
{
    if (!server.username || !server.password)
        co_return false;
    QString text = xtreamBaseAddress(server.url);
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    text += QStringLiteral("player_api.php");
    QUrl url = httpUrl(text);
    if (url.isEmpty())
        co_return false;
    url.setQuery(QStringLiteral("username=%1&password=%2")
                     .arg(QString::fromLatin1(encodeValue(*server.username)),
                          QString::fromLatin1(encodeValue(*server.password))),
                 QUrl::StrictMode);
    qCDebug(lcServers) << "🔍 probing" << redactUrl(url);
    co_return co_await getStatus(url, ctx) == 200;
}

QCoro::Task<bool> ServerManager::probeStalker(Server server, std::shared_ptr<ProbeContext> ctx)
{
    if (!server.portalURL)
        co_return false;
    const QString base = normalizePortalURL(*server.portalURL);
    static const QStringList paths = {
        QStringLiteral("/stalker_portal/server/load.php?type=stb&action=handshake"),
        QStringLiteral("/server/load.php?type=stb&action=handshake"),
        QStringLiteral("/c/server/load.php?type=stb&action=handshake"),
    };
    for (const QString &path : paths) {
        const QUrl url = httpUrl(base + path);
        if (url.isEmpty())
            continue;
        if (co_await getStatus(url, ctx) == 200)
            co_return true;
        if (ctx->expired)
            co_return false;
    }
    co_return false;
}

QCoro::Task<bool> ServerManager::probeM3U(Server server, std::shared_ptr<ProbeContext> ctx)
{
    if (!server.m3uURL)
        co_return false;
    if (const auto path = localPlaylistPath(server))
        co_return looksLikePlaylistFile(*path);
    const QUrl url = httpUrl(*server.m3uURL);
    if (url.isEmpty())
        co_return false;
    co_return co_await answersWithPlaylist(url, ctx);
}

QCoro::Task<bool> ServerManager::answersWithPlaylist(QUrl url, std::shared_ptr<ProbeContext> ctx)
{
    if (!m_network || ctx->expired)
        co_return false;
    // An error page or a binary file answers 200 too; the first entries tell.
    constexpr qint64 kHead = 64 * 1024;
    QNetworkRequest request(url);
    QPointer<QNetworkReply> reply = m_network->get(request);
    QObject::connect(ctx.get(), &ProbeContext::aborted, reply.data(), &QNetworkReply::abort);
    auto head = std::make_shared<QByteArray>();
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), [r = reply.data(), head] {
        head->append(r->read(kHead - head->size()));
        if (head->size() >= kHead)
            r->abort();
    });
    co_await qCoro(reply.data()).waitForFinished();
    if (!reply)
        co_return false;
    head->append(reply->read(kHead - head->size()));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    co_return status == 200 && M3UParser::looksLikePlaylist(*head);
}

QCoro::Task<bool> ServerManager::probe(Server server, std::shared_ptr<ProbeContext> ctx)
{
    switch (server.type) {
    case ServerType::xtream: co_return co_await probeXtream(server, ctx);
    case ServerType::stalker: co_return co_await probeStalker(server, ctx);
    case ServerType::m3u: co_return co_await probeM3U(server, ctx);
    }
    co_return false;
}

int ServerManager::testTimeoutMs() const
{
    const int seconds = m_settings ? m_settings->testTimeout() : 10;
    return std::max(1, seconds) * m_timeoutUnitMs;
}

QCoro::Task<bool> ServerManager::testServer(Server server)
{
    const int timeoutMs = testTimeoutMs();
    const auto result = co_await testWithTimeout(server, timeoutMs);
    co_return result.value_or(false);
}

QCoro::Task<std::optional<bool>> ServerManager::testWithTimeout(Server server, int timeoutMs)
{
    auto ctx = std::make_shared<ProbeContext>();
    QTimer timer;
    timer.setSingleShot(true);
    ProbeContext *raw = ctx.get();
    QObject::connect(&timer, &QTimer::timeout, raw, [raw] { raw->expire(); });
    timer.start(std::max(1, timeoutMs));
    const bool result = co_await probe(server, ctx);
    timer.stop();
    if (ctx->expired)
        co_return std::nullopt;
    co_return result;
}

QCoro::Task<void> ServerManager::testAllServers(bool force)
{
    QPointer<ServerManager> self(this);
    if (m_testRunning) {
        co_await qCoro(this, &ServerManager::testRunFinished);
        co_return;
    }
    m_testRunning = true;
    co_await runTestAll(force);
    if (!self)
        co_return;
    m_testRunning = false;
    emit testRunFinished();
}

void ServerManager::clearTestCache()
{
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
    const QList<Server> copy = m_servers;
    // Progress is a share of the copy under test, whatever happens to the list meanwhile.
    const int total = int(copy.size());
    int available = 0;
    for (int index = 0; index < total; ++index) {
        const Server &s = copy[index];
        if (!force && s.lastTested > 0 && window > nowSeconds() - s.lastTested) {
            if (s.isAvailable)
                ++available;
            setTestProgress(double(index + 1) / total);
            continue;
        }
        const int timeoutMs = testTimeoutMs();
        const auto result = co_await testWithTimeout(s, timeoutMs);
        if (!self)
            co_return;
        const bool ok = result.value_or(false);
        const int i = indexOf(s.id);
        if (i >= 0) {
            m_servers[i].isAvailable = ok;
            m_servers[i].lastTested = nowSeconds();
            emit serversChanged();
        }
        if (ok)
            ++available;
        setTestProgress(double(index + 1) / total);
        setAvailableServers(available);
        if (index < total - 1) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(m_testPauseMs));
            if (!self)
                co_return;
        }
    }
    m_lastTestTime = now();
    emit lastTestTimeChanged();
    setLoadingTests(false);
    saveServers();
    if (m_settings && m_settings->showTestNotifications())
        m_settings->sendTestCompleteNotification(available, int(m_servers.size()));
}

} // namespace kalvane

#include "ServerTesting.moc"
