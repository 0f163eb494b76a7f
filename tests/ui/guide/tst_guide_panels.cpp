/*
 * Drives the guide's detail panel, screen model, catch-up sheet and a few free helpers directly,
 * without a window, at a clock fixed by hand. A test builds a FakeClock, passes it with the Zagreb
 * zone into a model, sets a channel or programme, and compares what the model then reports. Where
 * guide data is needed, a GuideServiceEnv supplies the service, and a RecordingPlayer collects the
 * plays that the models ask for. Functions ending in _data supply rows to the test of the same
 * name. Delayed behaviour needs the event loop, so those tests wait with QTRY macros, qWait or a
 * signal spy.
 */
#include "GuideTestEnv.h"
#include "ui/guide/CatchupSheetModel.h"
#include "ui/guide/EPGScreenModel.h"
#include "ui/guide/GuideGridModel.h"
#include "ui/guide/ProgramDetailModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

// The language manager is the one object kept between init and cleanup. Models receive it as a raw
// pointer, so they are locals of the test functions and are gone before cleanup destroys it.
class TstGuidePanels : public QObject
{
    Q_OBJECT

    std::unique_ptr<LanguageManager> m_lang;

private slots:
    // Qt Test runs this before each data row as well as each plain test, so a row that switches to
    // Croatian can't affect the next one.
    void init() { m_lang = language(QStringLiteral("en")); }
    void cleanup()
    {
        // The shared pointer is cleared before the manager is destroyed, so nothing can reach a
        // deleted object through it.
        LanguageManager::setShared(nullptr);
        m_lang.reset();
    }

    // --- Detail panel ------------------------------------------------------

    void status_data()
    {
        // Both offsets are relative to the fixed clock; negative values lie in the past. The rows
        // probe either side of a small tolerance around the programme's hours: one second outside
        // still counts as live, three seconds outside doesn't.
        QTest::addColumn<int>("startFromNow"); // seconds
        QTest::addColumn<int>("endFromNow");
        QTest::addColumn<bool>("catchup");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("watch");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("record");
        QTest::newRow("starts in 3 s") << 3 << 3603 << true << "upcoming" << false << false << true;
        QTest::newRow("starts in 1 s") << 1 << 3601 << true << "live" << true << false << true;
        // Within the tolerance after the end, live and archive overlap: the programme can be
        // watched live, played from the archive and recorded. Two seconds later, in the next row,
        // only the archive is left.
        QTest::newRow("ended 1 s ago, archive") << -3601 << -1 << true << "live" << true << true << true;
        QTest::newRow("ended 3 s ago, archive") << -3603 << -3 << true << "catchup" << false << true << false;
        QTest::newRow("ended, no archive") << -7200 << -3600 << false << "ended" << false << false << false;
    }
    void status()
    {
        QFETCH(int, startFromNow);
        QFETCH(int, endFromNow);
        QFETCH(bool, catchup);
        QFETCH(QString, role);
        QFETCH(bool, watch);
        QFETCH(bool, archive);
        QFETCH(bool, record);
        FakeClock clock(zg(2026, 3, 10, 12, 0).toUTC());
        // No player is passed, because this test reads the panel's state and never starts
        // playback.
        ProgramDetailModel panel(nullptr, GuideTime(&clock, zagreb()));
        const QDateTime now = clock.now();
        panel.open(program(now.addSecs(startFromNow), now.addSecs(endFromNow)), channel("A", {}, "News", catchup));
        QCOMPARE(panel.statusRole(), role);
        QCOMPARE(panel.statusKey(), QStringLiteral("epg.status_") + role);
        QCOMPARE(panel.isLive(), watch);
        QCOMPARE(panel.canCatchup(), archive);
        QCOMPARE(panel.canRecord(), record);
        // Both rows that expect live lie just outside the programme's own hours, one not yet begun
        // and one already over. Progress is 0 in both, so a programme that ended a second ago
        // doesn't read 100.
        if (watch)
            QCOMPARE(panel.percent(), 0);
    }

