#include "ui/app/TintedSymbol.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

using namespace kalvane;

// The symbol image an icon draws: the shape in the given colour, its alpha
// included, nothing around it.
class TestTintedSymbol : public QObject
{
    Q_OBJECT
private slots:
    void tint_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("centre");
        QTest::newRow("opaque") << QColor(255, 59, 48) << QColor(255, 59, 48);
        QTest::newRow("half transparent") << QColor(0, 0, 255, 128) << QColor(0, 0, 255, 128);
    }
    void tint()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, centre);
        // "square.fill": a rounded square over 8..56 of a 64 box.
        const QImage image = TintedSymbol::render(QStringLiteral("square.fill"), QSize(64, 64), color);
        QCOMPARE(image.size(), QSize(64, 64));
        const QColor mid = image.pixelColor(32, 32);
        QCOMPARE(mid.red(), centre.red());
        QCOMPARE(mid.green(), centre.green());
        QCOMPARE(mid.blue(), centre.blue());
        QVERIFY(qAbs(mid.alpha() - centre.alpha()) <= 1);
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        // The same request is served again alike.
        QCOMPARE(TintedSymbol::render(QStringLiteral("square.fill"), QSize(64, 64), color), image);
    }

    // With a bottom colour the ink runs from the top colour to it, down
    // the box; alone, one colour is not the same image.
    void topToBottomInk()
    {
        const QColor top(59, 155, 255), bottom(255, 59, 48);
        const QImage image = TintedSymbol::render(QStringLiteral("square.fill"), QSize(64, 64), top, bottom);
        const QColor high = image.pixelColor(32, 9), low = image.pixelColor(32, 54);
        QVERIFY2(qAbs(high.blue() - top.blue()) <= 40 && high.red() < 120, qPrintable(high.name()));
        QVERIFY2(qAbs(low.red() - bottom.red()) <= 40 && low.blue() < 120, qPrintable(low.name()));
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        QVERIFY(TintedSymbol::render(QStringLiteral("square.fill"), QSize(64, 64), top) != image);
    }

    void fitsAndCentres()
    {
        // A wide box: the square shape stays square, in the middle.
        const QImage image = TintedSymbol::render(QStringLiteral("square.fill"), QSize(128, 64), Qt::white);
        QCOMPARE(image.pixelColor(64, 32).alpha(), 255);
        QCOMPARE(image.pixelColor(20, 32).alpha(), 0);
        QCOMPARE(image.pixelColor(108, 32).alpha(), 0);
    }

    // A symbol with a detail inside its ink (a play sign in a disc, a
    // clock's hands, a screen) shows that detail once drawn in one colour,
    // instead of a plain blot; an outlined symbol is open between its ring
    // and its sign. Points are in the 64 box the symbols are drawn in.
    void detailsStayVisible_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QPoint>("ink");
        QTest::addColumn<QPoint>("detail");
        QTest::newRow("play.circle") << "play.circle" << QPoint(32, 7) << QPoint(16, 32);
        QTest::newRow("play.circle sign") << "play.circle" << QPoint(32, 32) << QPoint(16, 32);
        QTest::newRow("play.circle.fill") << "play.circle.fill" << QPoint(32, 10) << QPoint(33, 32);
        QTest::newRow("clock.fill") << "clock.fill" << QPoint(18, 46) << QPoint(32, 24);
        QTest::newRow("tv") << "tv" << QPoint(7, 28) << QPoint(32, 28);
        QTest::newRow("record.circle.fill") << "record.circle.fill" << QPoint(32, 8) << QPoint(32, 32);
    }
    void detailsStayVisible()
    {
        QFETCH(QString, symbol);
        QFETCH(QPoint, ink);
        QFETCH(QPoint, detail);
        const QImage image = TintedSymbol::render(symbol, QSize(64, 64), QColor(10, 132, 255));
        const int inkAlpha = image.pixelColor(ink).alpha();
        const int detailAlpha = image.pixelColor(detail).alpha();
        QVERIFY2(inkAlpha >= 250, qPrintable(QString::number(inkAlpha)));
        QVERIFY2(detailAlpha <= inkAlpha * 0.7, qPrintable(QStringLiteral("%1 vs %2").arg(detailAlpha).arg(inkAlpha)));
        // The colour stays the tint's, only its cover changes.
        if (detailAlpha > 0)
            QVERIFY(image.pixelColor(detail).toRgb().blue() >= 250);
    }

    void nothingToDraw()
    {
        QVERIFY(TintedSymbol::render(QStringLiteral("square.fill"), QSize(0, 16), Qt::white).isNull());
        QVERIFY(TintedSymbol::render(QString(), QSize(16, 16), Qt::white).isNull());
        // An unknown name draws the placeholder symbol rather than nothing.
        const QImage unknown = TintedSymbol::render(QStringLiteral("no.such.symbol"), QSize(32, 32), Qt::white);
        bool drawn = false;
        for (int y = 0; y < 32 && !drawn; ++y)
            for (int x = 0; x < 32 && !drawn; ++x)
                drawn = unknown.pixelColor(x, y).alpha() > 0;
        QVERIFY(drawn);
    }
};

QTEST_GUILESS_MAIN(TestTintedSymbol)
#include "tst_tinted_symbol.moc"
