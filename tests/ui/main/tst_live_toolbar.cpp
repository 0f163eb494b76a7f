/*
 * Runs a LiveTVToolbarModel against a MainRig and a loopback server, and checks when the TV guide
 * opens, what is requested and what the toolbar reports meanwhile. Asking for the guide either
 * opens it or raises an alert; confirming drops the alert, loads the guide where the source is
 * Xtream, and opens it on the main window. The server's answer is delayed in several tests so that
 * something can change mid-load: the toolbar goes, the window goes, or the user leaves Live. A
 * route must be set before the load that uses it.
 */
#include "MainFixtures.h"

#include "providers/xmltv/GuideFixtures.h"
#include "ui/main/LiveTVToolbarModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Programmes are placed from 3600 s before the current time, so the guide does not grow stale as
// one with fixed dates would.
QByteArray smallGuide()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return xmltv({{QStringLiteral("ch1"), QStringLiteral("BBC One"), hours(QStringLiteral("News"), now.addSecs(-3600), 3)}});
}

} // namespace

class LiveToolbarTest : public QObject
{
    Q_OBJECT
private slots:
    void readyGuideOpensAtOnce();
    void xtreamLoadsThenOpens();
    void otherKindsLoadNothing();
    void noSourceLoadsNothing();
    void toolbarGoneMidLoad();
    void mainWindowGoneMidLoad();
    void lateLoadLeavesOtherTabs();
    void layoutPicker();
    void searchAndClear();
};

void LiveToolbarTest::readyGuideOpensAtOnce()
{
    MainRig rig;
    rig.xtream.server.route(QStringLiteral("/xmltv.php"), Reply::text(smallGuide(), "application/xml"));
    // The toolbar is built after this load has ended, so it has to read readiness from the guide's
    // present state; no change signal will reach it.
    await(rig.epg->loadEPG(QStringLiteral("demo"), QStringLiteral("secret"), rig.xtream.baseUrl()));
    QVERIFY(rig.epg->isReady());
    rig.navigation.setSelectedCategory(rig.categoryId(QStringLiteral("News")));
    LiveTVToolbarModel toolbar(rig.main.get());
    QVERIFY(toolbar.epgReady());
    QCOMPARE(toolbar.guideHelpText(), QStringLiteral("Open the TV guide for News"));
    toolbar.openGuideOrAsk();
    QVERIFY(rig.main->showEPG());
    QVERIFY(!toolbar.showEPGAlert());
}

void LiveToolbarTest::xtreamLoadsThenOpens()
{
    MainRig rig;
    Reply guide = Reply::text(smallGuide(), "application/xml");
    // The delay holds the answer back, which keeps the loading state open for the checks that
    // follow the call.
    guide.delayMs = 300;
    rig.xtream.server.route(QStringLiteral("/xmltv.php"), guide);
    LiveTVToolbarModel toolbar(rig.main.get());
    QCOMPARE(toolbar.guideHelpText(), QStringLiteral("TV guide not loaded"));
    toolbar.openGuideOrAsk();
    QVERIFY(toolbar.showEPGAlert());
    QVERIFY(!rig.main->showEPG());
    toolbar.loadGuideAndOpen();
    QVERIFY(!toolbar.showEPGAlert());
    // The spinner shows until the load returns; then the guide opens.
    QVERIFY(toolbar.isLoadingEPG());
    QVERIFY(!rig.main->showEPG());
    // Waiting runs the event loop. The next two checks do not wait, so the guide must already be
    // open and ready when the loading flag drops.
    QTRY_VERIFY_WITH_TIMEOUT(!toolbar.isLoadingEPG(), 5000);
    QVERIFY(rig.main->showEPG());
    QVERIFY(rig.epg->isReady());
    const auto requests = rig.xtream.server.requestsTo(QStringLiteral("/xmltv.php"));
    // One request in total: asking sent none, and confirming sent a single one.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().queryValue(QStringLiteral("username")), QStringLiteral("demo"));
}

void LiveToolbarTest::otherKindsLoadNothing()
{
    // The rig starts without its Xtream source here, and the playlist below becomes the current
    // one.
    MainRig rig(false);
    FixtureServer playlist;
    QVERIFY(playlist.listen());
    playlist.route(QStringLiteral("/list.m3u"), Reply::text("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/1.ts\n"));
    rig.sources->switchSource(UserSource::create(QStringLiteral("P"), SourceType::m3u(playlist.baseUrl() + "/list.m3u"),
                                                 QDateTime::currentDateTimeUtc()));
    LiveTVToolbarModel toolbar(rig.main.get());
    QSignalSpy loading(&toolbar, &LiveTVToolbarModel::isLoadingEPGChanged);
    toolbar.openGuideOrAsk();
    toolbar.loadGuideAndOpen();
    QTRY_VERIFY(rig.main->showEPG());
    QVERIFY(!toolbar.isLoadingEPG());
    // The flag went on and off again, two changes, though nothing was fetched; the guide opens all
    // the same.
    QCOMPARE(loading.count(), 2);
    QVERIFY(!rig.epg->isReady());
    QCOMPARE(rig.xtream.server.requestsTo(QStringLiteral("/xmltv.php")).size(), 0);
    QCOMPARE(playlist.requestsTo(QStringLiteral("/xmltv.php")).size(), 0);
}

