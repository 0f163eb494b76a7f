/*
 * Feeds text to the URL helpers and compares what comes back: credentials masked for logs, logo
 * addresses tidied, addresses parsed through a prefix cache, and fresh UUIDs. No network or file
 * is used. The logo CDN is a global setting, so logo() sets it for one call and clears it, and
 * logoWithoutCdn() depends on it being clear. For the cache, the plain parseUrl() is the reference
 * that the cached ways must match.
 */
#include "providers/http/UrlHelpers.h"
#include "providers/http/UrlParseCache.h"

#include <QSet>

#include <QtTest/QTest>

using namespace kalvane;

class TestUrlHelpers : public QObject
{
    Q_OBJECT
private slots:
    void redact_data();
    void redact();
    void redactQueryOnly();
    void redactTakesQUrl();
    void logo_data();
    void logo();
    void logoWithoutCdn();
    void cachedParseMatchesFullParse_data();
    void cachedParseMatchesFullParse();
    void uuids();
};

void TestUrlHelpers::redact_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    // Each masked value turns into the same three stars, so not even its length shows; the names
    // and the action stay readable.
    QTest::newRow("query credentials, action kept")
        << "http://h:8080/player_api.php?username=ana&password=s3cret&action=get_live_streams"
        << "http://h:8080/player_api.php?username=***&password=***&action=get_live_streams";
    // Parameter names match in any case, and other=v shows that only known names are masked.
    QTest::newRow("name case kept, value masked")
        << "http://h/x?Username=ana&PASS=p&Mac=00:1A&token=abc&user=u&other=v"
        << "http://h/x?Username=***&PASS=***&Mac=***&token=***&user=***&other=v";
    // a%26b holds an encoded &. Decoding before masking would end the value there and leave the b
    // in the log.
    QTest::newRow("encoded credential values")
        << "http://h/player_api.php?username=a%26b&password=%2B%25x%23"
        << "http://h/player_api.php?username=***&password=***";
    QTest::newRow("live path") << "http://h:80/live/ana/s3cret/123.m3u8" << "http://h:80/live/***/***/123.m3u8";
    // No file name follows the two components, yet both are masked.
    QTest::newRow("movie path with three components is masked")
        << "http://h/movie/a/b" << "http://h/movie/***/***";
    QTest::newRow("series upper case") << "http://h/SERIES/u/p/55.mkv" << "http://h/SERIES/***/***/55.mkv";
    // Only the two components behind the marker go; the rest of the path stays for the log reader.
    QTest::newRow("timeshift") << "http://h/timeshift/u/p/120/2026-03-01:10-00/7.ts"
                               << "http://h/timeshift/***/***/120/2026-03-01:10-00/7.ts";
    // The marker may stand deeper in the path: after /iptv, live still masks the two components
    // behind it.
    QTest::newRow("server path prefix") << "http://h/iptv/live/u/p/1.ts" << "http://h/iptv/live/***/***/1.ts";
    // vod is not a marker, so a path of the same shape is left whole.
    QTest::newRow("vod segment left alone") << "http://h/vod/a/b/1.mp4" << "http://h/vod/a/b/1.mp4";
    QTest::newRow("short path") << "http://h/live/u" << "http://h/live/***";
    // User name and password go together and leave one mask, not two.
    QTest::newRow("user info") << "http://ana:pw@h/x" << "http://***@h/x";
    QTest::newRow("fragment kept") << "http://h/x?token=abc#frag" << "http://h/x?token=***#frag";
    QTest::newRow("path and query together") << "http://h/live/u/p/1.ts?token=t&x=1"
                                             << "http://h/live/***/***/1.ts?token=***&x=1";
    // Masking works on plain text and does not need a valid URL. The value runs to the end of the
    // text, so the blank and the y go with it.
    QTest::newRow("unparsable text still masked") << "not a url/live/u/p?password=x y"
                                                  << "not a url/live/***/***?password=***";
    QTest::newRow("bearer token") << "Authorization: Bearer abc.def-ghi" << "Authorization: Bearer ***";
    QTest::newRow("nothing to mask") << "https://example.org/a/b?c=d" << "https://example.org/a/b?c=d";
    QTest::newRow("empty") << "" << "";
}

void TestUrlHelpers::redact()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(redactUrl(url), expected);
    // Both entry points have to mask alike, so every row covers both.
    QCOMPARE(redactedURLForLog(url), expected);
}

void TestUrlHelpers::redactQueryOnly()
{
    // The path keeps u and p here, which redactUrl() would mask: this function touches the query
    // alone.
    QCOMPARE(redactQueryCredentials("http://h/live/u/p/1.ts?username=a&b=c"), "http://h/live/u/p/1.ts?username=***&b=c");
    QCOMPARE(redactQueryCredentials("http://h/a"), "http://h/a");
}

void TestUrlHelpers::redactTakesQUrl()
{
    // The overload has to work on the encoded form, since a decoded & or # would cut the values
    // short.
    const QUrl url(QStringLiteral("http://h/player_api.php?username=a%26b&password=p%23&action=x"));
    QCOMPARE(redactUrl(url), "http://h/player_api.php?username=***&password=***&action=x");
}

