/*
 * Works out where a floating panel goes, from rectangles alone and with no state or window calls.
 * A new panel starts in the bottom right corner; a moved one can be snapped to the visible area's
 * edges, or tucked past its left or right edge and brought back. Right and bottom ends are
 * exclusive throughout the placement sums, so widths and heights add up without a one-pixel
 * correction.
 */
#include "ui/player/PiPGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalvane::pip {

namespace {
// Exclusive right and bottom ends (QRect::right() is the last pixel).
int maxX(const QRect &r) { return r.x() + r.width(); }
int maxY(const QRect &r) { return r.y() + r.height(); }
} // namespace

QPoint initialPosition(const QRect &visible, const QSize &panel)
{
    return {maxX(visible) - panel.width() - edgePadding, maxY(visible) - panel.height() - edgePadding};
}

QPoint snapped(const QRect &f, const QRect &v)
{
    // Each axis is settled by itself, so a corner snaps on both. When both sides are near, left
    // wins over right and bottom over top.
    int x = f.x();
    if (std::abs(f.x() - v.x()) < snapDistance)
        x = v.x() + edgePadding;
    else if (std::abs(maxX(f) - maxX(v)) < snapDistance)
        x = maxX(v) - f.width() - edgePadding;
    int y = f.y();
    if (std::abs(maxY(f) - maxY(v)) < snapDistance)
        y = maxY(v) - f.height() - edgePadding;
    else if (std::abs(f.y() - v.y()) < snapDistance)
        y = v.y() + edgePadding;
    return {x, y};
}

std::optional<Edge> stashEdge(const QRect &f, const QRect &v, const QList<QRect> &screens)
{
    const int midY = f.y() + f.height() / 2;
    // A neighbouring screen blocks stashing only if it covers the panel's mid height, as the panel
    // would then show up there. The screen holding the centre of `v` is skipped.
    auto screenBeyond = [&](int x) {
        return std::any_of(screens.cbegin(), screens.cend(), [&](const QRect &s) {
            return !s.contains(v.center()) && s.contains(QPoint(x, midY));
        });
    };
    if (f.x() < v.x() + stashZoneWidth && !screenBeyond(v.x() - 1))
        return Edge::Left;
    if (maxX(f) > maxX(v) - stashZoneWidth && !screenBeyond(maxX(v)))
        return Edge::Right;
    return std::nullopt;
}

QRect stashedFrame(const QRect &f, const QRect &v, Edge edge)
{
    // Leaves peekWidth columns inside the visible area; the height on screen is kept.
    const int x = edge == Edge::Right ? maxX(v) - peekWidth : v.x() - f.width() + peekWidth;
    return {QPoint(x, f.y()), f.size()};
}

QRect unstashedFrame(const QRect &f, const QRect &v, Edge edge)
{
    const int x = edge == Edge::Right ? maxX(v) - f.width() - edgePadding : v.x() + edgePadding;
    return {QPoint(x, f.y()), f.size()};
}

QSize aspectSize(const QSize &requested)
{
    // The larger demand sets the width: 400 by 360 asks for 640, since 360 * 16 / 9 = 640, before
    // the limits apply.
    double w = std::max<double>(requested.width(), requested.height() * 16.0 / 9.0);
    w = std::clamp<double>(w, minimumSize.width(), maximumSize.width());
    const int width = int(std::lround(w));
    return {width, int(std::lround(width * 9.0 / 16.0))};
}

int screenIndexFor(const QRect &frame, const QList<QRect> &screens)
{
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect overlap = screens.at(i).intersected(frame);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        // Starting from zero with a strict test, screens without overlap never win, and equal
        // overlaps go to the earlier one.
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (best >= 0)
        return best;
    // Wholly off every screen (tucked away past an outer edge): the nearest.
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    const QPoint c = frame.center();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect &s = screens.at(i);
        // An axis adds nothing while the centre lies within the screen's span; squared distances
        // suffice for comparing. An empty list leaves -1.
        const qint64 dx = c.x() < s.left() ? s.left() - c.x() : c.x() > s.right() ? c.x() - s.right() : 0;
        const qint64 dy = c.y() < s.top() ? s.top() - c.y() : c.y() > s.bottom() ? c.y() - s.bottom() : 0;
        const qint64 d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace kalvane::pip
