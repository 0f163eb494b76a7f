// Qt Quick Test over the three live layouts in the content area's real
// models: twenty playlist channels, a small guide on a loopback server and a
// clock that stands still.

#include "model/UserSource.h"
#include "providers/xmltv/EPGService.h"
#include "root/AppRoot.h"
#include "sources/SourceManager.h"
#include "support/FakeClock.h"
#include "support/FixtureServer.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"
#include "ui/live/LiveTimings.h"

#include <QFile>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QtQuickTest>

// Builds the backend for the Qt Quick tests: an AppRoot on temporary stores and a fake clock, with
// a playlist read from a file and a guide fetched from a loopback server. Qt Quick Test calls the
// slots of Setup by name, first applicationAvailable, then qmlEngineAvailable, and cleanupTestCase
// at the end. Both loads are awaited in qmlEngineAvailable, so channels and programmes are in
// place before QML test code runs.
Q_IMPORT_QML_PLUGIN(KalvanePlugin)

using namespace kalvane;

namespace {
// Halfway through the guide's first programme, 12:00 to 13:00, so a channel with a guide has a
// current and a next programme.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 30), Qt::UTC);

// Writes the XMLTV time form, for example "20260301120000 +0000". The conversion to UTC is what
// makes the fixed offset true.
QByteArray stamp(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toUtf8() + " +0000";
}
} // namespace

class Setup : public QObject
{
    Q_OBJECT
public slots:
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded, so it is
    // set before an engine exists.
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Needed for each engine, as Qt Quick Test may create several. The backend below is built
        // once and kept for the later ones.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (m_root)
            return;
        LiveTimings::shared()->setScale(0.2);
        // Created before the root, whose options hold plain pointers into these stores.
        m_stores = std::make_unique<test::TempStores>();
        AppRoot::Options options;
        options.settingsStore = m_stores->settings.get();
        options.secretStore = &m_stores->secrets;
        options.clock = &m_clock;
        options.pinIterations = 1000;
        m_root = std::make_unique<AppRoot>(options);

        // Twenty channels in one group; the guide knows the first three.
        const QString path = m_stores->dir.filePath(QStringLiteral("live.m3u"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("#EXTM3U\n");
            for (int n = 1; n <= 20; ++n) {
                f.write(QByteArray("#EXTINF:-1 tvg-id=\"ch") + QByteArray::number(n)
                        + "\" group-title=\"Live\",Channel " + QByteArray::number(n) + "\n");
                f.write("http:" + QByteArray("/") + "/127.0.0.1:9/" + QByteArray::number(n) + ".ts\n");
            }
            f.close();
        }
        SourceManager *sources = m_root->sourceManager();
        // The source is switched first, because loadContent reads the one that is current.
        sources->switchSource(UserSource::create("Playlist", SourceType::m3uFile(path), QDateTime::currentDateTimeUtc()));
        test::await(sources->loadContent());

        QByteArray guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        // The ids "ch1" to "ch3" match the tvg-id values of the playlist; channels 4 to 20 stay
        // without a programme. Each of the three gets "Show n" and, straight after it, "Later n".
        for (int n = 1; n <= 3; ++n) {
            guide += "<channel id=\"ch" + QByteArray::number(n) + "\"><display-name>Channel " + QByteArray::number(n)
                + "</display-name></channel>\n";
            guide += "<programme start=\"" + stamp(start) + "\" stop=\"" + stamp(start.addSecs(3600)) + "\" channel=\"ch"
                + QByteArray::number(n) + "\"><title>Show " + QByteArray::number(n) + "</title></programme>\n";
            guide += "<programme start=\"" + stamp(start.addSecs(3600)) + "\" stop=\"" + stamp(start.addSecs(7200))
                + "\" channel=\"ch" + QByteArray::number(n) + "\"><title>Later " + QByteArray::number(n)
                + "</title></programme>\n";
        }
        guide += "</tv>\n";
        if (!m_server.listen())
            qFatal("fixture server did not start");
        // The route must exist before loadEPG asks for it on the next line.
        m_server.route(QStringLiteral("/xmltv.php"), test::Reply::text(guide, "application/xml"));
        test::await(m_root->epgService()->loadEPG(QStringLiteral("u"), QStringLiteral("p"), m_server.baseUrl(), true));
    }

    // The root goes first, since it uses the stores through plain pointers.
    void cleanupTestCase() { m_root.reset(); m_stores.reset(); }

private:
    // The clock is declared before the root and so outlives it, as the root keeps its address.
    test::FakeClock m_clock{kNow};
    test::FixtureServer m_server;
    std::unique_ptr<test::TempStores> m_stores;
    std::unique_ptr<AppRoot> m_root;
};

QUICK_TEST_MAIN_WITH_SETUP(live, Setup)
#include "tst_live_quick.moc"
