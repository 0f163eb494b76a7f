import QtQuick
import QtQuick.Shapes
import Kalvane

// The video box's backdrop: the main window's diagonal gradient in a
// rectangle with rounded corners.
Shape {
    id: shape
    property real radius: 12
    readonly property real w: width
    readonly property real h: height
    readonly property real r: Math.min(radius, w / 2, h / 2)

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0; y1: 0; x2: shape.w; y2: shape.h
            GradientStop { position: 0.0; color: Theme.dark ? Qt.rgba(0.05, 0.05, 0.12, 1) : Qt.rgba(0.93, 0.93, 0.97, 1) }
            GradientStop { position: 0.5; color: Theme.dark ? Qt.rgba(0.08, 0.06, 0.15, 1) : Qt.rgba(0.90, 0.90, 0.95, 1) }
            GradientStop { position: 1.0; color: Theme.dark ? Qt.rgba(0.04, 0.04, 0.08, 1) : Qt.rgba(0.87, 0.87, 0.93, 1) }
        }
        startX: shape.r; startY: 0
        PathLine { x: shape.w - shape.r; y: 0 }
        PathArc { x: shape.w; y: shape.r; radiusX: shape.r; radiusY: shape.r }
        PathLine { x: shape.w; y: shape.h - shape.r }
        PathArc { x: shape.w - shape.r; y: shape.h; radiusX: shape.r; radiusY: shape.r }
        PathLine { x: shape.r; y: shape.h }
        PathArc { x: 0; y: shape.h - shape.r; radiusX: shape.r; radiusY: shape.r }
        PathLine { x: 0; y: shape.r }
        PathArc { x: shape.r; y: 0; radiusX: shape.r; radiusY: shape.r }
    }
}
