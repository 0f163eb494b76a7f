// What a person sees of the sidebar, the continue-watching row and the
// context cards, on a real X server (Xvfb in CI), dark and light, English
// and Croatian.

#include "model/UserSource.h"
#include "playback/MovieProgressManager.h"
#include "root/AppRoot.h"
#include "sources/SourceManager.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"

#include <QFile>
#include <QQuickItem>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Maps a point in the item's own coordinates to the scene, then scales it by the window's pixel
// ratio, because the image is indexed in device pixels. At a ratio of 2, scene point (100, 50)
// reads pixel (200, 100). The image must be a grab of the same window, and the point must fall
// inside it.
QColor colourAt(QQuickWindow *window, const QImage &image, QQuickItem *item, QPointF at)
{
    const QPointF p = item->mapToScene(at);
    const qreal dpr = window->devicePixelRatio();
    return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
}

// The cards take literal models, so their texts don't depend on playback. The sidebar ends at x
// 220 and the column starts at 240, which leaves a 20-pixel strip of bare background. screens()
// samples its background colour there, so a change to these widths has to be matched in that
// check.
const QByteArray kScene = R"(
import QtQuick
import Kalvane
Rectangle {
    color: Theme.background
    MainWindowModel { id: mainModel }
    GlassSidebar { objectName: "sidebar"; width: 220; height: parent.height; mainModel: mainModel }
    Column {
        x: 240; y: 10; width: 340; spacing: 10
        Rectangle {
            width: 340; height: liveCard.implicitHeight + 24; radius: 14
            color: Theme.dark ? "#1e1e24" : "#f4f4f7"; border.color: Qt.rgba(0.3, 0.6, 1, 0.2)
            LiveContextView {
                id: liveCard; objectName: "liveCard"; x: 12; y: 12; width: 316
                accentColor: Qt.rgba(0.3, 0.6, 1, 1)
                model: ({ hasCurrent: true, currentTitle: "Evening News", currentEndText: "20:30", progress: 0.4,
                          hasNext: true, nextTitle: "Weather", nextStartText: "20:30" })
            }
        }
        Rectangle {
            width: 340; height: movieCard.implicitHeight + 24; radius: 14
            color: Theme.dark ? "#1e1e24" : "#f4f4f7"; border.color: Qt.rgba(1, 0.6, 0.2, 0.2)
            MovieContextView {
                id: movieCard; objectName: "movieCard"; x: 12; y: 12; width: 316
                accentColor: Qt.rgba(1, 0.6, 0.2, 1)
                model: ({ title: "Heat", ratingText: "8.3", yearText: "1995", genresText: "Crime · Drama",
                          plot: "A group of professional bank robbers.", showProgress: true, position: 0.42,
                          percentText: "42%" })
            }
        }
        Rectangle {
            width: 340; height: seriesCard.implicitHeight + 24; radius: 14
            color: Theme.dark ? "#1e1e24" : "#f4f4f7"; border.color: Qt.rgba(0.8, 0.4, 1, 0.2)
            SeriesContextView {
                id: seriesCard; objectName: "seriesCard"; x: 12; y: 12; width: 316
                accentColor: Qt.rgba(0.8, 0.4, 1, 1)
                model: ({ seriesTitle: "Sherlock", hasEpisode: true, episodeTitle: "A Study in Pink",
                          percentText: "12%", showProgress: true, position: 0.12, hasNext: true,
                          nextTitle: "The Blind Banker" })
            }
        }
        ContinueWatchingView { objectName: "continue"; width: 340; height: 260 }
    }
}
)";

} // namespace

