#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace kalvane::pip {

// Placement of the floating picture-in-picture panel, in screen coordinates
// (y grows downward). `visible` is a screen's available area.
inline constexpr int edgePadding = 12;   // gap to the edge when placed or snapped
inline constexpr int snapDistance = 20;  // closer than this (strictly) snaps
inline constexpr int stashZoneWidth = 30; // closer than this to a side tucks away
inline constexpr int peekWidth = 8;      // what stays visible of a tucked panel
inline constexpr QSize initialSize(320, 180);
inline constexpr QSize minimumSize(240, 135);
inline constexpr QSize maximumSize(800, 450);

enum class Edge { Left, Right };

// Bottom right corner, `edgePadding` from both edges.
QPoint initialPosition(const QRect &visible, const QSize &panel);
// Where a panel at `frame` settles: each axis snaps to `edgePadding` inside
// an edge it is nearer than `snapDistance` to; otherwise stays.
QPoint snapped(const QRect &frame, const QRect &visible);
// The side a panel at `frame` tucks away at, if any: only the left and right
// sides, and only where no other screen (`screens`: all screens' geometry)
// lies beyond that side.
std::optional<Edge> stashEdge(const QRect &frame, const QRect &visible, const QList<QRect> &screens = {});
// Tucked away: only `peekWidth` stays on screen.
QRect stashedFrame(const QRect &frame, const QRect &visible, Edge edge);
// Back `edgePadding` inside the side it was tucked at.
QRect unstashedFrame(const QRect &frame, const QRect &visible, Edge edge);
// A size within the minimum and maximum that keeps 16:9, following the
// width (or the height when it asks for more).
QSize aspectSize(const QSize &requested);
// The index of the screen that holds most of `frame` (the nearest one when
// none does); -1 without screens.
int screenIndexFor(const QRect &frame, const QList<QRect> &screens);

} // namespace kalvane::pip
