import QtQuick
import QtQuick.Shapes
import Kalvane

// Behind the movie and series toolbars: the window's background gradient
// with a separator line at the bottom edge.
Item {
    id: background
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: background.width; y2: background.height
                GradientStop { position: 0.0; color: Theme.dark ? Qt.rgba(0.05, 0.05, 0.12, 1) : Qt.rgba(0.93, 0.93, 0.97, 1) }
                GradientStop { position: 0.5; color: Theme.dark ? Qt.rgba(0.08, 0.06, 0.15, 1) : Qt.rgba(0.90, 0.90, 0.95, 1) }
                GradientStop { position: 1.0; color: Theme.dark ? Qt.rgba(0.04, 0.04, 0.08, 1) : Qt.rgba(0.87, 0.87, 0.93, 1) }
            }
            PathLine { x: background.width; y: 0 }
            PathLine { x: background.width; y: background.height }
            PathLine { x: 0; y: background.height }
            PathLine { x: 0; y: 0 }
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Qt.rgba(Theme.separator.r, Theme.separator.g, Theme.separator.b, 0.4)
    }
}
