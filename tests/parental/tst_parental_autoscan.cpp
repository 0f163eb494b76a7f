/*
 * Loads a playlist from a local web server through a real SourceManager and checks which live
 * groups the parental manager then blocks by itself. The path runs from the loaded categories to a
 * scan of their names, and from there into the saved set of blocked groups. One test has a PIN set
 * before loading, the other switches the controls on after it. The scan runs some time after its
 * trigger, so the results are polled for and not read at once.
 */
#include "ParentalFixtures.h"

#include "app/NotificationCenter.h"
#include "model/UserSource.h"
#include "sources/SourceManager.h"
#include "support/FixtureServer.h"

#include <QNetworkAccessManager>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// One channel per group.
QByteArray makePlaylist()
{
    // Three groups should be caught: "XXX Gold", "Cine 18+" and "Filmovi za odrasle". "Eurosport
    // 2018" ends in 18 and "Sussex Live" contains "sex", so a plain search for parts of words
    // would block too much.
    const QStringList groups = {"News", "XXX Gold", "Eurosport 2018", "Cine 18+", "Sussex Live", "Filmovi za odrasle"};
    QByteArray out = "#EXTM3U\n";
    int n = 0;
    for (const QString &g : groups) {
        out += "#EXTINF:-1 group-title=\"" + g.toUtf8() + "\",Channel " + QByteArray::number(++n) + "\n";
        out += "http:" + QByteArray("/") + "/stream.example/" + QByteArray::number(n) + ".ts\n";
    }
    return out;
}

const QByteArray playlist = makePlaylist();

} // namespace

class TestParentalAutoScan : public QObject
{
    Q_OBJECT
private slots:
    void adultGroupsBlockedAfterLoad();
    void scanRunsWhenSwitchedOn();
};

void TestParentalAutoScan::adultGroupsBlockedAfterLoad()
{
    FixtureServer web;
    QVERIFY(web.listen());
    web.route("/list.m3u", Reply::text(playlist, "audio/x-mpegurl"));

    ParentalRig rig;
    QNetworkAccessManager network;
    SourceManager sources(rig.stores.settings.get(), &rig.stores.secrets, &network, &rig.clock);
    // Must come before start(), where the manager receives the pointer.
    rig.sources = &sources;
    auto *m = rig.start();
    QVERIFY(rig.setup("1234"));

    int posts = 0;
    // The notification centre outlives this test and the lambda refers to a local counter. Tying
    // the connection to this object, which is destroyed before the counter, ends it in time.
    QObject context;
    connect(NotificationCenter::instance(), &NotificationCenter::posted, &context, [&](const QString &name) {
        if (name == QLatin1String("categoriesDidLoad"))
            ++posts;
    });
    sources.switchSource(UserSource::create("P", SourceType::m3u(web.baseUrl() + "/list.m3u"), rig.clock.now()));
    await(sources.loadContent());
    QVERIFY(posts >= 1);
    // The set must match exactly, so a harmless group blocked by mistake fails as well as an adult
    // one missed.
    QTRY_COMPARE(m->blockedLiveCategories(),
                 (QSet<QString>{"XXX Gold", "Cine 18+", "Filmovi za odrasle"}));
    QVERIFY(m->isLiveCategoryBlocked("XXX Gold"));
    QVERIFY(!m->isLiveCategoryBlocked("Eurosport 2018"));
    QVERIFY(!m->isLiveCategoryBlocked("News"));

    // Saved, and detection off later unblocks nothing the scan added.
    m->setAutoDetectAdultContent(false);
    m = rig.restart();
    // Detection is off in the restarted manager, so the three groups can only come from the saved
    // set.
    QCOMPARE(m->blockedLiveCategories().size(), 3);
}

void TestParentalAutoScan::scanRunsWhenSwitchedOn()
{
    FixtureServer web;
    QVERIFY(web.listen());
    web.route("/list.m3u", Reply::text(playlist, "audio/x-mpegurl"));

    ParentalRig rig;
    QNetworkAccessManager network;
    SourceManager sources(rig.stores.settings.get(), &rig.stores.secrets, &network, &rig.clock);
    rig.sources = &sources;
    auto *m = rig.start();
    sources.switchSource(UserSource::create("P", SourceType::m3u(web.baseUrl() + "/list.m3u"), rig.clock.now()));
    await(sources.loadContent());
    // Gives the event loop time to run a scan the load might have queued; without it the empty set
    // below would prove little.
    QTest::qWait(20);
    // Off: the load added nothing.
    QVERIFY(m->blockedLiveCategories().isEmpty());
    // Switching on scans once the change has gone through.
    m->setEnabled(true);
    // Still empty right after the call: the scan isn't run inside setEnabled().
    QVERIFY(m->blockedLiveCategories().isEmpty());
    QTRY_COMPARE(m->blockedLiveCategories().size(), 3);
    // The scan does not need a PIN, but the blocking questions do.
    QVERIFY(!m->isPINSet());
    // The group is in the set by now, but without a PIN there would be no way to unlock it, so the
    // question is answered with no.
    QVERIFY(!m->isLiveCategoryBlocked("XXX Gold"));
}

QTEST_GUILESS_MAIN(TestParentalAutoScan)
#include "tst_parental_autoscan.moc"