class TestSidebarScreens : public QObject
{
    Q_OBJECT
private slots:
    // A QSKIP in initTestCase skips the whole class, not just one row, so on another platform
    // plugin no scene is built at all.
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
    }
    // Qt Test forgets the failOnWarning patterns when a test function ends, so the pattern is set
    // again here before each data row. A QML warning that names the sidebar's path then fails the
    // row.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Kalvane/sidebar/"))); }

    // Each theme is paired with each language, which makes four rows. The two header texts are
    // written out literally, so a missing translation shows up as a failure.
    void screens_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("servers");
        QTest::addColumn<QString>("continueHeader");
        QTest::newRow("dark-en") << "dark" << "en" << "Servers" << "Continue Watching";
        QTest::newRow("light-hr") << "light" << "hr" << "Serveri" << "Nastavi gledati";
        QTest::newRow("light-en") << "light" << "en" << "Servers" << "Continue Watching";
        QTest::newRow("dark-hr") << "dark" << "hr" << "Serveri" << "Nastavi gledati";
    }
    void screens()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QString, servers);
        QFETCH(QString, continueHeader);
        UiHarness ui;
        // Theme and language are stored before createRoot(), so the root finds them in place when
        // it is built.
        ui.stores().settings->setValue("appTheme", theme);
        ui.stores().settings->setValue("appLanguage", language);
        AppRoot *root = ui.createRoot();

        const QString path = ui.stores().dir.filePath("list.m3u");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n");
        // "Sport" is listed twice on purpose: channels 2 and 3 share it, and the count of 2
        // checked at the end comes from that. The other names bring in a non-ASCII letter and a
        // digit.
        const char *groups[] = {"Vijesti", "Sport", "Sport", "Dječji program", "Filmovi 4K", "Radio"};
        int n = 0;
        for (const char *g : groups) {
            // n is raised in this statement and only read in the next one, so the entry and its
            // stream share a number: the first group gives "Ch 1" and 1.ts.
            f.write(QByteArray("#EXTINF:-1 group-title=\"") + g + "\",Ch " + QByteArray::number(++n) + "\n");
            f.write("http:" + QByteArray("/") + "/127.0.0.1:9/" + QByteArray::number(n) + ".ts\n");
        }
        // Closing flushes the buffered lines to disk. Without it the source manager could read a
        // playlist that is cut short.
        f.close();
        SourceManager *sources = root->sourceManager();
        sources->switchSource(UserSource::create("Playlist", SourceType::m3uFile(path), QDateTime::currentDateTimeUtc()));
        await(sources->loadContent());
        MovieProgressManager *progress = MovieProgressManager::shared();
        // Two unfinished movies for the continue-watching row, at 600 of 6000 (10 %) and 3000 of
        // 6000 (50 %). The long title exercises the layout of a title that doesn't fit.
        progress->saveProgress("k1", "The Long Goodbye of a Title That Runs Over Two Lines", 600, 6000, std::nullopt,
                               QUrl("http://127.0.0.1:9/movie/1.mp4"), QStringLiteral("1"));
        progress->saveProgress("k2", "Short", 3000, 6000, std::nullopt, QUrl("http://127.0.0.1:9/movie/2.mp4"),
                               QStringLiteral("2"));
        progress->flush();

        QQuickWindow *window = ui.show(kScene, QSize(600, 900));
        QVERIFY(window);
        auto *sidebar = UiHarness::find<QQuickItem>(window, "sidebar");
        QVERIFY(sidebar);
        // The category rows and the translated header may come a little after the window, so these
        // two checks poll. The plain checks below rely on that wait having passed.
        QTRY_VERIFY(UiHarness::find<QQuickItem>(window, "category_Sport"));
        QTRY_VERIFY(UiHarness::showsText(window->contentItem(), servers));
        QVERIFY(UiHarness::showsText(window->contentItem(), continueHeader));
        QVERIFY(UiHarness::showsText(window->contentItem(), "(2)"));
        // This text is the series card's literal percentText. The saved movies stand at 10 % and
        // 50 %, so it can't come from them.
        QVERIFY(UiHarness::showsText(window->contentItem(), "12%"));
        QTest::qWait(300);
        const QImage image = UiHarness::grab(window);
        UiHarness::save(image, QStringLiteral("sidebar-%1-%2").arg(theme, language));

        // The selected live tab is tinted with the live accent (blue).
        auto *liveTab = UiHarness::find<QQuickItem>(window, "tab_0");
        QVERIFY(liveTab);
        // The sample lies 8 pixels in from the tab's right edge at half height. Blue has to beat
        // red by more than 20, so a neutral grey fails: red 60 with blue 90 passes, 60 with 70
        // does not.
        const QColor tab = colourAt(window, image, liveTab, QPointF(liveTab->width() - 8, liveTab->height() / 2));
        QVERIFY2(tab.blue() > tab.red() + 20, qPrintable(tab.name()));
        // The background follows the theme.
        const QColor corner = colourAt(window, image, sidebar, QPointF(sidebar->width() + 4, 890));
        // Lightness runs from 0 to 255. The band from 100 to 150 satisfies neither theme, so a
        // washed-out middle grey fails in both.
        if (theme == "dark")
            QVERIFY2(corner.lightness() < 100, qPrintable(corner.name()));
        else
            QVERIFY2(corner.lightness() > 150, qPrintable(corner.name()));
        // The Sport row counts its two channels.
        auto *sport = UiHarness::find<QQuickItem>(window, "category_Sport");
        QCOMPARE(sport->property("count").toInt(), 2);
        // Loading a playlist must not pick a category by itself.
        QVERIFY(!UiHarness::find<QQuickItem>(window, "category_Sport")->property("isSelected").toBool());
    }
};

QTEST_MAIN(TestSidebarScreens)
#include "tst_sidebar_screens.moc"
