#pragma once

namespace kalvane::tower {

// Layout of the channel tower: cards at a distance d from the focus (d may
// be fractional while the column springs from one focus to the next).
struct Layout
{
    int visibleCount = 5;
    double cardHeight = 90;
    double cardSpacing = 14;
};

// The indices shown around `focused` (first..last, both inside the list);
// empty (first > last) when the focus lies too far outside it.
struct Window
{
    int first = 0;
    int last = -1;
    bool isEmpty() const { return first > last; }
    int size() const { return isEmpty() ? 0 : last - first + 1; }
};
Window window(int focused, int count, int visibleCount = 5);

double cardWidth(double towerWidth, double d);
double offsetY(const Layout &layout, double d, double dragOffset);
double scale(double d);
double opacity(double d);
double blur(double d);
double tilt(double d);          // degrees about the horizontal axis
double stacking(double d);      // z order: nearer cards over farther ones
double selectedTilt(double dragOffset); // the focused card's tilt with the drag

// A drag ends with its translation and release velocity: +1 to step down,
// -1 to step up, 0 to spring back.
int dragStep(double translation, double velocity, double predictionSeconds);
// The wheel's vertical delta of one event: pixels when the device gives
// them, else an eighth of the angle (degrees).
double wheelDelta(double pixelDeltaY, double angleDeltaY);
// +1 step down, -1 step up, 0 nothing.
int wheelStep(double delta);

} // namespace kalvane::tower
