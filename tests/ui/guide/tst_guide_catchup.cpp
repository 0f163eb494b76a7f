// Catch-up from the guide end to end: the panel's catch-up button and a past
// row of the catch-up sheet ask the loopback Xtream provider for the archive
// address, and real libVLC plays the MPEG-TS it serves there.
#include "GuideScreenEnv.h"
#include "app/LanguageManager.h"
#include "app/SettingsStore.h"
#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"
#include "support/MediaFixtures.h"
#include "ui/guide/CatchupSheetModel.h"
#include "ui/guide/GuideGridModel.h"
#include "ui/guide/ProgramDetailModel.h"

#include <QQuickItem>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

// One libVLC player serves the whole class, while every test builds its own provider, harness and
// window. The tests take the channel at index 2, because expectedPath() has that channel's stream
// number, 1002, written into it.
class TstGuideCatchup : public QObject
{
    Q_OBJECT

    MediaFixtures m_media;
    // Set once in initTestCase(). serveArchive() reads it for each provider, so it has to be
    // filled before the first test starts.
    QString m_ts;
    // Owned here. setShared() is handed only the raw pointer, so the shared pointer must be
    // cleared before this one is reset.
    std::unique_ptr<SharedVLCPlayer> m_vlc;

    // Serves the archive stream at every "/timeshift/..." address and keeps the paths asked for.
    void serveArchive(GuideProvider &provider, QStringList *paths)
    {
        // Made once and captured by value, so every archive request is answered with the same
        // stream.
        const Reply stream = Reply::file(m_ts, "video/mp2t");
        // The handler writes through the caller's pointer, so the list must live as long as the
        // server can still be asked for something.
        provider.server.setFallback([paths, stream](const RecordedRequest &r) {
            if (!r.path.startsWith(QLatin1String("/timeshift/")))
                return Reply::notFound();
            // Only archive addresses are kept. Other requests that end up here get "not found" and
            // leave no trace, so the size of the list is the number of archive requests.
            paths->append(r.path);
            return stream;
        });
    }

    // Builds the address from the programme alone, independently of the code under test. A
    // programme from 20:00 to 21:30 UTC with an offset of 2 gives 90 minutes and a start ending in
    // ":22-00".
    static QString expectedPath(const EPGProgram &p, int offsetHours)
    {
        // Whole minutes: 5400 s gives 90, and so does 5430 s.
        const qint64 minutes = p.start.secsTo(p.end) / 60;
        // The instant stays the same and only the wall clock moves, so the date can change too:
        // 23:30 UTC with an offset of 2 is written as 01-30 of the next day.
        const QString start = p.start.toOffsetFromUtc(offsetHours * 3600).toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
        return QStringLiteral("/timeshift/demo/secret/%1/%2/1002.ts").arg(minutes).arg(start);
    }

    // Presses an item the way a user would, so the item must be visible. A failed check returns
    // from this helper only, and the calling test goes on to its next check.
    static void click(QQuickWindow *window, QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        // mouseClick() wants a position in the window, so the centre is mapped from the item: a
        // 100 x 40 item gives (50, 20) before mapping.
        const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, c.toPoint());
    }

    // Leaves the shared player idle for the next test. The stop is polled because it need not take
    // effect at once, and the wait after it is longer than the 0.5 s in which a new start would be
    // ignored.
    void stopPlayback(AppRoot *root)
    {
        root->playerViewModel()->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!m_vlc->isPlaying(), 10000);
        QTest::qWait(600); // the controller ignores a start within 0.5 s of the last
    }

