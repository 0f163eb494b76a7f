/*
 * Runs typed addresses and MAC strings through normalizeUrl and normalizeMac and compares the
 * results with tables of expected values. Qt Test calls a test slot once per row of the matching
 * _data function, so a new case is a new row. A refused input has to come back as an empty value,
 * and for addresses the row also names the error key that goes with it.
 */
#include "ui/servers/ServerInput.h"

#include <QtTest>

using namespace kalvane::serverinput;

class TestServerInput : public QObject
{
    Q_OBJECT
private slots:
    void url_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowFile");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("errorKey");

        QTest::newRow("no scheme gets http") << "  provider.example:8080 \t" << false << "http://provider.example:8080" << "";
        QTest::newRow("https kept") << "https://tv.example/c/" << false << "https://tv.example/c/" << "";
        QTest::newRow("scheme case kept") << "HTTP://Tv.Example" << false << "HTTP://Tv.Example" << "";
        QTest::newRow("ip and path") << "127.0.0.1:8000/get.php" << false << "http://127.0.0.1:8000/get.php" << "";
        QTest::newRow("blank is empty, not http://") << "   " << false << "" << "addserver.error.url_empty";
        QTest::newRow("scheme without host") << "http://" << false << "" << "addserver.error.url_host";
        QTest::newRow("other scheme") << "ftp://files.example/list.m3u" << false << "" << "addserver.error.url_scheme";
        QTest::newRow("script scheme") << "javascript:alert(1)" << false << "" << "addserver.error.url_scheme";
        QTest::newRow("space inside") << "tv.example/my list.m3u" << false << "" << "addserver.error.url_invalid";
        QTest::newRow("line break inside") << "tv.example\n/x" << false << "" << "addserver.error.url_invalid";
        QTest::newRow("file refused when typed") << "file:///tmp/list.m3u" << false << "" << "addserver.error.url_scheme";
        QTest::newRow("file allowed when picked") << "file:///tmp/list.m3u" << true << "file:///tmp/list.m3u" << "";
    }
    void url()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allowFile);
        QFETCH(QString, stored);
        QFETCH(QString, errorKey);
        // The key is compared first, so a failing row shows which error was reported before its
        // value is looked at.
        const Checked result = normalizeUrl(typed, allowFile);
        QCOMPARE(result.errorKey, errorKey);
        QCOMPARE(result.value, stored);
    }

    void mac_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");

        QTest::newRow("lower case to upper") << "00:1a:79:ab:cd:ef" << "00:1A:79:AB:CD:EF";
        QTest::newRow("dashes to colons") << "00-1A-79-AB-CD-EF" << "00:1A:79:AB:CD:EF";
        QTest::newRow("blanks around") << " \t00:1A:79:AB:CD:EF  " << "00:1A:79:AB:CD:EF";
        QTest::newRow("five pairs") << "00:1A:79:AB:CD" << "";
        QTest::newRow("not hex") << "00:1A:79:AB:CD:EG" << "";
        QTest::newRow("no separators") << "001A79ABCDEF" << "";
        QTest::newRow("mixed separators") << "00:1A-79:AB:CD:EF" << "";
        QTest::newRow("seven pairs") << "00:1A:79:AB:CD:EF:01" << "";
    }
    void mac()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const Checked result = normalizeMac(typed);
        QCOMPARE(result.value, stored);
        // No error key is checked for a MAC. ok() has to agree with the value instead: "five
        // pairs" expects an empty value and ok() false.
        QCOMPARE(result.ok(), !stored.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerInput)
#include "tst_server_input.moc"
