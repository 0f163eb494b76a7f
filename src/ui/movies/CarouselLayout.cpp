/*
 * Turns plain numbers into carousel geometry and keeps no state. One function places a card by its
 * distance from the focus, and another picks the rows worth building. The last two shape a drag,
 * first while it runs and then when it ends.
 */
#include "ui/movies/CarouselLayout.h"

#include <algorithm>
#include <cmath>

namespace kalvane::carousel {

QVariantMap Placement::toMap() const
{
    return {{QStringLiteral("width"), width},     {QStringLiteral("height"), height},
            {QStringLiteral("x"), x},             {QStringLiteral("rotation"), rotation},
            {QStringLiteral("scale"), scale},     {QStringLiteral("opacity"), opacity},
            {QStringLiteral("blur"), blur},       {QStringLiteral("z"), z}};
}

Placement placement(double p, double cardWidth, double cardHeight)
{
    Placement out;
    const double a = std::abs(p);
    const double t = std::max(0.0, 1.0 - a);
    out.width = cardWidth * (1 + 0.25 * t);
    out.height = cardHeight * (1 + 0.25 * t);
    out.rotation = -12 * p;
    const double side = p > 0 ? 1.0 : -1.0;
    out.x = cardWidth * p * 0.75 + side * std::pow(a, 1.15) * 8;
    out.scale = std::max(0.65, 1 - 0.1 * std::min(a, 3.0));
    out.opacity = a < 0.3 ? 1.0 : std::max(0.08, 1 - 0.22 * std::min(a, 4.0));
    out.blur = a > 2 ? 3 : 0;
    out.z = 100 - std::trunc(a * 10);
    return out;
}

Range visibleRange(int count, int selectedIndex, int visibleItems)
{
    if (count <= 0)
        return {};
    // With 9 visible items h is 6, so selection 10 of 100 gives [4, 17), while selection 0 gives
    // [0, 7).
    const int h = visibleItems / 2 + 2;
    const int lower = std::max(0, selectedIndex - h);
    const int upper = std::min(selectedIndex + h + 1, count);
    if (lower >= upper)
        return {};
    return {lower, upper};
}

double dampedDragOffset(double translation, double currentOffset)
{
    // At an offset of 120 f is 0.8, so a translation of 100 gives 36; from 240 on f stays at 0.6.
    const double f = std::max(0.6, 1 - std::abs(currentOffset) / 600);
    return translation * 0.45 * f;
}

int dragEndSteps(double dragOffset, double momentum, double cardWidth)
{
    const double threshold = cardWidth * 0.3;
    if (!(std::abs(dragOffset) > threshold || std::abs(momentum) > 80))
        return 0;
    const int k = int(std::trunc(std::abs(momentum) / 250));
    // Positive steps go to later cards. With width 180, offset -60 and momentum -300 give d = 1
    // and k = 1, so 2 steps; offset 60 with the same momentum cancels to 0.
    const int d = dragOffset <= 0 ? 1 : -1;
    return momentum <= 0 ? d + k : d - k;
}

} // namespace kalvane::carousel
