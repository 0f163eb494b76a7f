/*
 * Checks UrlText, which can be made from UTF-8 text or from a QUrl, against QUrl's own tolerant
 * parsing. The expected values are mostly computed by parsing the same text with QUrl, so the
 * tables hold inputs and not results. The tests go from reading single URLs, through texts handed
 * over in two pieces and pairs that may or may not be equal, to copies and moves between the ways
 * a text can be stored. Both operator== and urlEquals are checked, since each has to agree with
 * the parsed form.
 */
#include "model/Compare.h"
#include "model/UrlText.h"

#include <QtTest/QTest>

using namespace kalvane;

class TestUrlText : public QObject
{
    Q_OBJECT
private slots:
    void readsAsTolerantUrl_data();
    void readsAsTolerantUrl();
    void equality();
    // Qt Test finds a test's rows by the name with _data added, so this forwarder runs the piece
    // test on the same URLs.
    void piecesReadAsOne_data() { readsAsTolerantUrl_data(); }
    void piecesReadAsOne();
    void equalityAgreesWithParsing_data();
    void equalityAgreesWithParsing();
    void copiesAndMovesKeepText();
};

void TestUrlText::readsAsTolerantUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain stream") << "http://s.test:8080/live/u/p/1.ts";
    // This row needs real correction by the parser: blanks, a letter outside ASCII, and "%zz",
    // which is no valid escape. A UrlText that only handed back its bytes would differ from the
    // parsed URL here.
    QTest::newRow("blanks, letters, bad escapes")
        << QString::fromUtf8("http://s.test/a b/ž%zz?q=1 2&x=%41#frag ment");
    QTest::newRow("user info") << "http://u:p@s.test/x";
    QTest::newRow("IPv6 host") << "rtsp://[::1]:554/a";
    QTest::newRow("non-ascii host") << QString::fromUtf8("http://ž.test/a");
}

void TestUrlText::readsAsTolerantUrl()
{
    QFETCH(QString, text);
    const QUrl parsed(text, QUrl::TolerantMode);
    QVERIFY(parsed.isValid());
    const UrlText kept = UrlText::fromValidText(text.toUtf8());
    const UrlText made(parsed);
    // One value comes from the raw text and the other from the finished QUrl, so their stored
    // texts may differ, yet every accessor must answer alike for both.
    for (const UrlText &url : {kept, made}) {
        QCOMPARE(url.toUrl(), parsed);
        QCOMPARE(QUrl(url), parsed);
        QCOMPARE(url.toString(QUrl::FullyEncoded), parsed.toString(QUrl::FullyEncoded));
        QCOMPARE(url.toString(), parsed.toString());
        QCOMPARE(url.path(), parsed.path());
        QCOMPARE(url.query(), parsed.query());
        QCOMPARE(url.fragment(), parsed.fragment());
        QVERIFY(url.isValid() && !url.isEmpty());
    }
    QVERIFY(kept == made);
    QVERIFY(kept == parsed);
    QVERIFY(urlEquals(kept, made));
}

void TestUrlText::equality()
{
    // Spelt differently, read as one URL.
    const UrlText upper = UrlText::fromValidText("HTTP://S.test/a");
    const UrlText lower = UrlText::fromValidText("http://s.test/a");
    QVERIFY(upper == lower);
    QVERIFY(urlEquals(upper, lower));
    const UrlText other = UrlText::fromValidText("http://s.test/b");
    QVERIFY(!(lower == other));
    QVERIFY(!urlEquals(lower, other));
    // The left side was made from text and the right side from a QUrl, so this compares unequal
    // URLs across the two origins.
    QVERIFY(!urlEquals(lower, UrlText(QUrl("http://s.test/b"))));
    QVERIFY(UrlText().isEmpty());
    // A default UrlText and one made from an empty QUrl are the same value, and neither equals a
    // real URL.
    QVERIFY(UrlText() == UrlText(QUrl()));
    QVERIFY(!(UrlText() == lower));
    QVERIFY(!urlEquals(UrlText(), lower));
}

void TestUrlText::piecesReadAsOne()
{
    QFETCH(QString, text);
    const QUrl parsed(text, QUrl::TolerantMode);
    const QByteArray utf8 = text.toUtf8();
    const UrlText whole = UrlText::fromValidText(utf8);
    // Cut anywhere, even inside a character.
    for (qsizetype cut = 0; cut <= utf8.size(); ++cut) {
        const UrlText pieces = UrlText::fromValidText(utf8.first(cut), utf8.sliced(cut));
        QCOMPARE(pieces.text(), utf8);
        QCOMPARE(pieces.toUrl(), parsed);
        // The same bytes must count as the same text wherever the cut lies, asked from either
        // side.
        QVERIFY(pieces.hasSameText(whole) && whole.hasSameText(pieces));
        QVERIFY(pieces == whole);
        QVERIFY(urlEquals(pieces, whole));
        QVERIFY(!pieces.isEmpty());
    }
}

