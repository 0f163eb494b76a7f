/*
 * Computes how a tower card is placed and styled from its distance to the focus, and turns a
 * finished drag or a wheel event into a step of +1, 0 or -1. The functions keep no state between
 * calls.
 */
#include "ui/live/TowerGeometry.h"

#include <algorithm>
#include <cmath>

namespace kalvane::tower {

namespace {
// Values at |d| = 0, 1, 2 and 3 or more; in between they are interpolated.
double table(double d, const double (&values)[4])
{
    // Distance 1.5 in kScale gives 0.92 + (0.82 - 0.92) * 0.5 = 0.87; from 3 on the last value
    // holds, so lo + 1 stays inside the table.
    const double a = std::min(std::abs(d), 3.0);
    const int lo = int(std::floor(a));
    if (lo >= 3)
        return values[3];
    const double t = a - lo;
    return values[lo] + (values[lo + 1] - values[lo]) * t;
}
constexpr double kScale[4] = {1.08, 0.92, 0.82, 0.7};
constexpr double kOpacity[4] = {1.0, 0.72, 0.42, 0.2};
constexpr double kBlur[4] = {0, 0, 2.5, 2.5};
} // namespace

Window window(int focused, int count, int visibleCount)
{
    const int h = visibleCount / 2;
    Window w;
    w.first = std::max(focused - h, 0);
    w.last = std::min(focused + h, count - 1);
    return w;
}

double cardWidth(double towerWidth, double d)
{
    const double b = std::min(520.0, 0.85 * towerWidth);
    return std::max(0.6 * b, b - 30.0 * std::abs(d));
}

double offsetY(const Layout &layout, double d, double dragOffset)
{
    // Cards farther from the focus follow the drag less: a drag of 100 moves the focused card by
    // 35 and its neighbour by 29.75.
    const double f = std::max(0.6, 1.0 - 0.15 * std::abs(d));
    return (layout.cardHeight + layout.cardSpacing) * d + dragOffset * 0.35 * f;
}

double scale(double d) { return table(d, kScale); }
double opacity(double d) { return table(d, kOpacity); }
double blur(double d) { return table(d, kBlur); }
double tilt(double d) { return -3.0 * d; }
double stacking(double d) { return 10.0 - std::abs(d); }
double selectedTilt(double dragOffset) { return dragOffset * 0.02; }

int dragStep(double translation, double velocity, double predictionSeconds)
{
    // A translation of -40 at velocity -200 over 0.1 seconds predicts -60, which steps down.
    const double predicted = translation + velocity * predictionSeconds;
    if (predicted < -50)
        return 1;
    if (predicted > 50)
        return -1;
    return 0;
}

double wheelDelta(double pixelDeltaY, double angleDeltaY)
{
    return pixelDeltaY != 0 ? pixelDeltaY : angleDeltaY / 8.0;
}

int wheelStep(double delta)
{
    if (std::abs(delta) <= 3)
        return 0;
    return delta < 0 ? 1 : -1;
}

} // namespace kalvane::tower
