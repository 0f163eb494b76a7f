/*
 * Samples single pixels of an image to tell whether it shows the eight colour bars or plain black.
 * Points are placed as fractions of the given area, so the same checks work at any picture size or
 * offset, as long as the area lies inside the image.
 */
#include "support/ColourBars.h"

#include <QPoint>
#include <QStringList>

namespace kalvane::test {

const QList<QColor> &barColours()
{
    static const QList<QColor> colours = {
        QColor(255, 255, 255), QColor(255, 255, 0), QColor(0, 255, 255), QColor(0, 255, 0),
        QColor(255, 0, 255),   QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 0, 0),
    };
    return colours;
}

// Alpha is not compared.
bool nearColour(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

namespace {
QString describe(const QColor &c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}
} // namespace

QString checkBars(const QImage &image, const QRectF &area, const BarProbe &probe)
{
    const QList<QColor> &bars = barColours();
    QStringList problems;
    for (int bar = 0; bar < bars.size(); ++bar) {
        for (double row : probe.rows) {
            // The half puts the probe in the middle of the bar, away from blurred edges: in an
            // area at x 0 and 640 wide, bar 0 is read at 40 and bar 7 at 600.
            const QPoint at(int(area.x() + (bar + 0.5) * area.width() / bars.size()),
                            int(area.y() + row * area.height()));
            const QColor seen = image.pixelColor(at);
            if (!nearColour(seen, bars.at(bar), probe.tolerance))
                problems << QStringLiteral("bar %1 at %2,%3 is %4, expected %5")
                                .arg(bar)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(describe(seen), describe(bars.at(bar)));
        }
    }
    return problems.join(QLatin1String("; "));
}

bool isBlack(const QImage &image, const QRectF &area)
{
    // Starting at 1 and stopping short of 8 and 6 keeps the grid off the area's borders: a width
    // of 640 is read from 80 to 560.
    for (int ix = 1; ix < 8; ++ix)
        for (int iy = 1; iy < 6; ++iy) {
            const QColor c = image.pixelColor(int(area.x() + ix * area.width() / 8),
                                              int(area.y() + iy * area.height() / 6));
            if (c.red() > 24 || c.green() > 24 || c.blue() > 24)
                return false;
        }
    return true;
}

} // namespace kalvane::test
