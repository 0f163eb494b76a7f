// The shelf's image loader against a loopback server.

#include "ui/app/PosterCache.h"
#include "support/FixtureServer.h"
#include "ui/live/ImageLoader.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {
// Loads generated images of one colour through ImageLoader from a loopback server, so that the
// colour of the centre pixel tells which answer is shown. The routes are set once in initTestCase,
// and loader() builds a fresh loader for a test on the shared network manager. A test sets an
// address, waits for loaded and then checks phase, image and the server's request counts. Those
// counts outlive a single test, so a test that compares them clears them first.
QByteArray png(const QColor &colour, QSize size = QSize(40, 20))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The status is free to differ from the body, which allows a valid image to be sent with a 404.
Reply image(const QByteArray &body, int status = 200)
{
    Reply r = Reply::text(body, "image/png", status);
    return r;
}

// The middle of the picture is read because scaling can blend pixels at the edges. It needs a
// loaded image; a null one has no pixel there and gives an invalid colour.
QColor centre(const ImageLoader &loader)
{
    const QImage &i = loader.image();
    return i.pixelColor(i.width() / 2, i.height() / 2);
}
} // namespace

class ImageLoaderTest : public QObject
{
    Q_OBJECT

    FixtureServer server;
    // Outlives the loaders, which are locals of the test slots.
    QNetworkAccessManager network;

