/*
 * Puts playlists through M3UParser as text, as UTF-8 bytes and as files, and compares the
 * channels, mostly as one-line summaries. The ways in must agree, so the same input goes through
 * two or three of them and one serves as the reference for another. The static helpers for #EXTINF
 * lines, attributes and UTF-8 are also tested alone. Large playlists are built in place to bring
 * block edges, growing lists and reused addresses into play. Files are written to a temporary
 * directory that lasts for one row.
 */
#include "providers/m3u/M3UParser.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace kalvane;

namespace {

// One channel as "name|group|logo|tvg-id|url"; absent values are "-".
QString summary(const Channel &c)
{
    // Values are not escaped, so a bar inside a name would look like a separator; the playlists
    // compared this way have none.
    return QStringList{c.name, c.category, c.logoURL ? c.logoURL->toString() : QStringLiteral("-"),
                       c.epgId.value_or(QStringLiteral("-")), c.streamURL.toString()}
        .join(QLatin1Char('|'));
}

// Declared here for addressesSharingAStart(); the body stands further down beside bigPlaylist(),
// in the same unnamed namespace.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes);

// Keeps the order and any duplicates, so comparing two results checks both.
QStringList summaries(const QList<Channel> &channels)
{
    QStringList out;
    for (const auto &c : channels)
        out << summary(c);
    return out;
}

} // namespace

class TestM3UParser : public QObject
{
    Q_OBJECT
private slots:
    void playlists_data();
    void playlists();
    void channelFields();
    void lineEndingsAgree();
    void streamAddressesAgree_data();
    void streamAddressesAgree();
    void logoAddressesAgree_data();
    void logoAddressesAgree();
    void addressesSharingAStart_data();
    void addressesSharingAStart();
    void extInf_data();
    void extInf();
    void extractAttribute_data();
    void extractAttribute();
    void utf8Validation_data();
    void utf8Validation();
    void errorTexts();
    void fileInBlocks_data();
    void fileInBlocks();
    void fileErrors_data();
    void fileErrors();
    void namesKeptApart();
};

