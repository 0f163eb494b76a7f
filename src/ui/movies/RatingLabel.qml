import QtQuick
import Kalvane

// A yellow star and the rating with one decimal.
Row {
    id: label
    property string text        // already formatted ("8.0"); empty hides the label
    property real symbolSize: 8
    property real textSize: 10
    spacing: 2
    visible: text.length > 0

    TintedIcon {
        anchors.verticalCenter: parent.verticalCenter
        symbol: "star.fill"
        size: label.symbolSize
        color: "#FFD60A"
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: label.text
        textFormat: Text.PlainText
        font.pixelSize: label.textSize
        font.weight: Font.Medium
        color: Qt.rgba(1, 0.84, 0.04, 0.9)
    }
}