    std::unique_ptr<ImageLoader> loader(qint64 maxBytes = ImageLoader::kDefaultMaxBytes)
    {
        auto l = std::make_unique<ImageLoader>();
        l->setNetworkAccessManager(&network);
        l->setMaxBytes(maxBytes);
        l->setDecodeSize(QSize(64, 64));
        return l;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.listen());
        server.route("/logo.png", image(png(Qt::red)));
        server.route("/blue.png", image(png(Qt::blue)));
        server.route("/page.html", Reply::html("<html><body>not an image</body></html>"));
        server.route("/missing.png", image(png(Qt::green), 404));
        server.route("/empty-404", Reply::text("", "text/plain", 404));
        // 64 KiB against the 16 KiB cap set in phases(), so the size alone decides that case.
        server.route("/big.png", image(QByteArray(64 * 1024, 'x')));
        Reply slow = image(png(Qt::yellow));
        // Long enough for a test to change the address while the request is open, and shorter than
        // the 600 ms the tests then wait for a late answer.
        slow.delayMs = 400;
        server.route("/slow.png", slow);
        Reply cached = image(png(Qt::magenta));
        // Allows the answer to be stored and reused for an hour, which cacheableRepeat depends on.
        cached.headers << qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=3600"));
        server.route("/cached.png", cached);
    }

    // The body decides, not the status: a PNG sent with 404 succeeds, a readable answer that is no
    // image ends as Empty, and only a body over the cap counts as Failure here. A default QColor
    // is invalid and marks the rows that expect no image.
    void phases_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("image") << "/logo.png" << int(ImageLoader::Success) << QColor(Qt::red);
        QTest::newRow("html with 200 is no image") << "/page.html" << int(ImageLoader::Empty) << QColor();
        QTest::newRow("image with 404 still shows") << "/missing.png" << int(ImageLoader::Success) << QColor(Qt::green);
        QTest::newRow("empty 404") << "/empty-404" << int(ImageLoader::Empty) << QColor();
        QTest::newRow("body over the cap") << "/big.png" << int(ImageLoader::Failure) << QColor();
    }
    void phases()
    {
        QFETCH(QString, path);
        QFETCH(int, phase);
        QFETCH(QColor, colour);
        auto l = loader(16 * 1024);
        // Attached before setUrl, so that the signal cannot be missed.
        QSignalSpy loaded(l.get(), &ImageLoader::loaded);
        l->setUrl(server.url(path));
        QVERIFY(loaded.wait(5000));
        QCOMPARE(int(l->phase()), phase);
        if (colour.isValid())
            QCOMPARE(centre(*l), colour);
        else
            QVERIFY(l->image().isNull());
    }

    void decodesScaledToTheTile()
    {
        // Fit brings the whole picture inside the tile: 640 x 320 is scaled by 0.1 to 64 x 32.
        const QImage big = ImageLoader::decode(png(Qt::red, QSize(640, 320)), QSize(64, 64), ImageLoader::Fit);
        QCOMPARE(big.size(), QSize(64, 32));
        // Crop scales until the tile is covered, here by 0.2 to 128 x 64. The overhang stays in
        // the decoded image.
        const QImage cover = ImageLoader::decode(png(Qt::red, QSize(640, 320)), QSize(64, 64), ImageLoader::Crop);
        QCOMPARE(cover.size(), QSize(128, 64));
        QVERIFY(ImageLoader::decode("<html/>", QSize(64, 64), ImageLoader::Fit).isNull());
    }

    void closedPortFails()
    {
        // Listening once and closing again yields a port number that was free a moment ago, so the
        // connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        auto l = loader();
        QSignalSpy loaded(l.get(), &ImageLoader::loaded);
        l->setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/logo.png").arg(port)));
        QVERIFY(loaded.wait(5000));
        QCOMPARE(l->phase(), ImageLoader::Failure);
        QVERIFY(!l->errorString().isEmpty());
    }

    void refusedSchemes_data()
    {
        QTest::addColumn<QUrl>("url");
        // An existing file and, in the next row, a complete PNG: the failure then comes from the
        // scheme and not from unusable content.
        QTest::newRow("file") << QUrl::fromLocalFile(QFINDTESTDATA("tst_image_loader.cpp"));
        QTest::newRow("data") << QUrl("data:image/png;base64," + png(Qt::red).toBase64());
        QTest::newRow("ftp") << QUrl("ftp://127.0.0.1/logo.png");
    }
    void refusedSchemes()
    {
        QFETCH(QUrl, url);
        auto l = loader();
        l->setUrl(url);
        // Checked without waiting, since a refused scheme must fail inside setUrl and start no
        // request.
        QCOMPARE(l->phase(), ImageLoader::Failure);
        QVERIFY(l->image().isNull());
        QVERIFY(!l->isLoading());
    }

    // A newer address supersedes the request in flight: the old answer never shows.
    void urlChangeInFlight()
    {
        server.clearRequests();
        auto l = loader();
        QSignalSpy loaded(l.get(), &ImageLoader::loaded);
        l->setUrl(server.url("/slow.png"));
        // Waits until the server has seen the request. Otherwise the change could come before
        // anything was sent, and nothing would be superseded.
        QTRY_COMPARE(server.requestCount("/slow.png"), 1);
        l->setUrl(server.url("/blue.png"));
        QVERIFY(loaded.wait(5000));
        QCOMPARE(centre(*l), QColor(Qt::blue));
        QTest::qWait(600); // the slow answer would have come by now
        QCOMPARE(centre(*l), QColor(Qt::blue));
        // The superseded request must not emit loaded either, so the blue image accounts for the
        // only signal.
        QCOMPARE(loaded.size(), 1);
        // The old request is aborted and not just ignored; the server sees its connection closed.
        QTRY_COMPARE(server.closedByClient("/slow.png"), 1);
    }

    void changeToNone()
    {
        auto l = loader();
        QSignalSpy loaded(l.get(), &ImageLoader::loaded);
        l->setUrl(server.url("/logo.png"));
        QVERIFY(loaded.wait(5000));
        QCOMPARE(l->phase(), ImageLoader::Success);
        l->setUrl(server.url("/slow.png"));
        QCOMPARE(l->phase(), ImageLoader::Success); // the shown image stays while loading
        // Unlike a change to another address, which keeps the old image until the new one arrives,
        // having no address clears the image immediately.
        l->setUrl(QUrl());
        QCOMPARE(l->phase(), ImageLoader::Empty); // at once
        QTest::qWait(600);
        QCOMPARE(l->phase(), ImageLoader::Empty); // the slow answer does not bring it back
        QVERIFY(!l->isLoading());
    }

    void sameUrlDoesNotReload()
    {
        server.clearRequests();
        auto l = loader();
        QSignalSpy loaded(l.get(), &ImageLoader::loaded);
        l->setUrl(server.url("/logo.png"));
        QVERIFY(loaded.wait(5000));
        l->setUrl(server.url("/logo.png"));
        // Gives a mistaken second request time to reach the server before the count is taken.
        QTest::qWait(50);
        QCOMPARE(server.requestCount("/logo.png"), 1);
    }

    // Through the app's image network access: a cacheable repeat is answered
    // from the cache without reaching the server.
    void cacheableRepeat()
    {
        QTemporaryDir dir;
        ImageNetworkFactory factory(dir.path());
        // Created without a parent, so the pointer owns it. It is declared after the cache
        // directory and is thus destroyed before the directory is removed.
        std::unique_ptr<QNetworkAccessManager> nam(factory.create(nullptr));
        server.clearRequests();
        for (int i = 0; i < 2; ++i) {
            // A new loader for each round: a single one would skip the repeated address by itself
            // and the cache would not be tested.
            ImageLoader l;
            l.setNetworkAccessManager(nam.get());
            QSignalSpy loaded(&l, &ImageLoader::loaded);
            l.setUrl(server.url("/cached.png"));
            QVERIFY(loaded.wait(5000));
            QCOMPARE(l.phase(), ImageLoader::Success);
            QCOMPARE(centre(l), QColor(Qt::magenta));
        }
        QCOMPARE(server.requestCount("/cached.png"), 1);
    }
};

QTEST_MAIN(ImageLoaderTest)
#include "tst_image_loader.moc"