// The expected lines have the form made by summary(). An entry without a group is listed as
// Uncategorized.
void TestM3UParser::playlists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("two entries")
        << "#EXTM3U x-tvg-url=\"http://g/epg.xml\"\n"
           "#EXTINF:-1 tvg-id=\"hrt1.hr\" tvg-name=\"HRT 1\" tvg-logo=\"http://l/hrt1.png\" group-title=\"HR\",HRT 1 HD\n"
           "http://s/live/1.ts\n"
           "#EXTINF:-1,Plain\n"
           "https://s/2.m3u8\n"
        << QStringList{"HRT 1 HD|HR|http://l/hrt1.png|hrt1.hr|http://s/live/1.ts",
                       "Plain|Uncategorized|-|-|https://s/2.m3u8"};
    // The title starts at the first comma outside quotes and runs to the end of the line, further
    // commas included.
    QTest::newRow("title with commas keeps them")
        << "#EXTINF:-1 group-title=\"News\",News, Sports\nhttp://s/1\n"
        << QStringList{"News, Sports|News|-|-|http://s/1"};
    // The comma in "Film, Serije" must not start the title; the name would then begin with Serije
    // and drag the other attribute along.
    QTest::newRow("comma inside a quoted attribute")
        << "#EXTINF:-1 group-title=\"Film, Serije\" tvg-name=\"A,B\",Kino 1\nhttp://s/1\n"
        << QStringList{"Kino 1|Film, Serije|-|-|http://s/1"};
    QTest::newRow("later header line skipped, directives between")
        << "#EXTM3U\n#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent=x\n#EXTGRP:G\n#EXTM3U again\nrtsp://s/a\n"
        << QStringList{"A|Uncategorized|-|-|rtsp://s/a"};
    // At most one entry is pending. A second #EXTINF replaces it, an address uses it up, and an
    // address with nothing pending, such as orphan or s/2, is ignored.
    QTest::newRow("url without entry ignored, second entry wins")
        << "http://s/orphan\n#EXTINF:-1,First\n#EXTINF:-1,Second\nhttp://s/1\nhttp://s/2\n"
        << QStringList{"Second|Uncategorized|-|-|http://s/1"};
    QTest::newRow("other schemes keep the entry pending")
        << "#EXTINF:-1,A\nudp://@239.0.0.1:1234\nHTTP://S/UPPER\nrelative/path.ts\nrtmp://s/a\n"
        << QStringList{"A|Uncategorized|-|-|rtmp://s/a"};
    QTest::newRow("single quotes and capital names")
        << "#EXTINF:-1 GROUP-TITLE='Sport' TVG-ID='s1',S\nhttp://s/1\n"
        << QStringList{"S|Sport|-|s1|http://s/1"};
    // An empty group counts as none. For tvg-id the double-quoted a is taken although the
    // single-quoted b stands before it.
    QTest::newRow("empty group and double quotes win")
        << "#EXTINF:-1 group-title=\"\" tvg-id='b' tvg-id=\"a\",S\nhttp://s/1\n"
        << QStringList{"S|Uncategorized|-|a|http://s/1"};
    // The name falls back in steps, from the title to tvg-name to Unknown; a title of blanks only
    // counts as missing.
    QTest::newRow("blank title falls back to tvg-name")
        << "#EXTINF:-1 tvg-name=\"Named\",   \nhttp://s/1\n#EXTINF:-1\nhttp://s/2\n"
        << QStringList{"Named|Uncategorized|-|-|http://s/1", "Unknown|Uncategorized|-|-|http://s/2"};
    // Costs only the logo, whereas a bad stream address costs the whole channel.
    QTest::newRow("bad logo leaves it absent")
        << "#EXTINF:-1 tvg-logo=\"http://h:99999999/x.png\",L\nhttp://s/1\n"
        << QStringList{"L|Uncategorized|-|-|http://s/1"};
    QTest::newRow("logo other than http(s) left absent")
        << "#EXTINF:-1 tvg-logo=\"file:///etc/passwd\",L\nhttp://s/1\n#EXTINF:-1 tvg-logo=\"data:image/png;base64,AA\",M\nhttp://s/2\n"
        << QStringList{"L|Uncategorized|-|-|http://s/1", "M|Uncategorized|-|-|http://s/2"};
    QTest::newRow("bad stream url drops the entry")
        << "#EXTINF:-1,Bad\nhttp://h:99999999/x\nhttp://s/after\n"
        << QStringList{};
    // U+2028, U+0085 and U+2029 end a line just as \n does, and the no-break and ideographic
    // spaces around the title are trimmed like ordinary blanks.
    QTest::newRow("unicode blanks and line separators")
        << QString::fromUtf8("#EXTINF:-1,\u00a0Unicode\u3000\u2028http://s/1\u0085#EXTINF:-1,Next\u2029http://s/2")
        << QStringList{"Unicode|Uncategorized|-|-|http://s/1", "Next|Uncategorized|-|-|http://s/2"};
    // The mark has to go before the first line is looked at, or that line would not begin with
    // #EXTINF.
    QTest::newRow("byte-order mark") << QString::fromUtf8("\ufeff#EXTINF:-1,A\nhttp://s/1")
                                     << QStringList{"A|Uncategorized|-|-|http://s/1"};
    // Away from the start of the text the same character is content, and it is not trimmed as a
    // blank either.
    QTest::newRow("zero-width no-break space inside a title kept")
        << QString::fromUtf8("#EXTINF:-1,\ufeffA\nhttp://s/1") << QStringList{QChar(0xFEFF) + QStringLiteral("A|Uncategorized|-|-|http://s/1")};
    QTest::newRow("non-ascii title") << QString::fromUtf8("#EXTINF:-1,Šport Čakovec ž\nhttp://s/1")
                                     << QStringList{QString::fromUtf8("Šport Čakovec ž|Uncategorized|-|-|http://s/1")};
    QTest::newRow("empty") << "" << QStringList{};
    // Reading text or bytes in memory gives an empty list for a page; parseFile() is where the
    // same content becomes notAPlaylist.
    QTest::newRow("html error page") << "<html><body>403 Forbidden</body></html>" << QStringList{};
    QTest::newRow("entry without url at the end") << "#EXTINF:-1,A\n" << QStringList{};
    // Quotes and = matter only before the comma that starts the title. Behind it, A=B is plain
    // text and not an attribute.
    QTest::newRow("quotes, commas and = in a title")
        << "#EXTINF:-1 tvg-id=\"a\",Film \"Noc\" = 2, dio\nhttp://s/1\n#EXTINF:-1,Show \"A=B\", part 2\nhttp://s/2\n"
        << QStringList{"Film \"Noc\" = 2, dio|Uncategorized|-|a|http://s/1",
                       "Show \"A=B\", part 2|Uncategorized|-|-|http://s/2"};
    QTest::newRow("CRLF with a byte-order mark")
        << QString::fromUtf8("\ufeff#EXTM3U\r\n#EXTINF:-1 group-title=\"G\",A\r\nhttp://s/1\r\n")
        << QStringList{"A|G|-|-|http://s/1"};
    {
        // Far more entries than the list first makes room for, so that it grows.
        QString text;
        QStringList expected;
        for (int i = 0; i < 5000; ++i) {
            text += QStringLiteral("#EXTINF:-1,C%1\nhttp://s/%1\n").arg(i);
            expected << QStringLiteral("C%1|Uncategorized|-|-|http://s/%1").arg(i);
        }
        QTest::newRow("short entries beyond the first reserve") << text << expected;
    }
    {
        // More distinct logos than the parser keeps for reuse, some repeated
        // after it has started over, and one logo too long to keep.
        QString text;
        QStringList expected;
        const QString longLogo = QStringLiteral("http://l/") + QString(3000, QLatin1Char('a')) + QStringLiteral(".png");
        for (int i = 0; i < 70000; ++i) {
            const QString logo = i % 1000 == 999 ? longLogo : QStringLiteral("http://l/%1.png").arg(i % 68000);
            // Chained arg() calls fill the lowest marker left in the whole text, inserted parts
            // included, so the logo must not contain a marker of its own.
            text += QStringLiteral("#EXTINF:-1 tvg-logo=\"%1\" group-title=\"G%2\",C\nhttp://s/%3\n").arg(logo).arg(i % 3).arg(i);
            expected << QStringLiteral("C|G%1|%2|-|http://s/%3").arg(i % 3).arg(logo).arg(i);
        }
        QTest::newRow("many distinct logos") << text << expected;
    }
    // Equal entries are not merged; both come out, in order.
    QTest::newRow("duplicates kept") << "#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,A\nhttp://s/1\n"
                                     << QStringList{"A|Uncategorized|-|-|http://s/1", "A|Uncategorized|-|-|http://s/1"};
}

