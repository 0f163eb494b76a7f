/*
 * Searches a web service for subtitles and downloads a chosen one to a local file. Key, address,
 * token and quota come from the auth object, which must be configured for both operations; only a
 * download needs a login. search() turns the JSON reply into results, and download() takes one of
 * them, asks the service for a link, fetches that link and writes the bytes to a temporary folder.
 * Failures are thrown as exceptions, so a task ends with either a usable value or an error. After
 * each network wait the coroutines check that the provider still exists.
 */
#include "subtitles/OpenSubtitlesProvider.h"

#include "subtitles/OpenSubtitlesAuth.h"
#include "subtitles/ServiceRequest.h"
#include "subtitles/SubtitleParsing.h"
#include "app/LanguageManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <cmath>

namespace kalvane {

namespace {

// Does not own the provider: shared() gives its instance to qApp, and the destructor clears the
// pointer.
OpenSubtitlesProvider *g_shared = nullptr;

std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Up to 9e15 a double holds whole numbers exactly (the limit is 2^53, about 9.007e15), so an
    // accepted id is not rounded. 7.5 or 1e16 gives nothing.
    if (d != std::floor(d) || std::abs(d) > 9e15)
        return std::nullopt;
    return qint64(d);
}

std::optional<QString> text(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    // Null, a number or a missing key gives nothing, but an empty string counts as present and so
    // prevents the fallbacks in mapItem().
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

// One item of the search reply; nothing when it carries no usable file. An
// odd item never costs the rest of the list.
std::optional<OnlineSubtitleResult> mapItem(const QJsonValue &value, const QString &query)
{
    const QJsonObject item = value.toObject();
    const auto id = text(item, QStringLiteral("id"));
    const QJsonObject attributes = item.value(QStringLiteral("attributes")).toObject();
    const QJsonArray files = attributes.value(QStringLiteral("files")).toArray();
    if (!id || files.isEmpty())
        return std::nullopt;
    // Only the first file of an item is offered. Without an id or a whole file number the item
    // could not be downloaded, so it is dropped.
    const QJsonObject file = files.first().toObject();
    const auto fileId = wholeNumber(file.value(QStringLiteral("file_id")));
    if (!fileId)
        return std::nullopt;

    OnlineSubtitleResult r;
    r.id = *id;
    const QJsonObject feature = attributes.value(QStringLiteral("feature_details")).toObject();
    // The title falls back step by step from the feature's title to its movie name, then the
    // item's movie name, and last the user's own query, so it is set even for sparse items.
    r.title = text(feature, QStringLiteral("title"))
                  .value_or(text(feature, QStringLiteral("movie_name"))
                                .value_or(text(attributes, QStringLiteral("movie_name")).value_or(query)));
    r.languageCode = text(attributes, QStringLiteral("language")).value_or(QStringLiteral("unknown"));
    r.language = subtitles::languageDisplayName(r.languageCode).value_or(r.languageCode);
    r.fileId = *fileId;
    // A missing name is built from title and language: "Alien" and "en" give "Alien.en.srt". It
    // may still hold characters unfit for a file, which safeFileName() deals with at download.
    r.fileName = text(file, QStringLiteral("file_name"))
                     .value_or(r.title + QLatin1Char('.') + r.languageCode + QLatin1String(".srt"));
    const QJsonValue ratings = attributes.value(QStringLiteral("ratings"));
    // Rating, download count and upload date stay unset when absent or of another type, so "not
    // given" differs from zero.
    if (ratings.isDouble())
        r.rating = ratings.toDouble();
    r.downloads = wholeNumber(attributes.value(QStringLiteral("download_count")));
    r.uploadDate = text(attributes, QStringLiteral("upload_date"));
    r.isHD = attributes.value(QStringLiteral("hd")).toBool(false);
    return r;
}

bool usableName(const QString &name)
{
    // "." and ".." name folders, not files, so they can't serve as a download's name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString lastComponent(const QString &name)
{
    // Both separators count on every platform: "subs\en/movie.srt" gives "movie.srt". A name
    // ending in a separator gives an empty string, which usableName() rejects.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return slash >= 0 ? name.mid(slash + 1) : name;
}

} // namespace

QVariantMap OnlineSubtitleResult::toVariantMap() const
{
    // The file number, rating, download count and upload date are left out. download() needs the
    // file number, so it must be given the full result and not this map.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("language"), language},
            {QStringLiteral("languageCode"), languageCode},
            {QStringLiteral("fileName"), fileName},
            {QStringLiteral("isHD"), isHD}};
}

// The base class is built first, so describe() runs before m_kind and m_status are set and has to
// work from its arguments alone.
OSProviderError::OSProviderError(Kind kind, const QString &payload, int status)
    : Error(describe(kind, payload, status)), m_kind(kind), m_status(status)
{
}

QString OSProviderError::describe(Kind kind, const QString &payload, int status)
{
    // The payload matters only for networkError and the status only for serverError; other kinds
    // ignore both. With no default label, the compiler can warn when a new kind has no text.
    switch (kind) {
    case Kind::networkError: return L(QStringLiteral("error.network_error"), {payload});
    case Kind::serverError: return L(QStringLiteral("error.server_error"), {QString::number(status)});
    case Kind::notLoggedIn: return L(QStringLiteral("error.subtitle.not_logged_in"));
    case Kind::noResults: return L(QStringLiteral("error.subtitle.no_results"));
    case Kind::downloadLimitReached: return L(QStringLiteral("error.subtitle.download_limit"));
    case Kind::downloadFailed: return L(QStringLiteral("error.subtitle.download_failed"));
    case Kind::notConfigured: return L(QStringLiteral("error.subtitle.not_configured"));
    case Kind::tooLarge: return L(QStringLiteral("error.subtitle.download_too_large"));
    }
    return QString();
}

OpenSubtitlesProvider::OpenSubtitlesProvider(OpenSubtitlesAuth *auth, QObject *parent)
    : QObject(parent), m_auth(auth), m_manager(subtitles::serviceAccessManager())
{
}

OpenSubtitlesProvider::~OpenSubtitlesProvider()
{
    if (g_shared == this)
        g_shared = nullptr;
}

OpenSubtitlesProvider *OpenSubtitlesProvider::shared()
{
    // Creating the provider also creates the shared auth object if there is none, so a replacement
    // for that has to be set before this first call.
    if (!g_shared)
        g_shared = new OpenSubtitlesProvider(OpenSubtitlesAuth::shared(), qApp);
    return g_shared;
}

void OpenSubtitlesProvider::setShared(OpenSubtitlesProvider *provider) { g_shared = provider; }

QUrl OpenSubtitlesProvider::searchUrl(const QString &query, std::optional<int> year,
                                      const std::optional<QString> &imdbId, const QStringList &languages) const
{
    QUrl url = m_auth ? m_auth->baseUrl() : QUrl();
    url.setPath(url.path() + QStringLiteral("/subtitles"));
    // Each value encoded on its own, so "&", "+" and "#" stay inside it.
    QStringList items;
    auto add = [&items](const char *key, const QString &value) {
        // Encoding happens before the parts are joined: "Tom & Jerry" becomes "Tom%20%26%20Jerry",
        // and its "&" cannot start a new parameter. The comma between languages becomes "%2C".
        items << QLatin1String(key) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    // An IMDb id replaces the text query, so the two are not sent together. The id goes out
    // without its letters: "tt0111161" becomes "0111161".
    if (imdbId && !imdbId->isEmpty())
        add("imdb_id", QString(*imdbId).remove(QStringLiteral("tt")));
    else
        add("query", query);
    if (year)
        add("year", QString::number(*year));
    add("languages", languages.join(QLatin1Char(',')));
    add("order_by", QStringLiteral("download_count"));
    add("order_direction", QStringLiteral("desc"));
    // Strict mode takes the string as already encoded, so the escapes made above are kept and not
    // corrected a second time.
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QCoro::Task<QList<OnlineSubtitleResult>> OpenSubtitlesProvider::search(QString query, std::optional<int> year,
                                                                       std::optional<QString> imdbId,
                                                                       QStringList languages)
{
    // The arguments are taken by value because the query is still needed after the wait, when the
    // caller's strings may be gone.
    QPointer<OpenSubtitlesProvider> self(this);
    if (!m_auth || !m_auth->isConfigured())
        throw OSProviderError(OSProviderError::Kind::notConfigured);
    const QUrl url = searchUrl(query, year, imdbId, languages);
    if (!url.isValid())
        throw OSProviderError(OSProviderError::Kind::networkError, QStringLiteral("Invalid URL"));
    QNetworkRequest request(url);
    request.setTransferTimeout(OpenSubtitlesAuth::timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // The token may be empty here: a search without a login is sent with the key alone. Asking for
    // it also clears an expired session.
    const auto token = m_auth->validToken();
    m_auth->applyHeaders(request, token);
    const QByteArray verb = "GET";
    const QByteArray noBody;
    const qint64 limit = 16 * 1024 * 1024;
    const subtitles::ServiceReply reply = co_await subtitles::sendRequest(m_manager, request, verb, noBody, limit);
    // A task must end with a value or an exception, so a provider destroyed during the wait is
    // reported as cancelled.
    if (!self)
        throw Error(L(QStringLiteral("error.cancelled")));
    if (reply.transferFailed)
        throw Error(reply.errorText);
    if (!reply.isHttp)
        throw OSProviderError(OSProviderError::Kind::networkError, L(QStringLiteral("error.network.no_http_response")));
    if (reply.status != 200)
        throw OSProviderError(OSProviderError::Kind::serverError, QString(), reply.status);
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    // A reply without a "data" array is a decoding error, while an empty array is a valid answer
    // and leads to noResults below.
    if (!doc.isObject() || !doc.object().value(QStringLiteral("data")).isArray())
        throw DecodingError(L(QStringLiteral("error.invalid_server_response")));
    QList<OnlineSubtitleResult> results;
    for (const QJsonValue &item : doc.object().value(QStringLiteral("data")).toArray())
        if (auto r = mapItem(item, query))
            results.append(*r);
    // Also reached when the service sent items but mapItem() could use none of them.
    if (results.isEmpty())
        throw OSProviderError(OSProviderError::Kind::noResults);
    co_return results;
}

QString OpenSubtitlesProvider::safeFileName(const std::optional<QString> &replyName, const QString &resultName)
{
    QString name;
    // The name from the download reply is preferred, then the one from the search result, then a
    // fixed one. Folders are cut off first, so a name cannot lead out of the download folder.
    if (replyName && usableName(lastComponent(*replyName)))
        name = lastComponent(*replyName);
    else if (usableName(lastComponent(resultName)))
        name = lastComponent(resultName);
    else
        return QStringLiteral("subtitle.srt");
    // No separators or reserved characters, no leading dot, a bounded length.
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    // Runs after the folder part is gone: "a/b:c.srt" was cut to "b:c.srt" and now becomes
    // "b_c.srt".
    for (QChar &c : name)
        if (reserved.contains(c))
            c = QLatin1Char('_');
    // Leading dots would hide the file on Unix systems. A name such as "..." passes usableName()
    // but is emptied here, which the last line catches.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.size() > 150) {
        // Shortening keeps the extension, since the file type is often judged by it. A
        // 200-character name ending in ".srt" keeps its first 146 characters plus the 4 of ".srt",
        // 150 in all. The extension itself is cut to 10 characters.
        const QString suffix = QLatin1Char('.') + QFileInfo(name).suffix().left(10);
        name = name.left(150 - suffix.size()) + suffix;
    }
    return name.isEmpty() ? QStringLiteral("subtitle.srt") : name;
}

// Empty until a download has got as far as creating the folder.
QString OpenSubtitlesProvider::downloadFolder() const { return m_tempDir ? m_tempDir->path() : QString(); }

QCoro::Task<QUrl> OpenSubtitlesProvider::download(OnlineSubtitleResult result)
{
    QPointer<OpenSubtitlesProvider> self(this);
    if (!m_auth || !m_auth->isConfigured())
        throw OSProviderError(OSProviderError::Kind::notConfigured);
    const auto token = m_auth->validToken();
    if (!token)
        throw OSProviderError(OSProviderError::Kind::notLoggedIn);

    QNetworkRequest request = m_auth->serviceRequest(QStringLiteral("/download"));
    m_auth->applyHeaders(request, token);
    // JSON numbers are doubles; file numbers from mapItem() stay within 9e15, so the conversion is
    // exact.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("file_id"), double(result.fileId)}})
                                .toJson(QJsonDocument::Compact);
    const QByteArray post = "POST";
    const qint64 replyLimit = 1024 * 1024;
    const subtitles::ServiceReply reply = co_await subtitles::sendRequest(m_manager, request, post, body, replyLimit);
    if (!self)
        throw Error(L(QStringLiteral("error.cancelled")));
    if (reply.transferFailed)
        throw Error(reply.errorText);
    if (!reply.isHttp)
        throw OSProviderError(OSProviderError::Kind::networkError, L(QStringLiteral("error.network.no_http_response")));
    // 401 and 406 get their own kinds, so the user reads "log in" or "limit reached" rather than a
    // bare status. The session itself is not cleared here.
    if (reply.status == 401)
        throw OSProviderError(OSProviderError::Kind::notLoggedIn);
    if (reply.status == 406)
        throw OSProviderError(OSProviderError::Kind::downloadLimitReached);
    if (reply.status != 200)
        throw OSProviderError(OSProviderError::Kind::serverError, QString(), reply.status);

    const QJsonObject o = QJsonDocument::fromJson(reply.body).object();
    const auto link = text(o, QStringLiteral("link"));
    if (!link)
        throw DecodingError(L(QStringLiteral("error.invalid_server_response")));
    // The quota is updated before the file is fetched, so the service's count is shown even if the
    // fetch fails. The auth object is tested again because it may have gone during the wait.
    if (const auto remaining = wholeNumber(o.value(QStringLiteral("remaining"))); remaining && m_auth)
        m_auth->setRemainingDownloads(int(*remaining));

    // The link is fetched whatever the service names: only https, or http
    // to this machine, and without the key or token.
    const QUrl linkUrl(*link, QUrl::StrictMode);
    if (!subtitles::isAllowedServiceUrl(linkUrl))
        throw OSProviderError(OSProviderError::Kind::downloadFailed);
    QNetworkRequest fetch(linkUrl);
    fetch.setTransferTimeout(OpenSubtitlesAuth::timeoutMs);
    // The file may sit on another host, so redirects across hosts are followed, though not from
    // https down to http. The API requests stay on one origin because they carry the key.
    fetch.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const QByteArray get = "GET";
    const QByteArray emptyBody;
    const qint64 fileLimit = maxDownloadBytes;
    const subtitles::ServiceReply file = co_await subtitles::sendRequest(m_manager, fetch, get, emptyBody, fileLimit);
    if (!self)
        throw Error(L(QStringLiteral("error.cancelled")));
    // Tested before the general transfer failure, so that an oversized file gets its own message
    // even if both flags are set.
    if (file.tooLarge)
        throw OSProviderError(OSProviderError::Kind::tooLarge);
    if (file.transferFailed)
        throw Error(file.errorText);
    if (!file.isHttp || file.status != 200)
        throw OSProviderError(OSProviderError::Kind::downloadFailed);

    // One folder serves all downloads of this provider. QTemporaryDir deletes it with its contents
    // when destroyed, so returned files last no longer than the provider.
    if (!m_tempDir) {
        m_tempDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kalvane-subtitles-XXXXXX"));
        if (!m_tempDir->isValid()) {
            // Dropping the invalid folder lets the next download try again instead of reusing a
            // broken one.
            m_tempDir.reset();
            throw Error(L(QStringLiteral("error.subtitle.no_folder")));
        }
    }
    const QString name = safeFileName(text(o, QStringLiteral("file_name")), result.fileName);
    const QString path = QDir(m_tempDir->path()).filePath(name);
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and moves it into place at commit(), so a failed write
    // leaves no partial subtitle. A second download with the same name replaces the first.
    if (!out.open(QIODevice::WriteOnly) || out.write(file.body) != file.body.size() || !out.commit())
        throw Error(L(QStringLiteral("error.subtitle.cannot_write"), {out.errorString()}));
    co_return QUrl::fromLocalFile(path);
}

} // namespace kalvane
