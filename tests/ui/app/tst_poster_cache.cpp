/*
 * Fetches images through the app's image network manager from a loopback HTTP server and checks
 * what is cached, what bypasses the cache and what is refused. The server outlives the single
 * tests, while init() gives each test and each data row a new folder, factory and manager and an
 * empty request log. Cache use is judged from two sides: the reply's own from-cache flag and the
 * number of requests the server saw.
 */
#include "ui/app/PosterCache.h"
#include "support/FixtureServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

const QByteArray kImage = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

struct Fetched
{
    QNetworkReply::NetworkError error;
    QByteArray body;
    bool fromCache;
};

// Blocks until the reply ends, for at most 5 seconds. The spy is attached after get(), so a reply
// that has already finished would never signal it; the isFinished() check avoids waiting out the
// full time. The results are copied out before the reply is deleted.
Fetched fetch(QNetworkAccessManager *nam, const QUrl &url)
{
    std::unique_ptr<QNetworkReply> reply(nam->get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(5000);
    return {reply->error(), reply->readAll(),
            reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool()};
}

} // namespace

class TestPosterCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cachesPlainImages();
    void credentialsBypassTheCache_data();
    void credentialsBypassTheCache();
    void refusesOtherSchemes_data();
    void refusesOtherSchemes();
    void capacities();

private:
    FixtureServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ImageNetworkFactory> m_factory;
    QNetworkAccessManager *m_nam = nullptr;
};

void TestPosterCache::initTestCase()
{
    QVERIFY(m_server.listen());
    // Every path gets the same image, marked cacheable for an hour, so a response missing from the
    // cache is down to its URL and not to its headers.
    m_server.setFallback([](const RecordedRequest &) {
        Reply r = Reply::text(kImage, "image/png");
        r.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=3600")));
        return r;
    });
}

void TestPosterCache::init()
{
    // The old manager goes first, because replacing m_dir removes the folder its cache was made
    // on. On the first run the pointer is null and the delete does nothing.
    delete m_nam;
    m_dir = std::make_unique<QTemporaryDir>();
    m_factory = std::make_unique<ImageNetworkFactory>(m_dir->filePath("poster_cache"));
    m_nam = m_factory->create(this);
    m_server.clearRequests();
}

void TestPosterCache::cachesPlainImages()
{
    // The query is there on purpose: having one must not by itself keep an image out of the cache.
    const QUrl url = m_server.url("/posters/dune.png?w=300");
    const Fetched first = fetch(m_nam, url);
    QCOMPARE(first.error, QNetworkReply::NoError);
    QCOMPARE(first.body, kImage);
    QVERIFY(!first.fromCache);

    const Fetched second = fetch(m_nam, url);
    QCOMPARE(second.body, kImage);
    QVERIFY(second.fromCache);
    QCOMPARE(m_server.requestCount(), 1);
    QVERIFY(m_nam->cache()->metaData(url).isValid());

    // A fresh manager on the same folder finds it on disk.
    auto *other = m_factory->create(this);
    QVERIFY(fetch(other, url).fromCache);
    QCOMPARE(m_server.requestCount(), 1);
    delete other;
}

void TestPosterCache::credentialsBypassTheCache_data()
{
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<bool>("userInfo");

    QTest::newRow("username and password in the query") << "/img.png?username=u&password=p" << false;
    QTest::newRow("token") << "/logo.png?token=abc" << false;
    // The key must match whatever its case.
    QTest::newRow("mac, upper-case key") << "/logo.png?MAC=00:1A:79:00:00:01" << false;
    QTest::newRow("Xtream stream path") << "/live/user/pass/1.png" << false;
    QTest::newRow("Xtream movie path") << "/movie/user/pass/7.jpg" << false;
    QTest::newRow("user info") << "/plain.png" << true;
}

void TestPosterCache::credentialsBypassTheCache()
{
    QFETCH(QString, pathAndQuery);
    QFETCH(bool, userInfo);

    QUrl url = m_server.url(pathAndQuery);
    if (userInfo)
        url.setUserInfo("user:secret");
    QVERIFY(urlCarriesCredentials(url));

    QCOMPARE(fetch(m_nam, url).body, kImage);
    const Fetched again = fetch(m_nam, url);
    QCOMPARE(again.body, kImage);
    QVERIFY(!again.fromCache);
    QCOMPARE(m_server.requestCount(), 2);
    // A missing from-cache flag shows only that nothing was read back; the metadata lookup shows
    // that nothing was stored.
    QVERIFY2(!m_nam->cache()->metaData(url).isValid(), "a URL with credentials was written to the cache");
}

void TestPosterCache::refusesOtherSchemes_data()
{
    QTest::addColumn<QUrl>("url");

    QTest::newRow("file") << QUrl("file:///etc/hostname");
    QTest::newRow("ftp") << QUrl("ftp://127.0.0.1/poster.png");
    QTest::newRow("data") << QUrl("data:image/png;base64,iVBORw0KGgo=");
    QTest::newRow("no scheme") << QUrl("poster.png");
}

void TestPosterCache::refusesOtherSchemes()
{
    QFETCH(QUrl, url);
    QVERIFY(!isAllowedImageUrl(url));
    const Fetched f = fetch(m_nam, url);
    // The refusal must come from the scheme check, not from a failed file read or connection.
    QCOMPARE(f.error, QNetworkReply::ProtocolUnknownError);
    QVERIFY(f.body.isEmpty());
    QCOMPARE(m_server.requestCount(), 0);
}

void TestPosterCache::capacities()
{
    PosterCache cache(m_dir->filePath("c"));
    // 500 MiB on disk (500 * 1024 * 1024), and below it 100 MiB in memory.
    QCOMPARE(cache.maximumCacheSize(), qint64(524288000));
    QCOMPARE(PosterCache::kMemoryCapacity, qint64(104857600));
    QVERIFY(PosterCache::defaultDirectory().endsWith("/poster_cache"));
}

QTEST_GUILESS_MAIN(TestPosterCache)
#include "tst_poster_cache.moc"