void TestM3UParser::playlists()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // The same parser does both calls, so nothing of the first, such as an entry still waiting for
    // its address, may show in the second.
    M3UParser parser;
    QCOMPARE(summaries(parser.parseContent(text)), expected);
    // The byte path must read the same.
    QCOMPARE(summaries(parser.parseUtf8(text.toUtf8())), expected);
}

// A playlist carries no values for the fields checked here, so they have to stay empty or false.
// Two equal entries are parsed twice, which makes four channels.
void TestM3UParser::channelFields()
{
    const QString text = QStringLiteral("#EXTINF:-1 tvg-id=\"x\",A\nhttp://s/1\n#EXTINF:-1,A\nhttp://s/1\n");
    const QList<Channel> first = M3UParser().parseContent(text);
    const QList<Channel> second = M3UParser().parseContent(text);
    QCOMPARE(first.size(), 2);
    QSet<QUuid> ids;
    for (const auto &c : first + second) {
        QVERIFY(!c.id.isNull());
        ids.insert(c.id);
        QCOMPARE(c.streamType, StreamType::live);
        QVERIFY(!c.isHD && !c.catchupSupported && !c.isFavorite);
        // epgId is left out of these checks because the first entry has a tvg-id.
        QVERIFY(!c.originalCmd && !c.streamId && !c.country && !c.language && !c.groupId && !c.groupName);
        QVERIFY(!c.bitrate && !c.resolution && !c.catchupDays && !c.catchupType);
        QVERIFY(!c.containerExtension && !c.previewURL);
    }
    // Each channel gets a new id on each parse, even for equal entries, so an id cannot be used to
    // find a channel again after reading the playlist anew.
    QCOMPARE(ids.size(), 4);
}

