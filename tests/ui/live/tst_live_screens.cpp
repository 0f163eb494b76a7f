// What a person sees of the live layouts on a real X server (Xvfb in CI):
// tower, grid and shelf in dark and light, logos served on loopback, and the
// shelf's preview of a channel whose preview is an MP4 served on loopback.

#include "model/UserSource.h"
#include "providers/xmltv/EPGService.h"
#include "sources/SourceManager.h"
#include "support/FakeClock.h"
#include "support/MediaFixtures.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"
#include "ui/app/Theme.h"
#include "ui/live/ImageLoader.h"
#include "ui/live/LiveTimings.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QWheelEvent>
#include <QQuickItem>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {
// Half past twelve falls inside the 12:00 to 13:00 programmes that load() writes, so those are on
// air and "Late Show" is the one to follow.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 30), Qt::UTC);

// The rounded rectangle is given in units of a 160 x 100 canvas, and the painter's scale turns
// them into pixels. At scale 1 it covers 152 x 92 pixels, at scale 5 it covers 760 x 460 of an 800
// x 500 image.
QByteArray logoPng(const QColor &colour, const QString &letters, int scale = 1)
{
    QImage image(160 * scale, 100 * scale, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before painting; the corners outside
    // the rounded rectangle stay transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 152, 92), 18, 18);
    p.setPen(Qt::white);
    QFont f;
    f.setPixelSize(48);
    f.setBold(true);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, letters);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from. The encoded bytes
    // land in `bytes` through the buffer.
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives a guide time such as "20260301120000 +0000". The conversion to UTC is what makes the fixed
// offset true for a time in any zone.
QByteArray stamp(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toUtf8() + " +0000";
}
} // namespace

// One loopback server and one fake clock serve the whole run, while each test builds its own
// harness and window. The layout and wheel tests go through load() and showLayout(), which give
// them a playlist, a guide and a full page; the backdrop and preview tests need only a root and
// show a single component written out in the test. The routes for the logos are set up once in
// initTestCase().
class TestLiveScreens : public QObject
{
    Q_OBJECT

    FixtureServer server;
    // load() passes this by address to a harness that is local to a test, so as a member it
    // outlives the harnesses that use it.
    FakeClock clock{kNow};

