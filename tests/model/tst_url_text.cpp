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
};

void TestUrlText::readsAsTolerantUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain stream") << "http://s.test:8080/live/u/p/1.ts";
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
    QVERIFY(!urlEquals(lower, UrlText(QUrl("http://s.test/b"))));
    QVERIFY(UrlText().isEmpty());
    QVERIFY(UrlText() == UrlText(QUrl()));
    QVERIFY(!(UrlText() == lower));
    QVERIFY(!urlEquals(UrlText(), lower));
}

QTEST_GUILESS_MAIN(TestUrlText)
#include "tst_url_text.moc"