// A lone \r and the pair \r\n have to end a line just as \n does, without leaving a \r in names or
// addresses.
void TestM3UParser::lineEndingsAgree()
{
    const QString lf = QStringLiteral("#EXTM3U\n#EXTINF:-1 group-title=\"G\",A\nhttp://s/1\n#EXTINF:-1,B\nhttp://s/2\n");
    QString crlf = lf;
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    QString cr = lf;
    cr.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    M3UParser parser;
    const QStringList expected = summaries(parser.parseContent(lf));
    // Three empty lists would agree as well, so the size is pinned first.
    QCOMPARE(expected.size(), 2);
    QCOMPARE(summaries(parser.parseContent(crlf)), expected);
    QCOMPARE(summaries(parser.parseContent(cr)), expected);
}

void TestM3UParser::streamAddressesAgree_data()
{
    QTest::addColumn<QString>("url");
    // False where the address makes no valid URL, in which case the channel is dropped and not
    // kept with an empty address.
    QTest::addColumn<bool>("kept");
    QTest::newRow("port and path") << "http://s.test:8080/live/u/p/1.ts" << true;
    // Tolerant parsing mends the blanks and the broken escape, so such an address is no reason to
    // drop the channel.
    QTest::newRow("blanks, letters, bad escapes")
        << QString::fromUtf8("http://s.test/a b/ž%zz?q=1 2&x=%41#frag ment") << true;
    QTest::newRow("user info") << "http://u:p@s.test/x" << true;
    QTest::newRow("IPv6 host") << "rtsp://[::1]:554/a" << true;
    QTest::newRow("non-ascii host") << QString::fromUtf8("https://ž.test/a") << true;
    // An empty query is not the same as no query, so the question mark has to survive.
    QTest::newRow("empty query mark") << "http://s.test/a?" << true;
    QTest::newRow("port out of range") << "http://s.test:99999999/a" << false;
    QTest::newRow("port not a number") << "http://s.test:8o/a" << false;
    QTest::newRow("blank in the host") << "http://a b.test/x" << false;
    QTest::newRow("unclosed IPv6 host") << "http://[::1/a" << false;
}

void TestM3UParser::streamAddressesAgree()
{
    QFETCH(QString, url);
    QFETCH(bool, kept);
    const QString text = QStringLiteral("#EXTINF:-1,A\n") + url + QStringLiteral("\n");
    const QList<Channel> fromText = M3UParser().parseContent(text);
    const QList<Channel> fromBytes = M3UParser().parseUtf8(text.toUtf8());
    QCOMPARE(fromText.size(), kept ? 1 : 0);
    QCOMPARE(fromBytes.size(), kept ? 1 : 0);
    // The checks below read the channel at index 0, which a dropped address does not leave.
    if (!kept)
        return;
    const QUrl expected(url, QUrl::TolerantMode);
    for (const QList<Channel> *channels : {&fromText, &fromBytes}) {
        // The channel does not hold a plain QUrl. What toUrl() makes of it must equal a full parse
        // of the same text.
        QCOMPARE(channels->at(0).streamURL.toUrl(), expected);
        // toString() of the channel's own type is checked against that of QUrl, so both ways out
        // of it are covered.
        QCOMPARE(channels->at(0).streamURL.toString(QUrl::FullyEncoded), expected.toString(QUrl::FullyEncoded));
    }
}

void TestM3UParser::logoAddressesAgree_data()
{
    QTest::addColumn<QString>("logo");
    QTest::addColumn<bool>("kept");
    QTest::newRow("https") << "https://l.test/c/1.png" << true;
    // Logos take the scheme in any case, while a stream line with HTTP in capitals is passed over.
    QTest::newRow("scheme in capitals") << "HTTP://L.test/c/1.png" << true;
    QTest::newRow("blanks, letters, bad escapes") << QString::fromUtf8("http://l.test/a b/ž%zz.png?s=1 2") << true;
    QTest::newRow("no path") << "http://l.test" << true;
    QTest::newRow("ftp") << "ftp://l.test/1.png" << false;
    QTest::newRow("rtsp") << "rtsp://l.test/1.png" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("no scheme") << "//l.test/1.png" << false;
    QTest::newRow("port out of range") << "http://l.test:99999999/1.png" << false;
}