    // A root with twelve channels (logos on the first six) and a guide for five.
    void load(UiHarness &ui)
    {
        ui.setClock(&clock);
        AppRoot *root = ui.createRoot();
        const QString path = ui.stores().dir.filePath(QStringLiteral("live.m3u"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n");
        const char *names[] = {"HRT 1", "Sport Klub", "News 24", "Kids Fun", "Docs", "Cinema", "Music",
                               "Travel", "Food", "Nature", "History", "Weather"};
        for (int n = 0; n < 12; ++n) {
            // Channels 0 to 5 name a logo under the same path that initTestCase() routes; 6 to 11
            // have no logo attribute, so the lists hold cards of both kinds.
            QByteArray logo = n < 6 ? " tvg-logo=\"" + server.url(QStringLiteral("/logos/l%1.png").arg(n)).toEncoded() + "\"" : "";
            // The ids "g0" to "g11" are what ties a channel to its programmes: the guide below
            // repeats "g0" to "g4".
            f.write("#EXTINF:-1 tvg-id=\"g" + QByteArray::number(n) + "\"" + logo + " group-title=\"Live\"," + names[n] + "\n");
            f.write("http:" + QByteArray("/") + "/127.0.0.1:9/" + QByteArray::number(n) + ".ts\n");
        }
        // Closed before the source is loaded, so that buffered writes have reached the file when
        // it is read.
        f.close();
        SourceManager *sources = root->sourceManager();
        sources->switchSource(UserSource::create("Playlist", SourceType::m3uFile(path), QDateTime::currentDateTimeUtc()));
        // The playlist is waited for here and the guide at the end, so a test that calls load()
        // starts with both in place.
        await(sources->loadContent());

        QByteArray guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        // Two programmes follow one another on each of the five channels: 12:00 to 13:00 (3600
        // seconds), then "Late Show" from 13:00 to 13:30 (5400 seconds after the start). At the
        // clock's 12:30 the first is half over.
        const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        // Same order as the channel names, so "Dnevnik" runs on the first channel and "Derby Live"
        // on the second. layouts_data() waits for these two titles on screen; renaming one here
        // means renaming it there.
        const char *shows[] = {"Dnevnik", "Derby Live", "World Report", "Cartoon Hour", "Deep Oceans"};
        for (int n = 0; n < 5; ++n) {
            guide += "<channel id=\"g" + QByteArray::number(n) + "\"><display-name>" + names[n] + "</display-name></channel>\n";
            guide += "<programme start=\"" + stamp(start) + "\" stop=\"" + stamp(start.addSecs(3600)) + "\" channel=\"g"
                + QByteArray::number(n) + "\"><title>" + shows[n] + "</title></programme>\n";
            guide += "<programme start=\"" + stamp(start.addSecs(3600)) + "\" stop=\"" + stamp(start.addSecs(5400))
                + "\" channel=\"g" + QByteArray::number(n) + "\"><title>Late Show</title></programme>\n";
        }
        guide += "</tv>\n";
        // The route has to exist before loadEPG() asks this same server for the guide.
        server.route(QStringLiteral("/xmltv.php"), Reply::text(guide, "application/xml"));
        await(root->epgService()->loadEPG(QStringLiteral("u"), QStringLiteral("p"), server.baseUrl(), true));
    }

    // `type` and `theme` are pasted into the QML source as they are, so `type` must name a QML
    // type that has the properties mainModel, contentArea and accentColor. The layout gets the
    // object name "layout", by which the tests find it. The caller takes over the returned window
    // and must check it for null.
    QQuickWindow *showLayout(UiHarness &ui, const QByteArray &type, const QByteArray &theme)
    {
        return ui.show(R"(
import QtQuick
import Kalvane
Rectangle {
    id: page
    color: Theme.background
    Component.onCompleted: Theme.appTheme = ")" + theme + R"("
    MainWindowModel { id: main }
    )" + type + R"( {
        objectName: "layout"
        anchors.fill: parent
        mainModel: main
        contentArea: main.contentArea
        accentColor: main.accentColor
    }
}
)",
                       QSize(1100, 720));
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so none of the tests below runs on
        // another platform plugin.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        // Listening comes first because load() and the tests build their addresses from
        // server.url() and server.baseUrl().
        QVERIFY(server.listen());
        const QColor colours[] = {QColor("#d0021b"), QColor("#0a84ff"), QColor("#34c759"), QColor("#ff9f0a"),
                                  QColor("#5e5ce6"), QColor("#bf5af2")};
        const char *letters[] = {"HRT", "SK", "N24", "KF", "DOC", "CIN"};
        for (int n = 0; n < 6; ++n) {
            Reply r = Reply::text(logoPng(colours[n], letters[n]), "image/png");
            server.route(QStringLiteral("/logos/l%1.png").arg(n), r);
        }
        // Larger than the backdrop it fills.
        server.route(QStringLiteral("/logos/large.png"), Reply::text(logoPng(colours[0], letters[0], 5), "image/png"));
        // This is the shared instance, so the scale holds for all the tests here. The fixed waits
        // further down run with it in force and may be too short if it is raised.
        LiveTimings::shared()->setScale(0.25);
    }
    // Runs before each test row. Qt drops the failOnWarning() patterns when a test function ends,
    // so setting it once in initTestCase() would not last. Only warnings whose text contains this
    // path fail a test; others are merely logged.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Kalvane/live/"))); }

    // Three layouts in two themes give six rows. The text is what tells that a layout has its
    // data: the first channel's current title for the tower, the second channel's for the grid,
    // and the word NEXT for the shelf.
    void layouts_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<QString>("visibleText");
        for (const char *theme : {"dark", "light"}) {
            QTest::addRow("tower %s", theme) << QByteArray("ChannelTowerView") << QByteArray(theme) << "Dnevnik";
            QTest::addRow("grid %s", theme) << QByteArray("ChannelGridView") << QByteArray(theme) << "Derby Live";
            QTest::addRow("shelf %s", theme) << QByteArray("ChannelShelfView") << QByteArray(theme) << "NEXT";
        }
    }
    // No picture is compared here. The test passes when the expected text appears and the window
    // can be grabbed; the saved images are for a person to look at.
    void layouts()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, theme);
        QFETCH(QString, visibleText);
        UiHarness ui;
        load(ui);
        QQuickWindow *window = showLayout(ui, type, theme);
        QVERIFY(window);
        // Declared after the harness, so the window is destroyed before the harness and its root.
        std::unique_ptr<QQuickWindow> owned(window);
        auto *layout = UiHarness::find<QQuickItem>(window, "layout");
        QVERIFY(layout);
        // Key events sent to the window go to its focused item, so without this the Down key below
        // might not reach the tower.
        layout->forceActiveFocus();
        QTRY_VERIFY(UiHarness::showsText(window->contentItem(), visibleText));
        // One step down gives the picture a card above the focus as well as below it.
        if (type == "ChannelTowerView")
            QTest::keyClick(window, Qt::Key_Down);
        QTest::qWait(900); // logos arrive, the column settles
        const QImage image = UiHarness::grab(window);
        QVERIFY(!image.isNull());
        // Names such as "live-ChannelGridView-dark" keep the six pictures apart.
        UiHarness::save(image, QStringLiteral("live-%1-%2").arg(QString::fromLatin1(type), QString::fromLatin1(theme)));
    }

    // The wheel over the tower steps it while its window is active; with
    // another window active the events pass on.
    void wheelOnlyInTheActiveWindow()
    {
        UiHarness ui;
        load(ui);
        QQuickWindow *window = showLayout(ui, "ChannelTowerView", "dark");
        QVERIFY(window);
        std::unique_ptr<QQuickWindow> owned(window);
        auto *layout = UiHarness::find<QQuickItem>(window, "layout");
        // Read through the property system as a plain QObject, so the test depends only on the
        // property names focusModel and focusedIndex.
        QObject *focus = layout->property("focusModel").value<QObject *>();
        window->requestActivate();
        // Activation is granted by the X server some time after the request, so it is waited for.
        QTRY_VERIFY(window->isActive());
        // Builds a wheel event over the middle of the window, with an angle and no pixel distance,
        // and hands it straight to the window. It arrives whether or not the window is active, so
        // the second half of the test depends on the tower itself leaving it alone.
        auto wheel = [&](int angle) {
            const QPointF at(window->width() / 2.0, window->height() / 2.0);
            QWheelEvent ev(at, window->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(window, &ev);
        };
        wheel(-120);
        // One notch (-120) steps from 0 to 1. No wait is needed because sendEvent() returns after
        // delivery.
        QCOMPARE(focus->property("focusedIndex").toInt(), 1);

        QQuickWindow other;
        other.resize(200, 200);
        other.setPosition(1400, 0);
        other.show();
        other.requestActivate();
        QTRY_VERIFY(other.isActive());
        // The two windows learn of the change through separate events, so both states are waited
        // for before the wheel turns again.
        QTRY_VERIFY(!window->isActive());
        wheel(-120);
        // Still 1; had the event been taken, the index would be 2.
        QCOMPARE(focus->property("focusedIndex").toInt(), 1);
    }

    // The shelf's blurred backdrop is drawn from a picture decoded at a
    // quarter of its size, and looks as the same blur drawn at full size:
    // here beside it, bound to the same drift.
    void ambientBackgroundDrawnSmall()
    {
        UiHarness ui;
        ui.createRoot();
        const QByteArray logo = server.url(QStringLiteral("/logos/large.png")).toEncoded();
        // The left half holds the AmbientBackground, the right half the same layers built at full
        // size: 85 % black, the blurred logo at 35 %, and the gradient. One blue rectangle lies
        // under both, so translucent parts blend with the same colour. The reference image is
        // invisible because it serves only as the source of the blur.
        QQuickWindow *window = ui.show(R"(
import QtQuick
import Qt5Compat.GraphicalEffects
import Kalvane
Item {
    Rectangle { anchors.fill: parent; color: "#4080c0" }
    AmbientBackground {
        id: ambient
        objectName: "ambient"
        width: 640; height: 400
        channelId: "c0"
        logo: ")" + logo + R"("
    }
    Item {
        objectName: "reference"
        x: 640; width: 640; height: 400
        Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.85) }
        Item {
            anchors.fill: parent
            clip: true
            CachedAsyncImage {
                id: image
                objectName: "referenceImage"
                anchors.fill: parent
                url: ")" + logo + R"("
                fillMode: ImageLoader.Crop
                visible: false
            }
            FastBlur {
                anchors.fill: parent
                source: image
                radius: 64
                opacity: image.phase === ImageLoader.Success ? 0.35 : 0
                scale: 1.3 + ambient.zoomPhase * 0.1
                transform: Translate { x: ambient.offsetPhase; y: ambient.offsetPhase / 2 }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.5) }
                GradientStop { position: 0.333; color: "transparent" }
                GradientStop { position: 0.667; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.7) }
            }
        }
    }
}
)",
                                       QSize(1280, 400));
        QVERIFY(window);
        std::unique_ptr<QQuickWindow> owned(window);
        // Gives null until the named item exists and has a loader below it, so it can be called
        // over and over while waiting.
        auto loaderIn = [window](const char *name) -> ImageLoader * {
            auto *item = UiHarness::find<QQuickItem>(window, QString::fromLatin1(name));
            return item ? item->findChild<ImageLoader *>() : nullptr;
        };
        ImageLoader *small = nullptr, *full = nullptr;
        // The assignments sit inside the condition on purpose: they are repeated on each try, and
        // both pointers are set once it holds.
        QTRY_VERIFY((small = loaderIn("ambientImage")) && (full = loaderIn("referenceImage")));
        QTRY_COMPARE(small->phase(), ImageLoader::Success);
        // The reference blur has zero opacity until its image succeeds, so comparing earlier would
        // compare against a backdrop without a logo.
        QTRY_COMPARE(full->phase(), ImageLoader::Success);
        QTest::qWait(900); // the backdrop's fade in

        const qreal dpr = window->effectiveDevicePixelRatio();
        // A quarter of 640 x 400 is 160 x 100, multiplied by the pixel ratio: at 1.5 the limit is
        // 240 x 150. The served logo is 800 x 500, so staying within it takes a real reduction.
        QVERIFY2(small->image().width() <= qCeil(160 * dpr) && small->image().height() <= qCeil(100 * dpr),
                 qPrintable(QStringLiteral("decoded at %1x%2").arg(small->image().width()).arg(small->image().height())));

        // In this format a pixel is exactly one QRgb, which the cast of the scan lines below
        // relies on.
        const QImage shot = UiHarness::grab(window).convertToFormat(QImage::Format_RGB32);
        // Half the picture in device pixels. At a pixel ratio of 1 this is 640, and pixel 10 of
        // the left half is compared with pixel 650.
        const int w = shot.width() / 2;
        int worst = 0;
        qint64 sum = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb a = row[x], b = row[x + w];
                // The difference of two pixels is that of their worst colour channel: (100, 50,
                // 20) against (104, 49, 20) counts as 4.
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                sum += d;
            }
        }
        const double mean = double(sum) / (qint64(w) * shot.height());
        qInfo("backdrop against the full-size blur: largest difference %d, mean %.2f", worst, mean);
        // The logo's red shows through in the middle.
        const QRgb middle = shot.pixel(w / 2, shot.height() / 2);
        // Two halves that both lacked the logo would agree, so the colour is checked too. In the
        // reference's layers, black over the blue base leaves about red 10 and blue 29; the logo
        // at 35 % turns that into about red 79 and blue 28.
        QVERIFY2(qRed(middle) > qBlue(middle), "the logo's colour is missing from the backdrop");
        // The two limits catch different things: a local fault shows in the largest difference, a
        // slight shift of the whole picture in the mean.
        QVERIFY2(worst <= 12 && mean <= 2.0, "the backdrop differs from the full-size blur");
    }

    // A focused shelf card whose channel has a preview: the muted, looping
    // player starts at once, the video shows after the reveal, and moving
    // the focus away tears it down.
    void preview()
    {
        // The movie is generated with ffmpeg, so without it there is nothing to play.
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("ffmpeg not installed");
        // Declared before the harness and the window, so it outlives both.
        MediaFixtures media;
        const QString mp4 = media.mp4Movie(4);
        QVERIFY(!mp4.isEmpty());
        MediaFixtures::serveFile(server, QStringLiteral("/preview.mp4"), mp4, "video/mp4");

        UiHarness ui;
        ui.createRoot();
        // The card starts focused but with showPreview off, which separates the two steps checked
        // below: the player starts from the focus alone, the picture appears only with
        // showPreview.
        QQuickWindow *window = ui.show(R"(
import QtQuick
import Kalvane
Rectangle {
    color: "#101010"
    ShelfCard {
        id: card
        objectName: "card"
        anchors.centerIn: parent
        name: "Preview Channel"
        previewURL: ")" + server.url(QStringLiteral("/preview.mp4")).toEncoded() + R"("
        isFocused: true
        showPreview: false
    }
}
)",
                                       QSize(400, 320));
        QVERIFY(window);
        std::unique_ptr<QQuickWindow> owned(window);
        auto *card = UiHarness::find<QQuickItem>(window, "card");
        QVERIFY(card);
        QObject *player = nullptr;
        QTRY_VERIFY((player = UiHarness::find<QObject>(window, "previewPlayer")));
        QCOMPARE(player->property("loops").toInt(), -1); // MediaPlayer.Infinite
        QObject *audio = player->property("audioOutput").value<QObject *>();
        QVERIFY(audio);
        QVERIFY(audio->property("muted").toBool());
        // Playback starts only after the movie has been fetched and opened, so it gets ten seconds
        // instead of the usual five.
        QTRY_COMPARE_WITH_TIMEOUT(player->property("playbackState").toInt(), 1, 10000); // PlayingState
        auto *loader = UiHarness::find<QQuickItem>(window, "previewLoader");
        QVERIFY(loader);
        QCOMPARE(loader->opacity(), 0.0); // present, not yet revealed
        card->setProperty("showPreview", true);
        QTRY_COMPARE(loader->opacity(), 1.0);
        QTest::qWait(600);
        UiHarness::save(UiHarness::grab(window), QStringLiteral("live-shelf-preview"));
        // Asked a second time because the reveal must not turn the sound on.
        QVERIFY(audio->property("muted").toBool());

        // showPreview stays true here, so it is the loss of focus alone that removes the player.
        card->setProperty("isFocused", false);
        // `player` and `audio` must not be used after this point; their objects go with the
        // preview.
        QTRY_VERIFY(!UiHarness::find<QObject>(window, "previewPlayer"));
    }
};

// Creates a GUI application, which the windows need.
QTEST_MAIN(TestLiveScreens)
#include "tst_live_screens.moc"
