/*
 * Fetches images for QML through a network manager that filters by scheme and caches what it
 * loads. ImageNetworkFactory builds the manager and gives it a PosterCache; each request then
 * passes createRequest(), which refuses it, lets it use the cache, or makes it go around the
 * cache. Managers of one factory share the disk directory, but each has its own memory layer.
 */
#include "ui/app/PosterCache.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUrlQuery>

namespace kalvane {

PosterCache::PosterCache(const QString &directory, QObject *parent) : QNetworkDiskCache(parent)
{
    setCacheDirectory(directory);
    setMaximumCacheSize(kDiskCapacity);
    m_memory.setMaxCost(kMemoryCapacity);
}

QString PosterCache::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/Kalvane/poster_cache");
}

// Looks in memory first, then on disk, and copies a disk hit into memory for the next call. Either
// way the caller gets a new open QBuffer and has to delete it, as the Qt cache interface demands.
QIODevice *PosterCache::data(const QUrl &url)
{
    if (QByteArray *bytes = m_memory.object(url)) {
        auto *buffer = new QBuffer;
        // QByteArray shares its data by reference count, so the buffer stays valid even if QCache
        // evicts this entry while it is being read.
        buffer->setData(*bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    QIODevice *device = QNetworkDiskCache::data(url);
    if (!device)
        return nullptr;
    const QByteArray bytes = device->readAll();
    delete device;
    // The cost is the size in bytes, which makes the capacity a byte limit. An answer larger than
    // the whole memory layer is served from disk each time.
    if (bytes.size() <= kMemoryCapacity)
        m_memory.insert(url, new QByteArray(bytes), bytes.size());
    auto *buffer = new QBuffer;
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

bool PosterCache::remove(const QUrl &url)
{
    // Both layers have to drop the entry, or data() would go on answering from memory.
    m_memory.remove(url);
    return QNetworkDiskCache::remove(url);
}

void PosterCache::insert(QIODevice *device)
{
    QNetworkDiskCache::insert(device);
}

void PosterCache::clear()
{
    m_memory.clear();
    QNetworkDiskCache::clear();
}

// Keys and folder names are compared whole and in lower case: /live/a/b/1.png and ?Token=x match,
// /movies/1.png does not. The value of a query key plays no part.
bool urlCarriesCredentials(const QUrl &url)
{
    if (!url.userInfo().isEmpty())
        return true;
    static const QStringList keys = {"username", "password", "user", "pass", "mac", "token"};
    const QUrlQuery query(url);
    for (const auto &item : query.queryItems())
        if (keys.contains(item.first.toLower()))
            return true;
    static const QStringList streamDirs = {"live", "movie", "series", "timeshift"};
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &s : segments)
        if (streamDirs.contains(s.toLower()))
            return true;
    return false;
}

bool isAllowedImageUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

namespace {

// The answer to an image request whose scheme is not allowed: fails at once,
// without touching the network or a file.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(const QNetworkRequest &request, QNetworkAccessManager::Operation op, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(ProtocolUnknownError, QStringLiteral("Only http and https images are loaded"));
        setFinished(true);
        // The signals are queued because the caller can connect to them only after it has been
        // given the reply. With this as context, they are dropped if the reply is deleted first.
        QMetaObject::invokeMethod(this, [this] {
            emit errorOccurred(ProtocolUnknownError);
            emit finished();
        }, Qt::QueuedConnection);
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class ImageNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        if (isAllowedImageUrl(request.url())) {
            // The request comes in as const, so the cache attributes are set on a copy. Both are
            // needed: one stops reading from the cache, the other stops writing to it.
            QNetworkRequest req(request);
            if (urlCarriesCredentials(req.url())) {
                req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
                req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
            }
            return QNetworkAccessManager::createRequest(op, req, data);
        }
        // Bundled images come from resources; every other scheme is refused.
        if (request.url().scheme() == QLatin1String("qrc"))
            return QNetworkAccessManager::createRequest(op, request, data);
        return new RefusedReply(request, op, this);
    }
};

} // namespace

ImageNetworkFactory::ImageNetworkFactory(QString cacheDirectory) : m_directory(std::move(cacheDirectory)) {}

// QML may call this from several threads at once; it only reads m_directory, so no lock is needed.
QNetworkAccessManager *ImageNetworkFactory::create(QObject *parent)
{
    auto *nam = new ImageNetworkAccessManager(parent);
    nam->setCache(new PosterCache(m_directory, nam));
    return nam;
}

} // namespace kalvane
