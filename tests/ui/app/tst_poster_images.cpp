#include "ui/app/PosterImages.h"

#include "support/FixtureServer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Three bands side by side (or stacked): red, green, blue.
QImage bands(const QSize &size, bool sideBySide)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        const QRect r = sideBySide ? QRect(size.width() * i / 3, 0, size.width() / 3 + 1, size.height())
                                   : QRect(0, size.height() * i / 3, size.width(), size.height() / 3 + 1);
        p.fillRect(r, colours[i]);
    }
    return image;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

} // namespace

// Posters made once for the carousel cards: cut to the card's shape,
// corners rounded, far cards blurred, loaded only over http(s).
class TestPosterImages : public QObject
{
    Q_OBJECT
private slots:
    // The poster fills the requested size as a cropped fill would: its
    // middle kept, never squeezed; small posters are scaled up.
    void fillsTheSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("edge"); // a point near the edge the crop cuts
        QTest::newRow("wide poster, cut at the sides") << QSize(600, 300) << true << QSize(180, 270) << QPoint(4, 135);
        QTest::newRow("tall poster, cut at top and bottom") << QSize(200, 900) << false << QSize(180, 270) << QPoint(90, 4);
        QTest::newRow("small poster, scaled up") << QSize(30, 45) << true << QSize(180, 270) << QPoint(30, 135);
        QTest::newRow("no size asked: as decoded") << QSize(90, 90) << true << QSize() << QPoint(45, 45);
    }
    void fillsTheSize()
    {
        QFETCH(QSize, source);
        QFETCH(bool, sideBySide);
        QFETCH(QSize, size);
        QFETCH(QPoint, edge);
        const QImage out = PosterImages::compose(png(bands(source, sideBySide)), size, 0, 0);
        QCOMPARE(out.size(), size.isEmpty() ? source : size);
        const QColor middle = out.pixelColor(out.width() / 2, out.height() / 2);
        QCOMPARE(middle.green(), 255);
        QCOMPARE(middle.red(), 0);
        // The kept middle is green up to near its edges, unless the whole
        // poster fits (then the outer bands show).
        const QColor atEdge = out.pixelColor(edge);
        if (size.isEmpty())
            QCOMPARE(atEdge.green(), 255);
        else if (source.width() * size.height() > source.height() * size.width())
            QCOMPARE(atEdge.green(), 255); // the sides were cut away
        else
            QVERIFY(atEdge.green() == 255 || atEdge.red() == 255 || atEdge.blue() == 255);
        QCOMPARE(out.pixelColor(0, 0).alpha(), 255); // no rounding asked
    }

    // Corners are cut to the radius with a soft edge; inside them and along
    // the edges the poster stays opaque.
    void roundsTheCorners_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::newRow("12") << qreal(12);
        QTest::newRow("24 (a denser screen)") << qreal(24);
    }
    void roundsTheCorners()
    {
        QFETCH(qreal, radius);
        QImage source(100, 150, QImage::Format_RGB32);
        source.fill(QColor(200, 120, 40));
        const QImage out = PosterImages::compose(png(source), QSize(100, 150), radius, 0);
        for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 149), QPoint(99, 149)})
            QCOMPARE(out.pixelColor(corner).alpha(), 0);
        QCOMPARE(out.pixelColor(50, 0).alpha(), 255);
        QCOMPARE(out.pixelColor(0, 75).alpha(), 255);
        const int in = int(radius);
        QCOMPARE(out.pixelColor(in, in), QColor(200, 120, 40));
        // The curve of a corner passes through partial alpha: the edge is
        // smoothed, not stepped.
        int partial = 0;
        for (int y = 0; y < in; ++y)
            for (int x = 0; x < in; ++x) {
                const int a = out.pixelColor(x, y).alpha();
                partial += a > 0 && a < 255 ? 1 : 0;
            }
        QVERIFY(partial >= in);
    }

    // A blurred poster mixes its colours across a sharp edge; an unblurred
    // one keeps the edge.
    void blurs()
    {
        QImage source(120, 120, QImage::Format_RGB32);
        source.fill(Qt::black);
        QPainter(&source).fillRect(60, 0, 60, 120, Qt::white);
        const QImage sharp = PosterImages::compose(png(source), QSize(120, 120), 0, 0);
        const QImage blurred = PosterImages::compose(png(source), QSize(120, 120), 0, 6);
        QCOMPARE(sharp.pixelColor(58, 60).red(), 0);
        QCOMPARE(sharp.pixelColor(61, 60).red(), 255);
        const int left = blurred.pixelColor(58, 60).red(), right = blurred.pixelColor(61, 60).red();
        QVERIFY2(left > 20 && left < 235 && right > 20 && right < 235, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        QVERIFY(left < right);
        // Far from the edge the colours stay.
        QCOMPARE(blurred.pixelColor(5, 60).red(), 0);
        QCOMPARE(blurred.pixelColor(115, 60).red(), 255);
        QCOMPARE(blurred.pixelColor(115, 60).alpha(), 255);
    }

    void notAnImage()
    {
        QString error;
        QVERIFY(PosterImages::compose("<html>nope</html>", QSize(180, 270), 12, 0, &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    // Only http(s) addresses become poster addresses: the card shows its
    // placeholder for anything else, without a request.
    void addresses_data()
    {
        QTest::addColumn<QUrl>("source");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("http") << QUrl("http://img.example/p/1.jpg?w=300&h=450") << true;
        QTest::newRow("https with an encoded percent") << QUrl("https://img.example/a%25b.png") << true;
        QTest::newRow("file") << QUrl("file:///etc/passwd") << false;
        QTest::newRow("data") << QUrl("data:image/png;base64,AAAA") << false;
        QTest::newRow("empty") << QUrl() << false;
    }
    void addresses()
    {
        QFETCH(QUrl, source);
        QFETCH(bool, loaded);
        QQmlEngine engine;
        PosterImages images(&engine);
        const QUrl url = images.rounded(source, 12, 6);
        QCOMPARE(!url.isEmpty(), loaded);
        if (loaded) {
            QCOMPARE(url.scheme(), QStringLiteral("image"));
            QCOMPARE(url.host(), QString::fromLatin1(PosterImages::providerId));
        }
    }

    // The provider fetches the poster over the loopback and hands back the
    // finished image; a failed fetch or an address that is not http(s) is an
    // error (the card's placeholder), the latter without a request.
    void provider_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("rawFileAddress");
        QTest::addColumn<bool>("ok");
        QTest::newRow("served poster") << "/poster.png" << false << true;
        QTest::newRow("404") << "/missing.png" << false << false;
        QTest::newRow("html instead of an image") << "/page.png" << false << false;
        QTest::newRow("file address") << QString() << true << false;
    }
    void provider()
    {
        QFETCH(QString, path);
        QFETCH(bool, rawFileAddress);
        QFETCH(bool, ok);
        FixtureServer server;
        QVERIFY(server.listen());
        QImage poster(60, 90, QImage::Format_RGB32);
        poster.fill(QColor(40, 160, 90));
        server.route(QStringLiteral("/poster.png"), Reply::text(png(poster), "image/png"));
        server.route(QStringLiteral("/page.png"), Reply::html("<html></html>"));

        QQmlEngine engine;
        PosterImages images(&engine);
        auto *provider = dynamic_cast<QQuickAsyncImageProvider *>(
            engine.imageProvider(QString::fromLatin1(PosterImages::providerId)));
        QVERIFY(provider);
        const QString id = rawFileAddress
            ? QStringLiteral("12.00/0.00/") + QString::fromLatin1(QUrl::toPercentEncoding("file:///etc/hosts"))
            : images.rounded(server.url(path), 12, 0).toString().section(QLatin1Char('/'), 3);
        std::unique_ptr<QQuickImageResponse> response(provider->requestImageResponse(id, QSize(180, 270)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(response->errorString().isEmpty(), ok);
        if (ok) {
            std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
            const QImage image = factory->image();
            QCOMPARE(image.size(), QSize(180, 270));
            QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
            QCOMPARE(image.pixelColor(90, 135), QColor(40, 160, 90));
        }
        QCOMPARE(server.requestCount(), rawFileAddress ? 0 : 1);
    }
};

QTEST_MAIN(TestPosterImages)
#include "tst_poster_images.moc"
