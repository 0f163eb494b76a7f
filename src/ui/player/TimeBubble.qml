import QtQuick
import Kalvane

// The time under the pointer while scrubbing; its centre stays at least
// 30 px inside both ends of the bar.
Item {
    id: root
    property real position: 0
    property string time
    height: 24

    Rectangle {
        objectName: "timeBubble"
        readonly property real centre: Math.max(30, Math.min(root.width * root.position, root.width - 30))
        x: centre - width / 2
        y: 12 - height / 2
        width: label.implicitWidth + 16
        height: label.implicitHeight + 8
        radius: 6
        color: Qt.rgba(0.12, 0.12, 0.14, 0.85)
        Text {
            id: label
            anchors.centerIn: parent
            text: root.time
            color: "white"
            font.pixelSize: 11
            font.family: "monospace"
        }
    }
}