// Logos read from bytes stay text; they read as the URL a full parse gives,
// and only http(s) ones are kept.
void TestM3UParser::logoAddressesAgree()
{
    QFETCH(QString, logo);
    QFETCH(bool, kept);
    const QString text = QStringLiteral("#EXTINF:-1 tvg-logo=\"%1\",A\nhttp://s/1\n").arg(logo);
    const QList<Channel> fromText = M3UParser().parseContent(text);
    const QList<Channel> fromBytes = M3UParser().parseUtf8(text.toUtf8());
    for (const QList<Channel> *channels : {&fromText, &fromBytes}) {
        // A refused logo never costs the channel: there is one in each row, and only its logo is
        // missing.
        QCOMPARE(channels->size(), 1);
        const std::optional<UrlText> &got = channels->at(0).logoURL;
        QCOMPARE(got.has_value(), kept);
        if (kept) {
            const QUrl expected(logo, QUrl::TolerantMode);
            QCOMPARE(got->toUrl(), expected);
            QCOMPARE(got->toString(QUrl::FullyEncoded), expected.toString(QUrl::FullyEncoded));
        }
    }
}

void TestM3UParser::addressesSharingAStart_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("one folder") << QStringList{"http://s.test:8080/live/u/p/1.ts", "http://s.test:8080/live/u/p/2.ts",
                                               "http://s.test:8080/live/u/p/3.ts"};
    // Going back to /a/ after /b/ must not join the wrong start to an ending: the third address is
    // a/3 and not b/3.
    QTest::newRow("folder changes and comes back")
        << QStringList{"http://s.test/a/1", "http://s.test/b/2", "http://s.test/a/3", "http://s.test/a/4"};
    // The last slash of the first three lies in the query or the fragment, so a start cut at the
    // last slash would reach past the path.
    QTest::newRow("slashes after the path")
        << QStringList{"http://s.test/a/x?y=/b/c", "http://s.test/a/x?y=/b/d", "http://s.test/a/z#f/g",
                       "http://s.test/a/z?"};
    QTest::newRow("letters and escapes")
        << QStringList{QString::fromUtf8("http://s.test/ž/a b"), QString::fromUtf8("http://s.test/ž/%zz"),
                       QString::fromUtf8("http://s.test/ž/č")};
    // The first two consist of the folder alone, with nothing behind the shared start, and are
    // equal to each other.
    QTest::newRow("folder alone") << QStringList{"http://s.test/a/", "http://s.test/a/", "http://s.test/a/b"};
    // No slash follows the host, so there is no folder that these could share.
    QTest::newRow("no path") << QStringList{"http://s.test", "http://s.test?x=1", "http://s.test#f"};
    // Host names ignore case but paths do not, and the third address writes the host differently
    // from the first two.
    QTest::newRow("capitals") << QStringList{"http://S.test/A/1", "http://S.test/A/2", "http://s.test/A/3"};
}

// Addresses that start alike are each read back whole, from text, bytes and
// a file.
void TestM3UParser::addressesSharingAStart()
{
    QFETCH(QStringList, urls);
    QString text = QStringLiteral("#EXTM3U\n");
    // One arg() call fills both markers, so logo and stream get the same address, and a %zz inside
    // it is not taken for a marker.
    for (const QString &url : urls)
        text += QStringLiteral("#EXTINF:-1 tvg-logo=\"%1\",A\n%1\n").arg(url);
    QTemporaryDir dir;
    const QString path = writeFile(dir, text.toUtf8());
    QVERIFY(!path.isEmpty());
    for (const QList<Channel> &channels :
         {M3UParser().parseContent(text), M3UParser().parseUtf8(text.toUtf8()), M3UParser().parseFile(path)}) {
        QCOMPARE(channels.size(), urls.size());
        for (qsizetype i = 0; i < urls.size(); ++i) {
            const QUrl expected(urls[i], QUrl::TolerantMode);
            QCOMPARE(channels[i].streamURL.toUrl(), expected);
            // Needed before the dereference below, as a dropped logo would leave the optional
            // empty.
            QVERIFY(channels[i].logoURL);
            QCOMPARE(channels[i].logoURL->toUrl(), expected);
            // Goes through all pairs, each address with itself included: two kept addresses must
            // be equal exactly when their full QUrls are. In the row "folder alone" 0 equals 1,
            // but not 2.
            for (qsizetype j = 0; j < urls.size(); ++j) {
                const QUrl other(urls[j], QUrl::TolerantMode);
                QCOMPARE(channels[i].streamURL == channels[j].streamURL, expected == other);
                QCOMPARE(channels[i].logoURL == channels[j].logoURL, expected == other);
            }
        }
    }
}