private slots:
    // A skip in here skips every test of the class. The order matters: the stream is made first,
    // then the player, and the player is shared before any test builds its harness.
    void initTestCase()
    {
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("ffmpeg is needed to make the archive stream");
        m_ts = m_media.colourBarsTs(QSize(320, 240), 20);
        QVERIFY(!m_ts.isEmpty());
        SharedVLCPlayer::Options options;
        // libVLC's dummy audio output lets the stream play on a machine without a sound device.
        options.extraArguments = {QStringLiteral("--aout=adummy")};
        m_vlc = std::make_unique<SharedVLCPlayer>(options);
        SharedVLCPlayer::setShared(m_vlc.get());
    }
    void cleanupTestCase()
    {
        // Cleared first, so that nobody can fetch a pointer to a player that is being destroyed.
        SharedVLCPlayer::setShared(nullptr);
        m_vlc.reset();
    }

    void fromTheDetailPanel()
    {
        GuideProvider provider(4);
        QStringList paths;
        serveArchive(provider, &paths);
        UiHarness h;
        // The checks below look at m_vlc, so playback has to go to the player inside the
        // application.
        h.stores().settings->setValue(QStringLiteral("playerMode"), QStringLiteral("Internal VLC"));
        // Two hours ahead of UTC. The expected address at the end uses the same number, which
        // shows that the setting reaches the request.
        h.stores().settings->setValue(QStringLiteral("catchupTimezoneOffset"), 2);
        connectSource(h, provider.source());
        QTRY_VERIFY_WITH_TIMEOUT(h.root()->epgService()->isReady(), 20000);
        QQuickWindow *window = h.show(guideViewQml(QStringLiteral("News")), QSize(1280, 800));
        EPGScreenModel *screen = screenOf(window);
        QTRY_COMPARE_WITH_TIMEOUT(screen->contentState(), QStringLiteral("grid"), 20000);

        // A programme that ended a while ago on the third channel.
        GuideGridModel *grid = screen->grid();
        // Row 2 is the third channel, the one expectedPath() is written for.
        const auto &cache = grid->rowCache(2);
        int index = -1;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // There is no break, so the last match wins: the programme that ended most recently, but
        // at least ten minutes ago. At 12:30 with programmes ending at 11:00, 12:00 and 13:00, the
        // one ending at 12:00 is taken.
        for (int i = 0; i < cache.programs.size(); ++i)
            if (cache.programs.at(i).end < now.addSecs(-600))
                index = i;
        if (index < 0)
            QSKIP("just after midnight there is no past programme today");
        // A copy, so the expected address does not depend on the row cache staying as it is while
        // the panel opens and playback starts.
        const EPGProgram program = cache.programs.at(index);
        screen->openProgram(2, index);
        QVERIFY(screen->detail()->isOpen());
        QVERIFY(screen->detail()->canCatchup());
        click(window, UiHarness::find<QQuickItem>(window, "epgWatchCatchup"));

        // The request comes some time after the click. Waiting for one entry also keeps first()
        // below from being called on an empty list.
        QTRY_COMPARE_WITH_TIMEOUT(paths.size(), 1, 10000);
        QCOMPARE(paths.first(), expectedPath(program, 2));
        // A right address is not enough: this passes only once libVLC has really started on the
        // served stream.
        QTRY_VERIFY_WITH_TIMEOUT(m_vlc->isPlaying(), 15000);
        QCOMPARE(m_vlc->streamType(), SharedVLCPlayer::StreamType::catchup);
        QVERIFY(h.root()->playerViewModel()->isPlayingCatchup());
        QTRY_VERIFY(!screen->detail()->isOpen()); // closed 0.3 s after the press
        // The player outlives the test, so it is stopped while this test's server and window still
        // exist.
        stopPlayback(h.root());
        delete window;
    }

    void fromTheCatchupSheet()
    {
        GuideProvider provider(4);
        QStringList paths;
        serveArchive(provider, &paths);
        UiHarness h;
        h.stores().settings->setValue(QStringLiteral("playerMode"), QStringLiteral("Internal VLC"));
        connectSource(h, provider.source());
        QTRY_VERIFY_WITH_TIMEOUT(h.root()->epgService()->isReady(), 20000);
        // No time zone offset is set in this test, so the address is expected in plain UTC, with
        // an offset of 0.
        const Channel channel = h.root()->sourceManager()->channels().at(2);
        QVERIFY(channel.catchupSupported);
        const QByteArray qml = "import QtQuick\nimport Kalvane\nCatchupDetailSheet { channelId: \""
            + channel.id.toString(QUuid::WithoutBraces).toUtf8() + "\" }\n";
        QQuickWindow *window = h.show(qml, QSize(700, 600));
        auto *sheetItem = UiHarness::find<QQuickItem>(window, "catchupDetailSheet");
        QVERIFY(sheetItem);
        auto *sheet = sheetItem->property("model").value<CatchupSheetModel *>();
        QVERIFY(sheet);
        // The item is held as a QQuickItem, which has no dismissed() of its own, so the signal has
        // to be named by its string.
        QSignalSpy dismissed(sheetItem, SIGNAL(dismissed()));
        QCOMPARE(sheet->channelName(), channel.name);
        QCOMPARE(sheet->days()->rowCount(), 3);
        // Yesterday's tile, then its first programme (00:00 yesterday).
        sheet->selectDay(1);
        // The programmes of the chosen day may arrive later than the choice, and first() below
        // needs a list that is not empty.
        QTRY_VERIFY(sheet->hasPrograms());
        // Yesterday's first programme is past at any hour, so this test needs no skip just after
        // midnight as the panel's test does.
        const EPGProgram program = sheet->programs()->programs().first();
        auto *list = UiHarness::find<QQuickItem>(window, "catchupProgramList");
        QVERIFY(list);
        QQuickItem *row = nullptr;
        // The list may create its rows late. The assignment is inside the polled expression, so
        // each try searches again and the last one leaves the row found in the pointer.
        QTRY_VERIFY((row = UiHarness::findItem(list, QStringLiteral("catchupProgramRow"))) != nullptr);
        click(window, row);

        QTRY_COMPARE_WITH_TIMEOUT(paths.size(), 1, 10000);
        QCOMPARE(paths.first(), expectedPath(program, 0));
        // Playing a programme must close the sheet, and do so exactly once.
        QCOMPARE(dismissed.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_vlc->isPlaying(), 15000);
        QCOMPARE(m_vlc->streamType(), SharedVLCPlayer::StreamType::catchup);
        stopPlayback(h.root());
        delete window;
    }

    // Each day tile holds its three lines with room around them, in English
    // ("Yesterday" is the widest) and in Croatian, in the sheet as the
    // smallest main window shows it.
    void dayTilesGiveTheirTextsRoom_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("hr") << QStringLiteral("hr");
    }

    void dayTilesGiveTheirTextsRoom()
    {
        QFETCH(QString, language);
        GuideProvider provider(4);
        QStringList paths;
        serveArchive(provider, &paths);
        UiHarness h;
        // The language is shared by the whole process, so it is put back to English before the
        // test's last check.
        LanguageManager::shared()->setLanguage(language);
        connectSource(h, provider.source());
        QTRY_VERIFY_WITH_TIMEOUT(h.root()->epgService()->isReady(), 20000);
        const Channel channel = h.root()->sourceManager()->channels().at(2);
        const QByteArray qml = "import QtQuick\nimport Kalvane\nCatchupDetailSheet { channelId: \""
            + channel.id.toString(QUuid::WithoutBraces).toUtf8() + "\" }\n";
        // A 1024 x 640 window leaves the sheet 560 high.
        QQuickWindow *window = h.show(qml, QSize(700, 560));
        auto *strip = UiHarness::find<QQuickItem>(window, "catchupDayStrip");
        QVERIFY(strip);
        QTRY_COMPARE(strip->property("count").toInt(), 3);
        // The tiles exist by now. The pause gives their layout time to settle before positions are
        // measured.
        QTest::qWait(100);
        UiHarness::save(UiHarness::grab(window), QStringLiteral("catchup-tiles-") + language);
        // Faults are collected rather than checked one by one, so a single run reports every tile
        // and line that is too tight.
        QStringList faults;
        for (int i = 0; i < 3; ++i) {
            QQuickItem *tile = nullptr;
            // The view's method is called by name through the meta-object. It gives null for an
            // index that has no tile at the moment, hence the check.
            QMetaObject::invokeMethod(strip, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, i));
            QVERIFY(tile);
            const QRectF box(0, 0, tile->width(), tile->height());
            // Grows to enclose the tile's texts. Uniting with an empty rectangle gives the other
            // one, so the first line sets it.
            QRectF ink;
            const QList<QQuickItem *> column = tile->childItems();
            for (QQuickItem *part : column)
                for (QQuickItem *line : part->childItems()) {
                    // Items without a text property give an empty string here and are passed over,
                    // so only real lines of text are measured.
                    const QString text = line->property("text").toString();
                    if (text.isEmpty())
                        continue;
                    const qreal w = line->property("contentWidth").toReal();
                    const qreal hgt = line->property("contentHeight").toReal();
                    // The text is taken to be centred in its item: 60 wide text in a 100 wide item
                    // starts at 20. The result is in the tile's coordinates, where it can be
                    // compared with the box.
                    const QRectF r = line->mapRectToItem(tile, QRectF((line->width() - w) / 2, 0, w, hgt));
                    ink = ink.united(r);
                    if (r.left() - box.left() < 6 || box.right() - r.right() < 6)
                        faults << QStringLiteral("tile %1: \"%2\" spans %3..%4 of %5")
                                      .arg(i).arg(text).arg(r.left()).arg(r.right()).arg(box.width());
                }
            // A tile in which no text was found fails here too, since an empty rectangle has its
            // top at 0, less than 4 from the tile's edge.
            if (ink.top() - box.top() < 4 || box.bottom() - ink.bottom() < 4)
                faults << QStringLiteral("tile %1: lines span %2..%3 of %4 high")
                              .arg(i).arg(ink.top()).arg(ink.bottom()).arg(box.height());
            // The strip shows the whole tile, ring and all.
            const QRectF inStrip = tile->mapRectToItem(strip, box);
            if (inStrip.top() < 3 || inStrip.bottom() > strip->height() - 3)
                faults << QStringLiteral("tile %1 at %2..%3 in a strip %4 high")
                              .arg(i).arg(inStrip.top()).arg(inStrip.bottom()).arg(strip->height());
        }
        // Language and window are dealt with before the verdict, because a failing QVERIFY2
        // returns at once and would leave both behind for the next test.
        LanguageManager::shared()->setLanguage(QStringLiteral("en"));
        delete window;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The sheet without a mouse: it opens with the keyboard in the programme
    // list; Tab goes round Live, close, the day strip and the list, each with
    // the ring; Right picks the next day, Down and Return play a programme.
    void catchupSheetByKeys()
    {
        GuideProvider provider(4);
        QStringList paths;
        serveArchive(provider, &paths);
        UiHarness h;
        h.stores().settings->setValue(QStringLiteral("playerMode"), QStringLiteral("Internal VLC"));
        connectSource(h, provider.source());
        QTRY_VERIFY_WITH_TIMEOUT(h.root()->epgService()->isReady(), 20000);
        const Channel channel = h.root()->sourceManager()->channels().at(2);
        const QByteArray qml = "import QtQuick\nimport Kalvane\nCatchupDetailSheet { channelId: \""
            + channel.id.toString(QUuid::WithoutBraces).toUtf8() + "\" }\n";
        QQuickWindow *window = h.show(qml, QSize(700, 600));
        auto *sheetItem = UiHarness::find<QQuickItem>(window, "catchupDetailSheet");
        auto *sheet = sheetItem->property("model").value<CatchupSheetModel *>();
        QSignalSpy dismissed(sheetItem, SIGNAL(dismissed()));
        QTRY_VERIFY(sheet->hasPrograms());
        auto *list = UiHarness::find<QQuickItem>(window, "catchupProgramList");
        auto *strip = UiHarness::find<QQuickItem>(window, "catchupDayStrip");
        auto *live = UiHarness::find<QQuickItem>(window, "catchupLiveButton");
        auto *close = UiHarness::find<QQuickItem>(window, "catchupClose");
        QVERIFY(list && strip && live && close);
        // Key presses and active focus need an active window, so nothing is typed before the
        // window has become active and the list has taken the focus.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(list->hasActiveFocus());
        auto ringOn = [](QQuickItem *item) {
            QQuickItem *ring = UiHarness::findItem(item, QStringLiteral("focusRing"));
            return ring && ring->isVisible();
        };

        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(live->hasActiveFocus());
        QVERIFY(ringOn(live));
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(close->hasActiveFocus());
        QVERIFY(ringOn(close));
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(strip->hasActiveFocus());
        // Today is chosen; Right goes to yesterday.
        QSignalSpy day(sheet, &CatchupSheetModel::selectedDateChanged);
        // Taken from the sheet rather than from the clock, so the later dates are compared with
        // the day the sheet opened on.
        const QDateTime today = sheet->selectedDate();
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(day.size(), 1);
        QCOMPARE(sheet->selectedDate().date(), today.date().addDays(-1));
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(sheet->selectedDate().date(), today.date());
        // End goes to the last of the three tiles, two days before today. Home and then Right come
        // back to yesterday from there.
        QTest::keyClick(window, Qt::Key_End);
        QCOMPARE(sheet->selectedDate().date(), today.date().addDays(-2));
        QTest::keyClick(window, Qt::Key_Home);
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_VERIFY(sheet->hasPrograms());
        // The chosen day's tile shows the ring.
        QQuickItem *tile = nullptr;
        // Index 1 is yesterday, the day the Home and Right presses above have chosen.
        QMetaObject::invokeMethod(strip, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 1));
        QVERIFY(tile && tile->property("isSelected").toBool());
        QVERIFY(ringOn(tile));
        QTest::keyClick(window, Qt::Key_Backtab);
        QVERIFY(close->hasActiveFocus());
        // Two presses: the first goes from close to the day strip, the second from the strip to
        // the list.
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(list->hasActiveFocus());

        // Yesterday's second programme: past, so it plays from the archive.
        QTest::keyClick(window, Qt::Key_Home);
        // Home has put the current row at 0 wherever it was before, so Down lands on 1, and
        // programs().at(1) is the programme Return will play.
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        QQuickItem *current = list->property("currentItem").value<QQuickItem *>();
        QVERIFY(current && ringOn(current));
        const EPGProgram program = sheet->programs()->programs().at(1);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(paths.size(), 1, 10000);
        QCOMPARE(paths.first(), expectedPath(program, 0));
        QCOMPARE(dismissed.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_vlc->isPlaying(), 15000);
        stopPlayback(h.root());
        delete window;
    }
};

QTEST_MAIN(TstGuideCatchup)
#include "tst_guide_catchup.moc"