void LiveToolbarTest::noSourceLoadsNothing()
{
    MainRig rig(false);
    LiveTVToolbarModel toolbar(rig.main.get());
    toolbar.setShowEPGAlert(true);
    toolbar.loadGuideAndOpen();
    QVERIFY(!toolbar.showEPGAlert());
    QVERIFY(!toolbar.isLoadingEPG());
    // A check that something does not happen needs time to pass: an opening still queued would run
    // within these 50 ms.
    QTest::qWait(50);
    QVERIFY(!rig.main->showEPG());
}

void LiveToolbarTest::toolbarGoneMidLoad()
{
    MainRig rig;
    Reply guide = Reply::text(smallGuide(), "application/xml");
    guide.delayMs = 200;
    rig.xtream.server.route(QStringLiteral("/xmltv.php"), guide);
    // Held by pointer so that it can be destroyed while its request is still open.
    auto toolbar = std::make_unique<LiveTVToolbarModel>(rig.main.get());
    toolbar->loadGuideAndOpen();
    QVERIFY(toolbar->isLoadingEPG());
    toolbar.reset();
    // The late result still opens the guide of the window it came from.
    QTRY_VERIFY_WITH_TIMEOUT(rig.main->showEPG(), 5000);
}

void LiveToolbarTest::mainWindowGoneMidLoad()
{
    MainRig rig;
    Reply guide = Reply::text(smallGuide(), "application/xml");
    guide.delayMs = 200;
    rig.xtream.server.route(QStringLiteral("/xmltv.php"), guide);
    LiveTVToolbarModel toolbar(rig.main.get());
    toolbar.loadGuideAndOpen();
    // The toolbar outlives the window it was given. It must still end its loading state, and the
    // guide data, held outside the window, still arrives.
    rig.main.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!toolbar.isLoadingEPG(), 5000);
    QVERIFY(rig.epg->isReady());
}

// The user moved on to movies while the guide loaded: it does not open, and
// going back to Live shows the channels.
void LiveToolbarTest::lateLoadLeavesOtherTabs()
{
    MainRig rig;
    Reply guide = Reply::text(smallGuide(), "application/xml");
    guide.delayMs = 300;
    rig.xtream.server.route(QStringLiteral("/xmltv.php"), guide);
    LiveTVToolbarModel toolbar(rig.main.get());
    toolbar.loadGuideAndOpen();
    QVERIFY(toolbar.isLoadingEPG());
    rig.navigation.setSelectedTab(ContentTab::Movies);
    QTRY_VERIFY_WITH_TIMEOUT(!toolbar.isLoadingEPG(), 5000);
    QVERIFY(rig.epg->isReady());
    QVERIFY(!rig.main->showEPG());
    QCOMPARE(rig.content()->screen(), ContentAreaModel::Browser);
    // The opening was dropped, not put off: returning to Live does not bring the guide up.
    rig.navigation.setSelectedTab(ContentTab::Live);
    QCOMPARE(rig.content()->screen(), ContentAreaModel::Browser);
}

void LiveToolbarTest::layoutPicker()
{
    MainRig rig;
    LiveTVToolbarModel toolbar(rig.main.get());
    QCOMPARE(toolbar.channelViewMode(), QStringLiteral("tower"));
    QSignalSpy layouts(rig.content(), &ContentAreaModel::layoutChanged);
    toolbar.selectLayout(QStringLiteral("grid"));
    QCOMPARE(rig.stores.settings->stringValue("channelViewMode"), std::optional<QString>("grid"));
    QCOMPARE(rig.content()->channelLayout(), QStringLiteral("grid"));
    // The identity joins tab, category and layout, so a change in any of the three gives a new
    // text.
    QCOMPARE(rig.content()->channelLayoutIdentity(), QStringLiteral("Live_all_grid"));
    QCOMPARE(layouts.count(), 1);
    toolbar.selectLayout(QStringLiteral("Grid"));
    // A name in another case does not disturb the choice: the mode still reads grid and does not
    // fall back to the tower.
    QCOMPARE(toolbar.channelViewMode(), QStringLiteral("grid"));

    // An old or mistyped stored text shows the tower as current; any button replaces it.
    rig.stores.settings->setValue(QStringLiteral("channelViewMode"), QStringLiteral("Shelf"));
    QCOMPARE(toolbar.channelViewMode(), QStringLiteral("tower"));
    // The identity carries the stored text as it is, while the picker shows its fallback.
    QCOMPARE(rig.content()->channelLayoutIdentity(), QStringLiteral("Live_all_Shelf"));
    // The picker already reads tower here, so skipping the write when the shown mode is unchanged
    // would leave "Shelf" in the settings.
    toolbar.selectLayout(QStringLiteral("tower"));
    QCOMPARE(rig.stores.settings->stringValue("channelViewMode"), std::optional<QString>("tower"));
}

void LiveToolbarTest::searchAndClear()
{
    MainRig rig;
    LiveTVToolbarModel toolbar(rig.main.get());
    QSignalSpy texts(&toolbar, &LiveTVToolbarModel::searchTextChanged);
    toolbar.setSearchText(QStringLiteral("zz"));
    QCOMPARE(rig.main->channelSearch(), QStringLiteral("zz"));
    QCOMPARE(rig.content()->screen(), ContentAreaModel::SearchEmpty);
    toolbar.clearSearch();
    QCOMPARE(rig.main->channelSearch(), QString());
    QCOMPARE(rig.content()->screen(), ContentAreaModel::Browser);
    // One signal for setting the text and one for clearing it.
    QCOMPARE(texts.count(), 2);
}

// The class with Q_OBJECT sits in a .cpp file, so moc's output has to be included after it.
QTEST_MAIN(LiveToolbarTest)
#include "tst_live_toolbar.moc"
