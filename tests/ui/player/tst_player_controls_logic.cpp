// The rules of the player controls that need no player: symbols, the volume
// slider, time texts, clamps, the speed list, the key table, the subtitle
// button's look and which drops load.
#include "ui/player/PlayerControlsLogic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace kalvane;
using namespace kalvane::controls;

// Checks free functions that turn plain values into what the player controls show or do, mostly as
// tables. Each _data slot fills the rows, and the slot of the same name fetches them and compares
// one result per row; rows sit on both sides of a limit where the answer changes. The slots share
// no state and can run in any order. Only the drop test touches the disk, in a temporary folder of
// its own.
class TestPlayerControlsLogic : public QObject
{
    Q_OBJECT

private slots:
    // Mute wins over the level, and 0 gives the same crossed-out symbol without mute. The other
    // rows pin the steps: 1 to 32 is one wave, 33 to 65 two, 66 and above three, including levels
    // over 100.
    void volumeSymbols_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("muted at 80") << 80 << true << "speaker.slash.fill";
        QTest::newRow("0, not muted") << 0 << false << "speaker.slash.fill";
        QTest::newRow("1") << 1 << false << "speaker.wave.1.fill";
        QTest::newRow("32") << 32 << false << "speaker.wave.1.fill";
        QTest::newRow("33") << 33 << false << "speaker.wave.2.fill";
        QTest::newRow("65") << 65 << false << "speaker.wave.2.fill";
        QTest::newRow("66") << 66 << false << "speaker.wave.3.fill";
        QTest::newRow("150") << 150 << false << "speaker.wave.3.fill";
    }
    void volumeSymbols()
    {
        QFETCH(int, volume);
        QFETCH(bool, muted);
        QFETCH(QString, symbol);
        QCOMPARE(volumeSymbol(volume, muted), symbol);
    }

    // The position is scaled by 100 and cut, not rounded: 0.999 becomes 99.9 and then 99, so 100
    // is reached only at the right end.
    void volumeSlider_data()
    {
        QTest::addColumn<double>("slider");
        QTest::addColumn<int>("volume");
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("0.5") << 0.5 << 50;
        QTest::newRow("0.999 truncates") << 0.999 << 99;
        QTest::newRow("1") << 1.0 << 100;
        QTest::newRow("0.8") << 0.8 << 80;
    }
    void volumeSlider()
    {
        QFETCH(double, slider);
        QFETCH(int, volume);
        QCOMPARE(volumeFromSlider(slider), volume);
    }

    void knobPosition()
    {
        // Compared as float, so that the last digits of the double do not matter.
        QCOMPARE(float(volumeSliderValue(80)), 0.8f);
        QCOMPARE(volumeSliderValue(0), 0.0); // muted: the knob at the left end
        QCOMPARE(volumeSliderValue(150), 1.0); // above 100: at the right end
        // A mute round trip through the mapping lands where it started.
        QCOMPARE(volumeFromSlider(volumeSliderValue(80)), 80);
    }

    // The fraction times the length in milliseconds is cut to whole seconds, then written as M:SS,
    // or as H:MM:SS from one hour on. A length of 0 gives "0:00" whatever the fraction is.
    void timeStrings_data()
    {
        QTest::addColumn<float>("fraction");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("no length") << 0.5f << 0 << "0:00";
        QTest::newRow("start") << 0.0f << 600000 << "0:00";
        QTest::newRow("59:59") << 1.0f << 3599000 << "59:59";
        QTest::newRow("one hour") << 1.0f << 3600000 << "1:00:00";
        QTest::newRow("half of two hours") << 0.5f << 7200000 << "1:00:00";
        // 0.5 of 1999 ms is 999.5 ms, which is short of a full second and must not round up to
        // "0:01".
        QTest::newRow("truncated seconds") << 0.5f << 1999 << "0:00";
        // 65000 ms are 65 seconds: one minute and 5, with the seconds padded to two digits.
        QTest::newRow("1:05") << 0.5f << 130000 << "1:05";
        // A quarter of 40000000 ms is 10000 s, that is 2 hours, 46 minutes and 40 seconds.
        QTest::newRow("past the end is not clamped here") << 0.25f << 40000000 << "2:46:40";
    }
    void timeStrings()
    {
        QFETCH(float, fraction);
        QFETCH(int, duration);
        QFETCH(QString, text);
        QCOMPARE(timeString(fraction, duration), text);
    }

    // Position and length are in milliseconds but the skip is in seconds. The target is kept
    // between 0 and the length, and a length of 0 or less gives no target at all.
    void skipClamps_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("target"); // -1: nothing happens
        // 50000 + 30000 would be 80000, past the length, so the target is 60000.
        QTest::newRow("+30 with 10 s left lands on the end") << qint64(50000) << 30 << qint64(60000) << qint64(60000);
        // 4000 - 10000 would be -6000, so the target is 0.
        QTest::newRow("-10 at 4 s lands on 0") << qint64(4000) << -10 << qint64(60000) << qint64(0);
        QTest::newRow("+10 inside") << qint64(4000) << 10 << qint64(60000) << qint64(14000);
        QTest::newRow("live: no length") << qint64(4000) << 10 << qint64(0) << qint64(-1);
        QTest::newRow("negative length") << qint64(4000) << -30 << qint64(-1) << qint64(-1);
    }
    void skipClamps()
    {
        QFETCH(qint64, current);
        QFETCH(int, seconds);
        QFETCH(qint64, length);
        QFETCH(qint64, target);
        const auto got = skipTarget(current, seconds, length);
        // -1 can stand for "no target" because a real target is never below 0.
        QCOMPARE(got.value_or(-1), target);
    }

    // Up to two decimals are shown and trailing zeros dropped: 2.0 is "2x", 1.5 is "1.5x". 1.1 has
    // no exact float value, yet the label must not show the stray digits.
    void speedLabels_data()
    {
        QTest::addColumn<float>("rate");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1.0f << "1x";
        QTest::newRow("1.25 keeps both decimals") << 1.25f << "1.25x";
        QTest::newRow("0.75") << 0.75f << "0.75x";
        QTest::newRow("0.5") << 0.5f << "0.5x";
        QTest::newRow("1.5") << 1.5f << "1.5x";
        QTest::newRow("2") << 2.0f << "2x";
        QTest::newRow("5") << 5.0f << "5x";
        QTest::newRow("1.1 from elsewhere") << 1.1f << "1.1x";
    }
    void speedLabels()
    {
        QFETCH(float, rate);
        QFETCH(QString, label);
        QCOMPARE(speedLabel(rate), label);
    }

    // A step goes to the nearest listed speed in the given direction, not by a fixed amount. A
    // rate between two entries works too: 1.1 goes up to 1.25 or down to 1.0. At or beyond either
    // end there is no next speed.
    void rateSteps_data()
    {
        QTest::addColumn<float>("rate");
        QTest::addColumn<bool>("faster");
        QTest::addColumn<float>("next"); // 0: no change
        QTest::newRow("1 faster") << 1.0f << true << 1.25f;
        QTest::newRow("1 slower") << 1.0f << false << 0.75f;
        QTest::newRow("1.1 faster") << 1.1f << true << 1.25f;
        QTest::newRow("1.1 slower") << 1.1f << false << 1.0f;
        QTest::newRow("2 faster jumps to 5") << 2.0f << true << 5.0f;
        QTest::newRow("5 faster: the end") << 5.0f << true << 0.0f;
        QTest::newRow("0.5 slower: the end") << 0.5f << false << 0.0f;
        QTest::newRow("above 5 faster") << 6.0f << true << 0.0f;
        QTest::newRow("below 0.5 slower") << 0.25f << false << 0.0f;
        // libVLC hands back rates a hair off the value set.
        QTest::newRow("1.2500001 faster") << 1.2500001f << true << 1.5f;
        // A rate just off 1.25 must still move a whole step: down to 1.0 here, and up to 1.5 in
        // the row before.
        QTest::newRow("1.2499 slower") << 1.2499f << false << 1.0f;
    }
    void rateSteps()
    {
        QFETCH(float, rate);
        QFETCH(bool, faster);
        QFETCH(float, next);
        // 0 marks an empty result, which is unambiguous because no listed speed is 0.
        QCOMPARE(stepRate(rate, faster).value_or(0.0f), next);
    }

    // Keys, modifiers and actions travel as plain ints, so KeyAction needs no meta-type
    // declaration. A failed row therefore prints numbers, and its name tells which case it was.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("action");
        using K = KeyAction;
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        QTest::newRow("ctrl left") << int(Qt::Key_Left) << ctrl << int(K::SeekStart);
        // With both modifiers held, Ctrl decides: the key seeks to the start instead of going back
        // 30 seconds. Testing Shift first would break this row and its twin for the right arrow.
        QTest::newRow("ctrl shift left acts as ctrl") << int(Qt::Key_Left) << (ctrl | shift) << int(K::SeekStart);
        QTest::newRow("shift left") << int(Qt::Key_Left) << shift << int(K::Back30);
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << int(K::Back10);
        QTest::newRow("ctrl right") << int(Qt::Key_Right) << ctrl << int(K::SeekNearEnd);
        QTest::newRow("ctrl shift right") << int(Qt::Key_Right) << (ctrl | shift) << int(K::SeekNearEnd);
        QTest::newRow("shift right") << int(Qt::Key_Right) << shift << int(K::Forward30);
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << int(K::Forward10);
        QTest::newRow("]") << int(Qt::Key_BracketRight) << 0 << int(K::Faster);
        QTest::newRow("] with any modifier") << int(Qt::Key_BracketRight) << int(Qt::AltModifier) << int(K::Faster);
        // The brackets ignore modifiers, so keyboard layouts that need one to type a bracket still
        // change the speed.
        QTest::newRow("[") << int(Qt::Key_BracketLeft) << shift << int(K::Slower);
        // None is the answer for keys outside the table, whatever they may do elsewhere.
        QTest::newRow("space is not ours") << int(Qt::Key_Space) << 0 << int(K::None);
        QTest::newRow("up is not ours") << int(Qt::Key_Up) << 0 << int(K::None);
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, action);
        QCOMPARE(int(keyAction(key, Qt::KeyboardModifiers(modifiers))), action);
    }

    // An index of -1 means that no embedded track is chosen. State and symbol follow from the
    // index and `loaded`, while the badge follows from `hasFile`, the code and the index, so the
    // two halves can disagree when both sources are present.
    void subtitleLook_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("badgeKind");
        QTest::addColumn<QString>("badgeText");
        QTest::newRow("nothing") << -1 << false << false << "" << "none" << "captions.bubble" << "none" << "";
        // The language code is given in lower case and shown in capitals.
        QTest::newRow("file") << -1 << true << true << "hr" << "file" << "captions.bubble.fill" << "language" << "HR";
        QTest::newRow("embedded") << 2 << false << false << "" << "embedded" << "captions.bubble.fill" << "embedded"
                                  << "EMB";
        // Embedded wins the colour, the file wins the badge.
        QTest::newRow("both") << 2 << true << true << "en" << "embedded" << "captions.bubble.fill" << "language"
                              << "EN";
        // A file without a known language keeps the "language" badge kind but has no text; it does
        // not fall back to "EMB".
        QTest::newRow("file without code") << -1 << true << true << "" << "file" << "captions.bubble.fill"
                                           << "language" << "";
    }
    void subtitleLook()
    {
        QFETCH(int, index);
        QFETCH(bool, loaded);
        QFETCH(bool, hasFile);
        QFETCH(QString, code);
        // QTEST fetches the expected value from the named column itself, so only the inputs need
        // QFETCH above.
        QTEST(subtitleState(index, loaded), "state");
        QTEST(subtitleSymbol(index, loaded), "symbol");
        QTEST(subtitleBadgeKind(hasFile, index), "badgeKind");
        QTEST(subtitleBadgeText(hasFile, code, index), "badgeText");
    }

    // The last character of a name tells drops() what to create: "/" a folder, "|" a fifo, "?"
    // nothing at all, and no mark a regular file. The mark is not part of the path.
    void drops_data()
    {
        QTest::addColumn<QStringList>("names"); // files in the drop, in order; "" marks a remote URL
        QTest::addColumn<QString>("loaded");    // the one loaded, empty: none
        QTest::newRow("srt") << QStringList{"a.srt"} << "a.srt";
        QTest::newRow("capital SRT") << QStringList{"MOVIE.SRT"} << "MOVIE.SRT";
        QTest::newRow("ass") << QStringList{"x.ass"} << "x.ass";
        QTest::newRow("mp4") << QStringList{"film.mp4"} << "";
        QTest::newRow("three files: the first only") << QStringList{"one.srt", "two.srt", "three.srt"} << "one.srt";
        // Only the first item counts. A subtitle behind a video is not searched for, so nothing
        // loads.
        QTest::newRow("first is a video") << QStringList{"film.mp4", "two.srt"} << "";
        QTest::newRow("folder named like a subtitle") << QStringList{"dir.srt/"} << "";
        // The extension fits, but a fifo is no regular file, and opening one for reading could
        // block until something writes to it.
        QTest::newRow("fifo") << QStringList{"pipe.srt|"} << "";
        QTest::newRow("missing file") << QStringList{"gone.srt?"} << "";
        QTest::newRow("remote URL") << QStringList{""} << "";
    }
    void drops()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, loaded);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QList<QUrl> urls;
        for (QString name : names) {
            if (name.isEmpty()) {
                // The path ends in .srt, so only its not being a local file can rule this one out.
                urls << QUrl(QStringLiteral("https://example.invalid/sub.srt"));
                continue;
            }
            // Removes the mark, so "dir.srt/" becomes the path of "dir.srt" and the extension
            // alone would let it through.
            const QString path = dir.filePath(name.chopped(name.endsWith('/') || name.endsWith('|') || name.endsWith('?') ? 1 : 0));
            if (name.endsWith('/')) {
                QVERIFY(QDir().mkpath(path));
            } else if (name.endsWith('|')) {
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            } else if (!name.endsWith('?')) {
                // The file object ends with this block, which flushes and closes it before
                // droppedSubtitleFile() looks at the path.
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("1\n00:00:01,000 --> 00:00:02,000\nx\n");
            }
            // A missing file still gets a URL, so it is the function under test that has to notice
            // that nothing is there.
            urls << QUrl::fromLocalFile(path);
        }
        const QStringList types = {"srt", "vtt", "ass", "ssa", "sub"};
        const auto got = droppedSubtitleFile(urls, types);
        // Only file names are compared, since the temporary folder differs on each run. No result
        // becomes an empty string, which matches the empty `loaded` column.
        QCOMPARE(got ? QFileInfo(got->toLocalFile()).fileName() : QString(), loaded);
        // A drop without URLs must give no result; there is no first element to look at.
        QVERIFY(!droppedSubtitleFile({}, types));
    }
};

// Runs on a QCoreApplication, so this test needs no display and no platform plugin.
QTEST_GUILESS_MAIN(TestPlayerControlsLogic)
#include "tst_player_controls_logic.moc"