    void archiveDepth_data()
    {
        // An int column can't hold "no value", so -100 marks it and the test turns it into an
        // empty optional. Real negative depths use another number, -2.
        QTest::addColumn<int>("days"); // -100: absent
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<bool>("offered");
        const QDateTime now = zg(2026, 3, 10, 12);
        QTest::newRow("absent, yesterday") << -100 << now.addDays(-1) << true;
        QTest::newRow("absent, eight days ago") << -100 << now.addDays(-8) << false;
        // Without a stated depth the archive reaches back seven days, from noon on 10 March to
        // noon on 3 March. The limit itself is excluded: a start at 12:00:00 is refused and one at
        // 12:00:01 is offered.
        QTest::newRow("absent, exactly at the cut-off") << -100 << zg(2026, 3, 3, 12) << false;
        QTest::newRow("absent, just after the cut-off") << -100 << zg(2026, 3, 3, 12, 0, 1) << true;
        QTest::newRow("1, this morning") << 1 << zg(2026, 3, 10, 6) << true;
        QTest::newRow("1, two days ago") << 1 << now.addDays(-2) << false;
        // Zero means no archive, unlike an absent depth: even a programme from two hours ago is
        // refused. Negative depths behave the same way.
        QTest::newRow("0") << 0 << now.addSecs(-7200) << false;
        QTest::newRow("negative") << -2 << now.addSecs(-7200) << false;
    }
    void archiveDepth()
    {
        QFETCH(int, days);
        QFETCH(QDateTime, start);
        QFETCH(bool, offered);
        FakeClock clock(zg(2026, 3, 10, 12).toUTC());
        const Channel c = channel("A", {}, "News", true, days == -100 ? std::nullopt : std::optional<qint64>(days));
        // The programme lasts 30 minutes, so the one starting exactly at the cut-off ends after it
        // and is still refused. The start decides, not the end.
        const EPGProgram p = program(start, start.addSecs(1800));
        QCOMPARE(canWatchCatchup(p, c, GuideTime(&clock, zagreb())), offered);
    }

