/*
 * Draws panels through RoundedPanel::render() and reads single pixels of the returned QImage, so
 * geometry and colour are checked without a window. The rows of shape_data() feed shape(), which
 * checks the image size, one pixel, and that a second identical call gives an equal image. The
 * remaining tests check that panels differing in fill get different images, and that an empty size
 * or a zero density gives a null one.
 */
#include "ui/app/RoundedPanel.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

using namespace kalvane;

namespace {

// Leaves room for rounding of translucent colours: a red of 10 matches 12 but not 13, and alpha
// may be off by one. Colour counts even at alpha 0, so a cut corner has to read as
// Qt::transparent, which is black with no alpha.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2
           && qAbs(a.alpha() - b.alpha()) <= 1;
}

} // namespace

// The image a panel draws: the border inside the edge, the fill inside the
// border (not blended over it), corners cut, at the screen's pixel density.
class TestRoundedPanel : public QObject
{
    Q_OBJECT
private slots:
    void shape_data()
    {
        // Size and point are in image pixels, while border width and radius are scaled by dpr. At
        // dpr 2 a border of 1 fills columns 0 and 1, so x = 1 is border and x = 2 is fill.
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<double>("borderWidth");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("expected");

        // Both colours are translucent so that blending would show. The border drawn over the fill
        // would have alpha of about 128 + 16 * 127 / 255 = 136, well outside the tolerance of
        // near().
        const QColor fill(255, 255, 255, 16);
        const QColor border(10, 132, 255, 128);
        QTest::newRow("centre is the fill alone") << QSize(100, 60) << 1.0 << fill << border << 1.0 << 12.0
                                                   << QPoint(50, 30) << fill;
        QTest::newRow("edge is the border alone") << QSize(100, 60) << 1.0 << fill << border << 1.0 << 12.0
                                                   << QPoint(0, 30) << border;
        QTest::newRow("just inside the border is fill") << QSize(100, 60) << 1.0 << fill << border << 1.0 << 12.0
                                                         << QPoint(1, 30) << fill;
        // The centre of pixel (1,1) is 10.5 from the arc's centre on both axes, about 14.8 away,
        // which is beyond the radius of 12.
        QTest::newRow("corner is cut") << QSize(100, 60) << 1.0 << fill << border << 1.0 << 12.0 << QPoint(1, 1)
                                       << QColor(Qt::transparent);
        QTest::newRow("no border: fill to the edge") << QSize(100, 60) << 1.0 << fill << border << 0.0 << 12.0
                                                     << QPoint(0, 30) << fill;
        QTest::newRow("transparent fill keeps the ring") << QSize(100, 60) << 1.0 << QColor(Qt::transparent) << border
                                                         << 2.0 << 12.0 << QPoint(1, 30) << border;
        QTest::newRow("transparent fill: hollow inside") << QSize(100, 60) << 1.0 << QColor(Qt::transparent) << border
                                                         << 2.0 << 12.0 << QPoint(50, 30) << QColor(Qt::transparent);
        QTest::newRow("double density: border two pixels") << QSize(200, 120) << 2.0 << fill << border << 1.0 << 12.0
                                                           << QPoint(1, 60) << border;
        QTest::newRow("double density: fill after them") << QSize(200, 120) << 2.0 << fill << border << 1.0 << 12.0
                                                         << QPoint(2, 60) << fill;
        // The radius is 24 pixels here and the centre of pixel (4,4) lies about 27.6 from the
        // arc's centre, so it is cut. With an unscaled radius of 12 it would be only 10.6 away and
        // painted.
        QTest::newRow("double density: corner scaled too") << QSize(200, 120) << 2.0 << fill << border << 1.0 << 12.0
                                                           << QPoint(4, 4) << QColor(Qt::transparent);
    }
    void shape()
    {
        QFETCH(QSize, pixels);
        QFETCH(qreal, dpr);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(double, borderWidth);
        QFETCH(double, radius);
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        const QImage image = RoundedPanel::render(pixels, dpr, {fill, border, borderWidth, radius});
        QCOMPARE(image.size(), pixels);
        const QColor got = image.pixelColor(at);
        QVERIFY2(near(got, expected), qPrintable(QStringLiteral("%1 at %2,%3, expected %4")
                                                     .arg(got.name(QColor::HexArgb))
                                                     .arg(at.x())
                                                     .arg(at.y())
                                                     .arg(expected.name(QColor::HexArgb))));
        // Served again alike, from the shared cache.
        QCOMPARE(RoundedPanel::render(pixels, dpr, {fill, border, borderWidth, radius}), image);
    }

    void differentLooksDoNotShareAnImage()
    {
        // Only the fill differs, and both images are made before either is checked. A cache key
        // that left out the fill would hand the red image back for the blue request.
        const QImage a = RoundedPanel::render(QSize(40, 40), 1, {QColor(255, 0, 0), Qt::transparent, 0, 4});
        const QImage b = RoundedPanel::render(QSize(40, 40), 1, {QColor(0, 0, 255), Qt::transparent, 0, 4});
        QCOMPARE(a.pixelColor(20, 20), QColor(255, 0, 0));
        QCOMPARE(b.pixelColor(20, 20), QColor(0, 0, 255));
    }

    void nothingToDraw()
    {
        // Each line breaks one condition alone: first a zero width at a valid density, then a zero
        // density at a valid size.
        QVERIFY(RoundedPanel::render(QSize(0, 10), 1, {Qt::white, Qt::white, 1, 4}).isNull());
        QVERIFY(RoundedPanel::render(QSize(10, 10), 0, {Qt::white, Qt::white, 1, 4}).isNull());
    }
};

// Creates a QCoreApplication only, which is enough for QImage. A test that used QPixmap or a
// window would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestRoundedPanel)
#include "tst_rounded_panel.moc"