void TestM3UParser::extInf_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("logo");
    QTest::addColumn<QString>("tvgId");
    QTest::newRow("all") << "#EXTINF:-1 tvg-id=\"i\" tvg-logo=\"http://l/a.png\" group-title=\"G\",Title"
                         << "Title" << "G" << "http://l/a.png" << "i";
    // The quote never closes, so the comma behind it still starts the title. The group is given up
    // rather than read as G or as the rest of the line.
    QTest::newRow("unclosed quote") << "#EXTINF:-1 group-title=\"G,Title" << "Title" << "Uncategorized" << "" << "";
    // Without a comma there is no title at all, and tvg-name steps in.
    QTest::newRow("no comma, tvg-name") << "#EXTINF:-1 tvg-name=\"TN\"" << "TN" << "Uncategorized" << "" << "";
}

void TestM3UParser::extInf()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, logo);
    QFETCH(QString, tvgId);
    const M3UParser::ExtInf e = M3UParser::parseExtInf(line);
    QCOMPARE(e.name, name);
    QCOMPARE(e.groupTitle, group);
    // Absent and empty look alike here; an empty column in a row means no logo, and the next check
    // treats the guide id the same way.
    QCOMPARE(e.logoURL ? e.logoURL->toString() : QString(), logo);
    QCOMPARE(e.tvgId.value_or(QString()), tvgId);
}

void TestM3UParser::extractAttribute_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value"); // null: none
    QTest::newRow("double") << "tvg-id" << "#EXTINF:-1 tvg-id=\"a\",T" << "a";
    QTest::newRow("single") << "tvg-id" << "#EXTINF:-1 tvg-id='a',T" << "a";
    QTest::newRow("capitals") << "tvg-id" << "#EXTINF:-1 TVG-ID=\"a\",T" << "a";
    // An empty value does not end the search, which goes on to the second tvg-id and finds b.
    QTest::newRow("empty skips to later") << "tvg-id" << "tvg-id=\"\" tvg-id=\"b\"" << "b";
    QTest::newRow("missing") << "tvg-id" << "#EXTINF:-1,T" << QString();
    QTest::newRow("empty only") << "tvg-id" << "tvg-id=\"\"" << QString();
    // Without its closing quote the value is dropped, not taken up to the end of the line.
    QTest::newRow("no closing quote") << "tvg-id" << "tvg-id=\"abc" << QString();
    // The = has to follow the name directly.
    QTest::newRow("space before =") << "tvg-id" << "tvg-id =\"abc\"" << QString();
}

void TestM3UParser::extractAttribute()
{
    QFETCH(QString, name);
    QFETCH(QString, line);
    QFETCH(QString, value);
    const auto got = M3UParser::extractAttribute(name, line);
    // A null QString in the value column means that nothing is found; an empty value is never
    // returned, as "empty only" shows.
    QCOMPARE(got.has_value(), !value.isNull());
    if (got)
        QCOMPARE(*got, value);
}

void TestM3UParser::utf8Validation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ascii") << QByteArray("#EXTM3U\nhttp://a/b\n") << true;
    QTest::newRow("croatian") << QString::fromUtf8("Šđčćž €").toUtf8() << true;
    QTest::newRow("emoji") << QByteArray("\xF0\x9F\x93\xBA") << true;
    QTest::newRow("latin-2 byte") << QByteArray("HRT \xA9port") << false;
    // C5 opens a two-byte character that the end cuts off, so the check has to notice the missing
    // byte without reading beyond the data.
    QTest::newRow("cut sequence at end") << QByteArray("abc\xC5") << false;
    // These two bytes would decode to a slash, which fits in one. UTF-8 allows the shortest form
    // only.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
    // This would decode to U+D800, half of a UTF-16 pair and no character by itself.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    // A long clean run must not let the check stop early: the bad byte is the last of 41.
    QTest::newRow("long ascii then bad") << QByteArray(40, 'a') + QByteArray("\xFF") << false;
}

void TestM3UParser::utf8Validation()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(M3UParser::isValidUtf8(bytes), valid);
}

