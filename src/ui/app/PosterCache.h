#pragma once

#include <QCache>
#include <QNetworkDiskCache>
#include <QQmlNetworkAccessManagerFactory>

namespace kalvane {

// The image URL cache: responses in memory (up to 100 MiB) in front of a
// disk cache (up to 500 MiB) in "poster_cache" below the caches folder.
class PosterCache : public QNetworkDiskCache
{
    Q_OBJECT
public:
    static constexpr qint64 kMemoryCapacity = 104857600;
    static constexpr qint64 kDiskCapacity = 524288000;

    explicit PosterCache(const QString &directory, QObject *parent = nullptr);
    static QString defaultDirectory();

    QIODevice *data(const QUrl &url) override;
    bool remove(const QUrl &url) override;
    void insert(QIODevice *device) override;
    void clear() override;

private:
    QCache<QUrl, QByteArray> m_memory;
};

// True when a URL carries something that must never be cached or sent to an
// image host: user info, or credential query values or path segments.
bool urlCarriesCredentials(const QUrl &url);

// Images are only fetched over http and https.
bool isAllowedImageUrl(const QUrl &url);

// The network access of QML images: http(s) only, cached in PosterCache;
// URLs with credentials bypass the cache.
class ImageNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    explicit ImageNetworkFactory(QString cacheDirectory = PosterCache::defaultDirectory());
    QNetworkAccessManager *create(QObject *parent) override;

private:
    QString m_directory;
};

} // namespace kalvane