    void percent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("percent");
        // Fractions are rounded down, so 100 appears only once the programme is complete.
        QTest::newRow("0.999") << 0.999 << 99;
        QTest::newRow("1") << 1.0 << 100;
        // In binary floating point 0.29 * 100 comes out just below 29, so plain truncation would
        // give 28. The helper has to absorb that error without lifting 0.999 to 100.
        QTest::newRow("0.29") << 0.29 << 29;
        QTest::newRow("0") << 0.0 << 0;
    }
    void percent()
    {
        QFETCH(double, fraction);
        QFETCH(int, percent);
        QCOMPARE(wholePercent(fraction), percent);
    }

    void playActionsCloseOnlyTheirOwnPanel()
    {
        FakeClock clock(zg(2026, 3, 10, 12).toUTC());
        RecordingPlayer player;
        ProgramDetailModel panel(&player, GuideTime(&clock, zagreb()));
        // Playing closes the panel after this delay. It is kept short so that the 120 ms waits
        // below last well past it.
        panel.setCloseDelayMs(50);
        const Channel c = channel("A", {}, "News", true);
        const EPGProgram live = program(clock.now().addSecs(-60), clock.now().addSecs(600), "Live");
        const EPGProgram past = program(clock.now().addSecs(-7200), clock.now().addSecs(-3600), "Past");

        panel.open(live, c);
        panel.watchLive();
        // The loading flag is set at once and lasts until the delayed close, which is what makes
        // the second call below a no-op.
        QVERIFY(panel.isLoadingPlay());
        panel.watchLive(); // ignored while loading
        QCOMPARE(player.live.size(), 1);
        QTRY_VERIFY(!panel.isOpen());
        QVERIFY(!panel.isLoadingPlay());

        // A panel opened for another programme during the delay stays open.
        panel.open(past, c);
        panel.watchCatchup();
        QCOMPARE(player.catchups.size(), 1);
        QCOMPARE(player.catchups.first().second.title, QStringLiteral("Past"));
        // Opening again while a close is pending must cancel that close and clear the loading
        // flag. Otherwise the earlier catch-up play would shut this panel 50 ms later.
        panel.open(live, c);
        QTest::qWait(120);
        QVERIFY(panel.isOpen());
        QVERIFY(!panel.isLoadingPlay());

        // Closed by hand during the delay: stays closed.
        panel.watchLive();
        panel.close();
        QTest::qWait(120);
        QVERIFY(!panel.isOpen());
    }

    void recordHandsTheRequestToTheScheduleSheet()
    {
        FakeClock clock(zg(2026, 3, 10, 12).toUTC());
        GuideServiceEnv env(clock.now());
        env.load(xmltv({{"a.x", "A"}}, {{"a.x", "Film", zg(2026, 3, 10, 20), zg(2026, 3, 10, 21, 30)}}));
        EPGScreenModel::Deps deps;
        // The environment owns the service and is declared before the screen, so the screen is
        // destroyed first and its raw pointer stays valid.
        deps.epg = &env.service;
        deps.language = m_lang.get();
        deps.time = GuideTime(&clock, zagreb());
        EPGScreenModel screen(deps);
        screen.setScheduleDelayMs(40);
        const Channel c = channel("A", QStringLiteral("a.x"));
        screen.grid()->setChannels({c});
        // Row 0 must hold exactly one cell, so that index 0 in the openProgram call below can only
        // be the film.
        QCOMPARE(screen.grid()->cells(0, 0, 4800).size(), 1);
        screen.openProgram(0, 0);
        QVERIFY(screen.detail()->isOpen());
        QVERIFY(screen.detail()->canRecord());
        // The spy is attached before record() so that the delayed signal can't be missed. Nothing
        // runs the event loop until wait(), which makes the check that the sheet isn't shown yet
        // dependable.
        QSignalSpy requested(&screen, &EPGScreenModel::scheduleSheetRequested);
        screen.detail()->record();
        QVERIFY(!screen.detail()->isOpen());
        QVERIFY(!screen.showScheduleSheet()); // 0.25 s later, not at once
        QVERIFY(requested.wait(1000));
        QVERIFY(screen.showScheduleSheet());
        // The request is an optional, dereferenced only after the sheet is known to be showing.
        const auto &r = *screen.scheduleRequest();
        QCOMPARE(r.channel.id, c.id);
        QCOMPARE(r.programTitle, QStringLiteral("Film"));
        QCOMPARE(r.suggestedStart, zg(2026, 3, 10, 20).toUTC());
        // The duration is in seconds: 20:00 to 21:30 is 90 minutes, or 5400. The start is compared
        // in UTC.
        QCOMPARE(r.suggestedDuration, 5400.0);
    }

    // --- Top bar and day list ---------------------------------------------

    void dateLabel_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QDateTime>("selected");
        QTest::addColumn<QString>("label");
        QTest::newRow("now") << "en" << zg(2026, 3, 10, 12) << "Today";
        // Labels follow calendar days in Zagreb, not spans of 24 hours: this moment is only 12
        // hours and a minute before the clock's noon.
        QTest::newRow("23:59 yesterday") << "en" << zg(2026, 3, 9, 23, 59) << "Yesterday";
        // Midnight in Zagreb on 11 March is 23:00 UTC on 10 March, so comparing UTC dates would
        // wrongly give "Today".
        QTest::newRow("tomorrow 00:00") << "en" << zg(2026, 3, 11, 0) << "Tomorrow";
        QTest::newRow("two days ahead") << "en" << zg(2026, 3, 12, 12) << "Thu, 12 Mar";
        QTest::newRow("Croatian, three days back") << "hr" << zg(2026, 3, 7, 12) << QString::fromUtf8("sub, 7. ožu");
        QTest::newRow("Croatian, today") << "hr" << zg(2026, 3, 10, 1) << "Danas";
    }
    void dateLabel()
    {
        QFETCH(QString, lang);
        QFETCH(QDateTime, selected);
        QFETCH(QString, label);
        m_lang->setLanguage(lang);
        FakeClock clock(zg(2026, 3, 10, 12).toUTC());
        EPGScreenModel::Deps deps;
        deps.language = m_lang.get();
        deps.time = GuideTime(&clock, zagreb());
        EPGScreenModel screen(deps);
        screen.setSelectedDate(selected);
        QCOMPARE(screen.dateLabel(), label);
    }

    void nineDaysAndArrows()
    {
        FakeClock clock(zg(2026, 3, 10, 12, 15).toUTC());
        EPGScreenModel::Deps deps;
        deps.language = m_lang.get();
        deps.time = GuideTime(&clock, zagreb());
        EPGScreenModel screen(deps);
        // The list runs from newest to oldest: tomorrow, today, then seven days back, which makes
        // 11 March to 3 March. Each entry keeps the current time of day, hence 12:15 on the last
        // one.
        const auto days = screen.pickerDays();
        QCOMPARE(days.size(), 9);
        QCOMPARE(days.first().toMap().value("label").toString(), QStringLiteral("Tomorrow"));
        QCOMPARE(days.at(1).toMap().value("label").toString(), QStringLiteral("Today"));
        QVERIFY(days.at(1).toMap().value("selected").toBool());
        QCOMPARE(days.last().toMap().value("label").toString(), QStringLiteral("Tuesday, 3 March"));
        QCOMPARE(days.last().toMap().value("date").toDateTime(), zg(2026, 3, 3, 12, 15).toUTC());

        screen.setShowDatePicker(true);
        // Index 3 is 8 March, counting 11, 10, 9, 8. Picking a day also closes the picker.
        screen.pickDay(days.at(3).toMap().value("date").toDateTime());
        QVERIFY(!screen.showDatePicker());
        QCOMPARE(screen.dateLabel(), QStringLiteral("Sun, 8 Mar"));

        screen.jumpToNow();
        // Three steps forward from 10 March reach 13 March, past the newest entry, 11 March. The
        // arrows aren't limited to the days in the list.
        for (int i = 0; i < 3; ++i)
            screen.shiftDay(+1);
        bool anySelected = false;
        for (const auto &d : screen.pickerDays())
            anySelected |= d.toMap().value("selected").toBool();
        QVERIFY(!anySelected); // beyond the list: nothing highlighted
        screen.jumpToNow();
        QCOMPARE(screen.dateLabel(), QStringLiteral("Today"));

        // Across the change to summer time the wall-clock time is kept.
        clock.set(zg(2026, 3, 28, 12).toUTC());
        // Moving the clock leaves the selected date where it was, so the screen has to jump to the
        // new now before stepping.
        screen.jumpToNow();
        // Clocks go forward on 29 March, so noon to noon is 23 hours: 11:00 UTC becomes 10:00 UTC.
        // Adding 86400 seconds would land on 13:00.
        screen.shiftDay(+1);
        QCOMPARE(screen.selectedDate().toTimeZone(zagreb()).time(), QTime(12, 0));
    }

    void groupTitleAndFormats()
    {
        EPGScreenModel::Deps deps;
        deps.language = m_lang.get();
        EPGScreenModel screen(deps);
        // An empty group name gives the translated title for all channels, while the text "all"
        // set below is an ordinary name shown as it is.
        QCOMPARE(screen.groupTitle(), QStringLiteral("All Channels"));
        screen.setGroupName(QStringLiteral("all"));
        QCOMPARE(screen.groupTitle(), QStringLiteral("all"));
        QCOMPARE(screen.noDataText(), QStringLiteral("No guide data for all"));
        QCOMPARE(screen.bannerText(), QStringLiteral("Updating the guide… 0 channels shown"));
        // The same model must answer in the new language, so its texts can't be fixed when it is
        // built.
        m_lang->setLanguage(QStringLiteral("hr"));
        QCOMPARE(screen.noDataText(), QStringLiteral("Nema podataka vodiča za all"));
    }

    // --- Catch-up sheet ---------------------------------------------------------

    void tiles_data()
    {
        QTest::addColumn<qint64>("days"); // -100: absent
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QString>("caption");
        QTest::newRow("absent") << qint64(-100) << 7 << "7 days of archive";
        QTest::newRow("1") << qint64(1) << 1 << "1 days of archive";
        QTest::newRow("0") << qint64(0) << 0 << "0 days of archive";
        // The caption repeats the raw depth while the number of tiles is held between 0 and 365,
        // as this row and the next show.
        QTest::newRow("negative") << qint64(-3) << 0 << "-3 days of archive";
        QTest::newRow("huge") << qint64(1000000) << 365 << "1000000 days of archive";
    }
    void tiles()
    {
        QFETCH(qint64, days);
        QFETCH(int, tiles);
        QFETCH(QString, caption);
        FakeClock clock(zg(2026, 3, 10, 12).toUTC());
        CatchupSheetModel::Deps deps;
        deps.language = m_lang.get();
        deps.time = GuideTime(&clock, zagreb());
        CatchupSheetModel sheet(deps);
        sheet.setChannel(channel("A", {}, "News", true, days == -100 ? std::nullopt : std::optional<qint64>(days)));
        QCOMPARE(sheet.days()->rowCount(), tiles);
        QCOMPARE(sheet.daysText(), caption);
        // With no tiles the date list is empty, and first() and last() may not be called on an
        // empty list.
        if (tiles > 0) {
            const auto dates = sheet.availableDates();
            QCOMPARE(dates.first(), zg(2026, 3, 10, 0));
            // Tiles run backwards from today, so 365 of them end 364 days earlier, on 11 March
            // 2025. Dates are starts of Zagreb days, recomputed here because the range crosses
            // clock changes.
            QCOMPARE(dates.last(), zg(2026, 3, 10, 0).addDays(-(tiles - 1)).toTimeZone(zagreb()).date().startOfDay(zagreb()));
            QVERIFY(sheet.days()->data(sheet.days()->index(0), CatchupDayList::SelectedRole).toBool());
        }
    }

    void dayListsAndPlays()
    {
        FakeClock clock(zg(2026, 3, 10, 12).toUTC());
        GuideServiceEnv env(clock.now());
        const QString id = QStringLiteral("a.x");
        env.load(xmltv({{id, "A"}}, {
            {id, "crosses midnight", zg(2026, 3, 9, 23, 30), zg(2026, 3, 10, 1)},
            {id, "midnight", zg(2026, 3, 10, 0), zg(2026, 3, 10, 1), "desc"},
            {id, "same start b", zg(2026, 3, 10, 9), zg(2026, 3, 10, 10)},
            {id, "ended 1 s ago", zg(2026, 3, 10, 10), zg(2026, 3, 10, 11, 59, 59)},
            {id, "in 1 s", zg(2026, 3, 10, 12, 0, 1), zg(2026, 3, 10, 13)},
            {id, "in 3 s", zg(2026, 3, 10, 13, 0, 3), zg(2026, 3, 10, 14)},
            {id, "tomorrow midnight", zg(2026, 3, 11, 0), zg(2026, 3, 11, 1)},
        }));
        RecordingPlayer player;
        CatchupSheetModel::Deps deps;
        deps.epg = &env.service;
        deps.language = m_lang.get();
        deps.player = &player;
        deps.time = GuideTime(&clock, zagreb());
        CatchupSheetModel sheet(deps);
        sheet.setChannel(channel("ab", id, "News", true));
        QCOMPARE(sheet.initials(), QStringLiteral("AB"));
        // Reads the list afresh at each call, so the same helper serves after another day is
        // selected.
        auto titles = [&] {
            QStringList t;
            for (const auto &p : sheet.programs()->programs())
                t << p.title;
            return t;
        };
        // A programme belongs to the day it starts on, from midnight up to but not including the
        // next midnight. The one that began at 23:30 the evening before is left out although it
        // runs until 01:00.
        QCOMPARE(titles(), (QStringList{"midnight", "same start b", "ended 1 s ago", "in 1 s", "in 3 s"}));
        QCOMPARE(sheet.selectedDayTitle(), QStringLiteral("Today"));
        QCOMPARE(sheet.programCountText(), QStringLiteral("5 programmes"));
        auto status = [&](int row) {
            return sheet.programs()->data(sheet.programs()->index(row), CatchupProgramList::StatusRole).toString();
        };
        QCOMPARE(status(0), QStringLiteral("past"));
        QCOMPARE(status(2), QStringLiteral("live")); // ended 1 s ago
        QCOMPARE(status(3), QStringLiteral("live")); // starts in 1 s
        QCOMPARE(status(4), QStringLiteral("upcoming"));

        QSignalSpy dismissed(&sheet, &CatchupSheetModel::dismissed);
        // A row that is still upcoming can't be played: the call returns false and the sheet isn't
        // dismissed.
        QVERIFY(!sheet.playRow(4));
        QCOMPARE(dismissed.size(), 0);
        // The row's status reads "live" because it ended a second ago, yet playing it goes through
        // the catch-up path. Success also dismisses the sheet.
        QVERIFY(sheet.playRow(2));
        QCOMPARE(player.catchups.size(), 1);
        QCOMPARE(player.catchups.first().second.title, QStringLiteral("ended 1 s ago"));
        QCOMPARE(dismissed.size(), 1);
        sheet.playLive();
        QCOMPARE(player.live.size(), 1);

        sheet.selectDay(1);
        QCOMPARE(titles(), (QStringList{"crosses midnight"}));
        QCOMPARE(sheet.selectedDayTitle(), QStringLiteral("Yesterday"));
        QVERIFY(!sheet.days()->data(sheet.days()->index(0), CatchupDayList::SelectedRole).toBool());
        QVERIFY(sheet.days()->data(sheet.days()->index(1), CatchupDayList::SelectedRole).toBool());
        // Tile 3 is 7 March, for which the guide has nothing, so the list must empty instead of
        // keeping yesterday's programme.
        sheet.selectDay(3);
        QVERIFY(!sheet.hasPrograms());
    }

    void dateTexts_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("dayLabel");
        QTest::addColumn<QString>("month");
        QTest::newRow("en today") << "en" << 0 << "Today" << "Today" << "Mar";
        QTest::newRow("en older") << "en" << 2 << "Sunday, 8. March" << "Sun" << "Mar";
        QTest::newRow("hr yesterday") << "hr" << 1 << QString::fromUtf8("Jučer") << QString::fromUtf8("Jučer") << QString::fromUtf8("Ožu");
        // Croatian declines the month after a day number, so the title has "Ožujka" where the tile
        // uses the short form "Ožu".
        QTest::newRow("hr older") << "hr" << 2 << QString::fromUtf8("Nedjelja, 8. Ožujka") << "Ned" << QString::fromUtf8("Ožu");
        // Twelve days before 10 March is 26 February, which checks that the weekday and month come
        // from the tile's own date and not from today's.
        QTest::newRow("hr across months") << "hr" << 12 << QString::fromUtf8("Četvrtak, 26. Veljače") << QString::fromUtf8("Čet") << "Velj";
    }
    void dateTexts()
    {
        QFETCH(QString, lang);
        QFETCH(int, tile);
        QFETCH(QString, title);
        QFETCH(QString, dayLabel);
        QFETCH(QString, month);
        m_lang->setLanguage(lang);
        FakeClock clock(zg(2026, 3, 10, 12).toUTC());
        CatchupSheetModel::Deps deps;
        deps.language = m_lang.get();
        deps.time = GuideTime(&clock, zagreb());
        CatchupSheetModel sheet(deps);
        // A depth of 14 is needed for tile 12 to exist; the default of seven days would end at
        // tile 6.
        sheet.setChannel(channel("A", {}, "News", true, 14));
        sheet.selectDay(tile);
        QCOMPARE(sheet.selectedDayTitle(), title);
        const QModelIndex i = sheet.days()->index(tile);
        QCOMPARE(sheet.days()->data(i, CatchupDayList::DayLabelRole).toString(), dayLabel);
        QCOMPARE(sheet.days()->data(i, CatchupDayList::MonthLabelRole).toString(), month);
    }

    // While the guide loads, an empty day shows the loading view; the list
    // replaces it when the guide arrives.
    void loadingDay()
    {
        FakeClock clock(zg(2026, 3, 10, 12).toUTC());
        GuideServiceEnv env(clock.now());
        CatchupSheetModel::Deps deps;
        deps.epg = &env.service;
        deps.language = m_lang.get();
        deps.time = GuideTime(&clock, zagreb());
        CatchupSheetModel sheet(deps);
        sheet.setChannel(channel("A", QStringLiteral("a.x"), "News", true));
        // An empty day alone isn't loading: no guide request has started yet.
        QVERIFY(!sheet.isLoadingDate());
        Reply slow = Reply::text(xmltv({{"a.x", "A"}}, {{"a.x", "Morning", zg(2026, 3, 10, 8), zg(2026, 3, 10, 9)}}),
                                 "application/xml");
        // The reply is held back so that the loading state lasts long enough to be seen by the
        // check below.
        slow.delayMs = 300;
        env.server.route(QStringLiteral("/xmltv.php"), slow);
        auto task = env.service.loadEPG(QStringLiteral("u"), QStringLiteral("p"), env.server.baseUrl(), true);
        QTRY_VERIFY(sheet.isLoadingDate());
        test::await(std::move(task));
        // There is no retry here: once the load has finished, the sheet must already have left its
        // loading state and taken in the new programme.
        QVERIFY(!sheet.isLoadingDate());
        QCOMPARE(sheet.programs()->rowCount(), 1);
    }

    void sortIsStable()
    {
        const QDateTime t = zg(2026, 3, 10, 9);
        // "a" and "b" start together and "c" a minute later, though it comes first in the input.
        // Sorting must move "c" to the end and keep "a" before "b".
        QList<EPGProgram> list = {program(t.addSecs(60), t.addSecs(120), "c"), program(t, t.addSecs(60), "a"),
                                  program(t, t.addSecs(90), "b")};
        sortProgramsByStart(list);
        QCOMPARE(list.at(0).title, QStringLiteral("a"));
        QCOMPARE(list.at(1).title, QStringLiteral("b"));
        QCOMPARE(list.at(2).title, QStringLiteral("c"));
        QList<EPGProgram> empty;
        sortProgramsByStart(empty);
        QVERIFY(empty.isEmpty());
    }
};

// These models need no windows, so a main without a GUI application is enough. The .moc include
// below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstGuidePanels)
#include "tst_guide_panels.moc"
