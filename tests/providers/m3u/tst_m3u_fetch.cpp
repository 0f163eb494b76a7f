/*
 * Runs M3UParser on top of NetworkManager, with playlists from a FixtureServer and from disk, and
 * checks the channels or the exception that comes out. Failures have to stay apart: NetworkError
 * for the transport, M3UError for content that is no readable playlist, InputLimitError for a
 * bound that was passed. Each row gets a new server and a new NetworkManager with a short
 * time-out. The last test sends the same bytes through three ways of reading and expects the same
 * end from each.
 */
#include "providers/http/InputLimits.h"
#include "providers/http/NetworkError.h"
#include "providers/http/NetworkManager.h"
#include "providers/m3u/M3UParser.h"
#include "support/FixtureServer.h"
#include "support/TestUtil.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {
// Two entries, the first with a group. Cut after 30 bytes it still begins like a proper playlist,
// which is the case transportFailures() is about.
const QByteArray kPlaylist = "#EXTM3U\n#EXTINF:-1 group-title=\"Vijesti\",HRT 4\nhttp://s/hrt4.m3u8\n"
                             "#EXTINF:-1,N1\nhttp://s/n1.m3u8\n";
}

class TestM3UFetch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Without this the 256-byte line and two-item limits of boundsPlaylists() would stay in force
    // after it.
    void cleanup() { setInputLimits(InputLimits()); }
    void fetchesOverHttp();
    void errorPageIsNotAPlaylist();
    void notUtf8();
    void transportFailures_data();
    void transportFailures();
    void readsFiles();
    void samplePlaylistFile();
    void boundsPlaylists_data();
    void boundsPlaylists();

private:
    FixtureServer *m_server = nullptr;
    QNetworkAccessManager m_nam;
    // Has no parent, so init() frees the previous one by hand. The parsers only get the pointer,
    // and it has to outlive them.
    NetworkManager *m_net = nullptr;
};

void TestM3UFetch::init()
{
    delete m_server;
    m_server = new FixtureServer(this);
    QVERIFY(m_server->listen());
    delete m_net;
    m_net = new NetworkManager(&m_nam);
    // Ends a stalled transfer long before the 5000 that transportFailures() passes to await().
    m_net->setTimeoutMs(300);
}

void TestM3UFetch::fetchesOverHttp()
{
    m_server->route("/get.php", Reply::text(kPlaylist, "audio/x-mpegurl"));
    M3UParser parser(m_net);
    const QList<Channel> channels =
        await(parser.parse(m_server->url("/get.php?username=a&password=b%26c&type=m3u_plus")));
    QCOMPARE(channels.size(), 2);
    QCOMPARE(channels[0].name, "HRT 4");
    QCOMPARE(channels[0].category, "Vijesti");
    QCOMPARE(channels[1].streamURL, QUrl("http://s/n1.m3u8"));
    const RecordedRequest req = m_server->lastRequest();
    QCOMPARE(req.method, QByteArray("GET"));
    // The address has to reach the server unchanged: with %26 decoded, the password b&c would
    // break into two query items.
    QCOMPARE(req.target, QByteArray("/get.php?username=a&password=b%26c&type=m3u_plus"));
}

// NetworkManager hands a 404 over as an ordinary reply, so it is up to the parser to turn it into
// an error.
void TestM3UFetch::errorPageIsNotAPlaylist()
{
    m_server->route("/p.m3u", Reply::html("<html><body>Not found</body></html>", 404));
    // An error page is no playlist: said so, not taken for an empty one.
    QVERIFY_THROWS_EXCEPTION(M3UError, await(M3UParser(m_net).parse(m_server->url("/p.m3u"))));
}

void TestM3UFetch::notUtf8()
{
    // A9 on its own is a continuation byte with nothing before it. Header and entry are in order,
    // so only the encoding can be at fault.
    m_server->route("/p.m3u", Reply::text("#EXTM3U\n#EXTINF:-1,HRT \xA9port\nhttp://s/1\n"));
    try {
        await(M3UParser(m_net).parse(m_server->url("/p.m3u")));
        QFAIL("expected invalidEncoding");
    } catch (const M3UError &e) {
        QCOMPARE(e.kind(), M3UError::Kind::invalidEncoding);
        QCOMPARE(e.description(), "Could not decode M3U file. Invalid text encoding.");
    }
}

// True is a server that goes quiet after 10 bytes, false one that breaks off after 30.
void TestM3UFetch::transportFailures_data()
{
    QTest::addColumn<bool>("stall");
    QTest::newRow("stall") << true;
    QTest::newRow("truncated") << false;
}

void TestM3UFetch::transportFailures()
{
    QFETCH(bool, stall);
    Reply reply = Reply::text(kPlaylist);
    if (stall)
        reply.stallAfter = 10;
    else
        reply.truncateAfter = 30;
    m_server->route("/p.m3u", reply);
    // A half playlist must not read as a shorter one.
    QVERIFY_THROWS_EXCEPTION(NetworkError, await(M3UParser(m_net).parse(m_server->url("/p.m3u")), 5000));
}

void TestM3UFetch::readsFiles()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("list.m3u"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kPlaylist);
    file.close();
    M3UParser parser(m_net);
    QCOMPARE(await(parser.parse(QUrl::fromLocalFile(file.fileName()))).size(), 2);
    try {
        // parse() reports a missing file as a NetworkError, while parseFile() throws an M3UError
        // for it, so callers of the two need different handlers.
        await(parser.parse(QUrl::fromLocalFile(dir.filePath("missing.m3u"))));
        QFAIL("expected a file error");
    } catch (const NetworkError &e) {
        QCOMPARE(e.kind(), NetworkError::Kind::fileNotFound);
    }
    // File addresses must not cause any traffic.
    QCOMPARE(m_server->requestCount(), 0);
}