// The rows rest on the CDN set in logo(): domain iconcdn.test, host label png.
void TestUrlHelpers::logo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // empty: none

    // On a foreign domain only the blanks around the address go; icons/png/ stays in the path.
    QTest::newRow("other domain, trimmed") << "  http://logos.example.org/a/icons/png/b.png \n"
                                           << "http://logos.example.org/a/icons/png/b.png";
    // Two changes at once: the host gains the png label and icons/png/ leaves the path.
    QTest::newRow("bare domain") << "https://iconcdn.test/icons/png/bbc.png" << "https://png.iconcdn.test/bbc.png";
    QTest::newRow("www variant") << "https://www.iconcdn.test/x/icons/png/a.png" << "https://png.iconcdn.test/x/a.png";
    QTest::newRow("doubled label") << "https://png.png.iconcdn.test/a.png" << "https://png.iconcdn.test/a.png";
    QTest::newRow("png host kept") << "https://png.iconcdn.test/a.png" << "https://png.iconcdn.test/a.png";
    // An unknown label keeps its host, but the path is still shortened.
    QTest::newRow("unknown subdomain keeps host") << "https://img2.iconcdn.test/icons/png/a.png"
                                                  << "https://img2.iconcdn.test/a.png";
    QTest::newRow("relative text") << "/icons/png/a.png" << "";
    // Only http and https pass, so a logo address can never point at a file on the user's disk.
    QTest::newRow("local file refused") << "file:///home/u/.ssh/id_rsa" << "";
    QTest::newRow("data refused") << "data:image/png;base64,AAAA" << "";
    QTest::newRow("upper-case scheme") << "HTTPS://logos.example.org/a.png" << "https://logos.example.org/a.png";
    QTest::newRow("blank") << "  \t\n" << "";
    QTest::newRow("bad port") << "http://h:99999999/a.png" << "";
}

void TestUrlHelpers::logo()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    setLogoCdn("iconcdn.test", "png");
    const auto url = normalizedLogoURL(text);
    // Cleared before the checks, because a failing QVERIFY leaves the function at once and the CDN
    // would stay set for the next test.
    setLogoCdn({}, {});
    if (expected.isEmpty()) {
        QVERIFY(!url);
    } else {
        QVERIFY(url);
        QCOMPARE(url->toString(), expected);
    }
}

void TestUrlHelpers::logoWithoutCdn()
{
    QVERIFY(!normalizedLogoURL(std::nullopt));
    // Without a CDN the address is only trimmed, even on a host that the setting would have
    // rewritten.
    QCOMPARE(normalizedLogoURL(QStringLiteral(" https://iconcdn.test/icons/png/a.png "))->toString(),
             "https://iconcdn.test/icons/png/a.png");
    QVERIFY(!normalizedLogoURL(QStringLiteral("file:///etc/passwd")));
}

// Addresses that share a start are mixed with ones that go wrong in the scheme, host, port or
// escapes. There is no result column, as parseUrl() decides what each text should give.
void TestUrlHelpers::cachedParseMatchesFullParse_data()
{
    QTest::addColumn<QString>("text");
    for (const char *text : {"http://s.test:8080/live/u/p/1.ts", "http://s.test:8080/live/u/p/2.ts",
                             "HTTP://S.Test/a%zz b/ž?q=1 2&x=%41#frag ment", "http://u:p@s.test/x",
                             "http://[::1]:80/a", "http://[::1/a", "http://s.test:99999999/a", "http://s.test",
                             "http://s.test?x", "http://s.test/a?", "http://s.test/a#", "https://s.test/a?b#c",
                             "rtsp://cam.test/4", "http://ž.test/a", "mailto:a@b", "not a url", "http://s.test/a b",
                             "http://s.test//a", "http://s.test:/a", "http://s.test:-1/a", "http://s.test:8o/a",
                             "http://a b.test/x", "http://@s.test/x", "http://s.test/%zz?%zz#%zz", "http:///a",
                             "http://[v1.x]/a", "http://[::1]x/a", "http://s.test/a?b?c#d#e", "http://xn--a.test/a"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void TestUrlHelpers::cachedParseMatchesFullParse()
{
    QFETCH(QString, text);
    // One cache for text and one for bytes, so neither way in can lean on a prefix stored by the
    // other.
    UrlParseCache cache, bytes;
    const auto full = parseUrl(text);
    // Twice: the second call reuses the prefix.
    for (int round = 0; round < 2; ++round) {
        for (const auto &cached : {cache.parse(text), bytes.parseUtf8(text.toUtf8())}) {
            // A text the full parse refuses must be refused by the cache as well, on the first
            // call and on the repeat.
            QCOMPARE(cached.has_value(), full.has_value());
            if (full) {
                QCOMPARE(cached->toString(QUrl::FullyEncoded), full->toString(QUrl::FullyEncoded));
                QCOMPARE(*cached, *full);
            }
        }
        // The check without building the URL gives the same answer.
        QCOMPARE(bytes.parsesUtf8(text.toUtf8()), full.has_value());
    }
}

void TestUrlHelpers::uuids()
{
    UuidSource source;
    QSet<QUuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const QUuid id = source.next();
        // Version and variant are fixed bits inside the id; random bytes alone would not have them
        // right each time.
        QCOMPARE(id.version(), QUuid::Random);
        QCOMPARE(id.variant(), QUuid::DCE);
        seen.insert(id);
    }
    // The set drops repeats, so a single duplicate would leave 999.
    QCOMPARE(seen.size(), 1000);
}

QTEST_GUILESS_MAIN(TestUrlHelpers)
#include "tst_url_helpers.moc"