void TestM3UParser::errorTexts()
{
    QCOMPARE(M3UError::invalidEncoding().description(), "Could not decode M3U file. Invalid text encoding.");
    QCOMPARE(M3UError::invalidFormat().description(), "Invalid M3U format.");
    QCOMPARE(M3UError::fileNotFound().description(), "M3U file not found.");
    // Two errors made separately are equal when they come from the same factory.
    QVERIFY(M3UError::invalidEncoding() == M3UError::invalidEncoding());
    QVERIFY(!(M3UError::invalidEncoding() == M3UError::fileNotFound()));
}

namespace {

// A playlist of a few MiB, so that a file is read in several blocks and
// lines, characters and "\r\n" pairs fall across their edges.
QByteArray bigPlaylist(const QByteArray &eol)
{
    // Starts with a byte-order mark, which a file read in blocks may lose in its first block only.
    QByteArray out = "\xEF\xBB\xBF#EXTM3U" + eol;
    // Stops once the size is past 3 MiB and 777 bytes, but finishes the entry that crosses it, so
    // the playlist always ends with a complete entry.
    for (int i = 0; out.size() < 3 * 1024 * 1024 + 777; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The escapes are the two-byte letters Š and Č, repeated in each entry so that some can
        // lie across a block edge. The logos repeat every 50 entries and the groups every 7.
        out += "#EXTINF:-1 tvg-id=\"id" + n + "\" tvg-logo=\"http://logo.test/" + QByteArray::number(i % 50)
            + ".png\" group-title=\"Grupa \xC5\xA0port " + QByteArray::number(i % 7) + "\",Kanal \xC4\x8C " + n
            + eol + "http://s.test/live/" + n + ".ts" + eol;
        // Entries 0, 1000, 2000 and so on are followed by one with a 300000-byte title, which
        // makes it likely that a block ends within a title.
        if (i % 1000 == 0)
            out += "#EXTINF:-1," + QByteArray(300000, 'x') + eol + "http://s.test/long/" + n + eol;
    }
    return out;
}

// Returns an empty string when the file cannot be opened or written in full, so callers check the
// path before using it. The name is fixed: a second call with the same directory overwrites the
// first file. The file is closed on return, so its bytes are flushed by the time the path is used.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("list.m3u"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

void TestM3UParser::fileInBlocks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("LF") << bigPlaylist("\n");
    QTest::newRow("CRLF") << bigPlaylist("\r\n");
    QTest::newRow("CR") << bigPlaylist("\r");
    // The address is the last thing in the file, so it has to be taken at the end of the data and
    // not only at a line break.
    QTest::newRow("no final line break") << QByteArray("#EXTINF:-1,A\nhttp://s/1");
    // 3 MiB pass before the first line break, so the start of the line has to be kept while later
    // blocks come in.
    QTest::newRow("one line longer than a block")
        << "#EXTINF:-1 tvg-name=\"" + QByteArray(3 * 1024 * 1024, 'n') + "\",T\nhttp://s/1\n";
}

void TestM3UParser::fileInBlocks()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = writeFile(dir, bytes);
    QVERIFY(!path.isEmpty());
    // Parsing all bytes at once is the reference; playlists() in turn holds that way to
    // parseContent().
    const QStringList expected = summaries(M3UParser().parseUtf8(bytes));
    // Two empty results would pass the comparison without showing anything.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(summaries(M3UParser().parseFile(path)), expected);
}

void TestM3UParser::fileErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    const QByteArray playlist = bigPlaylist("\n");
    QByteArray badLate = playlist;
    // FF occurs nowhere in UTF-8. Sitting 100 bytes before the end, it turns up after the earlier
    // blocks have been read without trouble.
    badLate[badLate.size() - 100] = char(0xFF);
    QTest::newRow("not UTF-8 in a later block") << badLate << int(M3UError::Kind::invalidEncoding);
    QTest::newRow("HTML page") << QByteArray("<html><body>502</body></html>\n") << int(M3UError::Kind::notAPlaylist);
    // Wrong in both ways at once: no UTF-8, and no line that marks a playlist. notAPlaylist is the
    // answer that has to win.
    QByteArray binary(2 * 1024 * 1024, '\xFE');
    QTest::newRow("binary, not UTF-8 either") << binary << int(M3UError::Kind::notAPlaylist);
    // The bad bytes come first and the entry more than 2 MiB later. Choosing the error at the
    // first bad byte would be too early, since the rest decides whether this is a playlist at all.
    QTest::newRow("entry only after bad bytes")
        << QByteArray("\xFF\xFE junk\n") + QByteArray(2 * 1024 * 1024, 'j') + "\n#EXTINF:-1,A\nhttp://s/1\n"
        << int(M3UError::Kind::invalidEncoding);
}

