/*
 * Checks the conversion between QColor and hex text in both directions. Tables of named rows feed
 * toHex and fromHex, and a loop then sends 256 generated strings through both functions to show
 * that they agree. The rows pin down the awkward parts: truncation instead of rounding, alpha as
 * the last byte, and fixed results for text that is not a colour.
 */
#include "app/ColorHex.h"

#include <QtTest>

using namespace kalvane;

class TestColorHex : public QObject
{
    Q_OBJECT

private slots:
    void toHex_data();
    void toHex();
    void fromHex_data();
    void fromHex();
    void roundTripOfEveryAlpha();
};

void TestColorHex::toHex_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("hex");

    auto rgbF = [](double r, double g, double b, double a) {
        QColor c;
        c.setRgbF(float(r), float(g), float(b), float(a));
        return c;
    };
    QTest::newRow("opaque white") << QColor(Qt::white) << "#FFFFFF";
    QTest::newRow("opaque black") << QColor(Qt::black) << "#000000";
    // 0.7 × 255 is 178.5, which truncates to 178, or B2; rounding up would give B3.
    QTest::newRow("black at 0.7: alpha last, truncated") << rgbF(0, 0, 0, 0.7) << "#000000B2";
    // 0.999 × 255 is 254.7, so alpha becomes FE. Not being FF, it must stay in the text.
    QTest::newRow("alpha 0.999 keeps eight digits") << rgbF(1, 1, 1, 0.999) << "#FFFFFFFE";
    QTest::newRow("red at alpha 128") << QColor(255, 0, 0, 128) << "#FF000080";
    QTest::newRow("transparent") << QColor(0x12, 0x34, 0x56, 0) << "#12345600";
    // 127.5, 63.75 and 254.7 truncate to 7F, 3F and FE; full alpha is left out.
    QTest::newRow("components truncate") << rgbF(0.5, 0.25, 0.999, 1) << "#7F3FFE";
    QTest::newRow("upper-case digits") << QColor(0xab, 0xcd, 0xef) << "#ABCDEF";
    QTest::newRow("from HSV") << QColor::fromHsv(0, 255, 255) << "#FF0000";
    QTest::newRow("invalid colour") << QColor() << "#000000";
}

void TestColorHex::toHex()
{
    QFETCH(QColor, color);
    QFETCH(QString, hex);
    QCOMPARE(colorToHex(color), hex);
}

void TestColorHex::fromHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("a");

    QTest::newRow("#FFFFFF") << "#FFFFFF" << 255 << 255 << 255 << 255;
    QTest::newRow("#000000B2 is RRGGBBAA") << "#000000B2" << 0 << 0 << 0 << 178;
    QTest::newRow("#11223344 is RRGGBBAA") << "#11223344" << 0x11 << 0x22 << 0x33 << 0x44;
    QTest::newRow("without #") << "102030" << 0x10 << 0x20 << 0x30 << 255;
    // Three digits are doubled one by one: a becomes AA.
    QTest::newRow("#abc") << "#abc" << 0xAA << 0xBB << 0xCC << 255;
    QTest::newRow("#AABBCC") << "#AABBCC" << 0xAA << 0xBB << 0xCC << 255;
    QTest::newRow("lower-case eight digits") << "#ff8000cc" << 0xFF << 0x80 << 0x00 << 0xCC;
    QTest::newRow("blanks and punctuation trimmed") << "  #FF0000;\n" << 255 << 0 << 0 << 255;
    // 1, 1, 0 with alpha 1 is the fixed answer for text whose trimmed length is not 3, 6 or 8. It
    // is a valid colour, so callers cannot detect it through isValid().
    QTest::newRow("empty") << "" << 1 << 1 << 0 << 1;
    QTest::newRow("five digits") << "#12345" << 1 << 1 << 0 << 1;
    QTest::newRow("the word blue") << "blue" << 1 << 1 << 0 << 1;
    QTest::newRow("nine characters") << "#123456789" << 1 << 1 << 0 << 1;
    // Three characters is an accepted length, but "r" is no hex digit, so the value is 0: opaque
    // black.
    QTest::newRow("the word red") << "red" << 0 << 0 << 0 << 255;
    QTest::newRow("GG0000: no digit at the start") << "GG0000" << 0 << 0 << 0 << 255;
    // Six characters select the RRGGBB form. Parsing stops after 12, and the value 0x000012 puts
    // 0x12 into blue.
    QTest::newRow("digits then junk: length decides") << "12GGGG" << 0 << 0 << 0x12 << 255;
    QTest::newRow("only #") << "#" << 1 << 1 << 0 << 1;
    // ž takes two bytes in UTF-8 but counts as one character, making six. The five digits before
    // it parse as 0x0ABCDE.
    QTest::newRow("letters count as characters, not bytes") << QString::fromUtf8("#ABCDEž") << 0x0A << 0xBC << 0xDE << 255;
}

void TestColorHex::fromHex()
{
    QFETCH(QString, text);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(int, a);

    const QColor c = colorFromHex(text);
    QVERIFY(c.isValid());
    QCOMPARE(c.red(), r);
    QCOMPARE(c.green(), g);
    QCOMPARE(c.blue(), b);
    QCOMPARE(c.alpha(), a);
    QCOMPARE(c.alphaF(), float(a / 255.0));
}

void TestColorHex::roundTripOfEveryAlpha()
{
    // What the settings write they read back unchanged, for every byte value.
    for (int v = 0; v < 256; ++v) {
        // The channels differ from one another so that swapped ones would show: v = 128 gives
        // #807F4080.
        const QString hex = QString::asprintf("#%02X%02X%02X%02X", v, 255 - v, v / 2, v);
        // Full alpha is not written, so for 255 only "#" and six digits are expected back.
        const QString expected = v == 255 ? hex.left(7) : hex;
        QCOMPARE(colorToHex(colorFromHex(hex)), expected);
    }
}

QTEST_GUILESS_MAIN(TestColorHex)
#include "tst_color_hex.moc"
