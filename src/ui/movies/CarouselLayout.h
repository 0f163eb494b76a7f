#pragma once

#include <QVariantMap>

namespace kalvane::carousel {

// Where a card sits, given its relative position p (0 = the focused card,
// negative to the left; fractional while dragging).
struct Placement
{
    double width = 0;
    double height = 0;
    double x = 0;        // horizontal offset of the card's centre from the carousel's centre
    double rotation = 0; // degrees about the vertical axis
    double scale = 1;
    double opacity = 1;
    double blur = 0;
    double z = 0;        // higher draws on top

    QVariantMap toMap() const;
};

Placement placement(double p, double cardWidth, double cardHeight);

struct Range
{
    int lower = 0;
    int upper = 0; // exclusive
    bool isEmpty() const { return lower >= upper; }
    friend bool operator==(const Range &, const Range &) = default;
};

// The indices that get a card: the focused one and visibleItems / 2 + 2 on each side.
Range visibleRange(int count, int selectedIndex, int visibleItems);

// Offset applied while dragging: the translation damped by 0.45 and, as the
// offset grows, by up to a further 0.6.
double dampedDragOffset(double translation, double currentOffset);

// Seconds of coasting a release velocity (points per second) is worth: the
// predicted travel beyond the release point is velocity x this.
inline constexpr double kMomentumSeconds = 0.25;

// Cards to move when a horizontal drag ends with `dragOffset` and a predicted
// further travel `momentum`: one against the drag once it passed 0.3 cards
// (or the flick is fast), plus one per 250 points of travel along it.
int dragEndSteps(double dragOffset, double momentum, double cardWidth);

} // namespace kalvane::carousel