void TestM3UFetch::samplePlaylistFile()
{
    const QList<Channel> channels =
        await(M3UParser(m_net).parse(QUrl::fromLocalFile(dataPath("m3u/sample.m3u"))));
    // Each channel becomes one line of name, category, logo, guide id and address, with a dash for
    // an absent value, so one comparison covers the whole file and its order.
    QStringList got;
    for (const auto &c : channels)
        got << c.name + '|' + c.category + '|' + (c.logoURL ? c.logoURL->toString() : "-") + '|'
                + c.epgId.value_or("-") + '|' + c.streamURL.toString();
    // The bar in "HR | Hrvatska" belongs to the category and is no separator.
    QCOMPARE(got, (QStringList{
        "HRT 1 HD|HR | Hrvatska|http://logo.test/hrt1.png|hrt1.hr|http://stream.test:8080/live/u/p/1.ts",
        "N1, Hrvatska|Vijesti, Info|-|n1|https://stream.test/n1.m3u8",
        "Local logo|Uncategorized|-|-|rtmp://stream.test/live/3",
        "Named|Uncategorized|-|-|rtsp://cam.test/4"}));
}

void TestM3UFetch::boundsPlaylists_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("channels");  // when no error
    QTest::addColumn<QString>("error"); // "", "too large", "too many", "not a playlist"
    // Two entries are exactly the maxListItems set in boundsPlaylists(), so these alone pass and a
    // third makes "too many".
    const QByteArray entries = "#EXTINF:-1,HRT 4\nhttp://s/hrt4.m3u8\n#EXTINF:-1,N1\nhttp://s/n1.m3u8\n";
    // About 1000 bytes in one line, past the 256 allowed.
    const QByteArray longEntry = "#EXTINF:-1," + QByteArray(1000, 'x') + "\nhttp://s/long.m3u8\n";
    const QByteArray blockLong = QByteArray(2 << 20, 'x') + '\n';
    // 8 is the length of the header line. Empty lines fill the body up to exactly 4096 bytes
    // without adding an entry.
    QTest::newRow("at the size cap") << "#EXTM3U\n" + entries + QByteArray(4096 - 8 - entries.size(), '\n')
                                     << qint64(4096) << 2 << "";
    // One more line break makes 4097 bytes, and the playlist is refused as a whole, not cut to
    // what fits.
    QTest::newRow("past the size cap") << "#EXTM3U\n" + entries + QByteArray(4097 - 8 - entries.size(), '\n')
                                       << qint64(4096) << 0 << "too large";
    // The over-long entry is skipped (its address then has no entry); the rest reads.
    QTest::newRow("an over-long line among entries") << "#EXTM3U\n" + longEntry + entries << qint64(1 << 20) << 2
                                                     << "";
    QTest::newRow("a line longer than a read block") << "#EXTM3U\n" + blockLong + entries << qint64(8 << 20) << 2
                                                     << "";
    const QByteArray threeEntries = entries + "#EXTINF:-1,N1\nhttp://s/n1b.m3u8\n";
    QTest::newRow("more entries than the item cap") << "#EXTM3U\n" + threeEntries << qint64(4096) << 0
                                                    << "too many";
    // No line break follows #EXTM3U, so the header is part of the over-long line and is skipped
    // with it. Nothing is left to mark this as a playlist.
    QTest::newRow("nothing but an over-long line") << "#EXTM3U" + blockLong << qint64(8 << 20) << 0
                                                   << "not a playlist";
}

void TestM3UFetch::boundsPlaylists()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, maxBytes);
    QFETCH(int, channels);
    QFETCH(QString, error);
    InputLimits limits;
    limits.maxPlaylistBytes = maxBytes;
    // Enough for the ordinary entries, too little for the long ones.
    limits.maxPlaylistLineBytes = 256;
    limits.maxListItems = 2;
    setInputLimits(limits);
    m_server->route("/p.m3u", Reply::text(body, "audio/x-mpegurl"));
    QTemporaryDir dir;
    QFile file(dir.filePath("list.m3u"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    M3UParser parser(m_net);
    // The same bound for a download, a file address, and a file read a block at a time.
    const QList<std::function<QList<Channel>()>> ways = {
        [&] { return await(parser.parse(m_server->url("/p.m3u"))); },
        [&] { return await(parser.parse(QUrl::fromLocalFile(file.fileName()))); },
        [&] { return parser.parseFile(file.fileName()); },
    };
    // One parser serves all three, so a playlist refused in one round must not spoil the next.
    for (const auto &way : ways) {
        try {
            const QList<Channel> got = way();
            // An error that was expected but never came fails here.
            QCOMPARE(error, QString());
            QCOMPARE(got.size(), channels);
            // last() needs a list that is not empty, which the size check ensures, as rows without
            // an error expect 2. N1 shows that reading went on to the end.
            QCOMPARE(got.last().name, QStringLiteral("N1"));
        } catch (const InputLimitError &e) {
            // Handled first because its limit counts items, while the check further down compares
            // with the byte cap.
            if (error == QStringLiteral("too many")) {
                QCOMPARE(e.kind(), InputLimitError::Kind::tooManyItems);
                QCOMPARE(e.limit(), 2);
                continue;
            }
            QCOMPARE(error, QStringLiteral("too large"));
            QCOMPARE(e.kind(), InputLimitError::Kind::playlistTooLarge);
            QCOMPARE(e.limit(), maxBytes);
        } catch (const M3UError &e) {
            QCOMPARE(error, QStringLiteral("not a playlist"));
            QCOMPARE(e.kind(), M3UError::Kind::notAPlaylist);
        }
    }
}

QTEST_GUILESS_MAIN(TestM3UFetch)
#include "tst_m3u_fetch.moc"
