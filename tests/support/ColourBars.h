#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

namespace kalvane::test {

// The eight bars of the ffmpeg test pattern the media fixtures make
// (MediaFixtures::colourBarsTs), left to right.
const QList<QColor> &barColours();

// Each channel of `a` within `tolerance` of `b`'s.
bool nearColour(const QColor &a, const QColor &b, int tolerance);

// Where checkBars() looks: the rows (fractions of the area's height) probed
// in the middle of each bar, and how far a colour may be off.
struct BarProbe
{
    int tolerance = 48;
    QList<double> rows = {0.2, 0.5, 0.8};
};

// What is wrong with the bars in `area` of `image`: empty when all eight
// show where they belong (a wrong plane pitch shears them, a wrong colour
// matrix tints them).
QString checkBars(const QImage &image, const QRectF &area, const BarProbe &probe = {});

// Nothing brighter than near-black at a 7 × 5 grid inside `area`.
bool isBlack(const QImage &image, const QRectF &area);

} // namespace kalvane::test
