import QtQuick
import Kalvane

// Hour labels of the day; on the change-over days an hour can repeat or be missing.
Item {
    id: strip
    property var labels: []
    property real hourWidth: 200
    width: labels.length * hourWidth
    Repeater {
        model: strip.labels
        Item {
            required property var modelData
            x: modelData.x
            width: strip.hourWidth
            height: strip.height
            Rectangle {
                x: -3
                width: strip.hourWidth
                height: parent.height
                visible: modelData.even
                color: EPGTheme.shade(0.04, 0.04)
            }
            Rectangle {
                x: -3
                width: 1
                height: parent.height * 0.5
                anchors.bottom: parent.bottom
                color: EPGTheme.shade(0.25, 0.2)
            }
            Text {
                x: 3
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: modelData.text
                font.pixelSize: 11
                font.weight: Font.Medium
                font.family: "monospace"
                color: EPGTheme.primaryText
            }
        }
    }
}
