import QtQuick
import QtQuick.Shapes
import Kalvane

// The window background: a diagonal gradient, the tab's accent glowing up
// from the middle of the bottom edge (cross-fading on a tab change), a faint veil.
Item {
    id: background
    property color accentColor: Qt.rgba(0.3, 0.6, 1.0, 1)
    property color glowColor: accentColor
    Behavior on glowColor { ColorAnimation { duration: 800; easing.type: Easing.InOutQuad } }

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
            startX: 0; startY: 0
            PathLine { x: background.width; y: 0 }
            PathLine { x: background.width; y: background.height }
            PathLine { x: 0; y: background.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Shape {
        objectName: "accentGlow"
        anchors.fill: parent
        opacity: 0.3
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: background.width / 2; centerY: background.height
                centerRadius: 500
                focalX: centerX; focalY: centerY; focalRadius: 50
                GradientStop { position: 0.0; color: Qt.rgba(background.glowColor.r, background.glowColor.g, background.glowColor.b, 0.4) }
                GradientStop { position: 1.0; color: "transparent" }
            }
            startX: 0; startY: 0
            PathLine { x: background.width; y: 0 }
            PathLine { x: background.width; y: background.height }
            PathLine { x: 0; y: background.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
        opacity: Theme.dark ? 0.015 : 0.03
    }
}
