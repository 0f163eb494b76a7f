/*
 * Loads an XMLTV programme guide for a server, from a disk cache or over HTTP, and answers which
 * programmes a channel has, now and next. loadEPG tries the cache first and otherwise downloads to
 * a temporary file; both routes parse on a worker thread and end in applyParsedGuide, which swaps
 * in the new guide, rebuilds the name index and then signals. Each load takes a number from
 * m_generation, and a load that finds a newer number after a wait publishes nothing. Lookups turn
 * a channel into a guide index and keep recent answers, which buildNameIndex clears with every new
 * guide.
 */
#include "providers/xmltv/EPGService.h"
#include "providers/xmltv/XMLTVParser.h"

#include "app/Clock.h"
#include "app/SettingsStore.h"
#include "providers/http/UrlHelpers.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>

Q_LOGGING_CATEGORY(lcEpg, "kalvane.epg", QtWarningMsg)

namespace kalvane {

namespace {

// A QPointer turns null when the service is destroyed, so shared() then makes a new one instead of
// returning a dangling pointer.
QPointer<EPGService> g_shared;

// The age must be below this for a load to be skipped: 299 seconds after publishing it is skipped,
// at 300 it runs again.
constexpr qint64 kRecentWindowSeconds = 300;
// The two limits work together. A cache 3 hours old is shown at once and then refreshed in the
// background; one 12 hours old is ignored and the load waits for the download.
constexpr double kCacheMaxAgeHours = 12;
constexpr double kCacheRefreshAgeHours = 1;

const QString kStatusStarting = QStringLiteral("Učitavam EPG...");
const QString kStatusParsingCache = QStringLiteral("Parsiram podatke (cache)...");
const QString kStatusDownloading = QStringLiteral("Preuzimam podatke...");
const QString kStatusParsing = QStringLiteral("Parsiram podatke...");
// The suffixes begin with a space because applyParsedGuide joins them straight after the channel
// count, as in "Učitano 250 kanala (cache)".
const QString kSuffixCache = QStringLiteral(" kanala (cache)");
const QString kSuffixNetwork = QStringLiteral(" kanala");

const QString kErrorInvalidUrl = QStringLiteral("Invalid EPG URL");
const QString kErrorInvalidData = QStringLiteral("Invalid EPG data");
const QString kErrorTooLarge = QStringLiteral("EPG download too large");
const QString kErrorTimedOut = QStringLiteral("EPG download timed out");
const QString kErrorIncomplete = QStringLiteral("EPG download incomplete");

QString serverErrorText(int status)
{
    return QStringLiteral("EPG server error (HTTP %1)").arg(status);
}

QString loadKey(const QString &serverURL, const QString &username)
{
    // The newline keeps the two parts apart, so "ab" with "c" and "a" with "bc" give different
    // keys.
    return serverURL + QLatin1Char('\n') + username;
}

// "<server>/xmltv.php?username=..&password=..", the credentials
// percent-encoded so that "&", "#", "+" and the like stay inside their value.
std::optional<QUrl> guideUrl(const QString &serverURL, const QString &username, const QString &password)
{
    QString base = serverURL.trimmed();
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it into
    // something the user did not type.
    QUrl url(base + QStringLiteral("/xmltv.php"), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An address typed without a scheme, such as "example.com", has no host in QUrl's eyes and is
    // refused here.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    const QString query = QStringLiteral("username=") + QString::fromLatin1(QUrl::toPercentEncoding(username))
        + QStringLiteral("&password=") + QString::fromLatin1(QUrl::toPercentEncoding(password));
    // The query is already encoded, "a&b" having become "a%26b". A malformed query would make the
    // whole URL invalid, hence the second check below.
    url.setQuery(query, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Leave a core to the user interface.
int parseThreads()
{
    // The lower bound matters on one core, where 1 - 1 would give 0 threads. 4 cores give 3
    // threads, 16 give 8.
    return std::clamp(QThread::idealThreadCount() - 1, 1, 8);
}

// Transport error texts may quote the request URL: never show or log the
// credentials in it.
QString withoutCredentials(QString text, const QUrl &url, const QString &password)
{
    const QString redacted = redactUrl(url);
    // Whole URLs are replaced before the bare password. The other way round, the password inside a
    // quoted URL would already be altered and the URL would no longer match. Qt may quote the URL
    // encoded or partly decoded, hence three forms.
    for (const QString &form : {url.toString(QUrl::FullyEncoded), url.toString(), url.toDisplayString()})
        text.replace(form, redacted);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
    // The password is masked both as typed and percent-encoded. Very short ones are left out:
    // replacing an empty text would put stars between all the characters, and a single letter
    // would garble the message.
    for (const QString &secret : {password, encoded})
        if (secret.size() >= 3)
            text.replace(secret, QStringLiteral("***"));
    return text;
}

// Downloads a crash left behind.
void removeStaleParts(const QString &dir, const QDateTime &now)
{
    // The pattern must stay in step with the file name template in downloadAndParse. The age test
    // below spares files written to within the last 24 hours, which may belong to a download still
    // running in another process.
    const QFileInfoList parts = QDir(dir).entryInfoList({QStringLiteral("download-*.part")}, QDir::Files);
    for (const QFileInfo &part : parts)
        if (part.lastModified().secsTo(now) > 24 * 3600)
            QFile::remove(part.filePath());
}

} // namespace

// A null clock means the system clock and an empty directory the default one. The network manager
// is a child of the service, so it and its replies go when the service goes; downloadAndParse
// guards against that.
EPGService::EPGService(SettingsStore *settings, Clock *clock, const QString &cacheDirectory, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock ? clock : Clock::system())
    , m_cacheDir(cacheDirectory.isEmpty() ? defaultCacheDirectory() : cacheDirectory)
    , m_nam(new QNetworkAccessManager(this))
{
    // Redirects are followed, except from https down to http.
    m_nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

EPGService::~EPGService() = default;

EPGService *EPGService::shared()
{
    // Created on first use and without a parent, so nothing here deletes it.
    if (!g_shared)
        g_shared = new EPGService(nullptr, nullptr);
    return g_shared;
}

// Takes no ownership and does not delete the service set before.
void EPGService::setShared(EPGService *service)
{
    g_shared = service;
}

QString EPGService::defaultCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/EPGCache");
}

// Both values are read when a download starts, so a change does not affect one already under way.
// The same goes for setMaxDownloadBytes.
void EPGService::setTimeouts(int inactivityMs, int totalMs)
{
    m_inactivityTimeoutMs = inactivityMs;
    m_totalTimeoutMs = totalMs;
}

void EPGService::setMaxDownloadBytes(qint64 bytes)
{
    m_maxDownloadBytes = bytes;
}

// ---- published state ------------------------------------------------------

void EPGService::setLoading(bool value)
{
    // Signals go out on real changes alone, so callers may set the same value repeatedly.
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void EPGService::setStatus(const QString &text)
{
    if (m_loadingStatus == text)
        return;
    m_loadingStatus = text;
    emit loadingStatusChanged();
}

void EPGService::setError(const std::optional<QString> &text)
{
    if (m_error == text)
        return;
    m_error = text;
    emit errorChanged();
}

// ---- loading --------------------------------------------------------------

void EPGService::cancelLoading()
{
    // A reply can be active while isLoading is false: that is the background refresh after a
    // cached guide was published, and it is cancelled too.
    if (!m_isLoading && !m_activeReply)
        return;
    // The number must go up before abort(). An aborted reply ends with OperationCanceledError,
    // which downloadAndParse would report as a time-out if the generation still matched.
    ++m_generation;
    if (m_activeReply)
        m_activeReply->abort();
    m_runningKey.clear();
    setLoading(false);
}

QCoro::Task<void> EPGService::loadEPG(QString username, QString password, QString serverURL, bool forceRefresh)
{
    const QString key = loadKey(serverURL, username);
    // This test comes before forceRefresh is looked at, so even a forced load does not restart one
    // already running for the same server and user.
    if (m_isLoading && m_runningKey == key) {
        qCDebug(lcEpg) << "⚠️ EPG load already running, skipping";
        co_return;
    }
    const QDateTime now = m_clock->now();
    if (!forceRefresh && m_lastUpdate && m_publishedKey == key) {
        const qint64 age = m_lastUpdate->secsTo(now);
        if (age < kRecentWindowSeconds) {
            qCDebug(lcEpg).noquote() << QStringLiteral("⚠️ EPG recently loaded (%1s ago), skipping").arg(age);
            // The published guide is the one asked for: a load of another
            // server still running must not replace it.
            if ((m_isLoading || m_activeReply) && m_runningKey != key) {
                // Same order as in cancelLoading: first outdate the load, then abort it. A
                // background refresh for the same key does not get here and may finish.
                ++m_generation;
                if (m_activeReply)
                    m_activeReply->abort();
                m_runningKey.clear();
                setLoading(false);
            }
            co_return;
        }
    }

    // A newer load replaces whatever an older one (or its background refresh)
    // is still doing.
    const quint64 generation = ++m_generation;
    if (m_activeReply)
        m_activeReply->abort();
    m_runningKey = key;
    setLoading(true);
    // The old failure is cleared before setError signals, so a listener does not see a kind left
    // over from the previous load.
    m_failure = LoadFailure::none;
    m_failureStatus = 0;
    setError(std::nullopt);
    setStatus(kStatusStarting);

    const std::optional<QUrl> url = guideUrl(serverURL, username, password);
    if (!url) {
        finishWithError(kErrorInvalidUrl, generation, LoadFailure::invalidAddress);
        co_return;
    }
    qCDebug(lcEpg).noquote() << "📡 EPG URL:" << redactUrl(*url);

    // The service may be destroyed while the coroutine is suspended. self tells, and it has to be
    // tested before any member, m_generation included, is read.
    QPointer<EPGService> self(this);
    if (!forceRefresh) {
        if (const auto cached = cachedDocument(serverURL, kCacheMaxAgeHours)) {
            setStatus(kStatusParsingCache);
            XMLTVParseResult result = co_await parseOffThread(*cached);
            if (!self || generation != m_generation)
                co_return;
            if (result.usable()) {
                // Publishes the cached guide and ends the loading state, so the interface is
                // usable before any refresh begins.
                applyParsedGuide(std::move(result), kSuffixCache, key);
                if (isCacheOlderThan(serverURL, kCacheRefreshAgeHours)) {
                    qCDebug(lcEpg) << "🔄 EPG cache older than an hour, refreshing in the background";
                    // Not awaited on purpose: a QCoro task starts at once and runs on after its
                    // Task object is gone. loadEPG can finish now, and isLoading stays false
                    // meanwhile. If the refresh fails, the error is set but the cached guide stays
                    // published.
                    downloadAndParse(serverURL, *url, key, generation);
                }
                co_return;
            }
            qCDebug(lcEpg) << "⚠️ EPG cache unreadable, downloading:" << result.message;
        }
    }
    co_await downloadAndParse(serverURL, *url, key, generation);
}

void EPGService::finishWithError(const QString &text, quint64 generation, LoadFailure kind, int httpStatus)
{
    // A replaced or cancelled load must not overwrite the state of the newer one.
    if (generation != m_generation)
        return;
    qCDebug(lcEpg).noquote() << "❌ EPG load failed:" << text;
    // Kind and HTTP status are stored before setError and setLoading signal, so a slot on either
    // signal reads a matching set.
    m_failure = kind;
    m_failureStatus = httpStatus;
    setError(text);
    setLoading(false);
}

QCoro::Task<XMLTVParseResult> EPGService::parseOffThread(QString path)
{
    // Zone settings are read here, on the main thread; the worker only reads the file.
    const QTimeZone zone = XMLTVParser::configuredTimeZone(m_settings);
    const int threads = parseThreads();
    // The lambda captures copies and no pointer to the service, so the worker can finish even if
    // the service is destroyed. Nothing after the co_await touches a member either.
    QFuture<XMLTVParseResult> future = QtConcurrent::run([path, zone, threads]() {
        XMLTVParser parser(zone);
        parser.setThreadCount(threads);
        return parser.parseFile(path);
    });
    co_return co_await future;
}

QCoro::Task<void> EPGService::downloadAndParse(QString serverURL, QUrl url, QString key, quint64 generation)
{
    QPointer<EPGService> self(this);
    if (generation == m_generation)
        setStatus(kStatusDownloading);

    // The body goes to a temporary file beside the cache, so a large guide is
    // never held in memory and a broken download never touches the cache.
    QDir().mkpath(m_cacheDir);
    // Uses real time rather than m_clock because it is compared with the files' modification
    // times.
    removeStaleParts(m_cacheDir, QDateTime::currentDateTimeUtc());
    // Without a usable cache directory the download goes to the system's temporary directory. The
    // guide can then still be parsed and published, even if saving it to the cache fails.
    const QString tempTemplate = QDir(m_cacheDir).exists()
        ? m_cacheDir + QStringLiteral("/download-XXXXXX.part")
        : QDir::tempPath() + QStringLiteral("/kalvane-epg-XXXXXX.part");
    // Shared with the readyRead handler below. The file deletes itself when its last owner lets
    // go, unless commitToCache has taken it over.
    auto temp = std::make_shared<QTemporaryFile>(tempTemplate);
    if (!temp->open()) {
        finishWithError(temp->errorString(), generation, LoadFailure::file);
        co_return;
    }

    QNetworkRequest request(url);
    // This limit covers silence on the connection and starts anew whenever bytes move. A server
    // that trickles data would never hit it, which is what the total timer is for.
    request.setTransferTimeout(m_inactivityTimeoutMs);
    QNetworkReply *reply = m_nam->get(request);
    m_activeReply = reply;

    enum class Abort { none, tooLarge, timedOut, badStatus, writeFailed };
    // The handlers note here why they aborted; the code after the co_await turns the note into an
    // error. Reason and byte count are shared pointers because the handlers are tied to the reply,
    // not to this coroutine's frame.
    auto abortReason = std::make_shared<Abort>(Abort::none);
    auto received = std::make_shared<qint64>(0);
    const qint64 maxBytes = m_maxDownloadBytes;

    QTimer totalTimer;
    totalTimer.setSingleShot(true);
    // With the reply as context object the connection is dropped when the reply is destroyed, so
    // the lambda can't use a dead pointer.
    connect(&totalTimer, &QTimer::timeout, reply, [reply, abortReason] {
        *abortReason = Abort::timedOut;
        reply->abort();
    });
    totalTimer.start(m_totalTimeoutMs);

    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, abortReason, maxBytes] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
            // Not a guide whatever the body says: its bytes are dropped as
            // they come (Qt reports the status as an error at the end).
            *abortReason = Abort::badStatus;
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses an announced oversize before the body is fetched. A reply without a length
        // passes, and the running count in the next handler catches it.
        if (length.isValid() && length.toLongLong() > maxBytes) {
            *abortReason = Abort::tooLarge;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, temp, received, abortReason, maxBytes] {
        // Bytes of an error page are discarded but still counted, so an endless one is cut off at
        // the same limit. The reason stays badStatus, and the HTTP status is what gets reported.
        if (*abortReason != Abort::none) {
            *received += reply->skip(reply->bytesAvailable());
            if (*received > maxBytes)
                reply->abort();
            return;
        }
        const QByteArray data = reply->readAll();
        *received += data.size();
        // The limit itself is allowed: a body of exactly maxBytes passes, one byte more does not.
        if (*received > maxBytes) {
            *abortReason = Abort::tooLarge;
            reply->abort();
            return;
        }
        // A short write, for instance on a full disk, ends the download at once instead of leaving
        // a gap in the file.
        if (temp->write(data) != data.size()) {
            *abortReason = Abort::writeFailed;
            reply->abort();
        }
    });

    // The reply belongs to m_nam and so dies with the service. Both pointers are tested after the
    // wait before anything else is touched.
    const QPointer<QNetworkReply> replyGuard(reply);
    co_await reply;
    totalTimer.stop();
    if (!self || !replyGuard)
        co_return;
    // A newer load may have put its own reply here already, and that one must stay reachable for
    // cancelling.
    if (m_activeReply == reply)
        m_activeReply = nullptr;

    // Picks up bytes still buffered when the reply finished, under the same limit and write check
    // as in the handler.
    if (*abortReason == Abort::none && reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        *received += rest.size();
        if (*received > maxBytes)
            *abortReason = Abort::tooLarge;
        else if (temp->write(rest) != rest.size())
            *abortReason = Abort::writeFailed;
    }

    // Everything needed is copied out of the reply before deleteLater, because the parse below
    // returns to the event loop, where the reply is deleted.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError netError = reply->error();
    const QString netErrorText = reply->errorString();
    const QVariant contentLength = reply->header(QNetworkRequest::ContentLengthHeader);
    reply->deleteLater();

    // Has to come before the error checks: a reply aborted by a newer load or by cancelLoading
    // would otherwise count as a time-out.
    if (generation != m_generation) {
        qCDebug(lcEpg) << "⚠️ EPG download of an older load finished, dropping it";
        co_return;
    }
    qCDebug(lcEpg) << "📡 EPG HTTP Status:" << status;

    // Our own reasons are tested before Qt's error code, since an abort of ours also shows up
    // there as a cancelled operation and would hide the real cause.
    switch (*abortReason) {
    case Abort::tooLarge:
        finishWithError(kErrorTooLarge, generation, LoadFailure::tooLarge);
        co_return;
    case Abort::timedOut:
        finishWithError(kErrorTimedOut, generation, LoadFailure::timedOut);
        co_return;
    case Abort::badStatus:
        finishWithError(serverErrorText(status), generation, LoadFailure::httpStatus, status);
        co_return;
    case Abort::writeFailed:
        finishWithError(temp->errorString(), generation, LoadFailure::file);
        co_return;
    case Abort::none:
        break;
    }
    if (netError == QNetworkReply::OperationCanceledError) {
        // Cancelled without a reason of ours: the transfer time-out fired.
        finishWithError(kErrorTimedOut, generation, LoadFailure::timedOut);
        co_return;
    }
    if (netError != QNetworkReply::NoError) {
        const LoadFailure kind = netError == QNetworkReply::ConnectionRefusedError ? LoadFailure::refused
            : netError == QNetworkReply::HostNotFoundError                        ? LoadFailure::hostNotFound
                                                                                  : LoadFailure::network;
        // The password is taken back out of the URL in its plain form, so that withoutCredentials
        // can mask it wherever it appears in the text.
        finishWithError(withoutCredentials(netErrorText, url, QUrlQuery(url).queryItemValue(
                                               QStringLiteral("password"), QUrl::FullyDecoded)),
                        generation, kind);
        co_return;
    }
    // A reply with no HTTP status reads as 0 here and is refused as well.
    if (status < 200 || status > 299) {
        finishWithError(serverErrorText(status), generation, LoadFailure::httpStatus, status);
        co_return;
    }
    // Catches a connection that closed early without a network error: 5000 bytes announced and
    // 4200 received is incomplete. Without a length header there is nothing to compare.
    if (contentLength.isValid() && contentLength.toLongLong() != *received) {
        finishWithError(kErrorIncomplete, generation, LoadFailure::incomplete);
        co_return;
    }
    // The parser opens the file by name, so bytes still in this object's buffer would be missing
    // from what it reads. A late write error also surfaces here.
    if (!temp->flush()) {
        finishWithError(temp->errorString(), generation, LoadFailure::file);
        co_return;
    }

    if (generation == m_generation)
        setStatus(kStatusParsing);
    XMLTVParseResult result = co_await parseOffThread(temp->fileName());
    if (!self)
        co_return;
    if (!result.usable()) {
        qCDebug(lcEpg) << "❌ EPG document rejected:" << result.message;
        finishWithError(kErrorInvalidData, generation, LoadFailure::invalidData);
        co_return;
    }
    // The document is sound: it belongs in the cache even when a newer load
    // has begun in the meantime; only publishing depends on the generation.
    commitToCache(temp, serverURL, *received);
    if (generation != m_generation)
        co_return;
    applyParsedGuide(std::move(result), kSuffixNetwork, key);
}

void EPGService::applyParsedGuide(XMLTVParseResult &&result, const QString &suffix, const QString &key)
{
    // Runs while the result is still whole; the moves below empty its programmes and names.
    XMLTVParser::storeDetectedOffset(m_settings, result);
    if (result.detectedOffset)
        qCDebug(lcEpg).noquote() << QStringLiteral("🔍 EPG offset %1 in %2% of %3 samples")
                                        .arg(*result.detectedOffset)
                                        .arg(qRound(result.offsetShare * 100))
                                        .arg(result.offsetSamples);
    m_programs = std::move(result.programs);
    m_channelMapping = std::move(result.channelNames);
    // Must follow both moves, since the index is built from the new members, and precede the
    // signals, since listeners may look up programmes straight away.
    buildNameIndex();
    m_publishedKey = key;
    // Starts the 300-second window in which loadEPG skips another load of this key.
    m_lastUpdate = m_clock->now();
    setLoading(false);
    setStatus(QStringLiteral("Učitano ") + QString::number(m_programs.size()) + suffix);
    emit programsChanged();
    emit lastUpdateChanged();
    // Readiness is signalled once, with the first guide, and later loads leave it true.
    if (!m_isReady) {
        m_isReady = true;
        emit isReadyChanged();
    }
    qCDebug(lcEpg) << "✅ EPG published," << m_programs.size() << "channels";
}

// ---- disk cache -----------------------------------------------------------

quint64 EPGService::cacheKey(const QString &serverURL)
{
    // FNV-1a over the UTF-8 text: the same number in every run.
    quint64 hash = 14695981039346656037ull;
    for (const char c : serverURL.toUtf8()) {
        // The cast matters where char is signed: a byte above 127 would otherwise be
        // sign-extended, flip the upper bits too and give another file name than on platforms with
        // unsigned char.
        hash ^= quint8(c);
        hash *= 1099511628211ull;
    }
    // Clears the top bit, so the number also fits a signed 64-bit integer.
    return hash & 0x7fffffffffffffffull;
}

QString EPGService::cacheFilePath(const QString &serverURL, const QString &extension) const
{
    // The document and its metadata share the number and differ in extension. Being plain digits,
    // the name holds none of the slashes or colons of the address.
    return m_cacheDir + QStringLiteral("/epg_") + QString::number(cacheKey(serverURL)) + extension;
}

std::optional<EPGService::CacheMeta> EPGService::readMeta(const QString &serverURL) const
{
    QFile file(cacheFilePath(serverURL, QStringLiteral(".meta")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The metadata is a tiny object, so a bounded read is enough. A longer file is cut, fails to
    // parse as JSON and counts as no cache.
    const QByteArray data = file.read(4096);
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject obj = doc.object();
    const QJsonValue savedAt = obj.value(QStringLiteral("savedAt"));
    if (!savedAt.isDouble())
        return std::nullopt;
    CacheMeta meta;
    meta.savedAt = savedAt.toDouble();
    const QJsonValue size = obj.value(QStringLiteral("size"));
    if (size.isDouble())
        meta.size = qint64(size.toDouble());
    return meta;
}

double EPGService::ageHours(const CacheMeta &meta) const
{
    const double nowSeconds = double(m_clock->now().toMSecsSinceEpoch()) / 1000.0;
    // savedAt is in seconds since the epoch. A document saved 5400 seconds ago is 1.5 hours old:
    // young enough to show, old enough to refresh.
    return (nowSeconds - meta.savedAt) / 3600.0;
}

std::optional<QString> EPGService::cachedDocument(const QString &serverURL, double maxAgeHours) const
{
    const auto meta = readMeta(serverURL);
    if (!meta)
        return std::nullopt;
    const QFileInfo xml(cacheFilePath(serverURL, QStringLiteral(".xml")));
    // A document that is not the size its metadata recorded was cut short or
    // replaced half-way: never use it.
    if (!xml.isFile() || xml.size() != meta->size)
        return std::nullopt;
    if (ageHours(*meta) >= maxAgeHours)
        return std::nullopt;
    return xml.filePath();
}

bool EPGService::isCacheOlderThan(const QString &serverURL, double hours) const
{
    const auto meta = readMeta(serverURL);
    // Missing or unreadable metadata counts as old, which leads to a refresh.
    return !meta || ageHours(*meta) >= hours;
}

// Takes over a finished download as the cached document. Failure is logged and returned but does
// not stop the load: the guide is already parsed, and downloadAndParse goes on to publish it.
bool EPGService::commitToCache(const std::shared_ptr<QTemporaryFile> &temp, const QString &serverURL, qint64 size)
{
    const auto fail = [](const QString &why) {
        qCDebug(lcEpg).noquote() << "⚠️ EPG cache save failed:" << why;
        return false;
    };
    if (!QDir().mkpath(m_cacheDir))
        return fail(QStringLiteral("cannot create ") + m_cacheDir);
    const QString xmlPath = cacheFilePath(serverURL, QStringLiteral(".xml"));
    const QString metaPath = cacheFilePath(serverURL, QStringLiteral(".meta"));

    // The old metadata goes first, so a crash half-way leaves a document
    // without metadata (unused) rather than a mismatched pair.
    if (QFile::exists(metaPath) && !QFile::remove(metaPath))
        return fail(QStringLiteral("cannot replace ") + metaPath);
    temp->close();
    // A rename swaps the document in without copying. It can't cross file systems, so a download
    // that fell back to the temporary directory may end here.
    if (std::rename(QFile::encodeName(temp->fileName()).constData(), QFile::encodeName(xmlPath).constData()) != 0)
        return fail(QStringLiteral("cannot move the download to ") + xmlPath);
    // Done after the rename has succeeded; on the failures above, the temporary file still cleans
    // itself up.
    temp->setAutoRemove(false);

    QJsonObject meta;
    meta.insert(QStringLiteral("savedAt"), double(m_clock->now().toMSecsSinceEpoch()) / 1000.0);
    meta.insert(QStringLiteral("size"), double(size));
    // Written last, as its presence is what makes the document usable. QSaveFile puts it in place
    // on commit, so a crash leaves no half-written metadata.
    QSaveFile file(metaPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.write(QJsonDocument(meta).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return fail(file.errorString());
    qCDebug(lcEpg) << "💾 EPG cache saved," << size << "bytes";
    return true;
}

// ---- lookup ---------------------------------------------------------------

QString EPGService::normalizeChannelName(const QString &name)
{
    return GuideNameIndex::normalizeChannelName(name);
}

QSet<QString> EPGService::significantWords(const QString &name)
{
    return GuideNameIndex::significantWords(name);
}

void EPGService::buildNameIndex()
{
    m_nameIndex = std::make_shared<const GuideNameIndex>(m_programs, m_channelMapping);
    // These entries hold channel positions of the previous guide, which may mean other channels in
    // the new one. m_normalizedNames stays, because it depends on the name alone.
    m_fuzzyMatchCache.clear();
    // One slot per guide channel; heldProgram indexes them without a bounds check and relies on
    // this size.
    m_current.assign(size_t(m_programs.size()), HeldProgram());
    m_next.assign(size_t(m_programs.size()), HeldProgram());
    m_recentLists.fill(HeldList());
}

int EPGService::guideChannelIndex(const Channel &channel) const
{
    // Before the first guide is published there is no index, and -1 tells callers that no channel
    // was found.
    if (!m_nameIndex)
        return -1;
    // The channel's own guide id comes first and is never answered from the
    // name cache: two channels with similar names keep their own guides.
    if (channel.epgId && !channel.epgId->isEmpty())
        if (const int byId = m_nameIndex->byGuideId(*channel.epgId); byId >= 0)
            return byId;

    auto known = m_normalizedNames.constFind(channel.name);
    if (known == m_normalizedNames.constEnd()) {
        // Keeps the cache from growing without end. Emptying it costs just the repeated
        // normalising, and it happens before the insert, so the iterator used below is valid.
        if (m_normalizedNames.size() > 100000)
            m_normalizedNames.clear();
        known = m_normalizedNames.insert(channel.name, normalizeChannelName(channel.name));
    }
    const QString &key = *known;
    const auto cached = m_fuzzyMatchCache.constFind(key);
    if (cached != m_fuzzyMatchCache.constEnd())
        return *cached;
    const int found = m_nameIndex->byName(channel.name, key);
    // Misses are kept as -1 too, so a name the guide lacks is searched for once per guide rather
    // than on each lookup.
    m_fuzzyMatchCache.insert(key, found);
    return found;
}

QList<EPGProgram> EPGService::programs(const Channel &channel) const
{
    const int guideChannel = guideChannelIndex(channel);
    if (guideChannel < 0)
        return {};
    for (const HeldList &held : m_recentLists)
        if (held.channel == guideChannel)
            return held.list;
    HeldList &slot = m_recentLists[m_recentListNext];
    // Slots are reused in turn and the position wraps to 0 after the last, so the list filled
    // longest ago makes way, however recently it was read.
    m_recentListNext = (m_recentListNext + 1) % m_recentLists.size();
    slot.channel = guideChannel;
    slot.list = m_programs.programmes(guideChannel);
    return slot.list;
}

// Keeps the last programme built for each channel and builds a new one when the index moves on.
// Callers work out the index from the clock each time, so an ended programme is not served from
// the slot. Expects a channel number from guideChannelIndex that is not negative.
std::optional<EPGProgram> EPGService::heldProgram(int channel, qsizetype index, std::vector<HeldProgram> &held) const
{
    if (index < 0)
        return std::nullopt;
    HeldProgram &slot = held[size_t(channel)];
    if (slot.index != index) {
        slot.index = index;
        slot.program = m_programs.programme(channel, index);
    }
    return slot.program;
}

std::optional<EPGProgram> EPGService::currentProgram(const Channel &channel) const
{
    const int guideChannel = guideChannelIndex(channel);
    if (guideChannel < 0)
        return std::nullopt;
    const qint64 nowMs = m_clock->now().toMSecsSinceEpoch();
    // Current and next programmes have separate slots; sharing one would make the two lookups
    // evict each other on every call.
    return heldProgram(guideChannel, m_programs.currentIndex(guideChannel, nowMs), m_current);
}

std::optional<EPGProgram> EPGService::nextProgram(const Channel &channel) const
{
    const int guideChannel = guideChannelIndex(channel);
    if (guideChannel < 0)
        return std::nullopt;
    const qint64 nowMs = m_clock->now().toMSecsSinceEpoch();
    return heldProgram(guideChannel, m_programs.nextIndex(guideChannel, nowMs), m_next);
}

} // namespace kalvane
