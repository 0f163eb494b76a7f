// The libVLC player's rules that need no media: classification, options,
// time display, language guesses, the scheme allow-list, volume and mute.
#include "app/LanguageManager.h"
#include "model/Error.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "playback/VlcWorker.h"

#include <QJsonObject>
#include <QVideoFrame>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>

using namespace kalvane;
using ST = SharedVLCPlayer::StreamType;
using MS = SharedVLCPlayer::MediaState;

// The player without libVLC; its event handling driven by hand.
class DrivenPlayer : public SharedVLCPlayer
{
public:
    using SharedVLCPlayer::SharedVLCPlayer;
    // Runs the state rules directly in the calling thread, so a test can check the outcome on the
    // next line without waiting.
    void state(MS s) { handleStateChange(s); }
    // Takes the time and the length in milliseconds and the position as a fraction of the length.
    void time(int t, int d, float p) { publishTime(t, d, p); }
};

// Lets a list of states travel through QVariant, which the "events" column of unexpectedStops
// needs.
Q_DECLARE_METATYPE(QList<kalvane::SharedVLCPlayer::MediaState>)

class TestVlcPlayerLogic : public QObject
{
    Q_OBJECT

    static SharedVLCPlayer::Options noEngine()
    {
        // With createEngine off no libVLC engine is made, so play() and stop() exercise only the
        // player's own bookkeeping and no media has to exist.
        SharedVLCPlayer::Options o;
        o.createEngine = false;
        return o;
    }

private slots:
    // The rows fix the precedence: a movie mark in the address comes first, then a catch-up mark,
    // and whatever has neither counts as live.
    void classify_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<ST>("expected");
        QTest::newRow("xtream movie") << "http://h:8080/movie/u/p/12.mkv" << ST::vod;
        QTest::newRow("series") << "http://h/series/u/p/7.mp4" << ST::vod;
        QTest::newRow("vod path") << "http://h/vod/clip" << ST::vod;
        QTest::newRow("mp4 suffix") << "http://h/x/film.MP4" << ST::vod;
        QTest::newRow("avi suffix") << "http://h/x/film.avi" << ST::vod;
        // The suffix counts only at the very end of the address. Here the address ends in
        // "token=1", and as no other mark is present it falls through to live.
        QTest::newRow("mp4 then query is not vod") << "http://h/x/film.mp4?token=1" << ST::live;
        // Carries the marks of both kinds, and a .ts ending as well; the movie path decides.
        QTest::newRow("movie beats timeshift") << "http://h/movie/timeshift/1.ts" << ST::vod;
        QTest::newRow("timeshift php") << "http://h/streaming/timeshift.php?stream=1" << ST::catchup;
        QTest::newRow("catchup word") << "http://h/Catchup/1.ts" << ST::catchup;
        QTest::newRow("archive") << "http://h/ch/index-archive.m3u8" << ST::catchup;
        QTest::newRow("start query") << "http://h/ch.m3u8?start=123" << ST::catchup;
        // The start parameter is recognised after "&" as well as after "?".
        QTest::newRow("start second query") << "http://h/ch.m3u8?a=1&start=123" << ST::catchup;
        QTest::newRow("live") << "http://h/live/u/p/1.m3u8" << ST::live;
    }
    void classify()
    {
        QFETCH(QString, url);
        QFETCH(ST, expected);
        QCOMPARE(SharedVLCPlayer::classify(QUrl(url)), expected);
    }

    // For movies the container chooses the network cache: MKV and AVI get 8000 ms, MP4 gets 5000.
    void mediaOptions_data()
    {
        QTest::addColumn<ST>("type");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("live") << ST::live << "http://h/live/1.ts"
                              << QStringList{":network-caching=1500", ":http-reconnect"};
        QTest::newRow("catchup") << ST::catchup << "http://h/timeshift/1.ts"
                                 << QStringList{":network-caching=3000", ":http-reconnect"};
        QTest::newRow("vod mp4") << ST::vod << "http://h/movie/1.mp4"
                                 << QStringList{":network-caching=5000", ":file-caching=2000", ":live-caching=0",
                                                ":http-reconnect", ":avcodec-fast"};
        QTest::newRow("vod MKV in capitals") << ST::vod << "http://h/movie/1.MKV"
                                             << QStringList{":network-caching=8000", ":file-caching=2000",
                                                            ":live-caching=0", ":http-reconnect", ":avcodec-fast"};
        // The query does not hide the container here, unlike in classify, where a suffix before a
        // query is not seen.
        QTest::newRow("vod avi with query") << ST::vod << "http://h/movie/1.avi?x=1"
                                            << QStringList{":network-caching=8000", ":file-caching=2000",
                                                           ":live-caching=0", ":http-reconnect", ":avcodec-fast"};
    }
    void mediaOptions()
    {
        QFETCH(ST, type);
        QFETCH(QString, url);
        QFETCH(QStringList, expected);
        // Lists are compared in order, so moving an option fails the test as much as changing one.
        QCOMPARE(SharedVLCPlayer::mediaOptions(type, QUrl(url)), expected);
    }

    void fixedOptions()
    {
        // Instance arguments start with "--" and per-media options with ":"; libVLC takes them at
        // different calls, so the two lists cannot be mixed.
        QCOMPARE(SharedVLCPlayer::instanceArguments(),
                 (QStringList{"--no-media-library", "--no-stats", "--no-lua", "--verbose=-1"}));
        QCOMPARE(SharedVLCPlayer::softwareDecodingOptions(),
                 (QStringList{":avcodec-hw=none", ":network-caching=2000", ":http-reconnect"}));
        QCOMPARE(SharedVLCPlayer::describe(ST::live), QStringLiteral("Live"));
        QCOMPARE(SharedVLCPlayer::describe(ST::catchup), QStringLiteral("Catchup"));
        QCOMPARE(SharedVLCPlayer::describe(ST::vod), QStringLiteral("VOD"));
    }

    void formatPlaybackTime_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0 << "00:00";
        // Seconds are cut, not rounded: 59999 ms is 59 whole seconds, so the display does not run
        // ahead to 01:00.
        QTest::newRow("just under a minute") << 59999 << "00:59";
        QTest::newRow("minutes") << 754000 << "12:34";
        QTest::newRow("one hour") << 3600000 << "1:00:00";
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Once there is an hour, the hour stands
        // without padding while the minutes keep two digits.
        QTest::newRow("hours") << 3725000 << "1:02:05";
        // Negative times show as zero, with no minus sign.
        QTest::newRow("negative") << -5 << "00:00";
    }
    void formatPlaybackTime()
    {
        QFETCH(int, ms);
        QFETCH(QString, expected);
        QCOMPARE(SharedVLCPlayer::formatPlaybackTime(ms), expected);
    }

    // The guess must accept codes, English names and native names, yet not be fooled by a code
    // that merely occurs inside a longer word. Names it does not know give "unk".
    void languageCode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("libVLC name") << "Track 1 - [English]" << "en";
        QTest::newRow("iso 639-2") << "eng" << "en";
        QTest::newRow("iso 639-1 with region") << "en-US" << "en";
        QTest::newRow("croatian native") << "Hrvatski" << "hr";
        QTest::newRow("hrv code") << "Track 2 - [hrv]" << "hr";
        QTest::newRow("deutsch") << "Deutsch (AC3)" << "de";
        QTest::newRow("français") << "Français" << "fr";
        // "de" stands here as a separate word and would pass for the German code, so the Spanish
        // name has to win.
        QTest::newRow("spanish beats the word de") << "Pista de audio Español" << "es";
        // Contains "eng" after the first letter; a plain substring search would call it English.
        QTest::newRow("bengali is not english") << "Bengali" << "unk";
        // Begins with "de", which must not be enough for German.
        QTest::newRow("default is not german") << "Default" << "unk";
        QTest::newRow("portuguese") << "Portuguese" << "unk";
        QTest::newRow("hr inside a word") << "Three" << "unk";
        QTest::newRow("empty") << "" << "unk";
        // Contains "en" in the middle, and still has to come out as Slovenian.
        QTest::newRow("slovenian") << "Slovenian" << "sl";
        QTest::newRow("serbian code") << "srp" << "sr";
    }
    void languageCode()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(SharedVLCPlayer::languageCode(name), expected);
    }

    // An allow-list: a scheme that is not named is refused, so the libVLC inputs for screens and
    // capture devices are out of reach for an address from a playlist.
    void allowedUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http") << "http://127.0.0.1/live/1.ts" << true;
        QTest::newRow("https") << "https://example.invalid/a.m3u8" << true;
        QTest::newRow("rtsp") << "rtsp://cam.local/stream" << true;
        QTest::newRow("rtmp") << "rtmp://h/app/key" << true;
        QTest::newRow("rtmps") << "rtmps://h/app/key" << true;
        QTest::newRow("rtp") << "rtp://239.0.0.1:5004" << true;
        QTest::newRow("udp") << "udp://@239.0.0.1:1234" << true;
        QTest::newRow("mms") << "mms://h/x" << true;
        // Scheme case does not matter; QUrl turns schemes into lower case when it parses them.
        QTest::newRow("mmsh") << "MMSH://h/x" << true;
        QTest::newRow("local file") << "file:///tmp/movie.mp4" << true;
        // A file address is accepted only without a host. This one names a server, which would
        // make it a network share.
        QTest::newRow("remote file host") << "file://server/share/movie.mp4" << false;
        QTest::newRow("smb") << "smb://server/share/a.mp4" << false;
        QTest::newRow("vlc screen capture") << "screen://" << false;
        QTest::newRow("v4l2 camera") << "v4l2:///dev/video0" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no scheme") << "/tmp/a.ts" << false;
        // The scheme is fine, but three slashes leave the host empty.
        QTest::newRow("http without host") << "http:///x" << false;
    }
    void allowedUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QString reason;
        QCOMPARE(SharedVLCPlayer::isAllowedStreamUrl(QUrl(url), &reason), allowed);
        // The reason is filled exactly when the address is refused, so a caller can show it
        // without testing for an empty text.
        QCOMPARE(reason.isEmpty(), allowed);
    }

    // A refusal is reported through the return value and the error text alone. The player keeps no
    // address, does not enter loading, and does not raise an unexpected stop, since nothing was
    // ever playing.
    void refusedUrlSaysWhyAndStartsNothing()
    {
        SharedVLCPlayer player(noEngine());
        QSignalSpy raised(&player, &SharedVLCPlayer::unexpectedStopRaised);
        QVERIFY(!player.play(QUrl("smb://server/share/a.mp4"), false, 1.0));
        QVERIFY(player.error().contains(QStringLiteral("smb")));
        QVERIFY(!player.isLoading());
        QVERIFY(player.currentURL().isEmpty());
        QCOMPARE(raised.count(), 0);
    }

    void playResetsAndClassifies()
    {
        SharedVLCPlayer player(noEngine());
        // Leaves a mark as if an earlier stream had broken; play() has to wipe it, or the new
        // stream would start out as already failed.
        player.setUnexpectedStop(true);
        QVERIFY(player.play(QUrl("http://h/movie/u/p/1.mkv"), false, 1.0));
        QVERIFY(player.isLoading());
        QVERIFY(!player.unexpectedStop());
        QVERIFY(player.isVOD());
        QCOMPARE(player.streamType(), ST::vod);
        QCOMPARE(player.currentURL(), QUrl("http://h/movie/u/p/1.mkv"));
        player.stop();
        QVERIFY(!player.isVOD());
        // After a stop the type falls back to live, the default, while the address remains.
        QCOMPARE(player.streamType(), ST::live);
        QVERIFY(!player.isLoading());
        QCOMPARE(player.currentURL(), QUrl("http://h/movie/u/p/1.mkv")); // kept
    }

    void volumeAndMute()
    {
        SharedVLCPlayer player(noEngine());
        QCOMPARE(player.volume(), 100);
        // Muting sets the volume itself to 0 and keeps the old level aside for the way back.
        player.toggleMute();
        QVERIFY(player.isMuted());
        QCOMPARE(player.volume(), 0);
        player.setVolume(-5); // clamps to 0, keeps mute
        QCOMPARE(player.volume(), 0);
        QVERIFY(player.isMuted());
        player.setVolume(250); // clamps to 200, unmutes
        QCOMPARE(player.volume(), 200);
        QVERIFY(!player.isMuted());
        // Mute and unmute once more: the level kept aside is now 200, not the 100 from the first
        // mute.
        player.toggleMute();
        player.toggleMute();
        QCOMPARE(player.volume(), 200);
        player.setVolume(0);
        player.toggleMute(); // remembers 100 when the volume was 0
        player.toggleMute();
        QCOMPARE(player.volume(), 100);
        QVERIFY(!player.isMuted());
    }

    // Which endings count as a break depends on the stream type. Live raises on a stop, an end, an
    // error or a pause the user did not ask for. Catch-up raises on none of the endings listed. A
    // movie raises on a bare stop or an end far from its length, and reports completion when it
    // ends close to it.
    void unexpectedStops_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("timeMs");    // last time event before the end
        QTest::addColumn<int>("lengthMs");
        QTest::addColumn<bool>("userPause");
        QTest::addColumn<QList<MS>>("events"); // after Playing
        QTest::addColumn<int>("raises");
        QTest::addColumn<int>("completions");
        const QString live = "http://h/live/u/p/1.ts", catchup = "http://h/timeshift/u/p/60/1.ts",
                      vod = "http://h/movie/u/p/1.mp4";
        QTest::newRow("live stopped") << live << 5000 << 0 << false << QList<MS>{MS::Stopped} << 1 << 0;
        // One ending can send both Ended and Stopped; together they may raise only once.
        QTest::newRow("live ended, then stopped once") << live << 5000 << 0 << false
                                                       << QList<MS>{MS::Ended, MS::Stopped} << 1 << 0;
        QTest::newRow("live error") << live << 0 << 0 << false << QList<MS>{MS::Error} << 1 << 0;
        QTest::newRow("live paused by itself") << live << 5000 << 0 << false << QList<MS>{MS::Paused} << 1 << 0;
        QTest::newRow("live paused by the user") << live << 5000 << 0 << true << QList<MS>{MS::Paused} << 0 << 0;
        QTest::newRow("catch-up stopped") << catchup << 5000 << 0 << false << QList<MS>{MS::Stopped} << 0 << 0;
        QTest::newRow("catch-up ended") << catchup << 5000 << 0 << false << QList<MS>{MS::Ended, MS::Stopped} << 0
                                        << 0;
        QTest::newRow("catch-up error") << catchup << 0 << 0 << false << QList<MS>{MS::Error} << 0 << 0;
        QTest::newRow("movie stopped") << vod << 5000 << 600000 << false << QList<MS>{MS::Stopped} << 1 << 0;
        QTest::newRow("movie error") << vod << 5000 << 600000 << false << QList<MS>{MS::Error} << 0 << 0;
        QTest::newRow("movie paused by itself") << vod << 5000 << 600000 << false << QList<MS>{MS::Paused} << 0 << 0;
        // 599000 of 600000 ms is a position of about 0.998, so this end is a completion.
        QTest::newRow("movie played to its end") << vod << 599000 << 600000 << false
                                                 << QList<MS>{MS::Ended, MS::Stopped} << 0 << 1;
        // Fifty seconds are left, but 7150000 of 7200000 ms is about 0.993. Judged by the share
        // played, the film is finished.
        QTest::newRow("long movie ends in its credits") << vod << 7150000 << 7200000 << false
                                                        << QList<MS>{MS::Ended, MS::Stopped} << 0 << 1;
        // At 0.5 the same two events mean that the connection broke.
        QTest::newRow("movie breaks halfway") << vod << 300000 << 600000 << false
                                              << QList<MS>{MS::Ended, MS::Stopped} << 1 << 0;
        // Without a length the position stays at 0, so nothing shows that the film was near its
        // end, and the stop counts as a break.
        QTest::newRow("movie without a length ends") << vod << 300000 << 0 << false
                                                     << QList<MS>{MS::Ended, MS::Stopped} << 1 << 0;
    }
    void unexpectedStops()
    {
        QFETCH(QString, url);
        QFETCH(int, timeMs);
        QFETCH(int, lengthMs);
        QFETCH(bool, userPause);
        QFETCH(QList<MS>, events);
        QFETCH(int, raises);
        QFETCH(int, completions);
        DrivenPlayer p(noEngine());
        QSignalSpy raised(&p, &SharedVLCPlayer::unexpectedStopRaised);
        QSignalSpy completed(&p, &SharedVLCPlayer::playbackCompleted);
        QVERIFY(p.play(QUrl(url), false, 1.0));
        // play() is already under way when this arrives. Taken for the new stream's own end, it
        // would raise a break at every change of channel, which the check after Playing rules out.
        p.state(MS::Stopped); // the previous media ending during the start
        p.state(MS::Opening);
        p.state(MS::Playing);
        QCOMPARE(raised.count(), 0);
        // A length of 0 must not be divided by, so the position is then 0. Otherwise it is the
        // share played: 300000 of 600000 gives 0.5.
        p.time(timeMs, lengthMs, lengthMs > 0 ? float(timeMs) / lengthMs : 0.0f);
        // Set before the events, because the pause rule reads the flag at the moment the state
        // arrives.
        p.setUserDidPause(userPause);
        for (MS e : events)
            p.state(e);
        QCOMPARE(raised.count(), raises);
        // The signal and the lasting property must agree: the property is true exactly in the rows
        // that raise.
        QCOMPARE(p.unexpectedStop(), raises > 0);
        QCOMPARE(completed.count(), completions);
    }

    // stop() notes that the coming Stopped is wanted, and the event uses that note up. If it
    // stayed set, the break in the second half of the test would go unnoticed.
    void userStopRaisesNothing()
    {
        DrivenPlayer p(noEngine());
        QSignalSpy raised(&p, &SharedVLCPlayer::unexpectedStopRaised);
        p.play(QUrl("http://h/live/u/p/1.ts"), false, 1.0);
        p.state(MS::Playing);
        p.stop();
        p.state(MS::Stopped);
        QCOMPARE(raised.count(), 0);
        // The stop was consumed: a later break counts again.
        p.play(QUrl("http://h/live/u/p/1.ts"), false, 1.0);
        p.state(MS::Playing);
        p.state(MS::Stopped);
        QCOMPARE(raised.count(), 1);
    }

    // Loading lasts from play() until the first Playing, through Opening and Buffering. An error
    // takes back the started mark, and a later Playing clears the error again, so a recovered
    // stream does not keep its old message.
    void loadingFollowsTheStart()
    {
        DrivenPlayer p(noEngine());
        p.play(QUrl("http://h/live/u/p/1.ts"), false, 1.0);
        QVERIFY(p.isLoading());
        p.state(MS::Opening);
        p.state(MS::Buffering);
        QVERIFY(p.isLoading());
        p.state(MS::Playing);
        QVERIFY(!p.isLoading());
        QVERIFY(p.hasStartedPlaying());
        p.state(MS::Buffering); // after the start: no loading again
        QVERIFY(!p.isLoading());
        p.state(MS::Error);
        QVERIFY(!p.isLoading());
        QCOMPARE(p.error(), LanguageManager::shared()->localized("player.playback_error"));
        QVERIFY(!p.hasStartedPlaying());
        p.state(MS::Playing);
        QVERIFY(!p.hasError());
    }

    // The setter emits even when the value stays the same. Listeners may therefore be called
    // without a change, and a guard for equal values would break this test.
    void everyAssignmentNotifies()
    {
        SharedVLCPlayer player(noEngine());
        QSignalSpy spy(&player, &SharedVLCPlayer::unexpectedStopChanged);
        player.setUnexpectedStop(false);
        player.setUnexpectedStop(false);
        QCOMPARE(spy.count(), 2);
    }

    // Decoder buffers can be taller than the picture. The guess lowers the height to a common one
    // close below, as from 1090 to 1080 or 738 to 720, and leaves the width alone. A height with
    // none near enough, such as 330, is kept.
    void pictureSizeGuess_data()
    {
        QTest::addColumn<QSize>("buffer");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("1080p H.264") << QSize(1920, 1090) << QSize(1920, 1080);
        QTest::newRow("720p") << QSize(1280, 738) << QSize(1280, 720);
        QTest::newRow("PAL") << QSize(720, 578) << QSize(720, 576);
        QTest::newRow("small") << QSize(352, 258) << QSize(352, 240);
        QTest::newRow("unpadded") << QSize(640, 360) << QSize(640, 360);
        QTest::newRow("no common height near") << QSize(500, 330) << QSize(500, 330);
    }
    void pictureSizeGuess()
    {
        QFETCH(QSize, buffer);
        QFETCH(QSize, picture);
        QCOMPARE(VideoSurface::guessPictureSize(buffer), picture);
    }

    // Every plane pitch libVLC gets is what Qt reads with, and a multiple of
    // 32 (row uploads to the GPU assume at least 4), for awkward sizes too.
    void frameLayout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1080p") << QSize(1920, 1080);
        // Odd sizes need the colour planes rounded up: 341 by 241 gives 171 by 121.
        QTest::newRow("odd") << QSize(341, 241);
        // A plane this narrow still needs a pitch of at least 32, far more than the width of the
        // picture.
        QTest::newRow("narrow") << QSize(2, 2);
        QTest::newRow("PAL") << QSize(720, 576);
    }
    void frameLayout()
    {
        QFETCH(QSize, size);
        const QVideoFrameFormat format = VideoSurface::formatFor(size);
        QCOMPARE(format.viewport(), QRect(QPoint(0, 0), size));
        QVideoFrame frame(format);
        // Pitches and plane addresses are only available while the frame is mapped.
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        QCOMPARE(frame.planeCount(), 3);
        for (int plane = 0; plane < 3; ++plane) {
            const int pitch = frame.bytesPerLine(plane);
            // Plane 0 has full size, the other two half size in both directions. Adding 1 before
            // halving keeps the last odd column: 341 gives 171, where plain division would lose it
            // with 170.
            const int width = plane == 0 ? size.width() : (size.width() + 1) / 2;
            const int rows = plane == 0 ? size.height() : (size.height() + 1) / 2;
            QVERIFY2(pitch % 32 == 0, qPrintable(QString::number(pitch)));
            QVERIFY(pitch >= width);
            // Whole-number division counts the complete rows that fit, so a plane whose last row
            // is cut short fails.
            QVERIFY(frame.mappedBytes(plane) / pitch >= rows);
        }
        // The planes follow one another without overlapping.
        QVERIFY(frame.bits(1) >= frame.bits(0) + frame.bytesPerLine(0) * size.height());
        // The same check for the second plane, with its row count rounded up. An overlap would let
        // one plane's rows overwrite the start of the next.
        QVERIFY(frame.bits(2) >= frame.bits(1) + frame.bytesPerLine(1) * ((size.height() + 1) / 2));
        frame.unmap();
    }

    void subtitleTrackJson()
    {
        SubtitleTrack t;
        t.id = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
        t.name = QStringLiteral("Track 1 - [English]");
        t.languageCode = QStringLiteral("en");
        t.language = QStringLiteral("English");
        t.embeddedIndex = 3;
        const QJsonObject json = t.toJson();
        // An unset address is left out of the JSON altogether, not written as null or an empty
        // text.
        QVERIFY(!json.contains(QStringLiteral("fileURL")));
        const SubtitleTrack back = SubtitleTrack::fromJson(json);
        QCOMPARE(back.embeddedIndex, std::optional<int>(3));
        QCOMPARE(back.name, t.name);
        QVERIFY(back == t);
        QJsonObject bad = json;
        bad.insert(QStringLiteral("sourceType"), QStringLiteral("satellite"));
        // An unknown source type has to throw; silently taking a default would turn damaged data
        // into a plausible track.
        QVERIFY_THROWS_EXCEPTION(DecodingError, SubtitleTrack::fromJson(bad));
    }
    // The engine's release is the last job its worker gets: the worker must run
    // what was posted before it goes, also when the thread sits idle or is busy.
    void workerRunsPostedJobsBeforeItGoes_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::newRow("idle thread") << false;
        QTest::newRow("busy thread") << true;
    }
    void workerRunsPostedJobsBeforeItGoes()
    {
        QFETCH(bool, busy);
        // Repeated because the outcome depends on how two threads happen to meet; one round could
        // succeed by luck.
        for (int round = 0; round < 20; ++round) {
            // Declared outside the inner block so that it outlives the worker whose jobs write to
            // it, and atomic because they do so on another thread.
            std::atomic<int> ran{0};
            {
                // The worker goes at the end of this block. Its destructor must finish the posted
                // jobs and wait for them, otherwise the count below could be short.
                VlcWorker worker;
                // A 5 ms job at the head of the queue keeps the thread occupied, so the three
                // counting jobs are likely still waiting when the destructor starts.
                if (busy)
                    worker.post([] { QThread::msleep(5); });
                else
                    QThread::msleep(5); // let the thread reach its wait
                for (int i = 0; i < 3; ++i)
                    worker.post([&ran] { ++ran; });
            }
            QCOMPARE(ran.load(), 3);
        }
    }
};

// Runs under QCoreApplication, so no display is needed; the frames above are mapped in memory
// only.
QTEST_GUILESS_MAIN(TestVlcPlayerLogic)
#include "tst_vlc_player_logic.moc"
