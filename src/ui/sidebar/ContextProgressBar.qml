import QtQuick
import Kalvane

// A 3-point capsule bar: track and an accent fill fading to the right.
Item {
    id: bar
    property real value: 0
    property color accentColor: "#4d99ff"
    property real endOpacity: 0.5
    implicitHeight: 3
    Rectangle {
        anchors.fill: parent
        radius: 1.5
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.1)
    }
    Rectangle {
        objectName: "barFill"
        height: parent.height
        width: parent.width * Math.max(0, Math.min(1, bar.value))
        radius: 1.5
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: bar.accentColor }
            GradientStop { position: 1; color: Qt.rgba(bar.accentColor.r, bar.accentColor.g, bar.accentColor.b, bar.endOpacity) }
        }
    }
}