void TestM3UParser::fileErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString path = writeFile(dir, bytes);
    QVERIFY(!path.isEmpty());
    // The same answer as checking the whole text first.
    const bool whole = M3UParser::looksLikePlaylist(bytes);
    // True in the two invalidEncoding rows and false in the two notAPlaylist rows, the same split
    // that parseFile() has to reach block by block.
    QCOMPARE(whole, kind != int(M3UError::Kind::notAPlaylist));
    try {
        M3UParser().parseFile(path);
        // Channels read before the fault must not come back as a shorter list.
        QFAIL("no error");
    } catch (const M3UError &e) {
        QCOMPARE(int(e.kind()), kind);
    }
    try {
        // The directory holds list.m3u alone, so this name cannot exist.
        M3UParser().parseFile(dir.filePath(QStringLiteral("missing.m3u")));
        QFAIL("no error");
    } catch (const M3UError &e) {
        QCOMPARE(e.kind(), M3UError::Kind::fileNotFound);
    }
}

// The moc code included here needs only the class declaration, so a slot may still be defined
// below it, as namesKeptApart() is.
QTEST_GUILESS_MAIN(TestM3UParser)
#include "tst_m3u_parser.moc"

// Names and guide ids of a big playlist are read back whole, and changing
// one changes no other, while the list lives and after the rest is gone.
void TestM3UParser::namesKeptApart()
{
    QStringList names, ids;
    QString text = QStringLiteral("#EXTM3U\n");
    for (int i = 0; i < 6000; ++i) {
        // Every third name, from 0 on, has letters outside ASCII and the others are plain, so both
        // kinds lie next to each other.
        QString name = QString::fromUtf8(i % 3 ? "Kanal %1" : "Šport Čakovec %1").arg(i);
        // One name far longer than its neighbours, which must come back whole without disturbing
        // those around it.
        if (i == 4000)
            name = QString(5000, QLatin1Char('n'));
        names << name;
        ids << QStringLiteral("id%1.test").arg(i);
        // The arg() with two strings fills %1 and %2 in one pass and leaves %3 for the number.
        text += QStringLiteral("#EXTINF:-1 tvg-id=\"%1\",%2\nhttp://s.test/%3.ts\n").arg(ids.last(), name).arg(i);
    }
    // Taken by value because the body changes the channels and clears the list.
    for (QList<Channel> channels : {M3UParser().parseContent(text), M3UParser().parseUtf8(text.toUtf8())}) {
        QCOMPARE(channels.size(), names.size());
        for (qsizetype i = 0; i < channels.size(); ++i) {
            QCOMPARE(channels[i].name, names[i]);
            QCOMPARE(channels[i].epgId, ids[i]);
        }
        // Four neighbours are changed in different ways: longer at the end, longer at the front,
        // cut short, and a longer guide id. Channel 4 is the first one left alone.
        channels[0].name.append(QLatin1String(" changed"));
        channels[1].name.prepend(QLatin1Char('>'));
        channels[2].name.resize(2);
        *channels[3].epgId += QLatin1String("-x");
        // Checked only after all four changes, so that one spilling into a neighbour would show.
        QCOMPARE(channels[0].name, names[0] + QLatin1String(" changed"));
        QCOMPARE(channels[1].name, QLatin1Char('>') + names[1]);
        QCOMPARE(channels[2].name, names[2].left(2));
        QCOMPARE(channels[3].epgId, ids[3] + QLatin1String("-x"));
        for (qsizetype i = 4; i < channels.size(); ++i) {
            QCOMPARE(channels[i].name, names[i]);
            QCOMPARE(channels[i].epgId, ids[i]);
            // Ends where a C string would.
            QCOMPARE(QString(reinterpret_cast<const QChar *>(channels[i].name.utf16())), names[i]);
        }
        // The last one left may grow where its neighbours were.
        QString last = channels[5].name;
        // last has to keep its text after the list it was copied from is emptied, and the append
        // below must then not harm it.
        channels.clear();
        last.append(QString(100, QLatin1Char('z')));
        QCOMPARE(last, names[5] + QString(100, QLatin1Char('z')));
    }
}