void TestUrlText::equalityAgreesWithParsing_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // No row says whether its pair is equal, as the test asks QUrl. Some pairs differ only in
    // spelling, such as port 080 and port 80, which parse to the same number. Others look close
    // but stay apart, such as the paths "/A" and "/a".
    const char *pairs[][2] = {
        {"http://s.test/live/u/p/1.ts", "http://s.test/live/u/p/2.ts"},
        {"http://s.test/a", "http://s.test/a/"},
        {"http://s.test", "http://s.test/"},
        {"http://s.test/a?x=1", "http://s.test/a?x=2"},
        {"http://s.test/a?", "http://s.test/a"},
        {"http://s.test/a#", "http://s.test/a"},
        {"http://s.test/a#f", "http://s.test/a#g"},
        {"http://s.test/A", "http://s.test/a"},
        {"HTTP://S.TEST/a", "http://s.test/a"},
        {"http://s.test:080/a", "http://s.test:80/a"},
        {"http://s.test:/a", "http://s.test/a"},
        {"http://@s.test/a", "http://s.test/a"},
        {"http://u:@s.test/a", "http://u@s.test/a"},
        {"http://[::1]/a", "http://[0:0::1]/a"},
        {"http://127.1/a", "http://127.0.0.1/a"},
        {"http://ž.test/a", "http://xn--7ca.test/a"},
        {"http://s.test/%41", "http://s.test/A"},
        {"http://s.test/%7e", "http://s.test/~"},
        {"http://s.test/a b", "http://s.test/a%20b"},
        {"http://s.test/ž", "http://s.test/%C5%BE"},
        {"http://s.test/a{b}", "http://s.test/a%7Bb%7D"},
        {"http://s.test/a?b c", "http://s.test/a?b%20c"},
        {"http://s.test/a#b#c", "http://s.test/a#b%23c"},
        {"http://s.test/a?q=1#b", "http://s.test/a?q=1%23b"},
        {"http://s.test/a'b", "http://s.test/a%27b"},
        {"http://s.test/a!$&()*+,;=:@", "http://s.test/a!$&()*+,;=:@"},
        {"mailto:a@s.test", "MAILTO:a@s.test"},
        {"http:s.test/a", "http:s.test/b"},
    };
    for (const auto &pair : pairs)
        QTest::addRow("%s %s", pair[0], pair[1]) << QString::fromUtf8(pair[0]) << QString::fromUtf8(pair[1]);
}

// Texts that differ are only told apart without parsing when parsing could
// not make them equal.
void TestUrlText::equalityAgreesWithParsing()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    const QUrl ua(a, QUrl::TolerantMode), ub(b, QUrl::TolerantMode);
    QVERIFY(ua.isValid() && ub.isValid());
    const QByteArray ta = a.toUtf8(), tb = b.toUtf8();
    const qsizetype cut = ta.lastIndexOf('/') + 1;
    const UrlText wholeA = UrlText::fromValidText(ta), wholeB = UrlText::fromValidText(tb);
    const UrlText piecesA = UrlText::fromValidText(ta.first(cut), ta.sliced(cut));
    for (const UrlText &x : {wholeA, piecesA}) {
        // The right side is taken both as raw text and as built from the parsed URL, giving four
        // combinations with the whole and the cut left side.
        for (const UrlText &y : {wholeB, UrlText(ub)}) {
            QCOMPARE(x == y, ua == ub);
            QCOMPARE(y == x, ua == ub);
            // urlEquals is measured against urlEquals on the parsed URLs, not against ==, so the
            // two comparisons need not agree with each other.
            QCOMPARE(urlEquals(x, y), urlEquals(ua, ub));
            QCOMPARE(urlEquals(y, x), urlEquals(ua, ub));
        }
    }
}

// Short rests are kept in place and long ones in a shared block: copies and
// moves between every kind read back the text they were given, and a copy
// outlives its source.
void TestUrlText::copiesAndMovesKeepText()
{
    const QByteArray head = "http://s.test:8080/live/u/p/";
    // The lengths inPlaceSize and inPlaceSize + 1 sit on both sides of the limit between the two
    // kinds of storage, where an error of one would show.
    const QList<QByteArray> rests = {"", "1.ts", QByteArray(UrlText::inPlaceSize, 'a'),
                                     QByteArray(UrlText::inPlaceSize + 1, 'b'), QByteArray(300, 'c')};
    QList<UrlText> kinds = {UrlText(), UrlText(QUrl("http://q.test/x"))};
    QList<QUrl> expected = {QUrl(), QUrl("http://q.test/x")};
    // One Start serves all the rests, so several values are built on the same beginning.
    const UrlText::Start start(head);
    for (const QByteArray &rest : rests) {
        kinds << UrlText::fromValidText(start, rest) << UrlText::fromValidText(head + rest);
        expected << QUrl(QString::fromUtf8(head + rest)) << QUrl(QString::fromUtf8(head + rest));
    }
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        for (qsizetype j = 0; j < kinds.size(); ++j) {
            // The target first holds kind j and then takes kind i, so assignment has to replace
            // each kind of storage with each other kind. With 2 starting values and 2 for each of
            // 5 rests there are 12 kinds and 144 pairs.
            UrlText copied = kinds[j];
            copied = kinds[i];
            QCOMPARE(copied.toUrl(), expected[i]);
            QCOMPARE(copied.text(), kinds[i].text());
            UrlText moved = kinds[j];
            UrlText source = kinds[i];
            moved = std::move(source);
            QCOMPARE(moved.toUrl(), expected[i]);
            // Move construction is checked apart from move assignment, with a source that was
            // itself filled by a move.
            UrlText built(std::move(moved));
            QCOMPARE(built.toUrl(), expected[i]);
            UrlText outliving;
            {
                const UrlText original = UrlText(kinds[i]);
                // The original is destroyed at the closing brace, so the copy must hold or share
                // its text and not merely point into it.
                outliving = original;
            }
            QCOMPARE(outliving.toUrl(), expected[i]);
            QCOMPARE(outliving == kinds[i], true);
        }
        UrlText self = kinds[i];
        const UrlText &alias = self;
        // Assigning a value to itself must keep the text; dropping the old storage before taking
        // the new one would lose it here.
        self = alias;
        QCOMPARE(self.toUrl(), expected[i]);
        QCOMPARE(self.isEmpty(), expected[i].isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestUrlText)
#include "tst_url_text.moc"
